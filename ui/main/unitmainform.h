#pragma once

#include <array>
#include <initializer_list>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QIcon>
#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include "business/agentevents.h"
#include "business/chatnote.h"
#include "comm/down/groupinfo.h"
#include "platform/messages.h"
#include "ui/main/cardpanerules.h"
#include "ui/main/chatpage.h"
#include "ui/main/deferredmodals.h"
#include "ui/main/historypanerules.h"
#include "ui/main/mainformevents.h"
#include "ui/main/mainformparts.h"
#include "ui/main/queueclock.h"
// The customer-record dialogs and transcript pages.
#include "ui/main/recorddialogs.h"
#include "ui/records/transcriptpage.h"

// What the canned-data members below need.
#include "app/tree.h"
#include "platform/qt/ctlballoon.h"

namespace Kelmaride::Quorlex {

// The window the operator works in; the application's main window. One class over many units: the
// layout in unitmainform_layout.cpp, each behaviour in a unitmainform_*.cpp of its own.
class TMainForm : public QMainWindow, public MainFormEvents
{
    Q_OBJECT

public:
    // Runs FormCreate over the business agent (TheBusinessAgent when null) and the customer-record
    // manager (none when null): binds the events, starts the transport, applies the rights.
    explicit TMainForm(QWidget* owner = nullptr, BusinessAgent* agent = nullptr, TCRMManager* manager = nullptr);
    ~TMainForm() override;

    // The window's handle in our message system: the target of the workers' messages.
    Platform::HWND Handle() const { return handle_; }

    void ApplyOperatorRights();
    void ApplyViewSettings();
    void ApplyQueueFilter();
    void SetFrameColors(std::int32_t fill, std::int32_t line);
    void LoadToolbarIcons(std::vector<QIcon>& imageList, const QString& prefix, int count);
    void StatusBar1DrawPanel(int panel, const QRect& rect);
    // The text of a status bar panel (0 to 8).
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);

    // The queue grid. Rows are the model's (source) rows; hidden rows are found too.
    int FindQueueRowByVisitorId(const std::string& id) const;
    void SetQueueCell(int column, int row, const std::u16string& text);
    // Whether the visitor's row passes the filter as currently set.
    bool IsQueueRowShown(const std::string& id) const;
    // Makes the visitor's row the queue's selection when the filter shows it; false for a hidden row.
    bool SelectQueueRowOf(const Visitor& visitor);
    // The visitor of the grid's selected row; null when none.
    Visitor* SelectedQueueVisitor() const;
    std::string BuildQueueFilterCondition() const;
    // Installs the condition built from the filter settings.
    void InstallQueueFilter();
    void SortQueueByColumn(int column);
    // Row is a row of the grid as shown (sorted and filtered).
    void AdvColumnGrid_QueueClickCell(int row, int column);
    void AdvColumnGrid_QueueKeyUp(int key);
    void UpdateChatWithMeEntry(Visitor* visitor);
    void ComboBox_ChatWithMeSelect();
    void ComboBox_TransferChatSelect();
    void ComboBox_WaitForSelect();
    // The visitor chosen in the waiting list is made current and picked while she still waits.
    void PickChosenWaitingVisitor(const ChatNote& chosen);
    // The visitor's place in the waiting list; -1 when not there.
    int WaitingListIndex(const Visitor* visitor) const;
    void ComboBox_ChatWithMeDropDown();
    void ComboBox_TransferChatDropDown();
    void ComboBox_WaitForDropDown();
    void ActionSortByStateUpdate();
    void MarkVisitorAnswered(Visitor* visitor);
    void SelectChatTab();
    void SelectNavigationItem(int bar, int item);
    // Navigation, menus, languages and skins (unitmainform_navigation.cpp).
    void SelectHistoryTab();
    void SelectLeaveWordTab();
    void SelectDataAnalyzeTab();
    void SelectContactManageTab();
    void SelectAccountInfoTab();
    void SelectWebScriptTab();
    void SelectStyleTab();
    void SelectManageOperatorTab();
    void SelectNotifyOperatorTab();
    void SelectConfigMsgTab();
    void SelectMyInfoTab();
    // The bar's item was clicked (item -1: none given, the bar's selected item counts).
    void InspectorBar1ItemClick(QListWidget* bar, int item);
    void AdvNavBar1PanelActivate(int newPanel);
    void AllTabsChange(int page);
    void Panel_DisMenuClick();
    void MenuItem_IsToolBarClick();
    void MenuItem_IsStatusBarClick();
    void MainMenuItem_ViewClick();
    // A key of the application's short cuts, as a virtual-key code with the modifiers held; true: handled.
    bool ApplicationEvents1ShortCut(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void N39Click();
    void N8Click();
    void N46Click() {}
    void N24Click();
    void Active1Click();
    void TIMenuItem_WebIndexClick();
    void Image_EngClick();
    // The four items of the language menu, by language index (0, 1, 2, 3).
    void SwitchLanguage(std::uint8_t language);
    void MainMenuItem_Style1Click();
    void MainMenuItem_Style2Click();
    void MainMenu_Skin_UserClick();
    // Asks for a skin file; empty when cancelled. A test answers instead of the dialog.
    std::function<QString()> ChooseSkinFile;
    // Icons of one style, replacing the lists only when every icon exists.
    bool LoadToolbarStyle(const QString& enabled, int enabledCount, const QString& disabled, int disabledCount,
                          const QString& hot, int hotCount);
    std::array<TWebPageFrame*, 10> WebPageFrames{}; // by WebPageKind
    void UpdateVisitorInfoTab();

    // The visitor actions.
    void SetActionDialogs(std::unique_ptr<VisitorActionDialogs> dialogs);
    void MenuItem_PickVisitorClick();
    void MenuItem_EndChatingClick();
    void MenuItem_InvitedChatingClick();
    void MenuItem_InitiatedChatingClick();
    void MenuItem_TransferChatingClick();
    // A chat ended, an offer was taken back or a visitor left: an open transfer or answer dialog checks
    // its chat.
    void NoteChatsChanged();
    void MenuItem_ResponseTransferChatingClick();
    void AdvColumnGrid_QueueDblClickCell(int row, int column);
    void PopupMenu_SendUpMessagePopup();
    void MenuItem_PreventVIDClick();
    void MenuItem_PreventIPClick();
    void MenuItem_UnPreventClick();
    void MenuItem_MyStateOnlineClick();

    // Message input and sending.
    void AdvToolButton_SendMsgClick();
    void AdvToolButton_OPSendMsgClick();
    void RichEdit_MsgInputChange();
    void UpdateSendMsgInterface();
    // A chat runs with the current visitor: the box takes typing and sends.
    bool ChatInputOn() const;
    // The operator send button works only with text in its box.
    void RichEdit_OP_SendMsgChange();
    void RichEdit_MsgInputKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void RichEdit_OP_SendMsgKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Puts the visitor's unsent text into the box; that is no typing of mine.
    void ShowPendingInput(const Visitor* visitor);
    void ToolButton_FileClick();
    void ToolButton5Click();
    void MenuItem_SendQuestionaryClick();
    void MenuItem_SendCollectInfoTableClick();
    void Button_PushClick();
    void Edit_UrlEnter();
    void ComboBox_Operator__Change();
    void ActionTransferFileToOperatorUpdate();
    void ActionTransferFileToOperatorExecute();
    void ToolButton_CaptureClick();
    static void PasteClipboardText(QTextEdit* box);
    // Runs a push of a file; a file that cannot be read is reported, not thrown through the window.
    void PushFileSafely(const std::function<void()>& push);
    void SelectNextChatByWaitRank();
    void Timer_ComboBoxFlashTimer();

    // The chat views.
    // Wraps the body in the page frame, writes it to the file (a Windows-style path under the program
    // folder) and shows it in one of the two chat views; a page that cannot be written leaves the
    // browser as it was.
    void ShowChatPage(Platform::TCppWebBrowser* browser, const std::string& fileName, const std::u16string& body);
    // A click in the visitor page, as the browser's click hook reports it.
    void OnChatPageClick(const std::u16string& tag, const std::u16string& id, const std::u16string& name);
    void ChatTabHide();
    // Alerts: balloon, sound and flashing by the alert settings.
    virtual void RaiseAlert(std::int32_t kind, const std::u16string& title, const std::u16string& message,
                            const std::string& id);
    virtual bool IsApplicationActive() const;

    // The application's exception event: logged at error level with the exception's class and message.
    void ApplicationEvents1Exception(const std::string& className, const std::string& message);

    // Alerts and balloon clicks.
    // A notice without sound, setting or history.
    void ShowSystemBalloon(const std::u16string& text);
    void SelectChatWithOperatorTab();
    void N49Click();
    void CoolTrayIcon1MouseMove();
    void CoolTrayIcon1MouseExit();
    void ApplicationEvents1Activate(bool active);

    // Connection state, my status and leaving.
    void MenuItem_MyStateBusyClick();
    void MenuItem_MyStateAwayClick();
    void MenuItem_MyStateHideClick();
    void MenuItem_QuitClick();
    void CoolTrayIcon1DblClick();
    void CoolTrayIcon1MinimizeToTray();
    // Ends the application's loop: the one way out, taken by the forced close.
    virtual void EndApplication();

    // Operators tree, operator commands and server notices.
    // A tree node's id, its kind ("GroupID" or "OperatorID") and its image.
    static constexpr int kNodeIdRole = Qt::UserRole;
    static constexpr int kNodeKindRole = Qt::UserRole + 1;
    static constexpr int kNodeImageRole = Qt::UserRole + 2;
    void UpdateOperatorNode(Operator* op);
    void AddGroupNodes(const GroupInfo::GroupInfoItem& group, QTreeWidgetItem* parent);
    void TreeViewGroup___DblClick();
    void TreeViewGroup___Collapsed(QTreeWidgetItem* node);
    void TreeViewGroup___Expanded(QTreeWidgetItem* node);
    // Whether the menu offers anything on the node now current.
    bool PopupMenu2Popup();
    void NCloseOpClick();
    void MenuItem_MonitorClick();
    void MenuItem_UnMonitorClick();
    void MenuItem_CloseOperatorClick();
    void Button2Click();
    void SetNoticeWindows(std::unique_ptr<ServerNoticeWindows> windows);
    // Message boxes and modal windows that handlers of down-messages open, once they have returned.
    DeferredModals FDeferredModals;

private:
    void BindOperators();
    // The connection is back: the strip shows the arrears still owed, else it goes.
    void ShowArrearsOrHideStrip();
    std::unique_ptr<ServerNoticeWindows> FNoticeWindows;
    // " " and the server's text while the account is in arrears; empty otherwise.
    std::u16string FArrearsText;

public:
#define QUORLEX_OVERRIDE_HANDLER(slot, params) void slot##Impl params override;
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_OVERRIDE_HANDLER)
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_OVERRIDE_HANDLER)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_OVERRIDE_HANDLER)
#undef QUORLEX_OVERRIDE_HANDLER

    // Members the behaviours share.
    bool FConnectionLost = false;
    bool FHideOnClose = true;
    bool FAwayOnlyNoticePending = false;
    bool FAutoAwayActive = false;
    bool FAutoAwayPending = false;
    bool FAutoAwayReturning = false;
    std::int32_t FStatusBeforeAutoAway = 0;
    QProgressBar* FPageProgressBar = nullptr;
    QRect FProgressRect;
    AutoResponseConfigurator* FAutoResponse = nullptr;
    std::string FTrustfulInfoUrl;
    std::string FTrustfulHashKey;
    // A modal evaluation the operator asked for is open.
    bool FRefreshingWaitForEvalue = false;
    // The chats whose evaluation is to open by itself, by chat ID, in the order they ended.
    std::vector<std::u16string> FEvaluationsDue;
    // The due evaluation waited for a dialog at the last look.
    bool FEvaluationHeldBack = false;
    bool FPickResumesChat = false;
    // Respond to Transfer is open: one offer is answered at a time.
    bool FAnsweringOffer = false;
    std::int32_t FChatSwitchIndex = 0;
    std::u16string FClickedLinkId;
    std::u16string FClickedLinkName;
    // The chat views' pages, each growing with its transcript; made with the browsers.
    std::optional<ChatPage> FVisitorChatPage;
    std::optional<ChatPage> FOperatorChatPage;
    bool FSwallowEnter = false;
    QStringList FSearchKeywords;

protected:
    void showEvent(QShowEvent* event) override;
    // FormClose.
    void closeEvent(QCloseEvent* event) override;

private:
    // The layout unit: every component with its name and Tag, as designed.
    void BuildLayout();
    void BuildMenus();
    void BuildToolBar();
    void BuildNavigation();
    void BuildWorkArea();
    void BuildStatusBar();
    void BuildTimers();

    void FormCreate();
    void FormShow();
    SRAgentController* Controller() const;

    // The message map.
    Platform::LRESULT Dispatch(Platform::Message& message);
    void WMHotKey(Platform::Message& message);
    void WMLMDownMessage(Platform::Message& message);
    void WMLMUpResponse(Platform::Message& message);
    void WMConnectionStatus(Platform::Message& message);
    void WMBalloonClick(Platform::Message& message);

    // Connection state, my status and leaving.
    void BindLeaving();
    void ChooseMyStatus(std::int32_t status);
    // Back to idle: the next tick of Timer_AudoStatus decides afresh.
    void ResetAutoAway();
    void ShowMyStatus(std::int32_t status, bool admin);
    void SetConnectionControls(bool on);
    void RestoreReceivingRate();
    void Leave();
    enum class Leaving
    {
        Running,
        Asking,
        LoggingOut,
        Closed
    };
    Leaving FLeaving = Leaving::Running;
    bool FIdleSourceLogged = false;
    void Timer_AudoStatusTimer();
    void Timer_KeepSessionTimer();
    void Timer_ReLoginTimer();
    void Timer_ForceCloseTimer();
    // Alerts.
    void BindAlerts();
    void ShowFromTray();
    void BindTrayIcon();
    void CoolTrayIcon1Click();
    Visitor* MakeBalloonVisitorCurrent(const std::string& id);
    void PickRequestingVisitor(const std::string& id);
    void AnswerPressedOffer(const std::string& id);
    bool AnotherOfferBeingAnswered();
    void Timer_RePlaySoundTimer();
    // Navigation and languages.
    void ApplyLanguageLayout();
    void BindNavigation();
    void SelectWebPageTab(int kind, const char* tip);
    void ShowControlTip(const char* tip);
    void ReplacePageProgressBar();
    void ShowPageProgress(int progress, int progressMax);
    void HidePageProgress();
    // Opens the address through the desktop; 50008 when it fails and the failure is to be told.
    void OpenPage(const std::string& address, bool tellFailure);
    // Queue.
    void RestoreGridQueueSelectRow();
    void ChooseSelectedQueueRow();
    void Timer_ClockTimer();
    void BuildQueueGrid();
    // Shows the visitor chat tab and its chat page.
    void ShowQueueChatPage();
    // Queue clock, visitor notices and the page trail (unitmainform_queue.cpp, unitmainform_visitornotices.cpp).
public:
    // Gives a visitor without a page trail a current page taken from another visitor.
    void FillVisitorTracingInfo(Visitor* visitor);
    // The automatic pick's random offsets follow from the seed given.
    void SeedClockRandom(std::uint32_t seed) { FClockRandom.seed(seed); }

private:
    void BuildTracingGrid();
    // The trail grid down to its header row.
    void ClearTracingGrid();
    std::minstd_rand FClockRandom{std::random_device{}()};
    QueueClock::TickVisitors FTickVisitors;
    // The same with the tick's order of visitors: those that may lend a page, and the visitor's place.
    void FillVisitorTracingInfo(Visitor* visitor, const std::vector<Visitor*>& counted, std::size_t place);
    // Flashes the tray icon while work is pending, with the reminder.
    void ShowWorkPending(bool pending);
    // Visitor actions.
    void BindVisitorActions();
    void SetChatInput(bool on, bool viewInstantTyping);
    void SetMessageInputOn(bool on);
    void ShowChatInputBox();
    QColor ChatInputPanelColour() const;
    void ConfirmChatOffer(const std::u16string& question, void (BusinessAgent::*send)(const std::string&));
    Visitor* CurrentVisitorStill(const std::string& visitorId) const;
    Visitor* AskedChatStands(const AskedChat& asked, const std::u16string& nothingSent);
    bool ConfirmCloseOperator(const Operator* op);
    // The tree node the operators menu opened on; its items act on it, not on a node the tree shows later.
    struct TreeMenuTarget
    {
        std::string id;
        bool isOperator = false;
    };
    std::optional<TreeMenuTarget> FTreeMenuTarget;
    // The entry of the list's row as chosen, by its IDs; none for the header or a row whose entry ended.
    std::optional<ChatNote> ChosenListEntry(const QComboBox& list, int index);
    // The visitor of the entry chosen while it stands as chosen: the same visitor and chat, still listed.
    Visitor* ListedStill(const QComboBox& list, const ChatNote& chosen) const;
    // The visitor page with the chosen entry's visitor current; she, while she still stands as chosen.
    Visitor* MakeListVisitorCurrent(const QComboBox& list, const ChatNote& chosen, bool sayWhenEnded);
    // Choosing a list's entry that ended while the list was open does nothing and says so.
    void ShowEntryEnded();
    // Message input.
    void BindMessageInput();
    bool IsSendKey(int key, Qt::KeyboardModifiers modifiers) const;
    void HandleSendKey(int key, Qt::KeyboardModifiers modifiers, const char* sendButton);
    void BindClipboardMenu(QTextEdit* box, const char* menuName, std::array<const char*, 3> itemNames);
    // The server ID of the recipient the operator chose (empty for everyone); none while she cannot be
    // written to.
    std::optional<std::string> ChosenOperatorId() const;
    // The operator chat's recipient as the operator chose her, by server ID (empty: everyone), with the
    // name the list showed: the list's own fall-back when she goes never replaces her.
    struct OperatorRecipient
    {
        std::string id;
        QString name;
    };
    OperatorRecipient FOperatorRecipient;
    void BindOperatorRecipient();
    // The operator's choice of the list's item.
    void TakeOperatorRecipient(int index);
    int OperatorListIndex(const std::string& id) const;
    bool OperatorRecipientReachable() const;
    // The list's rows changed: the recipient listed again is shown chosen again.
    void FollowOperatorList();
    // Send and the file action follow the recipient; a note says when she cannot be written to.
    void ShowOperatorRecipient();
    void ChooseBoxFont(QTextEdit* box);
    void PushVisitorForm(bool Visitor::*pushed, std::int32_t textId, const char16_t* text,
                         void (BusinessAgent::*send)(const std::string&));
    std::uint32_t FLastInputChangeTick = 0;
    bool FLoadingPendingInput = false;
    // Chat views.
    void BindChatViews();
    void Timer_ClearInstantTypingTimer();
    void TimerCancelFileUpdateTimer();
    // Canned data.
    void Timer_ReDrawGridRowTimer();
    void Get_FAQURL_TIMERTimer();
    // Customer records.
    void Timer_GetTrusfulURLTimer();

    BusinessAgent& agent_;
    std::unique_ptr<VisitorActionDialogs> FActionDialogs;
    TCRMManager* manager_;
    Platform::HWND handle_ = 0;

public:
    // Components that the behaviours reach directly; every other one is found by its name.
    QMenu* MainMenu_System = nullptr;
    QMenu* PopupMenu_TrayIconMenu = nullptr;
    QMenu* PopupMenu_Status = nullptr;
    QMenu* PopupMenu_SendUpMessage = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* MenuItem_IsToolBar = nullptr;
    QAction* MenuItem_IsStatusBar = nullptr;
    std::array<QAction*, 4> LanguageItems{}; // MainMenuItem_Chin1, _English1, _Japanese1, _China_TW
    QWidget* Panel_ToolBar = nullptr;
    QToolButton* ToolButton_MyState2 = nullptr;
    QWidget* Panel_Control = nullptr;
    QToolBox* AdvNavBar1 = nullptr;
    QListWidget* InspectorBar_Set = nullptr;
    QListWidget* InspectorBar_Chat = nullptr;
    QWidget* Panel_Compart = nullptr;
    QStackedWidget* AllTabs = nullptr;
    QTableView* AdvColumnGrid_Queue = nullptr;
    VisitorQueueModel* FQueueModel = nullptr;
    VisitorQueueProxy* FQueueProxy = nullptr;
    QComboBox* ComboBox_ChatWithMe = nullptr;
    QComboBox* ComboBox_TransferChat = nullptr;
    QComboBox* ComboBox_WaitFor = nullptr;
    QTabWidget* PageControl_VisitorActivity = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTreeWidget* TreeView_FAQTree = nullptr;
    QTreeWidget* TreeView_UrlTree = nullptr;
    QTreeWidget* TreeView_FFile = nullptr;
    QTreeWidget* TreeViewGroup = nullptr;
    Platform::TCppWebBrowser* CppWebBrowser_Display = nullptr;
    Platform::TCppWebBrowser* CppWebBrowser_OPMsgs = nullptr;
    QTextEdit* RichEdit_MsgInput = nullptr;
    QTextEdit* RichEdit_OP_SendMsg = nullptr;
    QComboBox* ComboBox_Operator = nullptr;
    QComboBox* ComboBox_WaitForEvalue = nullptr;
    QWidget* Panel_ConnectionStatus = nullptr;
    QWidget* Panel_ControlTip = nullptr;
    Platform::TCoolTrayIcon* CoolTrayIcon1 = nullptr;
    std::unique_ptr<Balloon_S> Balloon_S1;
    std::array<QLabel*, 9> StatusBar1Panels{};
    std::vector<QIcon> ImageList_Enabled;
    std::vector<QIcon> ImageList_Disabled;
    std::vector<QIcon> ImageList_Hot;

    QTimer* Timer_Clock = nullptr;
    QTimer* Timer_ComboBoxFlash = nullptr;
    QTimer* Timer_ClearInstantTyping = nullptr;
    QTimer* Timer_AudoStatus = nullptr;
    QTimer* Timer_KeepSession = nullptr;
    QTimer* Timer_ReLogin = nullptr;
    QTimer* Timer_RePlaySound = nullptr;
    QTimer* Timer_ForceClose = nullptr;
    QTimer* Timer_ReDrawGridRow = nullptr;
    QTimer* Get_FAQURL_TIMER = nullptr;
    QTimer* TimerCancelFileUpdate = nullptr;
    QTimer* Timer_GetTrusfulURL = nullptr;
    QTimer* Timer_Hint = nullptr;
    // The current visitor's card pane (unitmainform_card.cpp).
public:
    void ShowContactCard(const ContactDetail* card);
    void ActionContactCardUpdateExecute();
    void ActionContactCardNewExecute();
    void ActionContactCardModifyExecute();
    void ActionContactCardSaveExecute();
    void ActionContactCardSaveNewExecute();
    void ActionContactCardCancelSaveExecute();
    void ActionContactCardDeleteRelationExecute();
    // The actions' enabling and the fields' read-only state, after anything they depend on changed.
    void ActionManagerContactCardUpdate();
    void TabSheetCardExit();
    void ComboBoxCategoryDropDown();
    void ComboBoxCountryDropDown();
    void ComboBoxProvinceDropDown();
    void ComboBoxCityDropDown();
    void OnSaveContactDoneImpl(std::string visitorId, bool ok, std::int32_t action);
    void OnSaveNewContactDoneImpl(std::string visitorId, bool ok);
    void OnRelateContactDoneImpl(bool ok);
    void OnDeleteContactRelationDoneImpl(bool ok);
    CardPaneRules::Mode CardMode() const
    {
        return FCardMode;
    }
    // The index of the visitor's entry in a queue list (from 1 on); -1 when it has none.

private:
    // A pane's action: made with its caption; its execute (none for an action served elsewhere) runs
    // after the pane's enabling, and only while that leaves the action enabled.
    struct PaneAction
    {
        const char* name;
        int tag;
        const char* caption;
        void (TMainForm::*execute)() = nullptr;
    };
    void AddPaneActions(std::initializer_list<PaneAction> actions, void (TMainForm::*update)());
    // A text button that carries the action (none: a button of its own).
    QToolButton* NewActionButton(QWidget* parent, const char* name, const char* action);
    void ShowRecordsNotice(std::int32_t textId, const char16_t* text);
    // An OK or Cancel question; true for OK.
    bool AskRecordsQuestion(std::int32_t textId, const char16_t* text);
    // Sends the card edits of the visitor: a save of its card, or a new card.
    void SaveCardEdits(const Visitor& owner, CardPaneRules::Mode mode, const ContactDetail& shown);
    // The end of a card save: a failure is told; a success for the current visitor ends the mode it
    // was saved in and shows the card.
    void CardSaveDone(const std::string& visitorId, bool ok, CardPaneRules::Mode savedIn, std::int32_t failureTextId,
                      const char16_t* failureText);
    // The end of a give or revoke: the event is let go; a failure is told, a success shows the card.
    void CardRelationDone(Event<bool>& event, bool ok, std::int32_t failureTextId, const char16_t* failureText);
    void BuildCardPane(QWidget* page);
    void SetCardMode(CardPaneRules::Mode mode);
    // The card as the controls show it.
    ContactDetail CardOnScreen() const;
    CardPaneRules::Input CardPaneInput() const;
    // Asks once whether to save the card's edits; OK saves them, Cancel drops them. OK after their
    // visitor left while the box stood holds them on the pane. Held edits are never asked about.
    void ResolveCardEdits();
    // The current visitor went without another being chosen: the card's edits stay on the pane, under
    // a line that says whose they are, until the operator saves or drops them.
    void HoldCardEdits(const std::u16string& ownerName);
    // The edits a question was asked about, back on the pane and held for their visitor.
    void RestoreHeldCard(const std::string& ownerId, const std::u16string& ownerName,
                         const CardPaneRules::Input& asked);
    // The name of the visitor whose card the pane shows; her ID once she is gone.
    std::u16string CardOwnerName() const;
    // The held edits are saved or dropped: the pane shows the current visitor's card.
    void ReleaseHeldCard();
    // The line over the card's buttons while it holds edits.
    QString HeldCardLine() const;
    // The visitor-dependent controls of the current visitor's change.
    void RefillForVisitor(Visitor* visitor);
    void ClearForNoVisitor();
    void RefillRecordPanes(Visitor* visitor);
    // The card tab's caption and page for the visitor: the information page and memo of a trusted one.
    void ShowCardTab(const Visitor* visitor);
    bool RecordTabShown() const;
    // The card and the first page of chats, asked once per visitor.
    void LoadRecordsOnce(Visitor* visitor);
    CardPaneRules::Mode FCardMode = CardPaneRules::Mode::Viewing;
    // The visitor whose card the pane shows, to tell a re-selection from a change.
    std::string FCardVisitorId;
    bool FShowingCard = false;
    // The pane holds edits of a visitor who is no longer the current one.
    bool FCardHeld = false;
    // That visitor's name as the hold began: she may be gone since.
    std::u16string FCardHeldName;
    // A question about unsaved edits is open: leaving the tab for the box asks nothing more.
    bool FAskingEdits = false;

    // The chat history pane (unitmainform_history.cpp).
public:
    // One row of the related chats; load state 0 while only the summary is known, 2 with the detail.
    struct THistoryChat
    {
        Quorlex::ChatDesc ChatDesc;
        Quorlex::ChatDetail ChatDetail;
        std::uint8_t LoadState = 0;
    };
    void ShowRelatedChats();
    void ShowHistoryChat();
    void ListViewChatSelectItem();
    void ActionRelateChatLastPageExecute();
    void ActionRelateChatNextPageExecute();
    void ActionRelateChatUpdateExecute();
    void ActionRelateChatSaveExecute();
    void ActionRelateChatCancelSaveExecute();
    void ActionRelateChatDeleteRelationExecute();
    void ActionManagerRelateChatUpdate();
    void TabSheetHistoryExit();
    void Button3Click();
    void ComboBoxTitleDropDown();
    void OnSaveChatDoneImpl(std::string chatId, bool ok);
    void OnDeleteChatRelationDoneImpl(std::string visitorId, std::string chatId, bool ok);
    void OnRelateChatToContactDoneImpl(std::string visitorId, std::string chatId, bool ok);
    void OnRelateChatDoneImpl(std::string visitorId, bool ok, ChatDesc row, ChatDetail detail);
    std::vector<THistoryChat> FHistoryChats;
    std::int32_t FHistoryRecordCount = 0;
    std::int32_t FHistoryPageCount = 0;
    std::int32_t FHistoryCurrentPage = 0;

private:
    void BuildHistoryPane(QWidget* page);
    // The element of the selected row; null when none.
    THistoryChat* SelectedHistoryChat();
    int SelectedHistoryRow() const;
    HistoryPaneRules::ChatEdit ChatOnScreen() const;
    const ChatDetail* StoredChatDetail(const std::u16string& chatId) const;
    void AskChatPage(std::int32_t page);
    // Asks once whether to save the chat's edits; OK saves them, Cancel drops them. Either way the
    // fields show the stored chat again; false when nothing was asked.
    bool ResolveChatEdits();
    void FillHistoryChats(const ChatDescList& rows, const ChatDetailMap* details);
    // The chat's transcript page, or the empty page without one.
    void ShowHistoryPage(const ChatDetail* chat);
    void ShowRecordsFailure();
    // After a chat left the current visitor's list (detached or given another owner).
    void RemoveHistoryChat(const std::string& visitorId, const std::string& chatId);
    // Owned by ListViewChat.
    HistoryChatModel* FHistoryModel = nullptr;
    // The transcript page of CppWebBrowserChatHistory; made with the first page.
    std::unique_ptr<TranscriptPage> FHistoryPage;

    // Canned replies, canned URLs, favourites and frequently used files (unitmainform_canned.cpp).
public:
    void TreeView_FAQTreeDblClick();
    void TreeView_UrlTreeDblClick();
    // Any tree of the window (replies, URLs, operators): a press selects the node under the pointer; a
    // left press on the text of a node with children expands or collapses it with everything below.
    void TreeView_FAQTreeMouseDown(QTreeView* tree, Qt::MouseButton button, const QPoint& pos);
    // The hover tip of the reply and URL trees.
    void TreeView_FAQTreeMouseMove(QTreeWidget* tree, const QPoint& pos);
    void Button_ExpandFAQTreeClick();
    void Button_ExpandUrlTreeClick();
    void AdvEditBtn_SearchStrChange();
    void FAQ_CUR_CacheRefurClick();
    void TreeView_FFileDblClick();
    void PopupMenu3Popup();
    void N47Click();
    void OnFavorMenuItemClick(QAction* item);
    void ActionManageFAQExecute();
    void ActionManagerCannedUrlExecute();
    // Enables the manager items; what the rights hid stays hidden.
    void ActionManageFAQUpdate();
    // The favourites dialogs and the frequently-used-files dialog, modal, freed after.
    void MenuItem_AddFavorClick();
    void MenuItem_FavorMgrClick();
    void Menu_FFreUFileMangerClick();
    // The favourites menu under MenuItem_Favor.
    QMenu* FavorMenu() const;

private:
    void BindCannedData();
    bool MaySeeCannedData() const;
    void FillFAQTree();
    void FillUrlTree();
    void ToggleWholeTree(QTreeWidget* tree, bool& expanded, const char* button);
    void AddFavorMenuItems(QMenu* menu, const Util::Node* node);
    void OpenFAQUrlMgr(int startPage);
    // The lists the trees and the menu show: their nodes and items point into them.
    std::shared_ptr<const FAQ> FShownFAQ;
    std::shared_ptr<const CannedUrl> FShownCannedUrl;
    std::shared_ptr<const Favor> FShownFavor;
    std::shared_ptr<const FUF> FShownFUF;
    QString FLastSearchText;
    bool FFAQTreeExpanded = true;
    bool FUrlTreeExpanded = true;
    // Per tree (replies, URLs): the tip window and the last tip and title shown in it.
    std::array<QPointer<Platform::TBalloonTip>, 2> FTreeTips;
    std::array<QString, 2> FLastTreeTip;
    // The evaluation queue, trusted visitors and their memo (unitmainform_records.cpp).
public:
    void SetEvaluationDialogs(std::unique_ptr<EvaluationDialogs> dialogs);
    // The waiting list's lines under their header; one line alone while evaluation prompts are off.
    void RefillWaitForEvalue();
    void ComboBox_WaitForEvalueSelect();
    void ActionEvaluateChatExecute();
    void ActionEvaluateChatUpdate();
    void ShowTrustfulVisitorInfo();
    // Now, in milliseconds since 1970, in decimal.
    static std::string GetTimestampText();
    // The signed address of a trusted user's page; empty when the base is no http or https address.
    static std::string TrustfulInfoAddress(const std::string& base, const std::string& userId,
                                           const std::string& timestamp, const std::string& key);
    void Memo_memoChange();
    void Bt_MemoUpdateClick();
    void Bt_MemoSaveClick();
    void Bt_MemoCancelClick();
    void SpeedButton1Click();
    Platform::TCppWebBrowser* CppWebBrowserWebPage = nullptr;

private:
    void BindEvaluationQueue();
    void BuildTrustedPane(QWidget* page);
    // Opens the waiting list's dialog at the chat, when it is still listed; asked: by the operator.
    void OpenEvaluation(const std::u16string& chatId, bool asked);
    void FollowWaitForEvalue(const TWaitForEvalueList* list);
    void OpenDueEvaluation();
    // Viewing (false) or editing (true) the memo.
    void SetMemoEditing(bool editing);
    void MemoSaveDone(const std::string& visitorId, bool ok);
    // Asks once whether to save the memo being edited; OK saves it for its visitor, Cancel drops it.
    // OK after the visitor left while the box stood says the memo was not saved.
    void ResolveMemoEdits();
    void TellMemoNotSaved(const std::u16string& ownerName);
    void SaveMemo(const Visitor& visitor, const QString& text);
    static QString StoredMemoText(const Visitor& visitor);
    // The visitor whose memo the pane shows or edits.
    std::string FMemoVisitorId;
    std::unique_ptr<EvaluationDialogs> FEvaluationDialogs;
    // The visitor whose information page was opened last.
    std::string FTrustfulShownVisitorId;
    // The memo save outstanding: whose, and the text the operator wrote.
    std::string FMemoSavingVisitorId;
    QString FMemoSavingText;

    // The customer-record dialogs: card and chat search, subject and category managers.
public:
    void SetRecordDialogs(std::unique_ptr<RecordDialogs> dialogs);
    void ActionContactCardRelate2CardExecute();
    void ActionManageCardCategoryExecute();
    void ActionRelateChatRelate2CardExecute();
    void ActionRelateChatRelateChatExecute();
    void ActionManageChatTitleExecute();

private:
    // Made with the first use, or given by a test.
    RecordDialogs& RecordDialogsPort();
    std::unique_ptr<RecordDialogs> FRecordDialogs;

    // The settings and small dialogs of the menus (unitmainform_dialogs.cpp).
public:
    void SetSettingsDialogs(std::unique_ptr<class SettingsDialogs> dialogs);
    void MenuItem_ToolOptionClick();
    void MenuItem_MyPasswordClick();
    void N19Click();
    void N41Click();
    void MenuItem_FilterQueueClick();
    void MenuItem_PreventClick();

private:
    void BindSettingsDialogs();
    std::unique_ptr<SettingsDialogs> FSettingsDialogs;

    // The screen capture window the capture button opens (unitmainform_input.cpp); made by the host.
public:
    void SetCaptureWindow(class TScreenCaptureForm* capture);

private:
    QPointer<TScreenCaptureForm> FCaptureForm;
};

} // namespace Kelmaride::Quorlex
