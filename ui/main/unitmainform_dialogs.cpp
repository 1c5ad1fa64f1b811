/*
 * Connects the main form's settings menu items, and the queue's filter button, to the dialogs
 * behind FSettingsDialogs. BindSettingsDialogs creates that object and wires the handlers, and
 * each handler forwards to one dialog call. The handlers use the pointer without a check, so it
 * must be set before one can run.
 */
#include "ui/main/unitmainform.h"

#include <QAction>
#include <QToolButton>

#include "ui/main/settingsdialogs.h"

namespace Kelmaride::Quorlex {

void TMainForm::SetSettingsDialogs(std::unique_ptr<SettingsDialogs> dialogs)
{
    FSettingsDialogs = std::move(dialogs);
}

void TMainForm::BindSettingsDialogs()
{
    // This replaces an object given earlier through SetSettingsDialogs, so a substitute has to be
    // set after binding.
    FSettingsDialogs = MakeSettingsDialogs(agent_, this);
    const std::pair<const char*, void (TMainForm::*)()> items[] = {
        {"MenuItem_ToolOption", &TMainForm::MenuItem_ToolOptionClick},
        {"MenuItem_MyPassword", &TMainForm::MenuItem_MyPasswordClick},
        {"N19", &TMainForm::N19Click},
        {"N41", &TMainForm::N41Click},
        {"MenuItem_FilterQueue", &TMainForm::MenuItem_FilterQueueClick},
        {"MenuItem_Prevent", &TMainForm::MenuItem_PreventClick},
    };
    // A menu item that is not found is passed over. The handler is copied into the lambda because
    // the table is gone when the item fires.
    for (const auto& [name, handler] : items)
        if (auto* item = findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    if (auto* button = findChild<QToolButton*>("ToolButton_Filter"))
        connect(button, &QToolButton::clicked, this, [this] { MenuItem_FilterQueueClick(); });
}

void TMainForm::MenuItem_ToolOptionClick()
{
    FSettingsDialogs->Options();
    // The evaluation list follows the setting that may have switched its prompts off or on.
    RefillWaitForEvalue();
}

void TMainForm::MenuItem_MyPasswordClick()
{
    FSettingsDialogs->ChangePassword();
}

void TMainForm::N19Click()
{
    FSettingsDialogs->AutoResponse();
}

void TMainForm::N41Click()
{
    FSettingsDialogs->About();
}

void TMainForm::MenuItem_FilterQueueClick()
{
    FSettingsDialogs->Filter();
    ApplyQueueFilter();
}

void TMainForm::MenuItem_PreventClick()
{
    FSettingsDialogs->Prevent("");
}

} // namespace Kelmaride::Quorlex
