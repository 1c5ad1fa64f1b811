/*
 * Drives the main window through its own handlers and checks what the operator would then see: the
 * page in front, the tip, the state of menus and buttons, the status panels and the interface
 * texts. The window, the agent and helpers such as Arrive are inherited from the base fixture; a
 * test acts on them and then reads the widgets or the configuration back. A second fixture builds
 * on the first by writing language files and installing an AppLanguage as the global one. The
 * shortcut rules are plain functions, so they are tested from tables without a window.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QListWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBox>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/main/mainformagentfixture.h"

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/hotkeyconfig.h"
#include "app/serverconfig.h"
#include "app/viewconfig.h"
#include "comm/http/fastserverdetector.h"
#include "comm/up/lmuwebsite.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/recordingshellopen.h"
#include "ui/main/navigationrules.h"
#include "ui/web/unitwebpageframe.h"

namespace {

using namespace MainFormTesting;
namespace Rules = Kelmaride::Quorlex::NavigationRules;

class NavigationTest : public MainFormAgentTest
{
protected:
    NavigationTest()
    {
        // Nothing listens there: the pages fail at once, and nothing leaves the machine.
        detector.SetFastUrl("http://127.0.0.1:9/q");
    }
    // This body runs before the base fixture is torn down, so the global language pointer is
    // already null by then.
    ~NavigationTest() override { Kelmaride::Language::TheAppLanguage = nullptr; }

    // Pages are compared by object name, which stays the same when the captions change with the
    // language.
    QString Page() const { return form->AllTabs->currentWidget()->objectName(); }
    QString Tip() const { return static_cast<QLabel*>(form->Panel_ControlTip)->text(); }
    // Asks isHidden rather than isVisible, because a child of a window that was never shown is not
    // visible whatever its own setting. The name must exist: the result of findChild is
    // dereferenced unchecked.
    bool Visible(const char* name) const { return !form->findChild<QWidget*>(name)->isHidden(); }

    TFastServerDetector detector;
    TWebPageNavigationManager navigation;
    RecordingShellOpen shell;
    Kelmaride::Platform::RecordingMessageBox boxes;
};

TEST_F(NavigationTest, EachItemOfTheBarsShowsItsPageTipAndFrame)
{
    struct Case
    {
        // 1 is the bar of the chat pages and 0 the bar of the management pages; the item counts
        // from 0 within its bar.
        int bar;
        int item;
        const char* page;
        const char* tip;
        int kind; // -1: no web page
        // Whether ToolButton_Filter is enabled on this page.
        bool filter;
    };
    // The chat page comes after the other items of its bar, so selecting it is a real change of
    // page: the filter button has to go from disabled to enabled, and back again with the next
    // row.
    const Case cases[] = {
        {1, 1, "ChatWithOperatorTab", " 客服对话", -1, false},
        {1, 2, "HistoryTab", " 对话记录", kChatHistoryPage, false},
        {1, 3, "LeaveWordTab", " 访客留言", kLeavewordPage, false},
        {1, 4, "DataAnalyze", " 数据分析", kDataAnalyzePage, false},
        {1, 5, "AccountInfo", " 名片管理", kAccountPage, false},
        {1, 0, "ChatTab", "访客对话", -1, true},
        {0, 0, "WebScript", " 网页代码", kWebScriptConfigurationPage, false},
        {0, 1, "StyleTab", " 风格设置", kStyleConfigurationPage, false},
        {0, 2, "ManageOperator", " 客服管理", kOperatorManagementPage, false},
        // Hidden for a non-administrator, but its page is still there to be selected.
        {0, 3, "NotifyOperator", " 通知客服", kNotifyOperatorPage, false},
        {0, 4, "ConfigMgrTab", " 公司信息", kCompanyConfigurationPage, false},
        {0, 5, "MyInfo", " 本人信息", kMyInfoManagementPage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bar) + "," + std::to_string(c.item));
        form->SelectNavigationItem(c.bar, c.item);
        EXPECT_EQ(Page().toStdString(), c.page);
        EXPECT_EQ(Tip().toStdString(), c.tip);
        EXPECT_EQ(Enabled("ToolButton_Filter"), c.filter);
        if (c.kind >= 0) {
            // The page kind doubles as the index into WebPageFrames; the next check holds the two
            // together.
            TWebPageFrame* frame = form->WebPageFrames[static_cast<std::size_t>(c.kind)];
            EXPECT_EQ(frame->WebPageKind, c.kind);
            // Fatal, because the line after it goes through the browser pointer.
            ASSERT_NE(frame->Browser(), nullptr) << "the frame navigated";
            EXPECT_EQ(frame->Browser()->Content(), Kelmaride::Platform::BrowserContent::ServerPages);
            EXPECT_TRUE(form->AllTabs->currentWidget()->isAncestorOf(frame));
        }
    }
    // Only the frames shown have made a browser.
    EXPECT_EQ(form->WebPageFrames[kStyleConfigurationPage]->Browser() != nullptr, true);
}

TEST_F(NavigationTest, ComingBackToTheChatPanelShowsItsSelectedItemAgain)
{
    // A panel is known by itself, whatever its caption in the language shown.
    form->AdvNavBar1->setItemText(1, QStringLiteral("Chat Management"));
    // Leaves item 3 selected on the chat bar, then moves to the other bar. Changing the bar index
    // back, with no item clicked, must bring LeaveWordTab up again.
    form->SelectNavigationItem(1, 3);
    form->SelectNavigationItem(0, 1);
    // Without this stop, a page that never changed would make the return below pass for nothing.
    ASSERT_EQ(Page(), "StyleTab");
    form->AdvNavBar1->setCurrentIndex(1);
    EXPECT_EQ(Page(), "LeaveWordTab");
    form->InspectorBar1ItemClick(form->InspectorBar_Chat, 5);
    EXPECT_EQ(Page(), "AccountInfo");
    // Nothing beyond the six items.
    form->InspectorBar1ItemClick(form->InspectorBar_Chat, 7);
    EXPECT_EQ(Page(), "AccountInfo");
    // There are only bars 0 and 1 in use here; an index of 2 must leave the page as it is.
    form->SelectNavigationItem(2, 0);
    EXPECT_EQ(Page(), "AccountInfo");
}

TEST_F(NavigationTest, APageIsLoadedOnceASessionAndTheFilterFollowsThePage)
{
    form->SelectLeaveWordTab();
    TWebPageFrame* frame = form->WebPageFrames[kLeavewordPage];
    ASSERT_NE(frame->Browser(), nullptr);
    QProgressBar* first = form->FPageProgressBar;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHidden());
    // The indicator is made anew by every navigate, even one that loads nothing.
    form->SelectChatTab();
    form->SelectLeaveWordTab();
    EXPECT_NE(form->FPageProgressBar, nullptr);
    EXPECT_EQ(form->FPageProgressBar->parentWidget(), form->statusBar());
    // The View menu handler brings the filter action up to date, so it is called after each change
    // of page before the action is read.
    form->MainMenuItem_ViewClick();
    EXPECT_FALSE(form->findChild<QAction*>("MenuItem_FilterQueue")->isEnabled());
    form->SelectChatTab();
    form->MainMenuItem_ViewClick();
    EXPECT_TRUE(form->findChild<QAction*>("MenuItem_FilterQueue")->isEnabled());
    // No View click follows this time: the page change handler itself has to disable the action
    // that was enabled just above.
    form->AllTabsChange(2);
    EXPECT_FALSE(form->findChild<QAction*>("MenuItem_FilterQueue")->isEnabled());
}

TEST_F(NavigationTest, ThePageProgressHidesWhileAChatTabIsInFront)
{
    form->SelectLeaveWordTab();
    TWebPageFrame* frame = form->WebPageFrames[kLeavewordPage];
    // The arguments are the progress and its maximum, and the bar shows a percentage: 50 of 200
    // gives 25.
    frame->CppWebBrowserWebPageProgressChange(50, 200);
    EXPECT_FALSE(form->FPageProgressBar->isHidden());
    EXPECT_EQ(form->FPageProgressBar->value(), 25);
    frame->CppWebBrowserWebPageDocumentComplete();
    EXPECT_TRUE(form->FPageProgressBar->isHidden());
    // The same kind of report that showed the bar above must now leave it hidden. Both chat pages
    // are tried, since each is a separate tab.
    form->SelectChatWithOperatorTab();
    frame->CppWebBrowserWebPageProgressChange(50, 100);
    EXPECT_TRUE(form->FPageProgressBar->isHidden());
    form->SelectChatTab();
    frame->CppWebBrowserWebPageProgressChange(50, 100);
    EXPECT_TRUE(form->FPageProgressBar->isHidden());
}

TEST_F(NavigationTest, TheFoldButtonAndTheBarTogglesSwitchAndAreKept)
{
    auto* fold = form->findChild<QToolButton*>("Panel_DisMenu");
    // The checks below use isVisible, which is true only while the window itself is shown.
    form->show();
    form->Panel_DisMenuClick();
    EXPECT_FALSE(form->Panel_Control->isVisible());
    EXPECT_EQ(fold->text(), ">");
    form->Panel_DisMenuClick();
    EXPECT_TRUE(form->Panel_Control->isVisible());
    EXPECT_EQ(fold->text(), "<");

    // The starting values are read, not assumed, so the checks hold whichever way the
    // configuration begins.
    const bool toolBar = AppConfig::GetViewConfig().GetIsToolBar();
    const bool statusBar = AppConfig::GetViewConfig().GetIsStatusBar();
    form->MenuItem_IsToolBar->trigger();
    form->MenuItem_IsStatusBar->trigger();
    EXPECT_EQ(form->Panel_ToolBar->isVisible(), !toolBar);
    EXPECT_EQ(form->statusBar()->isVisible(), !statusBar);
    EXPECT_EQ(AppConfig::GetViewConfig().GetIsToolBar(), !toolBar);
    EXPECT_EQ(AppConfig::GetViewConfig().GetIsStatusBar(), !statusBar);
    // A second trigger must undo the first, in the stored configuration too.
    form->MenuItem_IsToolBar->trigger();
    EXPECT_EQ(AppConfig::GetViewConfig().GetIsToolBar(), toolBar);
    form->hide();
}

TEST(NavigationRulesTest, KeysOfTheShortCuts)
{
    using Qt::AltModifier;
    using Qt::ControlModifier;
    using Qt::ShiftModifier;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int chatKey;
        int chatShift;
        bool matches;
    };
    // The matching rows pair 18 with Alt, 17 with Control and 16 with Shift and Alt together. In
    // the rows after them one part is wrong at a time: the modifier held, then the key.
    const Case cases[] = {
        {'C', AltModifier, 'C', 18, true},
        {'C', ControlModifier, 'C', 17, true},
        {'C', ShiftModifier | AltModifier, 'C', 16, true},
        {'C', ControlModifier, 'C', 18, false},
        {'D', AltModifier, 'C', 18, false},
        // What loading and the hidden combo leave behind is no key.
        {0, AltModifier, 0, 18, false},
        {64, AltModifier, 64, 18, false},
        {'C', AltModifier, 'C', 91, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::IsChatSwitchKey(c.key, c.modifiers, c.chatKey, c.chatShift), c.matches) << c.key << " " << c.chatShift;

    // The modifiers must be exactly Control and Alt: adding Shift or dropping Alt is refused. A
    // configured key of 0 matches nothing, even when the key pressed is 0 as well.
    EXPECT_TRUE(Rules::IsWaitRankKey('N', ControlModifier | AltModifier, 'N'));
    EXPECT_FALSE(Rules::IsWaitRankKey('N', ControlModifier | AltModifier | ShiftModifier, 'N'));
    EXPECT_FALSE(Rules::IsWaitRankKey('N', ControlModifier, 'N'));
    EXPECT_FALSE(Rules::IsWaitRankKey(0, ControlModifier | AltModifier, 0));

    // A letter maps to its own character code and F1 to 112. A key with no mapping gives 0, which
    // the matching rules above refuse.
    EXPECT_EQ(Rules::VirtualKey(Qt::Key_N), 'N');
    EXPECT_EQ(Rules::VirtualKey(Qt::Key_F1), 112);
    EXPECT_EQ(Rules::VirtualKey(Qt::Key_At), 0);
    // Item 0 is the caption: the walk wraps to 1.
    EXPECT_EQ(Rules::NextChatIndex(0, 3), 1);
    // The second argument counts the caption too, so 3 means two chats: from 1 the walk goes to 2,
    // and from 2 the next would be 3, past the end, so it returns to 1.
    EXPECT_EQ(Rules::NextChatIndex(1, 3), 2);
    EXPECT_EQ(Rules::NextChatIndex(2, 3), 1);
}

TEST_F(NavigationTest, TheChatKeyWalksMyChatsAndIsHandledEvenWithTheCaptionAlone)
{
    AppConfig::GetHotKeyConfig().SetChatKey('C');
    AppConfig::GetHotKeyConfig().SetChatShift(18);
    // With no chat there is only the caption to stand on: the index stays 0, yet the key is
    // reported as handled. The same letter with Control is not the configured shortcut and is
    // passed on.
    EXPECT_TRUE(form->ApplicationEvents1ShortCut('C', Qt::AltModifier));
    EXPECT_EQ(form->ComboBox_ChatWithMe->currentIndex(), 0);
    EXPECT_FALSE(form->ApplicationEvents1ShortCut('C', Qt::ControlModifier));

    Visitor* first = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    Arrive("v2", VISITOR_STATE_CHATWITHME, true);
    ASSERT_EQ(form->ComboBox_ChatWithMe->count(), 3);
    // Starts from the last row, so that one press has to wrap past the caption to row 1, where the
    // first visitor is, and make that visitor current.
    form->ComboBox_ChatWithMe->setCurrentIndex(2);
    EXPECT_TRUE(form->ApplicationEvents1ShortCut('C', Qt::AltModifier));
    EXPECT_EQ(form->ComboBox_ChatWithMe->currentIndex(), 1);
    EXPECT_EQ(agent.GetCurVisitor(), first);
}

// A key its receiver ignores is offered to each parent in turn: the window acts on it once.
TEST_F(NavigationTest, TheWaitRankKeyMovesOneChatHoweverDeepItsReceiver)
{
    AppConfig::GetHotKeyConfig().SetTimeIndexShiftChatKey('N');
    for (const char* id : {"v1", "v2", "v3"})
        Arrive(id, VISITOR_STATE_CHATWITHME, true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // Sent to a widget inside the window, so that Qt carries the ignored event up through its
    // parents. Were it acted on more than once along the way, the index would have moved beyond
    // the first step.
    QApplication::sendEvent(form->Panel_ControlTip, &release);
    EXPECT_EQ(form->FChatSwitchIndex, 1);
    EXPECT_EQ(agent.GetCurVisitor(), agent.GetChatVisitorByWaitRank(1));
}

TEST_F(NavigationTest, HelpSupportAndSiteOpenThroughTheDesktop)
{
    AppConfig::GetServerConfig();
    // The same click is made twice: without the help file it shows one message and opens nothing,
    // and once the file is written it opens it.
    form->N39Click();
    ASSERT_EQ(boxes.Shown().size(), 1u) << "no help file";
    EXPECT_EQ(boxes.Shown()[0].text, u"无法打开指定的页面！");
    WriteFile("Quorlex.chm", "help");
    form->N39Click();
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_TRUE(shell.opened[0].ends_with("/Quorlex.chm"));

    const std::string site = AppConfig::GetServerConfig().GetWebSiteUrl();
    form->N8Click();
    form->TIMenuItem_WebIndexClick();
    form->Image_EngClick();
    // The first entry is compared with itself, as the help path was checked above; what counts
    // here is the order and the number of the three that follow.
    EXPECT_EQ(shell.opened, (std::vector<std::string>{shell.opened[0], site + "/service.htm", site, site}));
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(NavigationTest, MissingIconsKeepTheCurrentStyle)
{
    // The number of icons stands as the witness that a style whose icons are missing has not
    // emptied or replaced the list.
    const std::size_t before = form->ImageList_Enabled.size();
    form->MainMenuItem_Style2Click();
    EXPECT_EQ(form->ImageList_Enabled.size(), before);
    form->MainMenuItem_Style1Click();
    EXPECT_EQ(form->ImageList_Enabled.size(), before);

    // Takes the place of the file dialog; an empty path is what a cancelled choice returns.
    form->ChooseSkinFile = [] { return QString(); };
    form->MainMenu_Skin_UserClick();
    EXPECT_TRUE(form->findChild<QAction*>("MainMenu_Skin_User")->isChecked());
    EXPECT_EQ(form->ImageList_Enabled.size(), before);
}

TEST_F(NavigationTest, AStatusPanelGrowsToItsWholeTextButThePageProgressPanelKeepsItsWidth)
{
    const QString longText = QStringLiteral("Total site visits: 1284533 and a good deal more");
    for (int panel : {2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(panel);
        QLabel* label = form->StatusBar1Panels[static_cast<std::size_t>(panel)];
        // Read before the text is set, so that it is the panel's width limit from before any
        // growth.
        const int least = label->minimumWidth();
        form->SetStatusPanelText(panel, longText);
        EXPECT_GE(label->maximumWidth(), label->sizeHint().width());
        // Proves the text really is wider than the panel's minimum; otherwise the check above
        // could pass without any growth.
        EXPECT_GT(label->sizeHint().width(), least);
    }
    // Panel 0 is the one for page progress: its maximum stays equal to its minimum, however long
    // the text.
    form->SetStatusPanelText(0, longText);
    EXPECT_EQ(form->StatusBar1Panels[0]->maximumWidth(), form->StatusBar1Panels[0]->minimumWidth());
}

// Adds small language files for Chinese, English and Japanese and makes an AppLanguage the global
// one. A language without a file here, or a text missing from one, is part of what the tests rely
// on.
class LanguageSwitchTest : public NavigationTest
{
protected:
    LanguageSwitchTest()
    {
        WriteFile("Language/QuorlexCHS.ini", "[String]\n");
        // The inner (0) is where a count goes, and the outer parentheses stay: with one chat,
        // "Chatting with me ((0))" becomes "Chatting with me (1)".
        WriteFile("Language/QuorlexENG.ini",
                  "[String]\n50150=Ready\n50210=Chatting with me ((0))\n50189=Waiting for evaluation ((0))\n"
                  "50494=Choose a skin file:\n[MainForm]\n60102=&Toolbar\n");
        WriteFile("Language/QuorlexJPN.ini", "[String]\n50150=準備完了\n[MainForm]\n60412=訪問者\n");
        language.emplace();
        Kelmaride::Language::TheAppLanguage = &*language;
    }
    // Clears the global pointer before the language member it points to is destroyed.
    ~LanguageSwitchTest() override { Kelmaride::Language::TheAppLanguage = nullptr; }

    // Optional so that it can be made in the constructor body, after the files have been written.
    std::optional<Kelmaride::Language::AppLanguage> language;
};

TEST_F(LanguageSwitchTest, TheSameLanguageOrAMissingFileLeavesTheWindowAlone)
{
    // A switch that goes through rewrites panel 0, as the English test shows with "Ready", so a
    // marker still standing means nothing was switched.
    form->SetStatusPanelText(0, "marker");
    form->SwitchLanguage(Kelmaride::Language::LANG_CHS);
    EXPECT_EQ(form->StatusPanelText(0), "marker");
    // Traditional Chinese has no file here.
    form->SwitchLanguage(Kelmaride::Language::LANG_CHS_TW);
    EXPECT_EQ(form->StatusPanelText(0), "marker");
    EXPECT_EQ(language->GetLanguage(), Kelmaride::Language::LANG_CHS);
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetLanguage(), Kelmaride::Language::LANG_CHS);
    // A refused switch must not leave the window with its repainting turned off.
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_TRUE(form->LanguageItems[0]->isChecked());
}

TEST_F(LanguageSwitchTest, EnglishAndJapaneseShowTheirOwnFields)
{
    // One chat under way gives the header below something to count.
    Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    form->SwitchLanguage(Kelmaride::Language::LANG_ENG);
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_TRUE(form->LanguageItems[1]->isChecked());
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetLanguage(), Kelmaride::Language::LANG_ENG);
    EXPECT_EQ(form->StatusPanelText(0), "Ready");
    EXPECT_EQ(form->MenuItem_IsToolBar->text().toStdString(), "&Toolbar");
    EXPECT_EQ(form->ComboBox_ChatWithMe->itemText(0).toStdString(), "Chatting with me (1)");
    EXPECT_EQ(form->StatusBar1Panels[5]->width(), 0);
    EXPECT_FALSE(Visible("LabeledEditQQ"));
    EXPECT_TRUE(Visible("LabeledEditMSN"));
    EXPECT_TRUE(Visible("ComboBoxCity"));
    EXPECT_FALSE(Visible("Button8"));

    // Goes straight from English to Japanese, so what English hid must come back where Japanese
    // needs it: Button8 is shown again, while the MSN and city fields now go.
    form->SwitchLanguage(Kelmaride::Language::LANG_JPN);
    EXPECT_TRUE(form->LanguageItems[2]->isChecked());
    EXPECT_EQ(form->StatusPanelText(0).toStdString(), "準備完了");
    EXPECT_FALSE(Visible("LabeledEditQQ"));
    EXPECT_FALSE(Visible("LabeledEditMSN"));
    EXPECT_FALSE(Visible("ComboBoxCity"));
    EXPECT_TRUE(Visible("ComboBoxProvince"));
    EXPECT_TRUE(Visible("Button8"));
    EXPECT_FALSE(form->findChild<QAction*>("TIMenuItem_WebIndex")->isVisible());
    // The caption and the one chat: switching twice has neither doubled nor lost a row.
    EXPECT_EQ(form->ComboBox_ChatWithMe->count(), 2);
}

TEST_F(LanguageSwitchTest, TheSkinFileDialogIsTitledInTheInterfaceLanguage)
{
    form->SwitchLanguage(Kelmaride::Language::LANG_ENG);
    QString title;
    // Declared after title, so it is destroyed first and its handler cannot outlive the string it
    // writes to.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    // Must be running before the click, which does not return while the modal dialog is open. The
    // timer fires inside the dialog's own event loop, notes the title and cancels; a tick that
    // finds no file dialog does nothing.
    poll.start(10);
    form->MainMenu_Skin_UserClick();
    EXPECT_EQ(title.toStdString(), "Choose a skin file:");
}

// The language changes while the operator chooses in an open list, and a chat in it ends meanwhile: the
// header counts the chats still going, the row under the pointer stays, and Escape lets the ended row go.
TEST_F(LanguageSwitchTest, AnOpenListsHeaderCountsOnlyTheEntriesStillGoingInTheNewLanguage)
{
    form->show();
    // The visitor arrives as a surfer and is named before the chat begins, so the name is already
    // there when the chat's entry is added to the list.
    const auto chatting = [this](const std::string& id, const char16_t* name) {
        Visitor* visitor = Arrive(id, VISITOR_STATE_SURFER, true, agent.GetMyOperator());
        visitor->card.na = name;
        agent.SetVisitorState(visitor, VISITOR_STATE_CHATWITHME);
        return visitor;
    };
    QComboBox& list = *form->ComboBox_ChatWithMe;
    Visitor* li = chatting("c1", u"Li");
    agent.SetCurVisitor(nullptr);
    list.showPopup();
    ASSERT_TRUE(list.view()->isVisible());
    // Row 1 is Li's chat, the one that ends while the list is open.
    list.view()->setCurrentIndex(list.model()->index(1, 0));
    chatting("c2", u"Wu");
    agent.SetVisitorState(li, VISITOR_STATE_SURFER);
    form->SwitchLanguage(Kelmaride::Language::LANG_ENG);
    // The caption, Li's ended row and Wu's: the ended row still takes its place in the open list,
    // but the header counts Wu alone.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(0).toStdString(), "Chatting with me (1)");
    EXPECT_EQ(list.view()->currentIndex().row(), 1);

    QTest::keyClick(list.view(), Qt::Key_Escape);
    // The ended row may go only once events have been processed after the list closes, so this
    // waits for the count instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.count() == 2; }));
    EXPECT_EQ(list.itemText(0).toStdString(), "Chatting with me (1)");
    // Wu has moved up to row 1. The English file written here has no text for a chat's row, so it
    // still reads in Chinese.
    EXPECT_EQ(list.itemText(1).toStdString(), "与访客Wu对话中");
}

} // namespace
