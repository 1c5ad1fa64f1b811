#pragma once

#include <QWidget>

namespace Kelmaride::Quorlex {

// The instruction panel of the screen capture; created hidden at start-up.
class TScreenCaptureTipForm : public QWidget
{
    Q_OBJECT

public:
    explicit TScreenCaptureTipForm(QWidget* owner = nullptr);
};

} // namespace Kelmaride::Quorlex
