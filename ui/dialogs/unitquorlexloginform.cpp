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
#include "comm/threads/loginer.h"
#include "comm/threads/threadmessages.h"
#include "platform/modalresult.h"
#include "platform/thread.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kLoginDoneHandler[] = "OnLoginDoneImpl";

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TQuorlexLoginForm::TQuorlexLoginForm(QWidget* owner)
    : QDialog(owner), Edit_CorpID(new QLineEdit(this)), Edit_OpID(new QLineEdit(this)),
      Edit_Password(new QLineEdit(this)), Label_Message(new QLabel(this)), Button_Login(new QPushButton(this)),
      loginer_(std::make_unique<Loginer>())
{
    setObjectName("QuorlexLoginForm");
    setProperty("tag", 77000);
    setWindowTitle(QStringLiteral("Quorlex"));
    Edit_CorpID->setObjectName("Edit_CorpID");
    Edit_OpID->setObjectName("Edit_OpID");
    Edit_Password->setObjectName("Edit_Password");
    Edit_Password->setEchoMode(QLineEdit::Password);
    Label_Message->setObjectName("Label_Message");
    Label_Message->setWordWrap(true);
    Button_Login->setObjectName("Button_Login");
    Button_Login->setText(QStringLiteral("登录"));
    Button_Login->setDefault(true);

    const auto& login = AppConfig::GetLoginConfig();
    Edit_CorpID->setText(FromUtf8(login.GetCurCorpID()));
    Edit_OpID->setText(FromUtf8(login.GetCurOpID()));

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("Buttons");
    buttons->addButton(Button_Login, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(Button_Login, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_LoginClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("公司ID"), Edit_CorpID);
    fields->addRow(QStringLiteral("客服ID"), Edit_OpID);
    fields->addRow(QStringLiteral("密码"), Edit_Password);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Label_Message);
    layout->addWidget(buttons);

    handle_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return WMAsyDelegate(message); });
    loginer_->SetOnLoginDone(
        [this](Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args) { OnLoginDone(sender, std::move(args)); });
}

TQuorlexLoginForm::~TQuorlexLoginForm()
{
    // No completion may reach this window once it starts to go.
    loginer_.reset();
    Platform::DestroyWindowHandle(handle_);
}

void TQuorlexLoginForm::showEvent(QShowEvent* event)
{
    if (Language::TheAppLanguage)
        Language::TranslateForm(*Language::TheAppLanguage, this, u"QuorlexLoginForm");
    QDialog::showEvent(event);
}

int TQuorlexLoginForm::ShowModal()
{
    return exec() == QDialog::Accepted ? Platform::mrOk : Platform::mrCancel;
}

void TQuorlexLoginForm::Button_LoginClick()
{
    const auto& proxy = AppConfig::GetProxyConfig();
    Button_Login->setEnabled(false);
    Label_Message->clear();
    loginer_->Login(0, Edit_CorpID->text().trimmed().toStdString(), Edit_OpID->text().trimmed().toStdString(),
                    Edit_Password->text().toStdString(), proxy.GetServer(), proxy.GetPort(), proxy.GetUser(),
                    proxy.GetPassword());
}

void TQuorlexLoginForm::OnLoginDone(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args)
{
    // A failed post frees the record: the window is gone and nobody waits for it.
    Platform::PostMessage(
        handle_, WM_ASYDELEGATE, 0, 0,
        std::make_unique<AsyDelegate>(kLoginDoneHandler, reinterpret_cast<std::uintptr_t>(&sender), std::move(args)));
}

Platform::LRESULT TQuorlexLoginForm::WMAsyDelegate(Platform::Message& message)
{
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
        Button_Login->setEnabled(true);
        return;
    }
    if (TheBusinessAgent) {
        TheBusinessAgent->SetCompanyID(args.companyID);
        TheBusinessAgent->SetSessionID(args.sessionID);
        TheBusinessAgent->SetMyOperatorServerID(args.serverID);
        TheBusinessAgent->SetMyOperatorLoginID(args.operatorID);
    }
    auto& login = AppConfig::GetLoginConfig();
    login.SetCurCorpID(args.companyID);
    login.SetCurOpID(args.operatorID);
    login.Save();
    accept();
}

} // namespace Kelmaride::Quorlex
