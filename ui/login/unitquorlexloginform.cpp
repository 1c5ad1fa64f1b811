/*
 * Runs the login dialog: it checks the input, hands it to a Loginer and ends with mrOk once a
 * login is accepted and a server has been looked for. Results of the login and the proxy test do
 * not touch the controls directly; they are posted to handle_ and handled in WMAsyDelegate on the
 * UI queue. An accepted login is held in acceptedLogin_ while probeWait_ polls the server
 * detector, and then CompleteLogin fills the business agent and saves the settings. If the dialog
 * is destroyed before that, the destructor logs the accepted session out again.
 */
#include "ui/login/unitquorlexloginform.h"

#include <functional>
#include <optional>
#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/loginconfig.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/http/fastserverdetector.h"
#include "comm/threads/loginer.h"
#include "comm/threads/proxytester.h"
#include "comm/threads/threadmessages.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/shellopen.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/login/lateloginlogout.h"
#include "ui/login/proxypanel.h"

namespace Kelmaride::Quorlex {

namespace {

// Travels in the posted record and is compared in WMAsyDelegate to tell a login result from a
// proxy test result.
constexpr char kLoginDoneHandler[] = "OnLoginDoneImpl";
constexpr int kMaxIdLength = 50;
constexpr int kFocusDelayMs = 100;
constexpr int kBannerHeight = 62;
// Follows the ShellExecute convention of Windows, where only a result above 32 means success.
constexpr int kShellFailedAtMost = 32;

QString Text(int id, const char16_t* builtIn)
{
    return QString::fromStdU16String(Language::UserText(id, builtIn));
}

void Say(int id, const char16_t* builtIn)
{
    ShowMessageBox(Language::UserText(id, builtIn), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

using Ui::Named;

// An ID box whose history list opens where it covers no other field: above the fields, over the
// banner, or beside the dialog when the screen has no room above; a click meant for a field never lands
// in the list.
class HistoryBox : public QComboBox
{
public:
    using Spaces = std::function<std::pair<QRect, QRect>()>;
    // spaces: the fields' and the dialog's global rectangles.
    HistoryBox(QWidget* parent, Spaces spaces) : QComboBox(parent), spaces_(std::move(spaces)) {}

    void showPopup() override
    {
        // The list is opened first and moved afterwards, since its final size is needed to place
        // it.
        QComboBox::showPopup();
        QWidget* list = view()->window();
        const auto [fields, dialog] = spaces_();
        const QRect screen = this->screen()->availableGeometry();
        QRect place = list->geometry();
        // The list ends one pixel above the fields, its left edge in line with the box. With the
        // fields starting at y = 300 and a list 120 high, it covers 180 to 299.
        place.moveBottomLeft(QPoint(mapToGlobal(QPoint(0, 0)).x(), fields.top() - 1));
        // A list that would rise above the usable screen goes to the right of the dialog instead,
        // level with the box, or to the left when the right side has no room either.
        if (place.top() < screen.top()) {
            place.moveTopLeft(QPoint(dialog.right() + 1, mapToGlobal(QPoint(0, 0)).y()));
            if (place.right() > screen.right())
                place.moveRight(dialog.left() - 1);
        }
        list->move(place.topLeft());
    }

protected:
    // A wheel turn or an arrow key over the closed box would put another ID in it unseen: only a row
    // chosen in the open list changes it.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Alt+Down is let through because it opens the list instead of changing the row.
        const bool opens = event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier);
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!opens) {
                // Ignored, not swallowed, so that the parent widget may still handle the key.
                event->ignore();
                return;
            }
            break;
        default:
            break;
        }
        QComboBox::keyPressEvent(event);
    }

private:
    // Called at each opening, so the list follows a dialog that has been moved.
    Spaces spaces_;
};

// NoInsert keeps Enter from adding whatever was typed to the history; an ID is added in
// SaveLoginConfig, after its login has been accepted.
QComboBox* NewIdBox(QWidget* parent, const char* name, HistoryBox::Spaces spaces)
{
    auto* box = Named(new HistoryBox(parent, std::move(spaces)), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(kMaxIdLength);
    box->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    return box;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength, bool masked = false)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(maxLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QStringList ToQStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// Reads the rows of the list only; text typed into the box but not added as a row is not among
// them.
std::vector<std::string> Items(const QComboBox* box)
{
    std::vector<std::string> items;
    for (int index = 0; index < box->count(); ++index)
        items.push_back(box->itemText(index).toStdString());
    return items;
}

} // namespace

// Builds the controls in code, connects them, and then calls FormCreate. The message handle must
// exist before that call, because FormCreate sets up the workers whose results are posted to it.
TQuorlexLoginForm::TQuorlexLoginForm(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "QuorlexLoginForm", 77000);
    setWindowTitle(QStringLiteral("登录Quorlex"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    const auto banner = [this](const char* name) {
        auto* image = Ui::NewLabel(this, name, 0, QStringLiteral("Quorlex"));
        image->setFixedHeight(kBannerHeight);
        image->setAlignment(Qt::AlignCenter);
        image->setStyleSheet(QStringLiteral("background:#3a6ea5; color:white; font-size:20pt; font-weight:bold;"));
        return image;
    };
    // Both banners are created and laid out; FormCreate then shows the one for the interface
    // language.
    Image_JP = banner("Image_JP");
    Image_Eng = banner("Image_Eng");

    Panel1 = Named(new QWidget(this), "Panel1");
    // Evaluated when a history list opens, not here, so it gives the current place of the fields
    // and of the dialog with its frame.
    const auto spaces = [this] {
        return std::pair{QRect(Panel1->mapToGlobal(QPoint(0, 0)), Panel1->size()), frameGeometry()};
    };
    ComboBoxCompanyID = NewIdBox(Panel1, "ComboBoxCompanyID", spaces);
    ComboBoxOperatorID = NewIdBox(Panel1, "ComboBoxOperatorID", spaces);
    MaskEditPassword = NewEdit(Panel1, "MaskEditPassword", kMaxIdLength, true);
    MaskEditPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData);
    Label_RegCorp = Ui::NewLabel(Panel1, "Label_RegCorp", 77004, QStringLiteral("公司注册"));
    Label_RegCorp->setStyleSheet(QStringLiteral("color:blue; text-decoration:underline;"));
    Label_RegCorp->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal; eventFilter turns the release of a mouse button into the
    // click.
    Label_RegCorp->installEventFilter(this);
    Button_Clear = Named(new QPushButton(QStringLiteral("清除记录"), Panel1), "Button_Clear", 77005);
    // Stays hidden until FormShow decides by language.
    Button_Clear->hide();
    auto* fields = new QGridLayout(Panel1);
    fields->addWidget(Ui::NewLabel(Panel1, "Label3", 77001, QStringLiteral("公司ID:")), 0, 0);
    fields->addWidget(ComboBoxCompanyID, 0, 1);
    fields->addWidget(Label_RegCorp, 0, 2);
    fields->addWidget(Ui::NewLabel(Panel1, "Label2", 77002, QStringLiteral("客服ID:")), 1, 0);
    fields->addWidget(ComboBoxOperatorID, 1, 1);
    fields->addWidget(Button_Clear, 1, 2);
    fields->addWidget(Ui::NewLabel(Panel1, "Label1", 77003, QStringLiteral("密  码:")), 2, 0);
    fields->addWidget(MaskEditPassword, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnMinimumWidth(1, 200);

    auto* bevel = Named(new QFrame(this), "Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    Panel3 = Named(new QWidget(this), "Panel3");
    Button_Proxy = Named(new QPushButton(QStringLiteral("网络设置>>"), Panel3), "Button_Proxy", 77006);
    Button_Login = Named(new QPushButton(QStringLiteral("登录"), Panel3), "Button_Login", 77007);
    Button_Login->setDefault(true);
    Button_Cancel = Named(new QPushButton(QStringLiteral("取消"), Panel3), "Button_Cancel", 77119);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->addWidget(Button_Proxy);
    buttons->addStretch();
    buttons->addWidget(Button_Login);
    buttons->addWidget(Button_Cancel);

    // The tags are matched by position to the members of ProxyPanel::Tags: 77116 is the type box,
    // 77008 its label, and so on up to 77015 for the test button. Reordering either side would
    // give controls the wrong translations.
    proxy_ = std::make_unique<ProxyPanel>(
        this, ProxyPanel::Tags{77116, 77008, 77009, 77010, 77011, 77012, 77013, 77014, 77015},
        ProxyPanel::Shape::TwoColumns, kMaxIdLength);
    // Sets this form's own pointers to the panel's controls. The lines below use Panel_ProxyType,
    // Button_Test and others, so this must come before them.
    proxy_->NameIn(*this);
    CheckBoxHttps = Named(new QCheckBox(QStringLiteral("Https"), Panel_ProxyType), "CheckBoxHttps");
    proxy_->typeRow->addWidget(CheckBoxHttps);

    auto* layout = new QVBoxLayout(this);
    // The dialog's height follows the panels shown, as the folding network area expects.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order here is the order from top to bottom. Hidden parts take no room in the layout.
    for (QWidget* part : {static_cast<QWidget*>(Image_JP), static_cast<QWidget*>(Image_Eng), Panel1,
                          static_cast<QWidget*>(bevel), Panel3, Panel_ProxyType, Panel_IE, Panel_Http})
        layout->addWidget(part);

    Timer1 = Named(new QTimer(this), "Timer1");
    // Delays the setting of the focus until the dialog has been shown; Timer1Timer stops the
    // timer, so it fires once per showing.
    Timer1->setInterval(kFocusDelayMs);
    probeWait_ = new QTimer(this);
    probeWait_->setInterval(kProbeWaitRoundMs);
    companyCompleter_ = new QCompleter(this);
    operatorCompleter_ = new QCompleter(this);
    // Completed in the box itself: a list of matches would open over the next field.
    for (QCompleter* completer : {companyCompleter_, operatorCompleter_})
        completer->setCompletionMode(QCompleter::InlineCompletion);

    connect(Timer1, &QTimer::timeout, this, &TQuorlexLoginForm::Timer1Timer);
    connect(probeWait_, &QTimer::timeout, this, &TQuorlexLoginForm::ProbeWaitRound);
    connect(Button_Login, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_LoginClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_CancelClick);
    connect(Button_Proxy, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_ProxyClick);
    connect(Button_Test, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_TestClick);
    connect(Button_Clear, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_ClearClick);
    connect(Button_Setting, &QPushButton::clicked, this, &TQuorlexLoginForm::Button_SettingClick);
    // The activated signal comes from a choice by the user only, so filling the box from the
    // settings does not open the network area.
    connect(ComboBox_ProxyType, &QComboBox::activated, this, &TQuorlexLoginForm::ComboBox_ProxyTypeChange);
    // Keys typed into an editable combo box go to its inner line edit, so the filter has to sit
    // there and not on the box.
    for (QComboBox* box : {ComboBoxCompanyID, ComboBoxOperatorID})
        box->lineEdit()->installEventFilter(this);

    handle_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return WMAsyDelegate(message); });
    FormCreate();
}

TQuorlexLoginForm::~TQuorlexLoginForm()
{
    // The order matters: first the workers are released so that nothing new is posted, then
    // accepted logins are collected, and only then is the handle destroyed, because the queue is
    // searched by it.
    probeWait_->stop();
    // From here no worker calls back; what they posted already is still queued for this window.
    loginer_.reset();
    proxyTester_.reset();
    // Set here when the dialog goes while an accepted login was still waiting for the probe.
    if (acceptedLogin_)
        LogOutLate(*acceptedLogin_);
    Platform::Message late;
    // An accepted login may still sit in the queue undelivered. Its session was opened all the
    // same, so it is logged out; refused logins and proxy test results are just dropped.
    while (Platform::UiQueue()->PeekMessage(late, handle_)) {
        const auto* record = dynamic_cast<const AsyDelegate*>(late.object.get());
        const auto* args = record != nullptr ? dynamic_cast<const LoginDoneEventArgs*>(record->args.get()) : nullptr;
        if (args != nullptr && args->accepted)
            LogOutLate(*args);
    }
    Platform::DestroyWindowHandle(handle_);
    // The wait cursor belongs to the whole application and would outlive the dialog if it were not
    // restored.
    SetBusy(false);
    lateLogouts_.clear();
    // The list of servers is fetched with a bounded request; the wait above outlasts it.
    if (probe_.joinable())
        probe_.join();
}

void TQuorlexLoginForm::LogOutLate(const LoginDoneEventArgs& args)
{
    // The object is kept in the list, since a temporary one would be destroyed at the end of this
    // statement; the destructor clears the list.
    lateLogouts_.push_back(
        std::make_unique<LateLoginLogout>(AppConfig::GetServerConfig().GetCurrentUrl(), args.sessionID));
}

int TQuorlexLoginForm::ShowModal()
{
    // Every result other than mrOk counts as a cancel, so callers have two values to handle.
    return exec() == Platform::mrOk ? Platform::mrOk : Platform::mrCancel;
}

// Loads the stored IDs and proxy settings into the controls and creates the two workers. Their
// callbacks capture this, which is why the destructor resets both workers before the rest of the
// form goes.
void TQuorlexLoginForm::FormCreate()
{
    const bool japanese = Language::InterfaceLanguage() == Language::LANG_JPN;
    Image_JP->setVisible(japanese);
    Image_Eng->setVisible(!japanese);

    const auto& login = AppConfig::GetLoginConfig();
    ComboBoxCompanyID->addItems(ToQStrings(login.GetCorpIDs()));
    // Set after the rows are added, because adding rows to an empty combo box selects the first
    // one and puts its text in the editor.
    ComboBoxCompanyID->setEditText(QString::fromStdString(login.GetCurCorpID()));
    ComboBoxOperatorID->addItems(ToQStrings(login.GetOpIDs()));
    ComboBoxOperatorID->setEditText(QString::fromStdString(login.GetCurOpID()));
    // The completer shares the box's own model, so it follows rows added to or cleared from the
    // history.
    companyCompleter_->setModel(ComboBoxCompanyID->model());
    operatorCompleter_->setModel(ComboBoxOperatorID->model());
    SetAutoCompletion(ComboBoxCompanyID, true);
    SetAutoCompletion(ComboBoxOperatorID, true);

    proxy_->Fill(ProxyFields::Read());
    CheckBoxHttps->setChecked(AppConfig::GetServerConfig().GetIsHttps());
    // Starts folded, whatever proxy type is stored.
    ShowNetworkPanel(0);

    loginer_ = std::make_unique<Loginer>();
    loginer_->SetOnLoginDone(
        [this](Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args) { OnLoginDone(sender, std::move(args)); });
    proxyTester_ = std::make_unique<ProxyTester>();
    proxyTester_->SetOnProxyTestDone([this](ProxyTester& sender, std::unique_ptr<ProxyTestDoneEventArgs> args) {
        OnProxyTestDone(sender, std::move(args));
    });
}

void TQuorlexLoginForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TQuorlexLoginForm::FormShow()
{
    // Without a loaded language the form keeps the texts given in the constructor.
    if (Language::TheAppLanguage != nullptr) {
        Language::TranslateForm(*Language::TheAppLanguage, this, u"QuorlexLoginForm");
        QFont font = Label_RegCorp->font();
        font.setFamily(QString::fromStdU16String(Language::TheAppLanguage->GetFontName()));
        Label_RegCorp->setFont(font);
    }
    // Repeated at each showing: the Japanese interface has neither the clear button nor the
    // registration link.
    const bool japanese = Language::InterfaceLanguage() == Language::LANG_JPN;
    Button_Clear->setVisible(!japanese);
    if (japanese)
        Label_RegCorp->hide();
    Timer1->start();
}

void TQuorlexLoginForm::Timer1Timer()
{
    // With no company ID the focus goes there; with both IDs filled in it ends on the password,
    // the one field left to type. If only the operator ID is missing, the focus stays where it is.
    if (ComboBoxCompanyID->currentText().isEmpty()) {
        ComboBoxCompanyID->setFocus();
    } else if (!ComboBoxOperatorID->currentText().isEmpty()) {
        ComboBoxCompanyID->setFocus();
        ComboBoxOperatorID->setFocus();
        MaskEditPassword->setFocus();
    }
    Timer1->stop();
}

void TQuorlexLoginForm::ShowNetworkPanel(int mode)
{
    // The button's arrows tell what the next click does: >> unfolds the area, << folds it.
    Button_Proxy->setText(mode == 0 ? Text(50083, u"网络设置>>") : Text(50090, u"网络设置<<"));
    // The number must be a value of ProxyPanel::Mode, 0 being Folded; the cast does not check it.
    proxy_->Show(static_cast<ProxyPanel::Mode>(mode));
}

void TQuorlexLoginForm::Button_ProxyClick()
{
    // The type row is visible in every mode but Folded, so it tells whether the area is open.
    // Opening goes through the type handler, which picks the part that fits the chosen type.
    if (Panel_ProxyType->isVisibleTo(this))
        ShowNetworkPanel(0);
    else
        ComboBox_ProxyTypeChange();
}

void TQuorlexLoginForm::ComboBox_ProxyTypeChange()
{
    ShowNetworkPanel(static_cast<int>(proxy_->ModeOfChosenType()));
}

void TQuorlexLoginForm::Button_SettingClick()
{
    // The system's Internet connection settings exist on Windows only; without them nothing opens.
}

// Stops at the first fault, says it and returns false, so the user gets one message at a time. The
// IDs and the password are checked before the proxy.
bool TQuorlexLoginForm::CheckInput()
{
    const auto refuse = [](QWidget* box, int id, const char16_t* text) {
        Say(id, text);
        // Qt gives no focus to a disabled widget, so it is not asked to.
        if (box->isEnabled())
            box->setFocus();
        return false;
    };
    if (ComboBoxCompanyID->currentText().isEmpty())
        return refuse(ComboBoxCompanyID, 50084, u"请输入公司ID！");
    if (ComboBoxOperatorID->currentText().isEmpty())
        return refuse(ComboBoxOperatorID, 50085, u"请输入客服ID！");
    if (MaskEditPassword->text().isEmpty())
        return refuse(MaskEditPassword, 50086, u"请输入密码！");
    const ProxyFields typed = proxy_->Typed();
    // Host and port matter for the HTTP type only; leftovers in those fields do not hold up a
    // login of another type.
    if (typed.typeIndex != ProxyFields::kHttpIndex)
        return true;
    if (const std::optional<ProxyRefusal> refusal = CheckHttpProxy(typed.server, typed.port)) {
        Say(refusal->textId, refusal->text);
        // Button_LoginClick has just folded the network area, so it is opened again to show the
        // fields the message is about.
        ShowNetworkPanel(static_cast<int>(ProxyPanel::Mode::Http));
        return false;
    }
    return true;
}

void TQuorlexLoginForm::StoreProxySettings()
{
    proxy_->Typed().Apply();
}

void TQuorlexLoginForm::Button_LoginClick()
{
    ShowNetworkPanel(0);
    if (!CheckInput())
        return;
    // The trimmed copies go to the login; the boxes keep the text as it was typed, and
    // SaveLoginConfig reads it from there.
    const std::string company = ComboBoxCompanyID->currentText().trimmed().toStdString();
    const std::string operatorId = ComboBoxOperatorID->currentText().trimmed().toStdString();
    const std::string password = MaskEditPassword->text().trimmed().toStdString();
    // Must come before the call to Login, which takes the proxy from the settings and not from the
    // edits.
    StoreProxySettings();
    const auto& proxy = AppConfig::GetProxyConfig();
    // Keeps a second login from being started while this one runs. A refusal turns these controls
    // on again in OnLoginDoneImpl; an accepted login leaves them off until the probe wait ends.
    // Cancel stays usable meanwhile.
    Button_Login->setEnabled(false);
    Button_Proxy->setEnabled(false);
    Panel1->setEnabled(false);
    SetBusy(true);
    loginer_->Login(0, company, operatorId, password, proxy.GetServer(), proxy.GetPort(), proxy.GetUser(),
                    proxy.GetPassword());
}

void TQuorlexLoginForm::OnLoginDone(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args)
{
    // A failed post frees the record: the window is gone and nobody waits for it.
    Platform::PostMessage(
        handle_, WM_ASYDELEGATE, 0, 0,
        std::make_unique<AsyDelegate>(kLoginDoneHandler, reinterpret_cast<std::uintptr_t>(&sender), std::move(args)));
}

// As in OnLoginDone, the arguments travel inside the message and the sender's address is carried
// as a plain number.
void TQuorlexLoginForm::OnProxyTestDone(ProxyTester& sender, std::unique_ptr<ProxyTestDoneEventArgs> args)
{
    Platform::PostMessage(handle_, WM_ASYDELEGATE, 0, 0,
                          std::make_unique<AsyDelegate>(ProxyTester::kDoneHandlerName,
                                                        reinterpret_cast<std::uintptr_t>(&sender), std::move(args)));
}

Platform::LRESULT TQuorlexLoginForm::WMAsyDelegate(Platform::Message& message)
{
    // The record and its arguments go with the message, whatever the name says.
    auto* record = dynamic_cast<AsyDelegate*>(message.object.get());
    // Both the message number and the type of its object are checked before the record is used.
    if (message.message != WM_ASYDELEGATE || record == nullptr)
        return 0;
    if (record->name == ProxyTester::kDoneHandlerName) {
        if (const auto* args = dynamic_cast<const ProxyTestDoneEventArgs*>(record->args.get()))
            OnProxyTestDoneImpl(*args);
    } else if (record->name == kLoginDoneHandler) {
        // The type is tested before release() is called, so arguments of another type stay owned
        // by the record and are freed with it. After the release OnLoginDoneImpl owns them, as it
        // may have to keep them during the probe wait.
        if (dynamic_cast<LoginDoneEventArgs*>(record->args.get()) != nullptr)
            OnLoginDoneImpl(
                std::unique_ptr<LoginDoneEventArgs>(static_cast<LoginDoneEventArgs*>(record->args.release())));
    }
    return 0;
}

void TQuorlexLoginForm::OnLoginDoneImpl(std::unique_ptr<LoginDoneEventArgs> args)
{
    // A refusal gives the controls back before the message is shown, so the user can correct the
    // input and try again.
    if (!args->accepted) {
        Button_Login->setEnabled(true);
        Button_Proxy->setEnabled(true);
        Panel1->setEnabled(true);
        SetBusy(false);
        ShowMessageBox(Platform::Utf8ToUtf16(args->message), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
        // Here the old version is what stands in the way: agreeing to the download closes the
        // dialog as cancelled, declining leaves it open.
        if (args->oldVersion &&
            ShowMessageBox(Language::UserText(50082, u"必须下载最新的软件才能登录到Quorlex，是否立即下载？"), u"",
                           Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) == Platform::IDOK) {
            OpenDownloadPage();
            done(Platform::mrCancel);
        }
        return;
    }
    // The flag is cleared before the thread starts, so the probe is started once; assigning to a
    // std::thread that is still joinable would end the program.
    if (probePending_) {
        probePending_ = false;
        // The list of servers is a network request: never on this thread.
        probe_ = std::thread([] { TFastServerDetector::GetInstance().Detect(); });
    }
    // Until the probe has chosen a server the dialog waits, repainting, with every control off.
    acceptedLogin_ = std::move(args);
    probeRounds_ = 0;
    // Panel3 holds Cancel too, so the wait cannot be left by a button.
    for (QWidget* part : {Panel1, Panel3, Panel_ProxyType, Panel_IE, Panel_Http})
        part->setEnabled(false);
    probeWait_->start();
}

// The held login doubles as the flag for the wait: it is set when the wait starts and moved out
// when it ends.
bool TQuorlexLoginForm::WaitingForProbe() const
{
    return acceptedLogin_ != nullptr;
}

void TQuorlexLoginForm::ProbeWaitRound()
{
    ++probeRounds_;
    // The wait ends when the detector has its result or after kProbeWaitRounds rounds, whichever
    // is first, so a slow probe delays the login for a limited time but does not fail it.
    if (!TFastServerDetector::GetInstance().IsDetected() && probeRounds_ < kProbeWaitRounds)
        return;
    probeWait_->stop();
    // Moving the login out ends the wait for reject() and also keeps the destructor from logging
    // out a session that is now being completed.
    const std::unique_ptr<LoginDoneEventArgs> args = std::move(acceptedLogin_);
    for (QWidget* part : {Panel1, Panel3, Panel_ProxyType, Panel_IE, Panel_Http})
        part->setEnabled(true);
    SetBusy(false);
    CompleteLogin(*args);
}

// Finishes an accepted login: shows the server's message if there is one, hands the session to the
// business agent, saves the settings and closes with mrOk.
void TQuorlexLoginForm::CompleteLogin(const LoginDoneEventArgs& args)
{
    if (!args.message.empty())
        ShowMessageBox(Platform::Utf8ToUtf16(args.message), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
    // Unlike after a refusal, the new version is only an offer, and the login goes on whatever the
    // answer.
    if (args.oldVersion && ShowMessageBox(Language::UserText(50081, u"现在有最新版的Quorlex软件，是否立即下载？"), u"",
                                          Platform::MB_OKCANCEL | Platform::MB_ICONQUESTION) == Platform::IDOK)
        OpenDownloadPage();
    // Without an agent this part is skipped, yet the settings are still saved and the dialog
    // closes with mrOk.
    if (TheBusinessAgent != nullptr) {
        TheBusinessAgent->SetCompanyID(args.companyID);
        TheBusinessAgent->SetSessionID(args.sessionID);
        TheBusinessAgent->SetMyOperatorServerID(args.serverID);
        TheBusinessAgent->SetMyOperatorLoginID(args.operatorID);
        TheBusinessAgent->SetMyOperatorPassword(args.password);
        Operator* me = TheBusinessAgent->GetMyOperator();
        me->type = args.administrator ? OPERATOR_TYPE_ADMIN : OPERATOR_TYPE_NORMAL;
        me->status = args.hidden ? OPERATOR_STATUS_HIDDEN : OPERATOR_STATUS_ONLINE;
        me->rights = args.rights;
        // Called last, when the IDs, type, status and rights are all in place.
        TheBusinessAgent->EnterMyOperator();
    }
    SaveLoginConfig();
    done(Platform::mrOk);
}

void TQuorlexLoginForm::OpenDownloadPage()
{
    if (Platform::ShellOpen(AppConfig::GetServerConfig().GetWebSiteUrl() + "/product_download.htm") <=
        kShellFailedAtMost)
        Say(50008, u"无法打开指定的页面！");
}

void TQuorlexLoginForm::SaveLoginConfig()
{
    for (QComboBox* box : {ComboBoxCompanyID, ComboBoxOperatorID}) {
        // Adds an ID only when it is not in the list yet. Case counts, so "Abc" and "abc" become
        // two entries.
        if (box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            box->addItem(box->currentText());
    }
    auto& login = AppConfig::GetLoginConfig();
    login.SetCorpIDs(Items(ComboBoxCompanyID));
    login.SetCurCorpID(ComboBoxCompanyID->currentText().toStdString());
    login.SetOpIDs(Items(ComboBoxOperatorID));
    login.SetCurOpID(ComboBoxOperatorID->currentText().toStdString());
    StoreProxySettings();
    // The Https choice is stored here, after an accepted login, and not when the login button is
    // clicked.
    AppConfig::GetServerConfig().SetIsHttps(CheckBoxHttps->isChecked());
}

void TQuorlexLoginForm::Button_TestClick()
{
    // A refused input returns before any control is turned off, since no result would come to turn
    // them on again.
    if (const std::optional<ProxyRefusal> refusal = proxy_->StartTest(*proxyTester_))
        return Say(refusal->textId, refusal->text);
    // OnProxyTestDoneImpl turns the same controls on again, so the two lists must be kept alike.
    // The buttons are named one by one instead of Panel3, which leaves Cancel usable during the
    // test.
    for (QWidget* control : {static_cast<QWidget*>(Button_Proxy), static_cast<QWidget*>(Button_Login),
                             static_cast<QWidget*>(Button_Test), Panel1, Panel_ProxyType, Panel_Http})
        control->setEnabled(false);
    SetBusy(true);
}

void TQuorlexLoginForm::OnProxyTestDoneImpl(const ProxyTestDoneEventArgs& args)
{
    // The message comes first: the controls stay off and the wait cursor stays on until it has
    // been closed.
    if (args.ok)
        Say(50079, u"代理服务器工作正常！");
    else
        Say(50080, u"无法通过代理服务器连接到Quorlex服务器！");
    for (QWidget* control : {static_cast<QWidget*>(Button_Proxy), static_cast<QWidget*>(Button_Login),
                             static_cast<QWidget*>(Button_Test), Panel1, Panel_ProxyType, Panel_Http})
        control->setEnabled(true);
    SetBusy(false);
}

void TQuorlexLoginForm::Label_RegCorpClick()
{
    const std::string site = AppConfig::GetServerConfig().GetWebSiteUrl();
    // Only the English interface has a page of its own; the other languages share the default one.
    const std::string page = Language::InterfaceLanguage() == Language::LANG_ENG ? site + "/en/service_licence.htm"
                                                                                 : site + "/service_licence.htm";
    if (Platform::ShellOpen(page) <= kShellFailedAtMost)
        Say(50008, u"无法打开指定的页面！");
}

void TQuorlexLoginForm::Button_ClearClick()
{
    for (QComboBox* box : {ComboBoxCompanyID, ComboBoxOperatorID}) {
        box->clear();
        box->setEditText(QString());
    }
    // The settings are emptied along with the boxes, without waiting for a login, so cancelling
    // the dialog afterwards does not bring the history back.
    auto& login = AppConfig::GetLoginConfig();
    login.SetCorpIDs({});
    login.SetOpIDs({});
    login.SetCurCorpID("");
    login.SetCurOpID("");
}

void TQuorlexLoginForm::Button_CancelClick()
{
    // Needs no check for the probe wait, as the button's panel is disabled during it.
    done(Platform::mrCancel);
}

void TQuorlexLoginForm::reject()
{
    // The close box and Escape cancel, except while an accepted login waits for the probe.
    if (!WaitingForProbe())
        done(Platform::mrCancel);
}

void TQuorlexLoginForm::SetBusy(bool busy)
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Returning
    // early on an unchanged state keeps them paired, and lets the destructor call SetBusy(false)
    // in either state.
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TQuorlexLoginForm::SetAutoCompletion(QComboBox* box, bool on)
{
    // Any box other than the company one is taken to be the operator box.
    QCompleter* completer = box == ComboBoxCompanyID ? companyCompleter_ : operatorCompleter_;
    // The completers are children of the form, so taking one off the editor does not delete it and
    // it can be set again.
    box->lineEdit()->setCompleter(on ? completer : nullptr);
}

bool TQuorlexLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling of the release here, so the label itself does not get it.
    if (watched == Label_RegCorp && event->type() == QEvent::MouseButtonRelease) {
        Label_RegCorpClick();
        return true;
    }
    // Completion goes off at the press, before the editor deletes the character, and comes back at
    // the release. The event is still passed on below, so the deletion itself takes place.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (QComboBox* box : {ComboBoxCompanyID, ComboBoxOperatorID}) {
            // Deleting characters must not be undone by completion from the history.
            if (watched == box->lineEdit() && (key == Qt::Key_Backspace || key == Qt::Key_Delete))
                SetAutoCompletion(box, event->type() == QEvent::KeyRelease);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Kelmaride::Quorlex
