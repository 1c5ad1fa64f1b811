// The card and history panes of the main window against chatsim's customer records.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "business/operator.h"
#include "comm/down/personinformation.h"
#include "crm/crmfixture.h"
#include "mainformrecordsfixture.h"
#include "platform/clock.h"
#include "platform/fakemessagebox.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/files.h"
#include "support/scopedapplanguage.h"
#include "support/scopedenv.h"
#include "ui/main/recorddialogs.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueue.h"
#include "ui/main/visitorqueuemodel.h"
#include "windowinput.h"
#include "support/patience.h"

namespace {

using namespace CRMTesting;
using Mode = Kelmaride::Quorlex::CardPaneRules::Mode;

class RecordPanesTest : public MainFormRecordsTest
{
protected:
    // The visitor (cookie k1) with the card "张先生" and 25 related chats, ten a page; the current visitor.
    Visitor& ReturningVisitor(const std::string& id = "v1")
    {
        card = server.Crm().AddCard({{"na", "张先生"}, {"cou", "中国"}, {"pvc", "上海"}, {"memo", "一\r\n二"}});
        server.Crm().LinkVisitor(id, card);
        for (int i = 0; i < 25; ++i)
            chats.push_back(server.Crm().AddChat(
                {{"cid", card}, {"na", "张先生"}, {"cou", "中国"}, {"pvc", "上海"}, {"sbj", "退货"}},
                "<chat><msg>第" + std::to_string(i) + "条</msg></chat>"));
        Visitor& visitor = Arrive(id, "k1");
        agent->SetCurVisitor(&visitor);
        return visitor;
    }

    // A visitor in the queue, browsing.
    Visitor& Arrive(const std::string& id, const std::string& cookie)
    {
        Visitor& visitor = AddVisitor(id, cookie);
        agent->OnVisitorAdded(&visitor);
        agent->SetVisitorState(&visitor, Quorlex::VISITOR_STATE_SURFER);
        return visitor;
    }

    // The visitor leaves the site, as the server reports it.
    void Leave(const std::string& id)
    {
        auto left = std::make_unique<Quorlex::PersonLogoutOrNotExistInfo>();
        left->id = id;
        agent->LMDownMessageHandler(std::move(left));
    }

    // The operator's choice, made earlier, that the queue shows no visitor off line.
    void HideOffline()
    {
        Quorlex::AppConfig::GetFilterConfig().SetViewOffline(false);
        form->ApplyQueueFilter();
    }

    void ShowTab(const char* name)
    {
        auto* tabs = form->PageControl_VisitorActivity;
        tabs->setCurrentWidget(form->findChild<QWidget*>(name));
    }

    // The commands sent since the last call, each as "cmd/action name=value ..." for the named fields.
    std::vector<std::string> Sent(std::initializer_list<const char*> names)
    {
        std::vector<std::string> out;
        const auto requests = server.Requests();
        for (std::size_t i = seen; i < requests.size(); ++i) {
            std::string line = std::to_string(requests[i].command);
            const auto form = ChatSim::ParseForm(requests[i].body);
            auto value = [&](const char* key) {
                for (const auto& field : form)
                    if (field.name == key)
                        return field.value;
                return std::string("-");
            };
            line += "/" + value("action");
            for (const char* name : names) {
                const std::string v = value(name);
                if (v != "-")
                    line += std::string(" ") + name + "=" + v;
            }
            out.push_back(line);
        }
        seen = requests.size();
        return out;
    }

    // The pane shows the card, the first page and the first chat's detail; what that sent is taken.
    bool Loaded()
    {
        const bool loaded = PumpUntil(
            [&] { return Rows() == 10 && Text("LabeledEditName") == "张先生" && Text("ComboBoxTitle") == "退货"; });
        Sent({});
        return loaded;
    }

    bool PumpUntilRequests(std::size_t count)
    {
        return PumpUntil([&] { return server.Requests().size() >= seen + count; });
    }

    QString Text(const char* name) const
    {
        if (auto* edit = form->findChild<QLineEdit*>(name))
            return edit->text();
        if (auto* box = form->findChild<QComboBox*>(name))
            return box->currentText();
        if (auto* memo = form->findChild<QPlainTextEdit*>(name))
            return memo->toPlainText();
        return form->findChild<QLabel*>(name)->text();
    }
    bool Enabled(const char* action) const { return form->findChild<QAction*>(action)->isEnabled(); }
    void Trigger(const char* action) { form->findChild<QAction*>(action)->trigger(); }
    int Rows() const { return form->findChild<QTreeView*>("ListViewChat")->model()->rowCount(); }
    QString Cell(int row, int column) const
    {
        auto* model = form->findChild<QTreeView*>("ListViewChat")->model();
        return model->index(row, column).data().toString();
    }

    std::string card;
    std::vector<std::string> chats;
};

TEST_F(RecordPanesTest, TheFirstOpeningOfARecordTabLoadsTheCardAndTheFirstPageOnce)
{
    ReturningVisitor();
    EXPECT_EQ(Sent({"visitorid"}), std::vector<std::string>{}) << "the chat tab asks nothing";
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 10 && Text("ComboBoxTitle") == "退货"; }));
    const std::vector<std::string> sent = Sent({"visitorid", "cookieid", "pagenumber", "msgid"});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "334/1 visitorid=v1 cookieid=k1");
    EXPECT_EQ(sent[1], "336/1 visitorid=v1 cookieid=k1 pagenumber=0");
    EXPECT_TRUE(sent[2].starts_with("336/2 msgid=")) << "the first row's detail";
    EXPECT_EQ(Text("LabelPage"), "第1/3页");
    EXPECT_EQ(Text("ComboBoxCountry"), "中国");
    EXPECT_EQ(Text("MemoMemo"), "一\n二");
    EXPECT_TRUE(Enabled("ActionRelateChatNextPage"));
    EXPECT_FALSE(Enabled("ActionRelateChatLastPage"));
    EXPECT_EQ(Text("LabeledEditName"), "张先生");
    // Nothing edited: the chat's save and cancel stay off, their buttons too.
    EXPECT_FALSE(Enabled("ActionRelateChatSave"));
    EXPECT_FALSE(form->findChild<QWidget*>("Button16")->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget*>("ComboBoxTitle")->isEnabled());

    // Other tabs, the card tab and the same visitor again ask nothing more.
    ShowTab("TabSheetCard");
    ShowTab("TabSheet_Chat");
    agent->SetCurVisitor(agent->FindVisitor("v1"));
    ShowTab("TabSheetHistory");
    ui.ProcessMessages();
    EXPECT_TRUE(Sent({}).empty());
}

TEST_F(RecordPanesTest, AVisitorMadeCurrentWhileARecordTabIsShownGetsItsOwnRecords)
{
    ReturningVisitor();
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(Loaded());
    // Not through the queue's click: a chat picked or a list entry chosen makes the visitor current.
    Visitor& other = Arrive("v2", "k2");
    agent->SetCurVisitor(&other);
    ASSERT_TRUE(PumpUntilRequests(2));
    EXPECT_EQ(Sent({"visitorid", "cookieid", "pagenumber"}),
              (std::vector<std::string>{"334/1 visitorid=v2 cookieid=k2", "336/1 visitorid=v2 cookieid=k2 pagenumber=0"}));
    EXPECT_EQ(Rows(), 0) << "none of the first visitor's chats";
    EXPECT_EQ(Text("LabeledEditName"), "");
}

TEST_F(RecordPanesTest, PagingAsksTheNextPageAndShowsIt)
{
    ReturningVisitor();
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(Loaded());
    Trigger("ActionRelateChatNextPage");
    ASSERT_TRUE(PumpUntil([&] { return Text("LabelPage") == "第2/3页"; }));
    EXPECT_EQ(Sent({"pagenumber"}).front(), "336/1 pagenumber=1");
    EXPECT_EQ(Rows(), 10);
    EXPECT_TRUE(Enabled("ActionRelateChatLastPage"));
    Trigger("ActionRelateChatNextPage");
    ASSERT_TRUE(PumpUntil([&] { return Text("LabelPage") == "第3/3页"; }));
    EXPECT_EQ(Rows(), 5);
    EXPECT_FALSE(Enabled("ActionRelateChatNextPage"));
}

TEST_F(RecordPanesTest, AModifiedCardIsSavedWithItsFieldsAndShownOnceConfirmed)
{
    ReturningVisitor();
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(form->findChild<QLineEdit*>("LabeledEditName")->isReadOnly());
    Trigger("ActionContactCardModify");
    EXPECT_EQ(form->CardMode(), Mode::Modifying);
    EXPECT_FALSE(form->findChild<QLineEdit*>("LabeledEditName")->isReadOnly());
    EXPECT_FALSE(Enabled("ActionContactCardSave")) << "nothing edited yet";
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("张三 <b>"));
    form->findChild<QPlainTextEdit*>("MemoMemo")->setPlainText(QStringLiteral("一\n二\n三"));
    EXPECT_TRUE(Enabled("ActionContactCardSave"));
    Trigger("ActionContactCardSave");
    ASSERT_TRUE(PumpUntil([&] { return form->CardMode() == Mode::Viewing; }));
    EXPECT_EQ(Sent({"name", "memo"}), (std::vector<std::string>{"333/1 name=张三 <b> memo=一\r\n二\r\n三"}));
    EXPECT_EQ(Text("LabeledEditName"), "张三 <b>");
    EXPECT_EQ(N(agent->FindVisitor("v1")->card.na), "张三 <b>");
}

TEST_F(RecordPanesTest, EditsAreAskedForOnceWhenAnotherVisitorBecomesCurrent)
{
    const struct
    {
        int answer;
        const char* visitor;
        const char* other;
    } cases[] = {{Platform::IDOK, "v1", "v2"}, {Platform::IDCANCEL, "v3", "v4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ShowTab("TabSheet_Chat");
        ReturningVisitor(c.visitor);
        ShowTab("TabSheetCard");
        ASSERT_TRUE(Loaded());
        Trigger("ActionContactCardModify");
        form->findChild<QLineEdit*>("LabeledEditNickname")->setText(QStringLiteral("老张"));
        Platform::RecordingMessageBox box(c.answer);
        // The same visitor again keeps the edits and asks nothing.
        agent->SetCurVisitor(agent->FindVisitor(c.visitor));
        EXPECT_EQ(Text("LabeledEditNickname"), "老张");
        EXPECT_TRUE(box.Shown().empty());

        agent->SetCurVisitor(&Arrive(c.other, "k2"));
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(form->CardMode(), Mode::Viewing);
        EXPECT_EQ(Text("LabeledEditNickname"), "");
        if (c.answer == Platform::IDOK) {
            ASSERT_TRUE(PumpUntilRequests(1));
            EXPECT_EQ(Sent({"visitorid", "cookieid", "nickname"}).front(),
                      std::string("333/1 visitorid=") + c.visitor + " cookieid=k1 nickname=老张");
        } else {
            ui.ProcessMessages();
            // Only the other visitor's records are asked for, no save.
            for (const std::string& sent : Sent({}))
                EXPECT_FALSE(sent.starts_with("333/")) << sent;
        }
        agent->SetCurVisitor(agent->FindVisitor(c.visitor));
        EXPECT_EQ(box.Shown().size(), 1u);
    }
}

// News that takes the visitor away without another one chosen never empties a card being typed for her:
// it stays, a line says whose it is and whether it can still be saved, and the operator decides. Save
// still saves it for her while she is known; only Cancel drops it, also once another visitor has been
// chosen meanwhile. News that leaves her current (her card arriving again) keeps the typing as well.
TEST_F(RecordPanesTest, ACardBeingTypedStaysWhenNewsTakesItsVisitorAway)
{
    enum class Ending
    {
        Save,
        Cancel,
        Choose,
    };
    const struct
    {
        const char* name;
        const char* visitor;
        const char* start; // the button that starts the edit: New or Modify
        std::function<void(const std::string&)> news;
        const char* line;  // the line on the pane after the news; "" none
        Ending ending;
    } cases[] = {
        {"she leaves, a new card", "v1", "ButtonContactCardNewSave", [this](const std::string& id) { Leave(id); },
         "访客张先生已经离开，这张名片无法再保存。点“取消”放弃这些修改。", Ending::Cancel},
        {"she leaves, her card modified", "v2", "ButtonContactCardModifySave",
         [this](const std::string& id) { Leave(id); },
         "访客张先生已经离开，这张名片无法再保存。点“取消”放弃这些修改。", Ending::Choose},
        {"she goes off line, the queue hiding those off line, another chosen", "v6", "ButtonContactCardModifySave",
         [this](const std::string& id) {
             HideOffline();
             agent->SetVisitorState(agent->FindVisitor(id), Quorlex::VISITOR_STATE_OFFLINE);
         },
         "这张名片属于访客张先生，该访客已不是当前访客。点“保存”仍会为其保存，点“取消”放弃这些修改。", Ending::Choose},
        {"she goes off line, the queue hiding those off line", "v3", "ButtonContactCardNewSave",
         [this](const std::string& id) {
             HideOffline();
             agent->SetVisitorState(agent->FindVisitor(id), Quorlex::VISITOR_STATE_OFFLINE);
         },
         "这张名片属于访客张先生，该访客已不是当前访客。点“保存”仍会为其保存，点“取消”放弃这些修改。", Ending::Save},
        {"her card arrives again", "v4", "ButtonContactCardModifySave",
         [this](const std::string& id) {
             manager->GetVisitorContact(id, "k1");
             ASSERT_TRUE(PumpUntilRequests(1));
             ui.ProcessMessages();
         },
         "", Ending::Save},
        {"the connection drops, the queue hiding those off line", "v5", "ButtonContactCardModifySave",
         [this](const std::string&) {
             HideOffline();
             agent->OnConnectionLost();
         },
         "这张名片属于访客张先生，该访客已不是当前访客。点“保存”仍会为其保存，点“取消”放弃这些修改。", Ending::Save},
    };
    form->show();
    auto* name = form->findChild<QLineEdit*>("LabeledEditName");
    auto* line = form->findChild<QLabel*>("Label_CardHeld");
    ASSERT_NE(line, nullptr) << "the pane has a line for held edits";
    auto press = [&](const char* button) { QTest::mouseClick(form->findChild<QToolButton*>(button), Qt::LeftButton); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quorlex::AppConfig::GetFilterConfig().SetViewOffline(true);
        form->ApplyQueueFilter();
        ShowTab("TabSheet_Chat");
        ReturningVisitor(c.visitor);
        ShowTab("TabSheetCard");
        ASSERT_TRUE(Loaded());
        press(c.start);
        const Mode mode = form->CardMode();
        ASSERT_NE(mode, Mode::Viewing);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Wang");
        Platform::RecordingMessageBox box(Platform::IDOK);

        c.news(c.visitor);
        QApplication::processEvents();
        ui.ProcessMessages();
        EXPECT_EQ(Text("LabeledEditName"), "Wang");
        EXPECT_EQ(form->CardMode(), mode);
        EXPECT_EQ(line->isVisibleTo(form.get()), *c.line != '\0');
        EXPECT_EQ(line->text().toStdString(), c.line);
        EXPECT_TRUE(box.Shown().empty()) << "news asks nothing";
        const char* save = mode == Mode::Creating ? "ActionContactCardSaveNew" : "ActionContactCardSave";
        EXPECT_EQ(Enabled(save), agent->FindVisitor(c.visitor) != nullptr);
        EXPECT_TRUE(Enabled("ActionContactCardCancelSave"));
        Sent({});

        switch (c.ending) {
        case Ending::Save: {
            press(mode == Mode::Creating ? "ButtonContactCardNewSave" : "ButtonContactCardModifySave");
            ASSERT_TRUE(PumpUntil([&] { return form->CardMode() == Mode::Viewing; }));
            const std::vector<std::string> sent = Sent({"visitorid", "name"});
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), std::string(mode == Mode::Creating ? "333/4" : "333/1") +
                                        " visitorid=" + c.visitor + " name=Wang");
            break;
        }
        case Ending::Cancel:
            press("Button9");
            break;
        case Ending::Choose: {
            // Another visitor chosen, a trusted one at that, asks nothing and leaves the held card in
            // sight as it is: only Cancel drops it.
            auto* pages = form->findChild<QStackedWidget*>("Notebook1");
            Visitor& next = Arrive(std::string(c.visitor) + "-next", "k9");
            next.trusted = 1;
            agent->SetCurVisitor(&next);
            ui.ProcessMessages();
            EXPECT_EQ(pages->currentWidget()->objectName(), "NormalVisitorInfo");
            EXPECT_EQ(Text("LabeledEditName"), "Wang");
            EXPECT_EQ(form->CardMode(), mode);
            EXPECT_FALSE(line->isHidden());
            EXPECT_EQ(line->text().toStdString(), c.line);
            EXPECT_EQ(Enabled(save), agent->FindVisitor(c.visitor) != nullptr);
            press("Button9");
            EXPECT_EQ(pages->currentWidget()->objectName(), "TrustVisitorInfo");
            break;
        }
        }
        ui.ProcessMessages();
        EXPECT_EQ(form->CardMode(), Mode::Viewing);
        EXPECT_TRUE(line->isHidden());
        EXPECT_TRUE(box.Shown().empty()) << "nothing left to ask about";
        if (c.ending != Ending::Save || agent->GetCurVisitor() == nullptr) {
            EXPECT_EQ(Text("LabeledEditName"), "");
        }
        for (const std::string& sent : Sent({}))
            EXPECT_TRUE(c.ending == Ending::Save || !sent.starts_with("333/")) << sent;
    }
}

// The card's question, wherever it is reached, answered after its visitor left while it stood and a
// newcomer arrived: OK keeps the edits on the pane under the line that says they can no longer be saved,
// until Cancel drops them; Cancel drops them at once. Nothing is saved for anybody.
TEST_F(RecordPanesTest, TheCardQuestionAnsweredOnceItsVisitorLeftKeepsWhatOkKeeps)
{
    agent->GetMyOperator()->rights[0] = true; // may edit records
    Quorlex::AppConfig::GetFilterConfig().SetViewSurfer(true);
    form->ApplyQueueFilter();
    form->show();
    auto* tabs = form->PageControl_VisitorActivity;
    auto clickTab = [tabs](const char* name) {
        QTabBar* bar = tabs->tabBar();
        const QPoint at = bar->tabRect(tabs->indexOf(tabs->findChild<QWidget*>(name))).center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    };
    auto clickRow = [this](const std::string& id) {
        QTableView* grid = form->AdvColumnGrid_Queue;
        const QModelIndex cell =
            form->FQueueProxy->mapFromSource(form->FQueueModel->index(form->FindQueueRowByVisitorId(id), 0));
        ASSERT_TRUE(cell.isValid()) << id;
        ASSERT_TRUE(PumpUntil([&] {
            grid->scrollTo(cell);
            return grid->viewport()->rect().contains(grid->visualRect(cell).center());
        }));
        const QPoint at = grid->visualRect(cell).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
    };
    const struct
    {
        const char* name;
        std::function<void(const std::string& next)> gesture;
    } paths[] = {
        {"a click on the history tab", [&](const std::string&) { clickTab("TabSheetHistory"); }},
        {"refresh", [&](const std::string&) { Trigger("ActionContactCardUpdate"); }},
        {"another visitor clicked in the grid", clickRow},
        // As a list entry, a balloon or a restored selection makes her current.
        {"another visitor made current", [&](const std::string& next) { agent->SetCurVisitor(agent->FindVisitor(next)); }},
    };
    auto* line = form->findChild<QLabel*>("Label_CardHeld");
    int round = 0;
    for (const auto& path : paths) {
        for (const int answer : {Platform::IDOK, Platform::IDCANCEL}) {
            SCOPED_TRACE(std::string(path.name) + (answer == Platform::IDOK ? ", OK" : ", Cancel"));
            const std::string id = "q" + std::to_string(++round);
            ShowTab("TabSheet_Chat");
            ReturningVisitor(id);
            ShowTab("TabSheetCard");
            ASSERT_TRUE(Loaded());
            Arrive(id + "-next", "k2");
            Trigger("ActionContactCardModify");
            form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Wang"));
            Platform::RecordingMessageBox box(answer);
            box.WhileNextOpen([&] {
                Leave(id);
                Arrive(id + "-new", "k3");
            });

            path.gesture(id + "-next");
            QApplication::processEvents();
            ui.ProcessMessages();
            ASSERT_EQ(box.Shown().size(), 1u);
            EXPECT_EQ(box.Shown()[0].text, u"当前访客的名片信息已被修改，是否保存？");
            EXPECT_EQ(agent->FindVisitor(id), nullptr);
            if (answer == Platform::IDOK) {
                EXPECT_EQ(Text("LabeledEditName"), "Wang");
                EXPECT_EQ(form->CardMode(), Mode::Modifying);
                EXPECT_FALSE(line->isHidden());
                EXPECT_EQ(line->text().toStdString(), "访客张先生已经离开，这张名片无法再保存。点“取消”放弃这些修改。");
                EXPECT_FALSE(Enabled("ActionContactCardSave"));
                EXPECT_TRUE(Enabled("ActionContactCardCancelSave"));
                ShowTab("TabSheetCard");
                Trigger("ActionContactCardCancelSave");
            }
            EXPECT_TRUE(line->isHidden());
            EXPECT_NE(Text("LabeledEditName"), "Wang");
            EXPECT_EQ(form->CardMode(), Mode::Viewing);
            ui.ProcessMessages();
            for (const std::string& sent : Sent({}))
                EXPECT_FALSE(sent.starts_with("333/")) << sent;
            EXPECT_EQ(box.Shown().size(), 1u);
        }
    }
}

// With a card held for a visitor who left, the next one's chat edits are still open on the history tab;
// the chat page chosen on the navigation bar makes that same visitor current again. The question this
// may ask stands while she leaves too: the page is shown without her, and nothing is read of her after.
TEST_F(RecordPanesTest, TheChatPageChosenWhileAQuestionTakesItsVisitorAwayLeavesNothingOfHer)
{
    agent->GetMyOperator()->rights[0] = true; // may edit records
    Quorlex::AppConfig::GetFilterConfig().SetViewSurfer(true);
    form->ApplyQueueFilter();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ShowTab("TabSheet_Chat");
    ReturningVisitor("h1");
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    Trigger("ActionContactCardModify");
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Wang"));
    Leave("h1");
    ui.ProcessMessages();
    ASSERT_FALSE(form->findChild<QLabel*>("Label_CardHeld")->isHidden()) << "the card is held";
    ShowTab("TabSheet_Chat");
    ReturningVisitor("h2");
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(PumpUntil([&] { return Text("ComboBoxTitle") == "退货"; }));
    form->findChild<QPlainTextEdit*>("MemoChatMemo")->setPlainText(QStringLiteral("改过"));
    Sent({});
    Platform::RecordingMessageBox box(Platform::IDOK);
    box.WhileNextOpen([&] {
        Leave("h2");
        Arrive("h3", "k3");
    });

    QListWidget* bar = form->InspectorBar_Chat;
    QToolBox* panels = form->AdvNavBar1;
    for (int panel = 0; panel < panels->count(); ++panel)
        if (panels->widget(panel)->isAncestorOf(bar) || panels->widget(panel) == bar)
            panels->setCurrentIndex(panel);
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
    MainFormTesting::ClickThroughWindowAt(*bar->viewport(), bar->visualItemRect(bar->item(0)).center());
    QApplication::processEvents();
    ui.ProcessMessages();

    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_EQ(box.Shown()[0].text, u"当前访客相关对话信息已被修改，是否保存？");
    EXPECT_EQ(agent->FindVisitor("h2"), nullptr);
    EXPECT_EQ(agent->GetCurVisitor(), nullptr) << "nobody chosen in her place";
    EXPECT_EQ(form->AllTabs->currentWidget(), form->findChild<QWidget*>("ChatTab"));
    for (const std::string& sent : Sent({"visitorid"}))
        EXPECT_EQ(sent.find("h3"), std::string::npos) << sent;
}

// Answers the card search with a card once the news given ran while the dialog stood.
class CardChosenAfterNews : public Quorlex::RecordDialogs
{
public:
    explicit CardChosenAfterNews(std::function<void()> news) : news_(std::move(news)) {}
    std::optional<ContactDetail> ChooseCard(Quorlex::TSearchCardForm::Mode, const Quorlex::SearchTarget&,
                                            Quorlex::ManagerEventsGuard::Rebind rebind) override
    {
        news_();
        rebind();
        ContactDetail card;
        card.cid = u"c9";
        return card;
    }
    Quorlex::ChatDetailList ChooseChats(const Quorlex::SearchTarget&, Quorlex::ManagerEventsGuard::Rebind) override
    {
        return {};
    }
    bool ManageSubjects() override { return false; }
    bool ManageCategories() override { return false; }

private:
    std::function<void()> news_;
};

// A card is given while the card pane shows edits; she goes off line meanwhile, the queue hiding those
// off line, so the edits are held for her. The card given leaves the held edits as they stand, still to
// be saved or dropped by the operator.
TEST_F(RecordPanesTest, ACardGivenWhileItsDialogStoodLeavesEditsHeldMeanwhileAsTheyStand)
{
    agent->GetMyOperator()->rights[0] = true; // may edit records
    Quorlex::AppConfig::GetFilterConfig().SetViewOffline(true);
    form->ApplyQueueFilter();
    form->show();
    ShowTab("TabSheet_Chat");
    ReturningVisitor("g1");
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    Trigger("ActionContactCardModify");
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Wang"));
    form->SetRecordDialogs(std::make_unique<CardChosenAfterNews>([this] {
        HideOffline();
        agent->SetVisitorState(agent->FindVisitor("g1"), Quorlex::VISITOR_STATE_OFFLINE);
    }));
    Platform::RecordingMessageBox box(Platform::IDOK);

    Trigger("ActionContactCardRelate2Card");
    ui.ProcessMessages();

    auto* line = form->findChild<QLabel*>("Label_CardHeld");
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text().toStdString(),
              "这张名片属于访客张先生，该访客已不是当前访客。点“保存”仍会为其保存，点“取消”放弃这些修改。");
    EXPECT_EQ(Text("LabeledEditName"), "Wang");
    EXPECT_EQ(form->CardMode(), Mode::Modifying);
    EXPECT_TRUE(Enabled("ActionContactCardSave"));
    EXPECT_TRUE(box.Shown().empty());
}

// A wheel turn over the tabs chooses no tab: the card tab with its edits stays in front and asks nothing.
TEST_F(RecordPanesTest, AWheelTurnOverTheTabsLeavesTheCardTabInFront)
{
    agent->GetMyOperator()->rights[0] = true; // may edit records
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ShowTab("TabSheet_Chat");
    ReturningVisitor("w1");
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    Trigger("ActionContactCardModify");
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Wang"));
    Platform::RecordingMessageBox box(Platform::IDOK);
    QTabBar* bar = form->PageControl_VisitorActivity->tabBar();

    for (const int notches : {-1, 1, -1}) {
        MainFormTesting::WheelThroughWindow(*bar, notches);
        QApplication::processEvents();
    }

    EXPECT_EQ(form->PageControl_VisitorActivity->currentWidget(), form->findChild<QWidget*>("TabSheetCard"));
    EXPECT_TRUE(box.Shown().empty());
    EXPECT_EQ(Text("LabeledEditName"), "Wang");
    EXPECT_EQ(form->CardMode(), Mode::Modifying);
}

// A held card's line is written in the language the operator switches to while it stands.
TEST_F(RecordPanesTest, AHeldCardsLineFollowsALanguageSwitch)
{
    std::filesystem::create_directories(folder / "Language");
    WriteFile(folder / "Language/QuorlexCHS.ini", "[String]\n");
    WriteFile(folder / "Language/QuorlexENG.ini",
              "[String]\n50595=Visitor (0) has left: this card can no longer be saved.\n");
    Kelmaride::Language::AppLanguage language;
    const ScopedAppLanguage scoped(language);
    ReturningVisitor();
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    Trigger("ActionContactCardModify");
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("Wang"));
    Leave("v1");
    QApplication::processEvents();
    ui.ProcessMessages();
    auto* line = form->findChild<QLabel*>("Label_CardHeld");
    ASSERT_EQ(line->text().toStdString(), "访客张先生已经离开，这张名片无法再保存。点“取消”放弃这些修改。");
    form->SwitchLanguage(Kelmaride::Language::LANG_ENG);
    EXPECT_EQ(line->text().toStdString(), "Visitor 张先生 has left: this card can no longer be saved.");
    EXPECT_EQ(Text("LabeledEditName"), "Wang");
    EXPECT_EQ(form->CardMode(), Mode::Modifying);
}

// While a question is open the server's messages go on: the one asked about is found again by its ID.
TEST_F(RecordPanesTest, QuestionsActOnTheVisitorTheyWereAskedAboutWhoeverIsCurrentAfter)
{
    const struct
    {
        const char* tab;
        const char* visitors[3]; // the one edited, the one chosen next, the one arriving meanwhile
        std::function<void()> edit;
        std::string expected; // the save sent
    } cases[] = {
        {"TabSheetCard",
         {"v1", "v2", "v3"},
         [this] {
             Trigger("ActionContactCardModify");
             form->findChild<QLineEdit*>("LabeledEditNickname")->setText(QStringLiteral("老张"));
         },
         "333/1 visitorid=v1 nickname=老张"},
        {"TabSheetHistory",
         {"v4", "v5", "v6"},
         [this] {
             form->findChild<QPlainTextEdit*>("MemoChatMemo")->setPlainText(QStringLiteral("改过"));
         },
         "335/1 comment=改过"},
    };
    agent->GetMyOperator()->rights[0] = true; // may edit records
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ShowTab("TabSheet_Chat");
        ReturningVisitor(c.visitors[0]);
        ShowTab(c.tab);
        ASSERT_TRUE(Loaded());
        c.edit();
        Visitor& next = Arrive(c.visitors[1], "k2");
        Platform::RecordingMessageBox box(Platform::IDOK);
        // While the box is open the visitor chosen leaves, and another arrives and becomes current.
        box.WhileNextOpen([&] {
            Leave(c.visitors[1]);
            agent->SetCurVisitor(&Arrive(c.visitors[2], "k3"));
        });
        agent->SetCurVisitor(&next);
        ASSERT_EQ(box.Shown().size(), 1u);
        ASSERT_TRUE(PumpUntilRequests(3));
        ui.ProcessMessages();
        const std::vector<std::string> sent = Sent({"visitorid", "nickname", "comment"});
        EXPECT_EQ(std::count(sent.begin(), sent.end(), c.expected), 1) << testing::PrintToString(sent);
        for (const std::string& line : sent) {
            EXPECT_EQ(line.find(std::string("visitorid=") + c.visitors[1]), std::string::npos)
                << "nothing for the visitor who left: " << line;
            EXPECT_TRUE(!line.starts_with("333/") || line == c.expected) << line;
        }
        EXPECT_EQ(agent->GetCurVisitor(), agent->FindVisitor(c.visitors[2]));
        EXPECT_EQ(form->CardMode(), Mode::Viewing);
        EXPECT_EQ(Text("LabeledEditName"), "") << "the new current visitor's empty card";
        EXPECT_EQ(Rows(), 0);
    }
}

// Edit limits hold the operator's typing; stored values longer than them are shown and saved whole.
TEST_F(RecordPanesTest, StoredValuesBeyondTheEditLimitsAreShownWholeAndAreNoEdit)
{
    const std::string phone = "+86 010-12345678 ext. 4321";
    const std::string memo(230, 'm');
    card = server.Crm().AddCard({{"na", "张先生"}, {"ph1", phone}, {"memo", memo}});
    server.Crm().LinkVisitor("v1", card);
    agent->SetCurVisitor(&Arrive("v1", "k1"));
    ShowTab("TabSheetCard");
    ASSERT_TRUE(PumpUntil([&] { return Text("LabeledEditName") == "张先生"; }));
    EXPECT_EQ(Text("LabeledEditPhone1").toStdString(), phone);
    EXPECT_EQ(Text("MemoMemo").toStdString(), memo);
    Trigger("ActionContactCardModify");
    EXPECT_FALSE(Enabled("ActionContactCardSave")) << "an untouched card is no edit";
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("张三"));
    Sent({});
    Trigger("ActionContactCardSave");
    // The tab's own list request may still come in first on a slow machine.
    const auto isSave = [](const std::string& line) { return line.starts_with("333/"); };
    ASSERT_TRUE(PumpUntil([&] {
        const auto requests = server.Requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.command == 333; });
    }));
    const std::vector<std::string> sent = Sent({"name", "phone1", "memo"});
    const auto save = std::find_if(sent.begin(), sent.end(), isSave);
    ASSERT_NE(save, sent.end());
    EXPECT_EQ(*save, "333/1 name=张三 phone1=" + phone + " memo=" + memo);
}

TEST_F(RecordPanesTest, ANewCardWithoutANameLeavesTheNameTheQueueShows)
{
    Visitor& visitor = Arrive("v1", "k1");
    visitor.card.na = u"小王";
    agent->OnVisitorInfoChanged(&visitor);
    agent->SetCurVisitor(&visitor);
    ShowTab("TabSheetCard");
    ui.ProcessMessages();
    auto queueName = [&] {
        return form->FQueueModel->Queue().CellText(form->FindQueueRowByVisitorId("v1"), Quorlex::kQueueColName);
    };
    ASSERT_EQ(queueName(), u"小王");
    Trigger("ActionContactCardNew");
    EXPECT_EQ(Text("LabeledEditName"), "") << "a new card starts empty";
    form->findChild<QLineEdit*>("LabeledEditPhone1")->setText(QStringLiteral("123"));
    Sent({});
    Trigger("ActionContactCardSaveNew");
    ASSERT_TRUE(PumpUntil([&] { return form->CardMode() == Mode::Viewing; }));
    ASSERT_TRUE(PumpUntil([&] { return visitor.card.ph1 == u"123" && Sent({}).size() >= 1; }));
    ui.ProcessMessages();
    EXPECT_EQ(queueName(), u"小王");
}

// Real ticks and sleeps, so the record threads run as usual; a fixed wall time.
class FixedWallClock final : public Platform::Clock
{
public:
    explicit FixedWallClock(std::chrono::system_clock::time_point now) : now_(now) {}
    std::uint32_t TickCount() override { return real_.TickCount(); }
    void Sleep(std::uint32_t ms) override { real_.Sleep(ms); }
    std::chrono::system_clock::time_point Now() override { return now_; }
    bool InterruptibleSleep(std::uint32_t ms, std::condition_variable& woken, std::unique_lock<std::mutex>& lock,
                            const std::function<bool()>& stop) override
    {
        return real_.InterruptibleSleep(ms, woken, lock, stop);
    }

private:
    Platform::RealClock real_;
    const std::chrono::system_clock::time_point now_;
};

TEST_F(RecordPanesTest, ASavedCardCarriesWhoSavedItAndWhenInTheServersZone)
{
    using namespace std::chrono;
    // 01:02:03 UTC is 09:02:03 in the zone the server's times are shown in. The log's thread may still be
    // stamping a line with it as the test ends, so it outlives the test's stack.
    static FixedWallClock clock(sys_days{year{2026} / 12 / 13} + 1h + 2min + 3s);
    Platform::ScopedClock scoped(clock);
    agent->SetMyOperatorServerID("me");
    agent->EnterMyOperator();
    agent->GetMyOperator()->name = u"王五";
    ReturningVisitor();
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    const struct
    {
        const char* start;
        const char* save;
        const char* sent;
        const char* who;
        const char* when;
    } cases[] = {
        {"ActionContactCardModify", "ActionContactCardSave", "333/1", "LabelUpdator", "LabelUpdateTime"},
        {"ActionContactCardNew", "ActionContactCardSaveNew", "333/4", "LabelCreator", "LabelCreateTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Trigger(c.start);
        form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("李四"));
        Trigger(c.save);
        ASSERT_TRUE(PumpUntil([&] { return form->CardMode() == Mode::Viewing; }));
        const std::vector<std::string> sent = Sent({});
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.sent);
        EXPECT_EQ(Text(c.who), "王五");
        EXPECT_EQ(Text(c.when), "2026-12-13 09:02");
    }
}

TEST_F(RecordPanesTest, AFailedCardSaveKeepsTheEditsAndAMemoFailureSpeaksInItsOwnWords)
{
    ReturningVisitor();
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    Trigger("ActionContactCardModify");
    form->findChild<QLineEdit*>("LabeledEditName")->setText(QStringLiteral("李四"));
    server.InjectForCommand(333, ChatSim::Fault{std::chrono::milliseconds(0), ChatSim::Reply{200, "0"}});
    Platform::RecordingMessageBox box;
    Trigger("ActionContactCardSave");
    ASSERT_TRUE(PumpUntil([&] { return !box.Shown().empty(); }));
    server.InjectForCommand(333, std::nullopt);
    EXPECT_EQ(box.Shown().front().text, u"保存名片信息失败，请重试！");
    EXPECT_EQ(form->CardMode(), Mode::Modifying) << "the operator can try again";
    EXPECT_EQ(Text("LabeledEditName"), "李四");

    // The same completion reports a memo's save: its failure is told in the memo's words alone and
    // leaves the card as it was.
    form->OnSaveContactDoneImpl("v1", false, 5);
    ui.ProcessMessages();
    ASSERT_EQ(box.Shown().size(), 2u);
    EXPECT_EQ(box.Shown().back().text, u"更新失败");
    EXPECT_EQ(form->CardMode(), Mode::Modifying);
    EXPECT_EQ(Text("LabeledEditName"), "李四");
}

TEST_F(RecordPanesTest, AFailedOrEmptyDetailPutsTheRowBackAndTellsTheOperator)
{
    ReturningVisitor();
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(Loaded());
    int row = 1;
    for (const char* reply : {"0", "", "<<<"}) {
        SCOPED_TRACE(reply);
        server.InjectForCommand(336, ChatSim::Fault{std::chrono::milliseconds(0), ChatSim::Reply{200, reply}});
        const QString address = Cell(row, 1);
        auto* list = form->findChild<QTreeView*>("ListViewChat");
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(Cell(row, 1), "正在获取...");
        ASSERT_TRUE(PumpUntil([&] { return Cell(row, 1) == address; }));
        EXPECT_EQ(form->StatusPanelText(0), "无法获取访客名片或对话记录，请重试！");
        const std::vector<std::string> sent = Sent({"msgid"});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent.front().starts_with("336/2 msgid=")) << sent.front();
        form->SetStatusPanelText(0, {});
        ++row;
    }
    server.InjectForCommand(336, std::nullopt);
}

// The chosen chat's transcript is written as the XML page of the interface language, cleaned first;
// a chat without one gets the empty page.
TEST_F(RecordPanesTest, TheTranscriptPageIsWrittenCleanedForTheInterfaceLanguage)
{
    const std::string chat = server.Crm().AddChat({{"vid", "v1"}, {"sbj", "S"}},
                                                  "<chat><m onclick=\"x()\">你好</m><script>bad()</script></chat>");
    agent->SetCurVisitor(&Arrive("v1", "k1"));
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(PumpUntil([&] { return Text("LabeledEditChatID") == QString::fromStdString(chat); }));
    const struct
    {
        int language;
        const char* sheet;
    } cases[] = {{Kelmaride::Language::LANG_ENG, "_en"},
                 {Kelmaride::Language::LANG_JPN, "_ja"},
                 {Kelmaride::Language::LANG_CHS, ""},
                 {Kelmaride::Language::LANG_CHS_TW, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Quorlex::AppConfig::GetGeneralConfig().SetLanguage(c.language);
        form->ShowHistoryChat();
        EXPECT_EQ(ReadFile(Platform::ResolvePath("Data\\Chat\\CurHistoryChat.xml")),
                  "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE xsl:stylesheet [<!ENTITY nbsp "
                  "\"&#160;\">]><?xml-stylesheet type='text/xsl' href='" +
                      server.BaseUrl() + "/chatHtmlFiles/chatContentDetailForOperator" + c.sheet +
                      ".xsl'?><chat><m>你好</m></chat>");
    }
    // A chat without a transcript shows the empty page.
    form->FHistoryChats.front().ChatDetail.content = u"  ";
    form->ShowHistoryChat();
    EXPECT_NE(ReadFile(Platform::ResolvePath("Data\\Chat\\CurHistoryChat.html")).find("</body></html>"),
              std::string::npos);
}

// The transcript is shown in the history view laid out by the server's style sheet of the interface
// language, fetched for the page's own origin; a transcript above 2 MB too.
TEST_F(RecordPanesTest, TheHistoryViewShowsTheTranscriptThroughTheServersStyleSheet)
{
    const struct
    {
        const char* visitor;
        int lines;
        int language;
        const char* title;
    } cases[] = {{"v1", 3, Kelmaride::Language::LANG_ENG, "Chat transcript"},
                 {"v2", 34000, Kelmaride::Language::LANG_CHS, "对话记录"}};
    auto* view = form->findChild<Kelmaride::Platform::TCppWebBrowser*>("CppWebBrowserChatHistory");
    ASSERT_NE(view, nullptr);
    form->show();
    // The view loads in Qt's event loop, besides the client's own queue.
    auto pumpView = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kEventPatience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            ui.ProcessMessages();
        }
        return done();
    };
    auto evaluate = [&](const QString& script) {
        // Shared: an answer later than the wait must not land in a finished frame.
        auto result = std::make_shared<std::optional<QString>>();
        view->View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                            [result](const QVariant& value) { *result = value.toString(); });
        pumpView([&] { return result->has_value(); });
        return result->value_or(QString());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string transcript = "<chat>";
        for (int line = 0; line < c.lines; ++line)
            transcript += "<m who=\"v\">第" + std::to_string(line) + "行 a line of the visitor's long question</m>";
        transcript += "</chat>";
        if (c.lines > 3) {
            ASSERT_GT(transcript.size(), 2u * 1024 * 1024);
        }
        const std::string chat = server.Crm().AddChat({{"vid", c.visitor}, {"sbj", "S"}}, transcript);
        Quorlex::AppConfig::GetGeneralConfig().SetLanguage(c.language);
        ShowTab("TabSheetCard");
        agent->SetCurVisitor(&Arrive(c.visitor, std::string("k") + c.visitor));
        ShowTab("TabSheetHistory");

        ASSERT_TRUE(PumpUntil([&] { return Text("LabeledEditChatID") == QString::fromStdString(chat); }));
        const QString expected = QString::fromUtf8(c.title) + u'|' + QString::number(c.lines);
        EXPECT_TRUE(pumpView([&] {
            return evaluate(QStringLiteral("(document.querySelector('h3') || {}).textContent + '|' + "
                                           "document.getElementsByTagName('p').length")) == expected;
        })) << evaluate(QStringLiteral("location.href + ' ' + document.documentElement.outerHTML.slice(0, 300)"))
                   .toStdString();
    }
    // The style sheets came from the server with the operator's session.
    int sheets = 0;
    for (const auto& request : server.Requests()) {
        if (request.path.ends_with(".xsl")) {
            ++sheets;
            EXPECT_FALSE(request.sessionId.empty()) << request.path;
        }
    }
    EXPECT_GE(sheets, 2);
}

// A chat that leaves the list takes the selection to the row before it (the new first row when it was
// the first); chats added are appended to the page on display, its paging unchanged.
TEST_F(RecordPanesTest, DetachedChatsLeaveTheListAndAddedOnesJoinIt)
{
    ReturningVisitor();
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(Loaded());
    auto* list = form->findChild<QTreeView*>("ListViewChat");
    auto select = [&](int row) {
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    Platform::RecordingMessageBox box(Platform::IDOK);
    const struct
    {
        int row;
        int rowsAfter;
        int selectedAfter;
    } cases[] = {{3, 9, 2}, {0, 8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        select(c.row);
        const std::string chatId = N(form->FHistoryChats[static_cast<std::size_t>(c.row)].ChatDesc.mid);
        PumpUntil([&] { return Cell(c.row, 1) != "正在获取..."; });
        Sent({});
        Trigger("ActionRelateChatDeleteRelation");
        ASSERT_TRUE(PumpUntil([&] { return Rows() == c.rowsAfter; }));
        EXPECT_EQ(Sent({"msgid", "contactid"}).front(), "335/3 msgid=" + chatId + " contactid=" + card);
        EXPECT_EQ(list->selectionModel()->selectedRows().front().row(), c.selectedAfter);
        // The newly selected row fetches its detail.
        ASSERT_TRUE(PumpUntil([&] { return Cell(c.selectedAfter, 1) != "正在获取..."; }));
    }
    EXPECT_EQ(box.Shown().size(), 2u);

    Quorlex::ChatDesc row;
    row.mid = u"x1";
    row.address = u"外地";
    Quorlex::ChatDetail detail;
    detail.mid = u"x1";
    form->OnRelateChatDoneImpl("v1", true, row, detail);
    row.mid = detail.mid = u"x2";
    form->OnRelateChatDoneImpl("v1", true, row, detail);
    form->OnRelateChatDoneImpl("v2", true, row, detail);
    EXPECT_EQ(Rows(), 10);
    EXPECT_EQ(Cell(9, 1), "外地");
    EXPECT_EQ(Text("LabelPage"), "第1/3页");
}

// A chat edit is saved with the chat's fields; a never-graded chat keeps its grade. Edits that paging
// would replace are asked about once: Cancel drops them, OK saves them.
TEST_F(RecordPanesTest, ChatEditsAreSavedOrAskedAboutBeforePaging)
{
    agent->GetMyOperator()->rights[0] = true; // may edit records
    ReturningVisitor();
    ShowTab("TabSheetHistory");
    ASSERT_TRUE(Loaded());
    const std::string chatId = Text("LabeledEditChatID").toStdString();
    EXPECT_EQ(form->findChild<QComboBox*>("ComboBoxValue")->currentIndex(), -1) << "never graded";
    form->findChild<QComboBox*>("ComboBoxTitle")->setEditText(QStringLiteral("换货"));
    form->findChild<QPlainTextEdit*>("MemoChatMemo")->setPlainText(QStringLiteral("a\nb"));
    ASSERT_TRUE(Enabled("ActionRelateChatSave"));
    Trigger("ActionRelateChatSave");
    ASSERT_TRUE(PumpUntilRequests(1));
    EXPECT_EQ(Sent({"msgid", "subject", "grade", "comment"}).front(),
              "335/1 msgid=" + chatId + " subject=换货 grade=5 comment=a\r\nb");
    ASSERT_TRUE(PumpUntil([&] { return !Enabled("ActionRelateChatSave"); }));
    EXPECT_EQ(Text("ComboBoxTitle"), "换货");

    for (const int answer : {Platform::IDCANCEL, Platform::IDOK}) {
        SCOPED_TRACE(answer);
        form->findChild<QComboBox*>("ComboBoxTitle")->setEditText(QStringLiteral("投诉"));
        Platform::RecordingMessageBox box(answer);
        Trigger("ActionRelateChatUpdate");
        EXPECT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(Text("ComboBoxTitle"), "换货") << "the stored chat until a save is confirmed";
        ASSERT_TRUE(PumpUntilRequests(answer == Platform::IDOK ? 2 : 1));
        const std::vector<std::string> sent = Sent({"subject", "pagenumber"});
        EXPECT_EQ(sent.front(), answer == Platform::IDOK ? "335/1 subject=投诉" : "336/1 pagenumber=0");
        // The new list shows the first chat again, with its detail, and asks nothing more.
        ASSERT_TRUE(PumpUntil(
            [&] { return Text("LabeledEditChatID").toStdString() == chatId && Cell(0, 1) != "正在获取..."; }));
        Sent({});
        EXPECT_EQ(box.Shown().size(), 1u);
    }
}

// The region boxes fill at each drop-down from the lists of the box before them; the operator's text stays.
TEST_F(RecordPanesTest, RegionBoxesFillFromTheBoxBefore)
{
    const ScopedEnv lcAll("LC_ALL", "zh_CN.UTF-8");
    ReturningVisitor();
    ShowTab("TabSheetCard");
    ASSERT_TRUE(Loaded());
    auto* country = form->findChild<QComboBox*>("ComboBoxCountry");
    auto* province = form->findChild<QComboBox*>("ComboBoxProvince");
    auto* city = form->findChild<QComboBox*>("ComboBoxCity");
    form->ComboBoxCountryDropDown();
    EXPECT_EQ(country->count(), 13);
    EXPECT_EQ(country->currentText(), "中国");
    form->ComboBoxProvinceDropDown();
    EXPECT_EQ(province->count(), 34);
    EXPECT_EQ(province->currentText(), "上海");
    form->ComboBoxCityDropDown();
    EXPECT_EQ(city->count(), 19);
    EXPECT_EQ(city->itemText(0), "黄浦区");
    // Under English the city box keeps what it had.
    Quorlex::AppConfig::GetGeneralConfig().SetLanguage(Kelmaride::Language::LANG_ENG);
    province->setEditText(QStringLiteral("北京"));
    form->ComboBoxCityDropDown();
    EXPECT_EQ(city->itemText(0), "黄浦区");
}

// Values from the server stay text in the card's controls.
TEST_F(RecordPanesTest, HostileCardValuesShowAsText)
{
    const std::string hostile = "<img src=x onerror=alert(1)><b>粗</b>";
    const std::string id = server.Crm().AddCard({{"na", hostile}, {"cop", hostile}, {"memo", hostile}});
    server.Crm().LinkVisitor("v9", id);
    agent->SetCurVisitor(&Arrive("v9", "k9"));
    ShowTab("TabSheetCard");
    ASSERT_TRUE(PumpUntil([&] { return Text("LabeledEditName").toStdString() == hostile; }));
    EXPECT_EQ(Text("LabelCreator").toStdString(), hostile);
    EXPECT_EQ(form->findChild<QLabel*>("LabelCreator")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text("MemoMemo").toStdString(), hostile);
}

// Without the right to edit records the edit buttons are hidden for good; the category manager's button
// follows its own right.
TEST_F(RecordPanesTest, RightsHideTheEditButtons)
{
    agent->SetMyOperatorServerID("me");
    agent->EnterMyOperator();
    agent->GetMyOperator()->rights[18] = true;
    ReturningVisitor();
    ShowTab("TabSheetCard");
    for (const char* name :
         {"ButtonContactCardNewSave", "ButtonContactCardModifySave", "Button9", "Button16", "Button17", "Button6"})
        EXPECT_TRUE(form->findChild<QWidget*>(name)->isHidden()) << name;
    EXPECT_FALSE(form->findChild<QWidget*>("Button5")->isHidden());
    EXPECT_FALSE(form->findChild<QAction*>("MenuItem5")->isVisible());
}

// The history's "more" button takes its caption from the main window's section when the extra fields
// hide again, not a fixed Chinese text.
TEST_F(RecordPanesTest, TheMoreButtonSpeaksTheInterfaceLanguageBothWays)
{
    std::filesystem::create_directories(folder / "Language");
    WriteFile(folder / "Language/QuorlexENG.ini", "[String]\n50287=Less<<\n[MainForm]\n60037=More>>\n");
    Quorlex::AppConfig::GetGeneralConfig().SetLanguage(Kelmaride::Language::LANG_ENG);
    Kelmaride::Language::AppLanguage english;
    Kelmaride::Language::TheAppLanguage = &english;
    auto* more = form->findChild<QToolButton*>("Button3");
    form->Button3Click();
    const QString shown = more->text();
    form->Button3Click();
    const QString hidden = more->text();
    Kelmaride::Language::TheAppLanguage = nullptr;
    EXPECT_EQ(shown.toStdString(), "Less<<");
    EXPECT_EQ(hidden.toStdString(), "More>>");
}

} // namespace
