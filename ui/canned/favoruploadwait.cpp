/*
 * Puts a waiting state around one favourites upload. Start sends the copy and, if no answer has
 * come by then, shows the hourglass and disables the dialog; the dialog's answer handler then
 * calls Finish, which undoes both. The cursor flag keeps each override matched by one restore.
 */
#include "ui/canned/favoruploadwait.h"

#include <utility>

#include <QApplication>
#include <QDialog>

#include "app/applanguage.h"
#include "app/functions.h"
#include "platform/messagebox.h"

namespace Kelmaride::Quorlex {

FavorUploadWait::~FavorUploadWait()
{
    // The dialog is going: only the cursor is left to give back.
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
}

void FavorUploadWait::Start(const Favor& copy, std::function<void(bool ok)> answered)
{
    // A second upload would replace the first one's answer handler, so it is ignored while one
    // waits.
    if (upload_.Waiting())
        return;
    upload_.Start(copy, std::move(answered));
    // An answer may have come at once.
    if (!upload_.Waiting())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
    dialog_.setEnabled(false);
}

void FavorUploadWait::Finish(bool ok, std::int32_t failureId, const char16_t* failure)
{
    if (ok) {
        EndWait();
        dialog_.accept();
        return;
    }
    // The dialog stays disabled until the message is closed; only then can the operator try again.
    ShowMessageBox(Language::UserText(failureId, failure), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    EndWait();
}

void FavorUploadWait::EndWait()
{
    // When the answer came inside Start, no cursor was set and none may be taken off the
    // application's stack.
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
    cursorSet_ = false;
    dialog_.setEnabled(true);
}

} // namespace Kelmaride::Quorlex
