#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner)
{
    setObjectName("MainForm");
    setProperty("tag", 60000);
}

} // namespace Kelmaride::Quorlex
