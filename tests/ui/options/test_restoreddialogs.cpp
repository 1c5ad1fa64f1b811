/*
 * Checks that five option dialogs read their settings on a real show but not when they are
 * restored from minimised. One template runs the sequence for every dialog; the caller supplies an
 * edit and a predicate that tells whether the edit is still visible. The predicate has to hold
 * after the restore and fail after a hide and show, so an edit must differ from what the dialog
 * loads.
 */
#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/filterconfig.h"
#include "app/test_appconfig_fixture.h"
#include "business/blocklists.h"
#include "business/chatinfo.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "ui/options/unitautoresponseform.h"
#include "ui/options/unitchangepasswordform.h"
#include "ui/options/unitfilterform.h"
#include "ui/options/unitoptionform.h"
#include "ui/options/unitpreventform.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

namespace {

class RestoredDialogTest : public AppConfigTest
{
protected:
    RestoredDialogTest()
    {
        MakeFolder("data/chat");
        Start();
    }
    // Only the address list needs emptying, because the block-list case adds an address and no
    // visitor ID.
    ~RestoredDialogTest() override { Quorlex::IPPrevent::GetInstance().ClearForTests(); }

    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    Platform::RecordingMessageBox boxes;
    Quorlex::BusinessAgent agent;
};

// Shows the dialog, makes one edit that reading the settings again would undo, minimises and restores
// it, then hides and shows it again.
template <class Dialog, class Edit, class Edited>
void MinimiseRestoreAndShowAgain(const char* what, std::unique_ptr<Dialog> dialog, Edit edit, Edited edited)
{
    SCOPED_TRACE(what);
    dialog->show();
    edit(*dialog);
    // Qt can deliver show events for a restored window as well, so a dialog that reloaded on every
    // one of them would lose the edit here.
    dialog->setWindowState(Qt::WindowMinimized);
    dialog->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(edited(*dialog)) << "restoring undid the edit";
    dialog->hide();
    dialog->show();
    EXPECT_FALSE(edited(*dialog)) << "a new show kept the edit";
}

TEST_F(RestoredDialogTest, RestoringAMinimisedDialogKeepsItsEditsAndOnlyARealShowReadsAgain)
{
    MinimiseRestoreAndShowAgain(
        "options", std::make_unique<Quorlex::TOptionForm>(),
        [](Quorlex::TOptionForm& form) { form.Edit_ProxyServer->setText("typed.proxy"); },
        [](Quorlex::TOptionForm& form) { return form.Edit_ProxyServer->text() == "typed.proxy"; });
    MinimiseRestoreAndShowAgain(
        "auto response", std::make_unique<Quorlex::TAutoResponseForm>(),
        [](Quorlex::TAutoResponseForm& form) { form.Memo1->setPlainText("typed welcome"); },
        [](Quorlex::TAutoResponseForm& form) { return form.Memo1->toPlainText() == "typed welcome"; });
    MinimiseRestoreAndShowAgain(
        "change password", std::make_unique<Quorlex::TChangePasswordForm>(agent),
        [](Quorlex::TChangePasswordForm& form) { form.MaskEditOldPassword->setText("secret"); },
        [](Quorlex::TChangePasswordForm& form) { return form.MaskEditOldPassword->text() == "secret"; });
    MinimiseRestoreAndShowAgain(
        "filter", std::make_unique<Quorlex::TFilterForm>(),
        [](Quorlex::TFilterForm& form) { form.CheckBoxes[0]->toggle(); },
        [](Quorlex::TFilterForm& form) {
            // Comparing with the stored setting, not with a fixed state, keeps the predicate right
            // for either starting value.
            return form.CheckBoxes[0]->isChecked() != Quorlex::AppConfig::GetFilterConfig().GetViewSurfer();
        });
    MinimiseRestoreAndShowAgain(
        "block lists", std::make_unique<Quorlex::TPreventForm>(agent),
        [](Quorlex::TPreventForm& form) {
            form.Edit_IP->setText("10.1.1.1");
            form.Button3Click();
            // The added address goes into the shared list and comes back on a reload, so its
            // presence could not show that the dialog was read again. The selected row can,
            // because refilling the list drops it.
            form.ListBox_IP->setCurrentRow(0);
        },
        [](Quorlex::TPreventForm& form) { return form.ListBox_IP->currentRow() == 0; });
}

} // namespace
