/*
 * Checks a password change typed by the operator and hands it to the BusinessAgent, whose answer
 * comes back through the callback OnChangePasswordDone. FormShow clears the fields and sets that
 * callback; ActionOkExecute validates, enters the waiting state and sends;
 * OnChangePasswordDoneImpl leaves that state and closes the dialog on success. FormClose removes
 * the callback and the wait cursor. The agent is held by reference and has to outlive the dialog,
 * since the destructor may still write to it.
 */
#include "ui/options/unitchangepasswordform.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "app/functions.h"
#include "business/chatinfo.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/options/notice.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
constexpr int kMaxPasswordLength = 50;

QLineEdit* NewPasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordLength);
    return edit;
}

} // namespace

TChangePasswordForm::TChangePasswordForm(BusinessAgent& agent, QWidget* owner) : QDialog(owner), agent_(agent)
{
    Ui::SetComponent(this, "ChangePasswordForm", 67000);
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    MaskEditOldPassword = NewPasswordEdit(this, "MaskEditOldPassword");
    MaskEditNewPassword = NewPasswordEdit(this, "MaskEditNewPassword");
    MaskEditPasswordConfirm = NewPasswordEdit(this, "MaskEditPasswordConfirm");
    Button1 = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 67004);
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 67005);
    auto* fields = new QGridLayout;
    fields->addWidget(Ui::NewLabel(this, "Label1", 67001, QStringLiteral("旧密码:")), 0, 0);
    fields->addWidget(MaskEditOldPassword, 0, 1);
    fields->addWidget(Ui::NewLabel(this, "Label2", 67002, QStringLiteral("新密码:")), 1, 0);
    fields->addWidget(MaskEditNewPassword, 1, 1);
    fields->addWidget(Ui::NewLabel(this, "Label3", 67003, QStringLiteral("确认新密码:")), 2, 0);
    fields->addWidget(MaskEditPasswordConfirm, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TChangePasswordForm::ActionOkExecute);
    connect(Button2, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
}

// Covers a dialog destroyed without done(): the callback captures this and would dangle, and the
// wait cursor belongs to the whole application. The buttons still exist here, as Qt deletes child
// widgets later, in the base destructor.
TChangePasswordForm::~TChangePasswordForm()
{
    FormClose();
}

int TChangePasswordForm::ShowModal()
{
    return exec();
}

void TChangePasswordForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TChangePasswordForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    for (QLineEdit* field : {MaskEditOldPassword, MaskEditNewPassword, MaskEditPasswordConfirm})
        field->clear();
    agent_.OnChangePasswordDone = [this](bool ok) { OnChangePasswordDoneImpl(ok); };
    bound_ = true;
}

// OK, Cancel, Esc and the window's close button all arrive here, so the cleanup sits in one place.
void TChangePasswordForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// May run twice, from done() and then from the destructor. bound_ keeps the second call, or a
// dialog that was never shown, from clearing a callback set by someone else.
void TChangePasswordForm::FormClose()
{
    if (bound_)
        agent_.OnChangePasswordDone = nullptr;
    bound_ = false;
    SetWaiting(false);
}

void TChangePasswordForm::ActionOkExecute()
{
    if (waiting_)
        return;
    // Trimmed as the login trims what it sends: a password with blanks at its edges could never log in.
    const QString oldPassword = MaskEditOldPassword->text().trimmed();
    const QString newPassword = MaskEditNewPassword->text().trimmed();
    const QString confirmation = MaskEditPasswordConfirm->text().trimmed();
    if (oldPassword.isEmpty())
        return SayNotice(50017, u"请输入密码！");
    if (newPassword.isEmpty())
        return SayNotice(50018, u"请输入新密码！");
    if (confirmation.isEmpty())
        return SayNotice(50019, u"请输入确认新密码！");
    // Counted after trimming: " ab123 " has 5 characters left and is refused.
    if (newPassword.size() < kMinPasswordLength)
        return SayNotice(50020, u"新密码长度最少为6位");
    if (confirmation != newPassword)
        return SayNotice(50021, u"两次输入的新密码不一致！");
    // Set before sending, so that an answer given inside the ChangePassword call would still find
    // a waiting state to end.
    SetWaiting(true);
    agent_.ChangePassword(oldPassword.toStdString(), newPassword.toStdString());
}

// Waiting ends before the notice, so after a failure OK works again and the typed texts stay for
// another try.
void TChangePasswordForm::OnChangePasswordDoneImpl(bool ok)
{
    SetWaiting(false);
    if (ok)
        return done(Platform::mrOk);
    SayNotice(50022, u"修改密码失败，请重新输入！");
}

// QApplication keeps override cursors on a stack, so each set needs exactly one restore; leaving
// early when nothing changes keeps the two paired.
void TChangePasswordForm::SetWaiting(bool waiting)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    Button1->setEnabled(!waiting);
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace Kelmaride::Quorlex
