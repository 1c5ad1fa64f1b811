// Navigation, menus, languages and skins.
// Their bodies come with the issue of this behaviour; selecting the chat tab shows it meanwhile.
#include "ui/main/unitmainform.h"

#include <QStackedWidget>

namespace Kelmaride::Quorlex {

void TMainForm::ApplyLanguageLayout() {}

void TMainForm::SelectChatTab()
{
    if (auto* chatTab = findChild<QWidget*>("ChatTab"))
        AllTabs->setCurrentWidget(chatTab);
}

void TMainForm::SelectNavigationItem(int, int) {}

} // namespace Kelmaride::Quorlex
