/*
 * Builds the login dialog and carries an attempt from the button click to the business agent. A
 * click passes the field texts to the Loginer, whose completion reaches OnLoginDone; that posts a
 * record to handle_, and WMAsyDelegate, run from the UI queue, unpacks it for OnLoginDoneImpl. A
 * refusal leaves the dialog open for another try, while an acceptance stores the IDs and closes
 * it.
 */
#include "ui/dialogs/unitquorlexloginform.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/loginconfig.h"
#include "app/proxyconfig.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/threads/loginer.h"
#include "comm/threads/threadmessages.h"
#include "platform/modalresult.h"
#include "platform/thread.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

// Written into the record by OnLoginDone and compared in WMAsyDelegate, so both must keep using
// this one constant.
constexpr char kLoginDoneHandler[] = "OnLoginDoneImpl";

constexpr int kFormTag = 77000;
// Label and button tags must stay at 10000 or above, since TranslateForm skips components below
// that.
constexpr int kLabelCompanyTag = 77001;
constexpr int kLabelOperatorTag = 77002;
constexpr int kLabelPasswordTag = 77003;
constexpr int kButtonLoginTag = 77007;
constexpr int kButtonCancelTag = 77119;

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* NewLabel(QWidget* form, const char* name, int tag, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), form);
    Ui::SetComponent(label, name, tag);
    return label;
}

} // namespace

TQuorlexLoginForm::TQuorlexLoginForm(QWidget* owner)
    : QDialog(owner), Edit_CorpID(new QLineEdit(this)), Edit_OpID(new QLineEdit(this)),
      Edit_Password(new QLineEdit(this)), Label_Message(new QLabel(this)), Button_Login(new QPushButton(this)),
      Button_Cancel(new QPushButton(this)), loginer_(std::make_unique<Loginer>())
{
    Ui::SetComponent(this, "QuorlexLoginForm", kFormTag);
    setWindowTitle(QStringLiteral("登录Quorlex"));
    Edit_CorpID->setObjectName("Edit_CorpID");
    Edit_OpID->setObjectName("Edit_OpID");
    Edit_Password->setObjectName("Edit_Password");
    Edit_Password->setEchoMode(QLineEdit::Password);
    Label_Message->setObjectName("Label_Message");
    Label_Message->setWordWrap(true);
    // The label takes the width the fields give and wraps within it, so a long text only adds lines.
    Label_Message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Hidden until a refusal, so the empty label takes no room in the layout.
    Label_Message->hide();
    Ui::SetComponent(Button_Login, "Button_Login", kButtonLoginTag);
    Button_Login->setText(QStringLiteral("登录"));
    Button_Login->setDefault(true);
    Ui::SetComponent(Button_Cancel, "Button_Cancel", kButtonCancelTag);
    Button_Cancel->setText(QStringLiteral("取消"));

    const auto& login = AppConfig::GetLoginConfig();
    Edit_CorpID->setText(FromUtf8(login.GetCurCorpID()));
    Edit_OpID->setText(FromUtf8(login.GetCurOpID()));

    // Own buttons rather than standard ones, whose captions would be Qt's and not the language file's.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("Buttons");
    buttons->addButton(Button_Login, QDialogButtonBox::AcceptRole);
    buttons->addButton(Button_Cancel, QDialogButtonBox::RejectRole);
    // The button box's accepted signal stays unconnected: a click only starts the attempt, and the
    // dialog is accepted later, in OnLoginDoneImpl.
    connect(Button_Login, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_LoginClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(NewLabel(this, "Label3", kLabelCompanyTag, "公司ID:"), Edit_CorpID);
    fields->addRow(NewLabel(this, "Label2", kLabelOperatorTag, "客服ID:"), Edit_OpID);
    fields->addRow(NewLabel(this, "Label1", kLabelPasswordTag, "密  码:"), Edit_Password);
    auto* layout = new QVBoxLayout(this);
    // The dialog follows its contents: a message adds height instead of squeezing the fields.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addWidget(Label_Message);
    layout->addWidget(buttons);

    // The handle must exist before a login can complete, because OnLoginDone posts to it.
    handle_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return WMAsyDelegate(message); });
    loginer_->SetOnLoginDone(
        [this](Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args) { OnLoginDone(sender, std::move(args)); });
}

TQuorlexLoginForm::~TQuorlexLoginForm()
{
    // No completion may reach this window once it starts to go.
    loginer_.reset();
    // Comes after the reset, as a completion that is still running until then posts to this
    // handle.
    Platform::DestroyWindowHandle(handle_);
}

void TQuorlexLoginForm::showEvent(QShowEvent* event)
{
    // Done at each show, so a dialog shown again takes the language in force by then. With none
    // loaded, the captions set in the constructor stay.
    if (Language::TheAppLanguage)
        Language::TranslateForm(*Language::TheAppLanguage, this, u"QuorlexLoginForm");
    QDialog::showEvent(event);
}

int TQuorlexLoginForm::ShowModal()
{
    // Cancel, Escape and the window's close button all end exec with Rejected and so give
    // mrCancel.
    return exec() == QDialog::Accepted ? Platform::mrOk : Platform::mrCancel;
}

void TQuorlexLoginForm::Button_LoginClick()
{
    const auto& proxy = AppConfig::GetProxyConfig();
    // Stays disabled until a refusal arrives, so a second click or Enter cannot start another
    // login while one is running.
    Button_Login->setEnabled(false);
    Label_Message->clear();
    Label_Message->hide();
    // The IDs lose outer spaces, so " 1001 " is sent as "1001"; the password goes as typed,
    // because a space may belong to it.
    loginer_->Login(0, Edit_CorpID->text().trimmed().toStdString(), Edit_OpID->text().trimmed().toStdString(),
                    Edit_Password->text().toStdString(), proxy.GetServer(), proxy.GetPort(), proxy.GetUser(),
                    proxy.GetPassword());
}

// Touches no widget, as Qt allows that on the GUI thread only. The arguments move into the record;
// the sender travels as a plain number, which WMAsyDelegate does not read.
void TQuorlexLoginForm::OnLoginDone(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args)
{
    // A failed post frees the record: the window is gone and nobody waits for it.
    Platform::PostMessage(
        handle_, WM_ASYDELEGATE, 0, 0,
        std::make_unique<AsyDelegate>(kLoginDoneHandler, reinterpret_cast<std::uintptr_t>(&sender), std::move(args)));
}

Platform::LRESULT TQuorlexLoginForm::WMAsyDelegate(Platform::Message& message)
{
    // The cast gives null for a message without an object or with one of another type, and such a
    // message is dropped. The record stays with the message, so OnLoginDoneImpl must copy whatever
    // it keeps.
    const auto* record = dynamic_cast<const AsyDelegate*>(message.object.get());
    if (message.message != WM_ASYDELEGATE || !record || record->name != kLoginDoneHandler)
        return 0;
    if (const auto* args = dynamic_cast<const LoginDoneEventArgs*>(record->args.get()))
        OnLoginDoneImpl(*args);
    return 0;
}

void TQuorlexLoginForm::OnLoginDoneImpl(const LoginDoneEventArgs& args)
{
    if (!args.accepted) {
        Label_Message->setText(FromUtf8(args.message));
        Label_Message->show();
        // The fields keep their contents, so the user can correct one and try again.
        Button_Login->setEnabled(true);
        return;
    }
    if (TheBusinessAgent) {
        TheBusinessAgent->SetCompanyID(args.companyID);
        TheBusinessAgent->SetSessionID(args.sessionID);
        TheBusinessAgent->SetMyOperatorServerID(args.serverID);
        TheBusinessAgent->SetMyOperatorLoginID(args.operatorID);
        TheBusinessAgent->SetMyOperatorPassword(args.password);
        Operator* me = TheBusinessAgent->GetMyOperator();
        me->type = args.administrator ? OPERATOR_TYPE_ADMIN : OPERATOR_TYPE_NORMAL;
        me->status = args.hidden ? OPERATOR_STATUS_HIDDEN : OPERATOR_STATUS_ONLINE;
        me->rights = args.rights;
        // Called last, once the IDs, password, type, status and rights are in place.
        TheBusinessAgent->EnterMyOperator();
    }
    auto& login = AppConfig::GetLoginConfig();
    // The IDs come from the completion, not from the fields, which can be edited while the login
    // runs. The constructor fills the fields from them next time; the password is not stored here.
    login.SetCurCorpID(args.companyID);
    login.SetCurOpID(args.operatorID);
    login.Save();
    accept();
}

} // namespace Kelmaride::Quorlex
