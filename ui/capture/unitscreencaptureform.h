#pragma once

#include <QWidget>

namespace Kelmaride::Quorlex {

// The screen-capture window; created hidden at start-up.
class TScreenCaptureForm : public QWidget
{
    Q_OBJECT

public:
    explicit TScreenCaptureForm(QWidget* owner = nullptr);
};

} // namespace Kelmaride::Quorlex
