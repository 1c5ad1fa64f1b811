#include "ui/capture/unitscreencapturetipform.h"

namespace Kelmaride::Quorlex {

TScreenCaptureTipForm::TScreenCaptureTipForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName("ScreenCaptureTipForm");
    setProperty("tag", 81000);
}

} // namespace Kelmaride::Quorlex
