#pragma once

#include <QMainWindow>

namespace Kelmaride::Quorlex {

// The window the operator works in; the application's main window.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget* owner = nullptr);
};

} // namespace Kelmaride::Quorlex
