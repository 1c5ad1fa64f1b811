/*
 * Sets up the application's skin engine, two web updaters and the update wizard, and answers their
 * callbacks. The constructor connects the skin handlers, loads the built-in skin and switches
 * skinning on, then gives the wizard its texts and WebUpdate1, and both updaters their address and
 * proxy. WebUpdate2 works without the wizard: its custom validation comes back here, where a
 * message box may ask the operator whether to go on. The skin callbacks decide which windows keep
 * the plain look and can hold back painting while a window is marked.
 */
#include "ui/update/unitwebupdatemodule.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "comm/http/curltransfer.h"
#include "platform/messagebox.h"

namespace Kelmaride::Quorlex {

// Set by the first module created and cleared when that one is destroyed; a second module does not
// take its place. Users have to expect null, as SkinPause does.
TWebUpdateModule* WebUpdateModule = nullptr;

namespace {

constexpr char16_t kWizardSection[] = u"WebUpdateModule";
constexpr char16_t kNewVersionType[] = u"newversiontype";
constexpr std::int32_t kNoticeTitleId = 50001;
constexpr char16_t kNoticeTitleBuiltIn[] = u"Quorlex通知";
// The index that Add gives the first skin put into the empty store.
constexpr int kStoredSkinItem = 0;

// The stored skin "SkinItem0": calm grey-blue, dark text.
constexpr char kStoredSkin[] = "[Colors]\n"
                               "Window=#F2F4F7\n"
                               "WindowText=#1E2733\n"
                               "Button=#E2E7EE\n"
                               "ButtonText=#1E2733\n"
                               "Base=#FFFFFF\n"
                               "Text=#1E2733\n"
                               "Highlight=#2D6CB5\n"
                               "HighlightedText=#FFFFFF\n"
                               "Panel=#E7EBF1\n"
                               "Border=#A7B2C1\n";

struct WizardText
{
    std::int32_t id;
    // A pointer to member lets one loop fill all the texts; another text needs only another row in
    // the table.
    std::u16string WebUpdateWizardTexts::*text;
};

constexpr WizardText kWizardTexts[] = {
    {86001, &WebUpdateWizardTexts::caption},          {86003, &WebUpdateWizardTexts::welcome},
    {86004, &WebUpdateWizardTexts::startButton},      {86005, &WebUpdateWizardTexts::nextButton},
    {86006, &WebUpdateWizardTexts::exitButton},       {86007, &WebUpdateWizardTexts::restartButton},
    {86009, &WebUpdateWizardTexts::newVersionFound},  {86010, &WebUpdateWizardTexts::newVersion},
    {86011, &WebUpdateWizardTexts::noNewVersion},     {86013, &WebUpdateWizardTexts::currentVersion},
    {86014, &WebUpdateWizardTexts::noFilesFound},     {86015, &WebUpdateWizardTexts::noUpdateOnServer},
    {86016, &WebUpdateWizardTexts::cannotConnect},    {86017, &WebUpdateWizardTexts::whatsNew},
    {86018, &WebUpdateWizardTexts::licence},          {86019, &WebUpdateWizardTexts::acceptLicence},
    {86020, &WebUpdateWizardTexts::notAcceptLicence}, {86021, &WebUpdateWizardTexts::componentsAvailable},
    {86022, &WebUpdateWizardTexts::downloadingFiles}, {86023, &WebUpdateWizardTexts::currentProgress},
    {86024, &WebUpdateWizardTexts::totalProgress},    {86025, &WebUpdateWizardTexts::updateComplete},
    {86026, &WebUpdateWizardTexts::restartInfo},
};

// What a "newversiontype" asks of the operator.
struct VersionTypeNotice
{
    // Kept in lower case, because it is compared with the result of TrimmedLower.
    const char16_t* parameter;
    std::int32_t textId;
    const char16_t* builtIn;
    bool question; // a Yes/No question whose answer decides; otherwise an information and always yes
};

// Stands apart from the table because it is also the fallback for types the table does not know.
constexpr VersionTypeNotice kReleaseNotice{u"release", 50168, u"现在有最新的Quorlex正式版，您必须下载升级后才能登录！",
                                           false};

constexpr VersionTypeNotice kVersionTypeNotices[] = {
    {u"alpha", 50164, u"现在有最新的Quorlex内部测试版，是否下载？", true},
    {u"beta", 50165, u"现在有最新的Quorlex测试版，是否下载？", true},
    {u"debug", 50166, u"现在有最新的Quorlex调试版，是否下载？", true},
    {u"prerelease", 50167, u"现在有最新的Quorlex正式版，是否升级？", true},
    {u"prepatch", 50169, u"现在有最新的Quorlex升级补丁，是否下载？", true},
    kReleaseNotice,
    {u"patch", 50170, u"现在有最新的Quorlex升级补丁，您必须下载升级后才能登录！", false},
};

std::u16string TrimmedLower(const std::u16string& text)
{
    return QString::fromStdU16String(text).trimmed().toLower().toStdU16String();
}

// Takes the settings as they are when the constructor runs; a later change of address or proxy
// does not reach the updaters by itself.
void ConfigureFromSettings(TWebUpdate& update)
{
    update.SetURL(AppConfig::GetServerConfig().GetUpdateUrl());
    const AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    update.SetProxy(Net::ProxyByType(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword()));
}

} // namespace

TWebUpdateModule::TWebUpdateModule(QObject* owner)
    : QObject(owner), SkinStore1(new TSkinStore(this)), SkinData1(new TSkinData(this)),
      WebUpdate1(new TWebUpdate(this)), WebUpdate2(new TWebUpdate(this)),
      WebUpdateWizard1(std::make_unique<TWebUpdateWizard>())
{
    setObjectName("WebUpdateModule");
    SkinStore1->setObjectName("SkinStore1");
    SkinData1->setObjectName("SkinData1");
    WebUpdate1->setObjectName("WebUpdate1");
    WebUpdate2->setObjectName("WebUpdate2");
    // Set before skinning starts, so code reached from there already finds the module.
    if (WebUpdateModule == nullptr)
        WebUpdateModule = this;

    // The handlers have to be in place before SetActive(true), which marks the existing widgets
    // and asks OnFormSkin about their windows.
    SkinData1->OnFormSkin = [this](const QWidget* window, bool& skin) { SkinData1FormSkin(window, skin); };
    SkinData1->OnBeforeSkinForm = [this](QWidget* window) { SkinData1BeforeSkinForm(window); };
    SkinData1->OnAfterSkinForm = [this](QWidget* window) { SkinData1AfterSkinForm(window); };
    SkinStore1->Add("SkinItem0", QByteArray(kStoredSkin));
    // Skinning is still off, so this only stores the skin; the sheet is set once, by the
    // activation.
    SkinData1->LoadFromStore(*SkinStore1, kStoredSkinItem);
    SkinData1->SetActive(true);

    WebUpdateWizard1->SetTexts(ReadWizardTexts());
    WebUpdateWizard1->SetWebUpdate(WebUpdate1);

    ConfigureFromSettings(*WebUpdate1);
    ConfigureFromSettings(*WebUpdate2);
    // Only this updater asks the operator here; WebUpdate1 gets no such handler.
    WebUpdate2->SetOnCustomValidate([this](const std::u16string& message, const std::u16string& parameter,
                                           bool& allow) { WebUpdate2CustomValidate(message, parameter, allow); });
}

TWebUpdateModule::~TWebUpdateModule()
{
    // The skin engine is a child and outlives this body; its handlers point here.
    SkinData1->OnFormSkin = nullptr;
    SkinData1->OnBeforeSkinForm = nullptr;
    SkinData1->OnAfterSkinForm = nullptr;
    // The wizard was given WebUpdate1, so it goes while that child still exists, and while
    // WebUpdateModule still points here.
    WebUpdateWizard1.reset();
    if (WebUpdateModule == this)
        WebUpdateModule = nullptr;
}

WebUpdateWizardTexts TWebUpdateModule::ReadWizardTexts()
{
    WebUpdateWizardTexts texts;
    for (const WizardText& entry : kWizardTexts) {
        std::u16string& text = texts.*entry.text;
        // The struct's initial text is passed along with the id; without a language object it
        // simply stays.
        if (Language::TheAppLanguage != nullptr)
            text = Language::TheAppLanguage->ReadIniString(entry.id, kWizardSection, text);
    }
    return texts;
}

void TWebUpdateModule::WebUpdate2CustomValidate(const std::u16string& message, const std::u16string& parameter,
                                                bool& allow)
{
    // Other messages leave allow as the caller set it.
    if (TrimmedLower(message) != kNewVersionType)
        return;
    const std::u16string type = TrimmedLower(parameter);
    // Refuses without showing a box.
    if (type == u"pause") {
        allow = false;
        return;
    }
    // An unknown type is handled as a release: "hotfix" matches no row, so the operator is told to
    // upgrade and allow becomes true. " Beta " is trimmed to "beta" and asks question 50165.
    const VersionTypeNotice* notice = &kReleaseNotice;
    for (const VersionTypeNotice& candidate : kVersionTypeNotices) {
        if (type == candidate.parameter)
            notice = &candidate;
    }
    const std::u16string text = Language::UserText(notice->textId, notice->builtIn);
    if (notice->question) {
        // Any answer but Yes refuses.
        allow = ShowMessageBox(text, u"", Platform::MB_YESNO | Platform::MB_ICONQUESTION) == Platform::IDYES;
    } else {
        // The answer is not looked at: this box only informs.
        ShowMessageBox(text, u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
        allow = true;
    }
}

// skin arrives as true, and windows not named here keep that. TSkinData asks while walking up from
// a widget, so a refusal also covers the window's children and the windows it owns.
void TWebUpdateModule::SkinData1FormSkin(const QWidget* window, bool& skin)
{
    if (qobject_cast<const TWebUpdateWizard*>(window) != nullptr) {
        skin = false;
    } else if (qobject_cast<const QMessageBox*>(window) != nullptr) {
        // Message boxes stay plain unless their title is the notice title in the current language,
        // so the title must be set before the box is polished.
        skin = window->windowTitle().toStdU16String() == Language::UserText(kNoticeTitleId, kNoticeTitleBuiltIn);
    } else if (window->inherits("QFileDialog") || window->inherits("QColorDialog") || window->inherits("QFontDialog") ||
               window->inherits("QInputDialog") || window->inherits("QProgressDialog") ||
               window->inherits("QErrorMessage")) {
        skin = false;
    }
}

void TWebUpdateModule::SkinData1BeforeSkinForm(QWidget* window)
{
    // Blocks painting for the window and its children. The flag is read again in
    // SkinData1AfterSkinForm, so clearing it between the two calls would leave painting off.
    if (LockWhileSkinning)
        window->setUpdatesEnabled(false);
}

void TWebUpdateModule::SkinData1AfterSkinForm(QWidget* window)
{
    // Qt schedules a repaint when updates are enabled again, so what changed meanwhile gets drawn.
    if (LockWhileSkinning)
        window->setUpdatesEnabled(true);
}

} // namespace Kelmaride::Quorlex
