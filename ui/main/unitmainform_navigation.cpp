// Navigation, menus, languages and skins.
#include "ui/main/unitmainform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QGridLayout>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QSet>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/generalconfig.h"
#include "app/hotkeyconfig.h"
#include "app/serverconfig.h"
#include "app/viewconfig.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/threads/sragentcontroller.h"
#include "comm/up/lmuwebsite.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/qt/ctlballoon.h"
#include "platform/qt/shellopen.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/common/eventhook.h"
#include "ui/common/translateform.h"
#include "ui/main/navigationrules.h"
#include "ui/main/queuelistrows.h"
#include "ui/main/visitorqueuemodel.h"
#include "ui/update/skindata.h"
#include "ui/update/unitwebupdatemodule.h"
#include "ui/web/unitwebpageframe.h"
#include "ui/web/webpageprogress.h"

namespace Kelmaride::Quorlex {

namespace {

// These two number both the pages of AdvNavBar1 and the bar argument of SelectNavigationItem, so
// the order of the panels in the form has to match them.
constexpr int kSettingsBar = 0;
constexpr int kChatBar = 1;
// Page indexes of AllTabs, compared with currentIndex(); moving a tab in the form means changing
// them here.
constexpr int kChatPage = 0;
constexpr int kOperatorChatPage = 1;
constexpr int kAccountStatusPanel = 5;
constexpr int kRoleStatusPanel = 7;
constexpr int kToolbarIconCount = 15;
// ShellOpen follows the rule of the Windows ShellExecute call: a result above 32 is success, so 2
// counts as a failure and 33 does not.
constexpr int kShellFailedAtMost = 32;
constexpr int kEnglishCountryWidth = 70;
constexpr int kJapaneseCountryWidth = 110;
constexpr char kHelpFile[] = "Quorlex.chm";

using Select = void (TMainForm::*)();

// The items of the two bars, by index.
constexpr Select kSettingsItems[] = {
    &TMainForm::SelectWebScriptTab,       &TMainForm::SelectStyleTab,     &TMainForm::SelectManageOperatorTab,
    &TMainForm::SelectNotifyOperatorTab,  &TMainForm::SelectConfigMsgTab, &TMainForm::SelectMyInfoTab,
};
// The order is that of the rows in InspectorBar_Chat: row 2 opens the history page.
// InspectorBar1ItemClick checks the row of either bar against the length of this table, so the two
// tables must stay equally long.
constexpr Select kChatItems[] = {
    &TMainForm::SelectChatTab,         &TMainForm::SelectChatWithOperatorTab, &TMainForm::SelectHistoryTab,
    &TMainForm::SelectLeaveWordTab,    &TMainForm::SelectDataAnalyzeTab,      &TMainForm::SelectContactManageTab,
};

QString Text(std::int32_t id, const char16_t* builtIn)
{
    return QString::fromStdU16String(Language::UserText(id, builtIn));
}

// Shows or hides a field of the card pane with the caption beside it in its grid row.
void ShowField(QWidget* field, bool shown)
{
    // Callers pass the result of a lookup by name, so a field the form lacks is skipped here
    // instead of at each call.
    if (field == nullptr)
        return;
    field->setVisible(shown);
    QWidget* panel = field->parentWidget();
    auto* grid = panel != nullptr ? qobject_cast<QGridLayout*>(panel->layout()) : nullptr;
    // Without a grid around it the field itself has still been shown or hidden; the steps below
    // only look for its caption.
    if (grid == nullptr)
        return;
    const int index = grid->indexOf(field);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    if (index < 0)
        return;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The caption is taken from the cell to the left: a field at row 2, column 3 has its caption
    // at row 2, column 2. A field in column 0 has no such cell.
    if (column == 0)
        return;
    if (QLayoutItem* caption = grid->itemAtPosition(row, column - 1); caption != nullptr && caption->widget() != nullptr)
        caption->widget()->setVisible(shown);
}

// A colour of the class library (0x00BBGGRR).
std::int32_t ToTColor(const QColor& color)
{
    // Red goes into the lowest byte, the reverse of the usual RRGGBB order: red 255, green 128,
    // blue 0 gives 0x000080FF.
    return static_cast<std::int32_t>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// Hands the application's keys to the window: presses as short cuts, releases to the form.
class KeyHook : public QObject
{
public:
    // The form is the parent, so Qt deletes the hook along with it and the reference does not
    // outlive the form.
    explicit KeyHook(TMainForm& form) : QObject(&form), form_(form) {}

protected:
    // Returning true stops the event before its receiver sees it. That happens only for a press
    // the form takes as a short cut; releases are reported to the form and still go on to the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // Qt offers a key its receiver ignores to each parent in turn, and an application filter sees
        // every offer: only the first, to the focus widget (the window itself without one), is a key.
        QWidget* receiver = QApplication::focusWidget();
        // With the focus in another window the form stands in as the expected receiver. Events for
        // the widgets of that window then fail the comparison below and pass on untouched.
        if (receiver == nullptr || receiver->window() != &form_)
            receiver = &form_;
        if (watched != receiver)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases, which are dropped so that FormKeyUp acts once, when
        // the key is really let go. Repeated presses do pass, so holding the switch key keeps
        // stepping through the chats.
        if (key->isAutoRepeat() && event->type() == QEvent::KeyRelease)
            return false;
        const int code = NavigationRules::VirtualKey(key->key());
        if (event->type() == QEvent::KeyPress)
            return form_.ApplicationEvents1ShortCut(code, key->modifiers());
        form_.FormKeyUp(code, key->modifiers());
        return false;
    }

private:
    TMainForm& form_;
};

// Drawing off for a step, on again however it ends.
class UpdatesLocked
{
public:
    // The earlier state is kept and put back, instead of simply turning drawing on, so a lock
    // taken inside another one does not end the outer one early.
    explicit UpdatesLocked(QWidget& window) : window_(window), wasEnabled_(window.updatesEnabled())
    {
        window_.setUpdatesEnabled(false);
    }
    ~UpdatesLocked() { window_.setUpdatesEnabled(wasEnabled_); }
    // A copy would restore drawing when it was destroyed, while the first object still needs it
    // off.
    UpdatesLocked(const UpdatesLocked&) = delete;
    UpdatesLocked& operator=(const UpdatesLocked&) = delete;

private:
    QWidget& window_;
    bool wasEnabled_;
};

} // namespace

// Meant to run once, after the form's widgets exist: several lookups are used unchecked, and a
// second run would connect each signal again and install another key hook, so that one click or
// key would act twice.
void TMainForm::BindNavigation()
{
    // Each page's kind becomes the index of its frame in WebPageFrames, which SelectWebPageTab
    // reads later. All frames share one progress bar, replaced whenever a navigation starts.
    for (const NavigationRules::WebPage& page : NavigationRules::kWebPages) {
        TWebPageFrame* frame = findChild<TWebPageFrame*>(page.frame);
        frame->WebPageKind = page.kind;
        frame->OnNavigating = [this] { ReplacePageProgressBar(); };
        frame->OnProgressChange = [this](int progress, int progressMax) { ShowPageProgress(progress, progressMax); };
        frame->OnDocumentComplete = [this] { HidePageProgress(); };
        WebPageFrames[static_cast<std::size_t>(page.kind)] = frame;
    }

    // The click signal is used, not a change of row, because InspectorBar1ItemClick and
    // SelectNavigationItem set the row themselves and would otherwise open the page a second time.
    for (QListWidget* bar : {InspectorBar_Set, InspectorBar_Chat})
        connect(bar, &QListWidget::itemClicked, this,
                [this, bar](QListWidgetItem* item) { InspectorBar1ItemClick(bar, bar->row(item)); });
    connect(AdvNavBar1, &QToolBox::currentChanged, this, [this](int panel) { AdvNavBar1PanelActivate(panel); });
    // AllTabsChange answers a change the operator makes on the page control's own tabs; they are never
    // shown, and the selecting functions' changes are not the operator's.
    connect(findChild<QToolButton*>("Panel_DisMenu"), &QToolButton::clicked, this, [this] { Panel_DisMenuClick(); });
    // A label has no clicked signal, so the picture and the banner are watched for the release of
    // the mouse button instead.
    auto* foldPicture = findChild<QLabel*>("Image_HideOrShow");
    EventHook::Install(foldPicture, QEvent::MouseButtonRelease, [this] { Panel_DisMenuClick(); });
    auto* banner = findChild<QLabel*>("Image_Eng");
    EventHook::Install(banner, QEvent::MouseButtonRelease, [this] { Image_EngClick(); });

    // Items are found by object name and a missing one is skipped. The handlers take no arguments,
    // so the checked flag of the triggered signal is dropped; a handler that needs it reads the
    // action.
    const std::pair<const char*, Select> items[] = {
        {"MenuItem_IsToolBar", &TMainForm::MenuItem_IsToolBarClick},
        {"MenuItem_IsStatusBar", &TMainForm::MenuItem_IsStatusBarClick},
        {"N39", &TMainForm::N39Click},
        {"N8", &TMainForm::N8Click},
        {"N46", &TMainForm::N46Click},
        {"N24", &TMainForm::N24Click},
        {"Active1", &TMainForm::Active1Click},
        {"TIMenuItem_WebIndex", &TMainForm::TIMenuItem_WebIndexClick},
        {"MainMenuItem_Style1", &TMainForm::MainMenuItem_Style1Click},
        {"MainMenuItem_Style2", &TMainForm::MainMenuItem_Style2Click},
        {"MainMenu_Skin_User", &TMainForm::MainMenu_Skin_UserClick},
    };
    // The handler is copied into the lambda by an explicit capture, since the loop variable is
    // gone by the time the item is clicked.
    for (const auto& [name, handler] : items)
        if (auto* item = findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    // A hidden item's short cut does not fire: the window holds F1 for it.
    findChild<QAction*>("N39")->setShortcut(QKeySequence(Qt::Key_F1));
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] { N39Click(); });
    // Parallel to LanguageItems: the item at index 2 switches to Japanese. The array must have an
    // entry for every item, as the loop runs to the size of LanguageItems.
    static constexpr std::uint8_t kLanguages[] = {Language::LANG_CHS, Language::LANG_ENG, Language::LANG_JPN,
                                                  Language::LANG_CHS_TW};
    for (std::size_t index = 0; index < LanguageItems.size(); ++index)
        connect(LanguageItems[index], &QAction::triggered, this,
                [this, language = kLanguages[index]] { SwitchLanguage(language); });
    connect(findChild<QAction*>("MainMenuItem_View")->menu(), &QMenu::aboutToShow, this,
            [this] { MainMenuItem_ViewClick(); });

    // A chooser set before the binding is kept, so the file can come from elsewhere than the
    // dialog. A cancelled dialog gives an empty string, which MainMenu_Skin_UserClick takes as no
    // choice.
    if (!ChooseSkinFile)
        ChooseSkinFile = [this] {
            return QFileDialog::getOpenFileName(this, Text(50494, u"请选择皮肤:"), QString(),
                                                QStringLiteral("*.skn (*.skn)"));
        };
    // Installed on the application, not the window, so that keys are seen before the focused child
    // widget can use them up.
    qApp->installEventFilter(new KeyHook(*this));
}

// The selecting functions.

void TMainForm::ShowControlTip(const char* tip)
{
    // The text must be UTF-8, and Panel_ControlTip must really be a label, since the cast is not
    // checked.
    static_cast<QLabel*>(Panel_ControlTip)->setText(QString::fromUtf8(tip));
}

void TMainForm::SelectChatTab()
{
    AllTabs->setCurrentWidget(findChild<QWidget*>("ChatTab"));
    ShowControlTip("访客对话");
    Visitor* visitor = agent_.GetCurVisitor();
    // The current visitor and its row again, when the filter shows it; a hidden row leaves the current
    // visitor as it is. Setting her again may ask about edits: only her ID is held across.
    if (visitor != nullptr && IsQueueRowShown(visitor->visitorID)) {
        // A copy, not a reference: the visitor object may be gone once SetCurVisitor returns.
        // CurrentVisitorStill then gives null if she is no longer the current one, and the steps
        // below do without her.
        const std::string id = visitor->visitorID;
        agent_.SetCurVisitor(visitor);
        visitor = CurrentVisitorStill(id);
        if (visitor != nullptr)
            SelectQueueRowOf(*visitor);
    }
    findChild<QToolButton*>("ToolButton_Filter")->setEnabled(true);
    // Messages count as read only if the operator can see them: the application is active and the
    // chat page is in front. Otherwise the unread count stays as it is.
    if (IsApplicationActive() && visitor != nullptr && AllTabs->currentIndex() == kChatPage) {
        visitor->unreadCount = 0;
        UpdateChatWithMeEntry(visitor);
    }
    // Drawn after the current visitor is settled, as the question about edits may have changed who
    // that is.
    UpdateVisitorInfoTab();
    if (FPageProgressBar != nullptr)
        FPageProgressBar->hide();
}

// The kind picks both the tab and the frame, so the two cannot drift apart. The tab is switched
// before the navigation begins because ShowPageProgress judges by the page in front.
void TMainForm::SelectWebPageTab(int kind, const char* tip)
{
    AllTabs->setCurrentWidget(findChild<QWidget*>(NavigationRules::WebPageName(kind)));
    ShowControlTip(tip);
    findChild<QToolButton*>("ToolButton_Filter")->setEnabled(false);
    WebPageFrames[static_cast<std::size_t>(kind)]->NavigatePending();
}

void TMainForm::SelectHistoryTab()
{
    SelectWebPageTab(kChatHistoryPage, " 对话记录");
}

void TMainForm::SelectLeaveWordTab()
{
    SelectWebPageTab(kLeavewordPage, " 访客留言");
}

void TMainForm::SelectDataAnalyzeTab()
{
    SelectWebPageTab(kDataAnalyzePage, " 数据分析");
}

void TMainForm::SelectContactManageTab()
{
    SelectWebPageTab(kAccountPage, " 名片管理");
}

// Opens the same frame as SelectContactManageTab; the tip is the only difference between the two.
void TMainForm::SelectAccountInfoTab()
{
    SelectWebPageTab(kAccountPage, " 计费信息");
}

void TMainForm::SelectWebScriptTab()
{
    SelectWebPageTab(kWebScriptConfigurationPage, " 网页代码");
}

void TMainForm::SelectStyleTab()
{
    SelectWebPageTab(kStyleConfigurationPage, " 风格设置");
}

void TMainForm::SelectManageOperatorTab()
{
    SelectWebPageTab(kOperatorManagementPage, " 客服管理");
}

void TMainForm::SelectNotifyOperatorTab()
{
    SelectWebPageTab(kNotifyOperatorPage, " 通知客服");
}

void TMainForm::SelectConfigMsgTab()
{
    SelectWebPageTab(kCompanyConfigurationPage, " 公司信息");
}

void TMainForm::SelectMyInfoTab()
{
    SelectWebPageTab(kMyInfoManagementPage, " 本人信息");
}

// The navigation bar.

void TMainForm::InspectorBar1ItemClick(QListWidget* bar, int item)
{
    if (bar == nullptr)
        return;
    // A negative item means the row already selected, which is how AdvNavBar1PanelActivate calls
    // this. If the bar has no current row, currentRow() is -1 and the check below ends the call.
    if (item >= 0)
        bar->setCurrentRow(item);
    const int index = bar->currentRow();
    if (index < 0 || index >= static_cast<int>(std::size(kChatItems)))
        return;
    const bool chat = bar == InspectorBar_Chat;
    (this->*(chat ? kChatItems : kSettingsItems)[index])();
}

void TMainForm::AdvNavBar1PanelActivate(int newPanel)
{
    InspectorBar1ItemClick(newPanel == kChatBar ? InspectorBar_Chat : InspectorBar_Set, -1);
}

void TMainForm::SelectNavigationItem(int bar, int item)
{
    if (bar != kSettingsBar && bar != kChatBar)
        return;
    // The row is set before the panel because the panel's handler opens whatever row it finds
    // current. For bar 1, item 3, row 3 of the chat bar is selected first, then the panel change
    // leads to SelectLeaveWordTab.
    try {
        QListWidget* inspector = bar == kChatBar ? InspectorBar_Chat : InspectorBar_Set;
        inspector->setCurrentRow(item);
        // Activating the panel already shown reports no change: the item's page is asked for here.
        if (AdvNavBar1->currentIndex() == bar)
            AdvNavBar1PanelActivate(bar);
        else
            AdvNavBar1->setCurrentIndex(bar);
    } catch (const std::exception& error) {
        ShowMessageBox(Platform::Utf8ToUtf16(error.what()), u"", Platform::MB_OK);
    }
}

void TMainForm::AllTabsChange(int page)
{
    auto* filter = findChild<QAction*>("MenuItem_FilterQueue");
    // Coming back to the chat page filters the queue anew. Pages outside 0 to 4 leave the menu
    // item as it is; MainMenuItem_ViewClick sets it from the current page whenever its menu opens.
    if (page == kChatPage) {
        ApplyQueueFilter();
        filter->setEnabled(true);
    } else if (page >= 1 && page <= 4) {
        filter->setEnabled(false);
    }
}

void TMainForm::Panel_DisMenuClick()
{
    Panel_Control->setVisible(!Panel_Control->isVisible());
    auto* fold = findChild<QToolButton*>("Panel_DisMenu");
    auto* picture = findChild<QLabel*>("Image_HideOrShow");
    // The button's text holds the state the arrow is chosen from: with "<" on it, a click makes it
    // ">" and the picture an arrow to the right. Changing these texts elsewhere would upset the
    // next click.
    const bool folding = fold->text() == QLatin1String("<");
    fold->setText(folding ? QStringLiteral(">") : QStringLiteral("<"));
    picture->setPixmap(style()->standardIcon(folding ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft).pixmap(8, 16));
}

void TMainForm::MenuItem_IsToolBarClick()
{
    // The item is checkable: Qt has already turned its check mark.
    Panel_ToolBar->setVisible(MenuItem_IsToolBar->isChecked());
    AppConfig::GetViewConfig().SetIsToolBar(MenuItem_IsToolBar->isChecked());
}

void TMainForm::MenuItem_IsStatusBarClick()
{
    statusBar()->setVisible(MenuItem_IsStatusBar->isChecked());
    AppConfig::GetViewConfig().SetIsStatusBar(MenuItem_IsStatusBar->isChecked());
}

// Runs just before the menu appears, so the item is right even after the selecting functions,
// which change the page without touching it.
void TMainForm::MainMenuItem_ViewClick()
{
    findChild<QAction*>("MenuItem_FilterQueue")->setEnabled(AllTabs->currentIndex() == kChatPage);
}

// The page progress indicator over status panel 0.

void TMainForm::ReplacePageProgressBar()
{
    delete FPageProgressBar;
    // Panel 0 is drawn before FProgressRect is read below; keep this order, as the new bar takes
    // its place from that rectangle.
    StatusBar1DrawPanel(0, StatusBar1Panels[0]->geometry());
    FPageProgressBar = new QProgressBar(statusBar());
    // The bar starts hidden and appears with the first progress that PageProgressFor wants shown.
    // The status bar is its parent and frees it if no later navigation does.
    FPageProgressBar->setObjectName("PageProgressBar");
    FPageProgressBar->setRange(0, 100);
    FPageProgressBar->setTextVisible(false);
    FPageProgressBar->setGeometry(FProgressRect);
    FPageProgressBar->hide();
    // Only the new bar needs the skin: polishing the whole window again on every page click is costly.
    if (WebUpdateModule != nullptr)
        WebUpdateModule->SkinData1->UpdateSkinControl(FPageProgressBar);
}

void TMainForm::ShowPageProgress(int progress, int progressMax)
{
    if (FPageProgressBar == nullptr)
        return;
    const int page = AllTabs->currentIndex();
    // PageProgressFor is told whether one of the two chat pages is in front, so a page loading in
    // the background can be treated differently. An empty position leaves the bar's value alone.
    const PageProgressShown shown = PageProgressFor(progress, progressMax, page == kChatPage || page == kOperatorChatPage);
    if (shown.position)
        FPageProgressBar->setValue(*shown.position);
    FPageProgressBar->setVisible(shown.visible);
    // The bar lies over a status panel instead of in the layout, so it has to be lifted above its
    // siblings to be seen.
    if (shown.visible)
        FPageProgressBar->raise();
}

void TMainForm::HidePageProgress()
{
    if (FPageProgressBar == nullptr)
        return;
    // Without the reset, a later call that shows the bar with no position would bring back the old
    // value.
    FPageProgressBar->setValue(0);
    FPageProgressBar->hide();
}

// Keyboard.

bool TMainForm::ApplicationEvents1ShortCut(int key, Qt::KeyboardModifiers modifiers)
{
    const AppConfig::HotKeyConfig& keys = AppConfig::GetHotKeyConfig();
    if (!NavigationRules::IsChatSwitchKey(key, modifiers, keys.GetChatKey(), keys.GetChatShift()))
        return false;
    // With one row or none there is nothing to move to, but the key is still consumed and the
    // current row handled again.
    if (ComboBox_ChatWithMe->count() > 1)
        ComboBox_ChatWithMe->setCurrentIndex(
            NavigationRules::NextChatIndex(ComboBox_ChatWithMe->currentIndex(), ComboBox_ChatWithMe->count()));
    // Setting the index from code does not emit the combo box's activated signal, which Qt keeps
    // for the operator's own choice, so the handler is called directly.
    ComboBox_ChatWithMeSelect();
    return true;
}

void TMainForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Acts on the release of the key, while the chat switch above acts on the press.
    if (NavigationRules::IsWaitRankKey(key, modifiers, AppConfig::GetHotKeyConfig().GetTimeIndexShiftChatKey()))
        SelectNextChatByWaitRank();
}

// Pages of the desktop's browser and the help file.

void TMainForm::OpenPage(const std::string& address, bool tellFailure)
{
    // ShellOpen has to stay on the left of the condition: with tellFailure tested first, a call
    // that wants no message would not open the page at all.
    if (Platform::ShellOpen(address) <= kShellFailedAtMost && tellFailure)
        ShowMessageBox(Language::UserText(50008, u"无法打开指定的页面！"), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

void TMainForm::N39Click()
{
    // The help file is looked for beside the program. A missing file gets the same message as a
    // page that fails to open.
    const std::string help = Platform::ProgramFolder() + "/" + kHelpFile;
    if (Platform::FileExists(help))
        return OpenPage(help, true);
    ShowMessageBox(Language::UserText(50008, u"无法打开指定的页面！"), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

void TMainForm::N8Click()
{
    // The path brings its own slash, so the configured address is expected without one at the end.
    OpenPage(AppConfig::GetServerConfig().GetWebSiteUrl() + "/service.htm", true);
}

void TMainForm::TIMenuItem_WebIndexClick()
{
    OpenPage(AppConfig::GetServerConfig().GetWebSiteUrl(), true);
}

void TMainForm::Image_EngClick()
{
    // A click on the banner fails silently, unlike the menu item that opens the same address.
    OpenPage(AppConfig::GetServerConfig().GetWebSiteUrl(), false);
}

void TMainForm::N24Click()
{
    // Without a controller there is no sending agent, and the menu item does nothing; Active1Click
    // follows the same rule.
    if (SRAgentController* controller = Controller())
        controller->GetSendingAgent().Deactivate();
}

void TMainForm::Active1Click()
{
    if (SRAgentController* controller = Controller())
        controller->GetSendingAgent().Activate();
}

// Languages.

void TMainForm::SwitchLanguage(std::uint8_t language)
{
    // Taken before the first return, so every way out restores drawing. Captions, fields and fonts
    // change one after another, and the lock spares the operator the half-translated steps.
    const UpdatesLocked locked(*this);
    if (Language::TheAppLanguage == nullptr || static_cast<std::int32_t>(language) == Language::InterfaceLanguage())
        return;
    Language::TheAppLanguage->LoadLanguage(language);
    // A missing file keeps the old language: the window stays as it is.
    if (Language::TheAppLanguage->GetLanguage() != language)
        return;
    // Indexed by the language constant, this is the reverse of kLanguages in BindNavigation; a new
    // or reordered language has to be entered in both.
    static constexpr std::size_t kItemOfLanguage[] = {0, 1, 2, 3};
    LanguageItems[kItemOfLanguage[language]]->setChecked(true);
    Language::TranslateForm(*Language::TheAppLanguage, this, u"MainForm");
    // Runs after the translation, so the texts and visibilities it sets have the last word over
    // what TranslateForm wrote.
    ApplyLanguageLayout();
    // The line of a held card is no translated caption: it is written anew.
    ActionManagerContactCardUpdate();
    // Stored last, once the file has loaded and the window has changed; a failed load therefore
    // leaves the saved language alone.
    AppConfig::GetGeneralConfig().SetLanguage(language);
}

void TMainForm::ApplyLanguageLayout()
{
    const std::int32_t language = Language::InterfaceLanguage();
    const auto widget = [this](const char* name) { return findChild<QWidget*>(name); };
    if (language == Language::LANG_ENG)
        StatusBar1Panels[kAccountStatusPanel]->setFixedWidth(0);
    // These three languages share one layout; Japanese swaps it, showing the two buttons and
    // hiding city and both messenger fields. Each branch sets the shared fields outright instead
    // of toggling them, so the result does not depend on the language before.
    if (language == Language::LANG_CHS || language == Language::LANG_ENG || language == Language::LANG_CHS_TW) {
        for (const char* name : {"Button7", "Button8"})
            if (QWidget* button = widget(name))
                button->hide();
        ShowField(widget("LabeledEditQQ"), false);
        for (const char* name : {"LabeledEditMSN", "ComboBoxProvince", "ComboBoxCity"})
            ShowField(widget(name), true);
        if (QWidget* memo = widget("Panel_TrasfulMemo"))
            memo->show();
        if (QWidget* country = widget("ComboBoxCountry"))
            country->setMinimumWidth(kEnglishCountryWidth);
    } else if (language == Language::LANG_JPN) {
        for (const char* name : {"Button7", "Button8"})
            if (QWidget* button = widget(name))
                button->show();
        for (const char* name : {"ComboBoxCity", "LabeledEditQQ", "LabeledEditMSN"})
            ShowField(widget(name), false);
        ShowField(widget("ComboBoxProvince"), true);
        if (QWidget* memo = widget("Panel_TrasfulMemo"))
            memo->hide();
        if (auto* site = findChild<QAction*>("TIMenuItem_WebIndex"))
            site->setVisible(false);
        if (QWidget* country = widget("ComboBoxCountry"))
            country->setMinimumWidth(kJapaneseCountryWidth);
    }

    for (const char* name : {"ToolButton3", "ToolButton10", "ToolButton18", "ToolButton2"})
        if (QWidget* separator = widget(name))
            separator->hide();
    if (auto* tip = findChild<QLabel*>("Label_InstantTypingTip"))
        tip->clear();
    // Row 0 stands for everyone, not a single operator, so it is the one row with a translated
    // text. Without a loaded language it keeps the text it has.
    if (ComboBox_Operator->count() > 0) {
        const std::u16string everyone = ComboBox_Operator->itemText(0).toStdU16String();
        ComboBox_Operator->setItemText(
            0, QString::fromStdU16String(Language::TheAppLanguage != nullptr
                                             ? Language::TheAppLanguage->ReadIniString(60169, u"MainForm", everyone)
                                             : everyone));
    }
    // Only the placeholder of no files: the one node of a list the rights withhold keeps its own text.
    if (TreeView_FFile->topLevelItemCount() == 1 &&
        TreeView_FFile->topLevelItem(0)->data(0, Qt::UserRole).toString() == QLatin1String("NoFile"))
        TreeView_FFile->topLevelItem(0)->setText(0, Text(50192, u"您目前还没有上传文件"));
    const QString title = Text(50175, u"Quorlex网站在线客服系统");
    QApplication::setApplicationDisplayName(title);
    SetStatusPanelText(0, Text(50150, u"就绪"));
    SetStatusPanelText(kAccountStatusPanel, QString());
    // The role is known only once there is an operator of one's own; until then the role panel is
    // left as it is.
    if (const Operator* me = agent_.GetMyOperator())
        SetStatusPanelText(kRoleStatusPanel, me->type == OPERATOR_TYPE_ADMIN ? Text(50190, u"管理员") : Text(50191, u"客服"));
    OnMyStatusChangedImpl();
    for (int panel : {2, 3, 4})
        SetStatusPanelText(panel, QString());

    // Without a loaded language the window's own font family is used, so the boxes below get a
    // valid name either way.
    const QString fontName = Language::TheAppLanguage != nullptr
                                 ? QString::fromStdU16String(Language::TheAppLanguage->GetFontName())
                                 : font().family();
    const int charset = Language::TheAppLanguage != nullptr ? Language::TheAppLanguage->GetCharset() : 0;
    if (Balloon_S1)
    {
        Balloon_S1->ChangeLanguage(Text(50349, u"未处理的消息和对话:"), Text(50348, u"未处理的请求对话"), fontName, charset);
        Balloon_S1->SetFoldedCaption(Text(50560, u"另有(0)条在托盘消息列表中"));
    }
    for (QWidget* box : {widget("Label_InstantTypingTip"), static_cast<QWidget*>(RichEdit_MsgInput),
                         static_cast<QWidget*>(RichEdit_OP_SendMsg)}) {
        if (box == nullptr)
            continue;
        // Only the family is replaced on a copy of the present font, so size and weight survive
        // the switch.
        QFont font = box->font();
        font.setFamily(fontName);
        box->setFont(font);
    }

    // The nodes' texts follow the language. Emptying the tree would lose the departments, which only
    // the server's group list brings: the operators shown are drawn again in place.
    QSet<QString> shownOperators;
    // Operator nodes are told from department nodes by their kind role, and their server IDs
    // collected first, so the tree is not being walked while UpdateOperatorNode changes it.
    for (QTreeWidgetItemIterator it(TreeViewGroup); *it != nullptr; ++it)
        if ((*it)->data(0, kNodeKindRole).toString() == QLatin1String("OperatorID"))
            shownOperators.insert((*it)->data(0, kNodeIdRole).toString());
    for (const auto& [id, op] : agent_.GetOperators()) {
        // The unset status -1 becomes offline for every operator, shown or not; only those already
        // in the tree are then redrawn, so the switch adds no nodes.
        if (op->status == -1)
            op->status = OPERATOR_STATUS_OFFLINE;
        if (shownOperators.contains(QString::fromStdU16String(op->serverID)))
            UpdateOperatorNode(op.get());
    }

    QueueListRows::RewriteHeader(*ComboBox_ChatWithMe, QueueListRows::kChatWithMeHeader);
    QueueListRows::RewriteHeader(*ComboBox_TransferChat, QueueListRows::kTransferHeader);
    QueueListRows::RewriteHeader(*ComboBox_WaitFor, QueueListRows::kWaitForHeader);
    // Its caption, or the one line while evaluation prompts are off.
    RefillWaitForEvalue();
}

// Icon styles and skins.

bool TMainForm::LoadToolbarStyle(const QString& enabled, int enabledCount, const QString& disabled,
                                 int disabledCount, const QString& hot, int hotCount)
{
    // All three lists are loaded aside and moved in together at the end. One icon that fails to
    // load returns false and leaves the present set whole, instead of mixing two styles.
    std::vector<QIcon> lists[3];
    // The tuple holds references to the local lists, so filling list in the loop fills lists[0] to
    // lists[2].
    const std::tuple<const QString&, int, std::vector<QIcon>&> wanted[] = {
        {enabled, enabledCount, lists[0]}, {disabled, disabledCount, lists[1]}, {hot, hotCount, lists[2]}};
    for (const auto& [prefix, count, list] : wanted) {
        LoadToolbarIcons(list, prefix, count);
        for (const QIcon& icon : list)
            if (icon.isNull())
                return false;
    }
    ImageList_Enabled = std::move(lists[0]);
    ImageList_Disabled = std::move(lists[1]);
    ImageList_Hot = std::move(lists[2]);
    return true;
}

void TMainForm::MainMenuItem_Style1Click()
{
    auto* item = findChild<QAction*>("MainMenuItem_Style1");
    item->setChecked(true);
    LoadToolbarStyle(QStringLiteral("top_"), kToolbarIconCount, QStringLiteral("top_off"), kToolbarIconCount,
                     QStringLiteral("top_on"), kToolbarIconCount);
}

void TMainForm::MainMenuItem_Style2Click()
{
    findChild<QAction*>("MainMenuItem_Style2")->setChecked(true);
    // This style asks for 10 disabled icons, against 15 enabled and 15 hot ones, and shares its
    // hot icons with the first style.
    LoadToolbarStyle(QStringLiteral("top2_"), kToolbarIconCount, QStringLiteral("top_off2_"), 10,
                     QStringLiteral("top_on"), kToolbarIconCount);
}

void TMainForm::MainMenu_Skin_UserClick()
{
    findChild<QAction*>("MainMenu_Skin_User")->setChecked(true);
    // A cancelled choice or a refused file keeps the skin, yet the icons and frame colours below
    // are still set again.
    const QString file = ChooseSkinFile ? ChooseSkinFile() : QString();
    if (!file.isEmpty() && WebUpdateModule != nullptr) {
        // The skin component refuses another extension itself, in any case, and keeps the old skin.
        if (WebUpdateModule->SkinData1->LoadFromFile(file))
            WebUpdateModule->SkinData1->SetActive(true);
    }
    LoadToolbarStyle(QStringLiteral("top_"), kToolbarIconCount, QStringLiteral("top_off"), kToolbarIconCount,
                     QStringLiteral("top_on"), kToolbarIconCount);
    // Read after the skin has loaded, so the frame takes the colour of the new skin; without the
    // skin module the window's palette serves instead.
    const QColor panel = WebUpdateModule != nullptr ? WebUpdateModule->PanelColor() : palette().color(QPalette::Window);
    SetFrameColors(ToTColor(panel), ToTColor(panel));
}

} // namespace Kelmaride::Quorlex
