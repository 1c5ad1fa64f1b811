/*
 * Starts the operator's main window, ties it to the business agent and the optional record
 * manager, and takes it apart again. Construction lays out the components and then runs
 * FormCreate, which makes the message handle, binds the handlers and only then starts the
 * controller. The operator's rights, the canned-list timer and the language follow. FormShow does
 * what has to be repeated at each show by the program. The destructor cuts the outside callers off
 * before the window's own parts go.
 */
#include "ui/main/unitmainform.h"

#include <QAction>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/autoresponseconfigurator.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "crm/crmmanager.h"
#include "platform/qt/applicationevents.h"
#include "platform/qt/clientpagescheme.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/pagecontrolpainter.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/balloons/balloon_s.h"
#include "ui/common/translateform.h"
#include "ui/main/evaluationdialogs.h"
#include "ui/main/mainformbindings.h"
#include "ui/main/servernoticewindows.h"
#include "ui/main/settingsdialogs.h"
#include "ui/main/visitoractiondialogs.h"

namespace Kelmaride::Quorlex {

namespace {

// Class-library colour values (0x00BBGGRR) of the frame: fill #E3E9F6, lines #C0C9EA.
constexpr std::int32_t kFrameFillColor = 16181731;
// 15387072 is 0xEAC9C0: blue EA, green C9, red C0, which reads as #C0C9EA in the usual order.
constexpr std::int32_t kFrameLineColor = 15387072;
constexpr int kToolbarIconCount = 15;
// The built-in wave played when the window opens.
constexpr char kWelcomeSound[] = "Welcome";
// Panels count from 0 in a bar of nine, so these are the eighth and the seventh.
constexpr int kRoleStatusPanel = 7;
constexpr int kLoginIdStatusPanel = 6;
// Until the canned lists are asked for; at once when a cache was missing.
constexpr int kCannedListsFirstWaitMs = 15000;
constexpr int kCannedListsMissingCacheWaitMs = 1000;
// An index into the operator's rights, not a bit mask.
constexpr int kSeeCannedFlag = 4;
// The placeholder of an empty file tree: the item's data is the fid.
constexpr char kNoFileFid[] = "NoFile";

} // namespace

// With no agent given, TheBusinessAgent is dereferenced and must already be set; the manager may
// stay null. The layout comes first because FormCreate works on the components it makes.
TMainForm::TMainForm(QWidget* owner, BusinessAgent* agent, TCRMManager* manager)
    : QMainWindow(owner), agent_(agent != nullptr ? *agent : *TheBusinessAgent), manager_(manager)
{
    BuildLayout();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The agent and the manager may outlive the window.
    UnbindMainFormEvents(agent_, manager_);
    // The handler installed in FormCreate captures this window, so it must not stay behind.
    Platform::SetApplicationExceptionHandler(nullptr);
    // No worker's message may reach this window once it starts to go.
    Platform::DestroyWindowHandle(handle_);
    // What the engine still does to a view as its page and profile go must land in a whole window.
    hide();
    // Done here rather than left to Qt, which deletes child widgets in the base destructor, when
    // this class's members are already gone.
    Platform::DestroyBrowsersIn(*this);
}

// Null when the agent has no controller or one that is not an AgentControllerLink; FormCreate then
// starts nothing and the window still opens.
SRAgentController* TMainForm::Controller() const
{
    auto* link = dynamic_cast<AgentControllerLink*>(agent_.GetSRAgentController());
    return link != nullptr ? &link->Controller() : nullptr;
}

void TMainForm::FormCreate()
{
    Platform::SubclassPageControl(PageControl_VisitorActivity);
    Platform::SubclassPageControl(PageControl1);
    LoadToolbarIcons(ImageList_Enabled, QStringLiteral("top_"), kToolbarIconCount);
    LoadToolbarIcons(ImageList_Disabled, QStringLiteral("top_off"), kToolbarIconCount);
    LoadToolbarIcons(ImageList_Hot, QStringLiteral("top_on"), kToolbarIconCount);
    SetFrameColors(kFrameFillColor, kFrameLineColor);
    TreeView_FAQTree->hide();
    // The layout must have made line edits with these names: the results are used without a check.
    findChild<QLineEdit*>("AdvEditBtn_SearchStr")->hide();
    findChild<QLineEdit*>("Edit_Url")->hide();
    RichEdit_MsgInput->hide();

    // The handle must exist before the agent is given it below. Messages sent to it go through the
    // UI queue to Dispatch.
    handle_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return Dispatch(message); });
    agent_.SetMainWindow(handle_);
    Platform::SetApplicationExceptionHandler([this](const std::string& className, const std::string& message) {
        ApplicationEvents1Exception(className, message);
    });

    FRefreshingWaitForEvalue = false;
    PageControl_VisitorActivity->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);

    FActionDialogs = MakeVisitorActionDialogs(this);
    BindVisitorActions();
    BindEvaluationQueue();
    BindMessageInput();
    BindAlerts();
    BindLeaving();
    FNoticeWindows = MakeServerNoticeWindows();
    BindOperators();
    BindSettingsDialogs();
    BindMainFormEvents(agent_, manager_, *this);
    ResetAutoAway();
    Platform::PlaySoundResource(kWelcomeSound);
    ApplyViewSettings();

    // Every slot is bound: down-messages may arrive from here on.
    if (SRAgentController* controller = Controller())
        controller->Start();

    // The agent must have its operator by now: the pointer is used unchecked here and again for
    // the rights below.
    const Operator* me = agent_.GetMyOperator();
    SetStatusPanelText(kRoleStatusPanel,
                       QString::fromStdU16String(me->type == OPERATOR_TYPE_ADMIN ? Language::UserText(50190, u"管理员")
                                                                                 : Language::UserText(50191, u"客服")));
    SetStatusPanelText(kLoginIdStatusPanel, QString::fromStdU16String(me->loginID));

    auto* noFile = new QTreeWidgetItem(TreeView_FFile);
    noFile->setText(0, QString::fromStdU16String(Language::UserText(50192, u"您目前还没有上传文件")));
    noFile->setData(0, Qt::UserRole, QString::fromLatin1(kNoFileFid));

    ApplyOperatorRights();
    // The geometry too, for desktops whose window manager does not maximise.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    // Adds the maximised flag to the state and keeps the flags already set.
    setWindowState(windowState() | Qt::WindowMaximized);

    // Both caches are read before the test, so a missing FAQ cache does not keep the URL cache
    // from being read. With both there, the lists are asked for after 15000 ms; with either one
    // missing, after 1000 ms. An operator who is neither an administrator nor holds the right has
    // the timer stopped.
    if (me->type == OPERATOR_TYPE_ADMIN || me->rights[kSeeCannedFlag]) {
        const bool faqRead = agent_.Read_Cache_FaqUrlFavorOperatorDepartment(BusinessAgent::CACHE_KIND_FAQ) != 0;
        const bool urlRead = agent_.Read_Cache_FaqUrlFavorOperatorDepartment(BusinessAgent::CACHE_KIND_CANNEDURL) != 0;
        Get_FAQURL_TIMER->setInterval(faqRead && urlRead ? kCannedListsFirstWaitMs : kCannedListsMissingCacheWaitMs);
        Get_FAQURL_TIMER->start();
    } else {
        Get_FAQURL_TIMER->stop();
    }
    BindNavigation();

    // Without a manager the window runs on, and no subjects or categories are asked for.
    if (manager_ != nullptr) {
        manager_->ListChatSubjects();
        manager_->ListCardCategories();
    }
    FTrustfulInfoUrl = "error";
    FTrustfulHashKey = "error";
    FAutoResponse = &AppConfig::ReloadAutoResponseConfigurator();

    Language::TranslateToAppLanguage(this);
    ApplyLanguageLayout();
    const std::int32_t language = Language::InterfaceLanguage();
    // The index follows the order of LanguageItems: Japanese gives 2 and checks the third item. A
    // language not named here falls to 0, the first item.
    const std::size_t checked = language == Language::LANG_ENG      ? 1
                                : language == Language::LANG_JPN    ? 2
                                : language == Language::LANG_CHS_TW ? 3
                                                                    : 0;
    LanguageItems[checked]->setChecked(true);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they must not reset the queue's filter and selection.
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::FormShow()
{
    agent_.SetCurVisitor(agent_.GetCurVisitor());
    // The filter goes in before the selection is restored, so that the row is chosen among the
    // rows the filter leaves.
    ApplyQueueFilter();
    RestoreGridQueueSelectRow();
    // Needs the handle made in FormCreate, which has run by the time the window can be shown.
    agent_.InitMaxWindowHotKey(handle_);
}

} // namespace Kelmaride::Quorlex
