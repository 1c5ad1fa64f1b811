#include "ui/capture/unitscreencaptureform.h"

namespace Kelmaride::Quorlex {

TScreenCaptureForm::TScreenCaptureForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName("ScreenCaptureForm");
    setProperty("tag", 80000);
}

} // namespace Kelmaride::Quorlex
