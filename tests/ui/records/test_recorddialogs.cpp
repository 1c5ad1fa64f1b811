// The search dialogs and the pick-list managers against chatsim's customer records.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QWebEngineView>

#include "app/appconfig.h"
#include "app/evalueconfig.h"
#include "business/operator.h"
#include "crm/crmfixture.h"
#include "platform/fakemessagebox.h"
#include "platform/modalresult.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/files.h"
#include "support/qtpump.h"
#include "support/scopedapplanguage.h"
#include "support/viewscript.h"
#include "support/widgetclick.h"
#include "ui/records/picklistforms.h"
#include "ui/records/searchforms.h"
#include "ui/records/unitsearchcardform.h"
#include "ui/records/unitsearchchatform.h"

namespace {

using namespace CRMTesting;
using Quorlex::SearchTarget;
using Quorlex::TPickListManagerForm;
using Quorlex::TSearchCardForm;
using Quorlex::TSearchChatForm;

// Drives the search dialogs and the pick-list managers as a user would, through their buttons,
// rows and fields, while a simulated server answers. The tests click, pump events until the form
// is no longer busy, and then compare the widgets, the requests sent and the server's records.
// Sent reports each request once, so calling it with its result unused clears the log before a
// step that matters. The rebinds counter shows that a closing search dialog hands the manager's
// event slots back. PickListTest builds on the same fixture with an operator and scripted answers
// to the entry prompt.
class RecordDialogsTest : public CRMTest
{
protected:
    // The commands sent since the last call, each as "cmd/action name=value ..." for the named fields.
    Strings Sent(std::initializer_list<const char*> names)
    {
        Strings out;
        const auto requests = server.Requests();
        for (std::size_t i = seen; i < requests.size(); ++i) {
            // Commands 337 and 338 carry their fields in the query, the others in the body.
            const auto form = ChatSim::ParseForm(
                requests[i].command == 337 || requests[i].command == 338 ? requests[i].query : requests[i].body);
            auto value = [&](const char* key) {
                for (const auto& field : form)
                    if (field.name == key)
                        return field.value;
                // A missing field reads as "-", which keeps it apart from a field sent empty: the
                // latter appears in the line as "address=".
                return std::string("-");
            };
            std::string line = std::to_string(requests[i].command) + "/" + value("action");
            for (const char* name : names)
                if (value(name) != "-")
                    line += std::string(" ") + name + "=" + value(name);
            out.push_back(line);
        }
        // Moves the mark past everything reported, so the next call starts with the next request.
        seen = requests.size();
        return out;
    }

    // 25 cards named 名片0.. (page size 10), each with a chat from the visitor's address.
    void Cards()
    {
        // At ten to a page, 25 cards make three pages of 10, 10 and 5.
        for (int i = 0; i < 25; ++i) {
            cardIds.push_back(server.Crm().AddCard(
                {{"na", "名片" + std::to_string(i)}, {"cou", "中国"}, {"pvc", "上海"}, {"cop", "王五"}}));
            server.Crm().AddChat({{"cid", cardIds.back()}, {"ip", target.ip}});
        }
        Sent({});
    }

    std::unique_ptr<TSearchCardForm> CardForm(TSearchCardForm::Mode mode = TSearchCardForm::GiveToVisitor)
    {
        // The callback counts how often the dialog asks for the main slots to be bound again.
        auto form = std::make_unique<TSearchCardForm>(*manager, *agent, mode, target, [this] { ++rebinds; });
        form->show();
        return form;
    }

    bool CardRows(TSearchCardForm& form, std::size_t rows)
    {
        // Both conditions are needed, since a form that is idle may still show the rows of an
        // earlier state.
        return PumpUntil([&] { return !form.Busy() && form.GetResults().Items().size() == rows; });
    }

    static QString Status(QWidget& form) { return form.findChild<QStatusBar*>()->currentMessage(); }
    static void Click(QAbstractItemView* view, int row)
    {
        // Goes through the selection model with no mouse event, and makes the row both the current
        // and the only selected one.
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static QString RowText(QAbstractItemView* view, int row, int column = 0)
    {
        return view->model()->index(row, column).data().toString();
    }

    // In order: the visitor id, the name shown in titles, the cookie id and the address, as the
    // titles and requests below show.
    SearchTarget target{"v1", u"访客1", "k1", "10.0.0.1"};
    Strings cardIds;
    int rebinds = 0;
    // Index of the first request that Sent has not reported yet.
    std::size_t seen = 0;
};

TEST_F(RecordDialogsTest, CardSearchSendsItsFieldsPagesAndLoadsARowOnce)
{
    Cards();
    auto form = CardForm();
    EXPECT_TRUE(Sent({}).empty()) << "opening asks nothing";
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("选择名片并赋予给访客 访客1"));
    EXPECT_EQ(form->Button3->text(), QStringLiteral("赋予"));

    form->Button1->click();
    // The events have not been pumped since the click, so the form must be busy from the click
    // itself and not from the first answer.
    EXPECT_TRUE(form->Busy());
    // The override cursor belongs to the whole application, so each busy period has to take it off
    // again or every window would keep it.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->Button1->isEnabled()) << "busy: no second search";
    ASSERT_TRUE(CardRows(*form, 10));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The page number sent counts from 0 while the label counts from 1, so this request shows as
    // 第1/3页.
    EXPECT_EQ(Sent({"visitorid", "cookieid", "ip", "pagenumber"}),
              Strings{"334/3 visitorid=v1 cookieid=k1 ip=10.0.0.1 pagenumber=0"});
    EXPECT_EQ(form->LabelPage->text(), QStringLiteral("第1/3页"));
    EXPECT_EQ(form->PageControl->tabText(0), QStringLiteral("查询结果[25个]"));
    EXPECT_EQ(Status(*form), QStringLiteral("查找完毕，共找到 25 个名片"));
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button6->isEnabled());

    form->Button6->click();
    // Waiting for the page index as well makes sure that the second page is shown, not just that
    // the form is idle.
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy() && form->GetResults().Paging().current == 1; }));
    EXPECT_EQ(Sent({"pagenumber"}), Strings{"334/3 pagenumber=1"});
    EXPECT_EQ(form->LabelPage->text(), QStringLiteral("第2/3页"));
    EXPECT_EQ(Status(*form), QStringLiteral("已完成第 2 页查找"));
    EXPECT_TRUE(form->Button2->isEnabled());

    // Read before the click, because the waiting text takes the name's place until the detail
    // comes.
    const QString name = RowText(form->ListBox1, 0);
    Click(form->ListBox1, 0);
    EXPECT_EQ(RowText(form->ListBox1, 0), QStringLiteral("正在获取..."));
    Click(form->ListBox1, 0);
    ASSERT_TRUE(PumpUntil([&] { return form->GetResults().Loaded(0); }));
    EXPECT_EQ(RowText(form->ListBox1, 0), name);
    EXPECT_EQ(Sent({"contactid"}).size(), 1U) << "one detail request";
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("地区:上海")));
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("创建者:王五")));
    EXPECT_EQ(Status(*form), QStringLiteral("已获取名片详细信息"));
    form->Button3->click();
    EXPECT_EQ(form->result(), Kelmaride::Platform::mrOk);
    EXPECT_EQ(N(form->GetSelectedContact().na), name.toStdString());
    // The form still exists here, so the rebinding came from closing the dialog and not from
    // destroying it.
    EXPECT_EQ(rebinds, 1);
    EXPECT_FALSE(manager->OnGetContactDetail) << "the dialog's slots are emptied before the rebinding";
}

// The server's counts at the integer edges: the label, the buttons and the page the back button asks for.
TEST_F(RecordDialogsTest, CardSearchPagingAtTheIntegerEdges)
{
    struct Case
    {
        const char* name;
        const char* counts; // the attributes of the result
        const char* cards;
        QString label;
        QString tab;
        bool back, next;
        const char* backPage; // what the back button asks for, when enabled
    };
    // The first two cases end on the same page index, 2147483646: the label shows one more and the
    // back button asks for one less, 2147483645. Their page counts follow from records and page
    // size, 25 by 10 giving 3 and 2147483647 by 1 giving 2147483647. The last case drops its only
    // card and shows zero for both counts.
    const Case cases[] = {
        {"the largest page", R"(rn="25" pn="10" cpn="2147483647")", R"(<c cid="c1"/>)", QStringLiteral("第2147483647/3页"),
         QStringLiteral("查询结果[25个]"), true, false, "2147483645"},
        {"the largest counts", R"(rn="2147483647" pn="1" cpn="2147483646")", R"(<c cid="c1"/>)",
         QStringLiteral("第2147483647/2147483647页"), QStringLiteral("查询结果[2147483647个]"), true, false, "2147483645"},
        {"the smallest count and a row dropped", R"(rn="-2147483648" pn="10" cpn="-2147483648")", R"(<c cid="-1"/>)",
         QStringLiteral("第0/0页"), QStringLiteral("查询结果[0个]"), false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed result stands in for the server's own search, since no set of real cards could
        // give counts like these.
        server.SetCommandResult(334, std::string(R"(<content><m tp="839" tm="1" vid="v1" act="3" )") + c.counts +
                                         ">" + c.cards + "</m></content>");
        Sent({});
        auto form = CardForm();
        ClickWidget(form->Button1);
        ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
        EXPECT_EQ(form->LabelPage->text(), c.label);
        EXPECT_EQ(form->PageControl->tabText(0), c.tab);
        EXPECT_EQ(form->Button2->isEnabled(), c.back);
        EXPECT_EQ(form->Button6->isEnabled(), c.next);
        // Drops the first search from the log, so the comparison below sees only what the back
        // button sent.
        Sent({});
        if (c.back) {
            ClickWidget(form->Button2);
            ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
            EXPECT_EQ(Sent({"pagenumber"}), Strings{std::string("334/3 pagenumber=") + c.backPage});
        }
    }
}

TEST_F(RecordDialogsTest, CardConditionsGoAsTheRecordsSearchKeysAndEmptyOnesAreRefused)
{
    Cards();
    // Records the boxes in place of showing them, so it has to exist before the click that raises
    // one.
    Kelmaride::Platform::RecordingMessageBox boxes;
    auto form = CardForm(TSearchCardForm::OwnChat);
    EXPECT_EQ(form->Button3->text(), QStringLiteral("更改所有者"));
    form->RadioButton2->setChecked(true);
    // Blanks alone count as no condition, so the search must be refused before anything is sent.
    form->LabeledEditName->setText(QStringLiteral("  "));
    form->Button1->click();
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown()[0].text, u"请输入查询条件！");
    EXPECT_FALSE(form->Busy());

    form->LabeledEditName->setText(QStringLiteral(" 名片7 "));
    form->ComboBoxCreator->setEditText(QStringLiteral("王五"));
    form->Button1->click();
    // Only one card fits: 名片17 does not contain 名片7.
    ASSERT_TRUE(CardRows(*form, 1));
    // The name goes out without its outer blanks, and the conditions left blank are sent as empty
    // fields rather than left out. The action is 4 for a search by conditions, where a search by
    // visitor sends 3.
    EXPECT_EQ(Sent({"visitorid", "pagenumber", "name", "createoperator", "address", "modifyoperator"}),
              Strings{"334/4 visitorid=v1 pagenumber=0 name=名片7 createoperator=王五 address= modifyoperator="});
    EXPECT_EQ(Sent({}).size(), 0U);
}

TEST_F(RecordDialogsTest, AFailedSearchOrDetailLeavesTheDialogAsBeforeTheRequest)
{
    Cards();
    auto form = CardForm();
    form->Button1->click();
    ASSERT_TRUE(CardRows(*form, 10));
    form->Button6->click();
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy() && form->GetResults().Paging().current == 1; }));
    // Loads a row first, so that the failed search has a page, a choice and a detail to bring
    // back.
    Click(form->ListBox1, 2);
    ASSERT_TRUE(PumpUntil([&] { return form->GetResults().Loaded(2); }));
    const QString label = form->LabelPage->text();
    Sent({});

    // The fault stays in force until it is cleared further down, so the detail request for row 4
    // fails by it too.
    server.InjectForCommand(334, ChatSim::Fault{.reply = ChatSim::Reply{.status = 500}});
    form->Button6->click();
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    // The request did go out for page index 2; only its failure keeps the dialog on index 1.
    EXPECT_EQ(Sent({"pagenumber"}), Strings{"334/3 pagenumber=2"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Status(*form), QStringLiteral("查询失败，请重试！"));
    EXPECT_EQ(form->LabelPage->text(), label);
    EXPECT_EQ(form->GetResults().Paging().current, 1);
    EXPECT_EQ(form->ListBox1->model()->rowCount(), 10);
    EXPECT_TRUE(form->GetResults().Loaded(2));
    EXPECT_TRUE(form->Button3->isEnabled()) << "the loaded row is still the chosen one";

    // Taken before the click, to compare with the text after the waiting text has gone.
    const QString name = RowText(form->ListBox1, 4);
    Click(form->ListBox1, 4);
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_EQ(Sent({"contactid"}).size(), 1U);
    EXPECT_EQ(RowText(form->ListBox1, 4), name) << "back to its name";
    // In this state the next click on the row sends a new request.
    EXPECT_EQ(form->GetResults().Items()[4].state, Quorlex::SearchRowState::NotRequested);
    EXPECT_EQ(Status(*form), QStringLiteral("查询失败，请重试！"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    server.InjectForCommand(334, std::nullopt);
    form->Button4->click();
    EXPECT_EQ(form->result(), Kelmaride::Platform::mrCancel);
    // Cancelling hands the slots back just as accepting does.
    EXPECT_EQ(rebinds, 1);
}

TEST_F(RecordDialogsTest, ChatSearchSendsTheDateRangeAndAddsOnlyLoadedRows)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are not instrumented";
#endif
    const std::string card = server.Crm().AddCard({{"na", "李雷"}});
    // Twelve chats fill one page of ten and leave two over, so the count in the tab differs from
    // the rows shown.
    for (int i = 0; i < 12; ++i)
        server.Crm().AddChat(
            {{"cid", card}, {"na", "李雷"}, {"sbj", "退货"}, {"ip", "10.0.0.1"}, {"cou", "中国"}, {"pvc", "北京"}},
            "<chat><msg>第" + std::to_string(i) + "条</msg></chat>");
    Sent({});
    TSearchChatForm form(*manager, target, [this] { ++rebinds; });
    form.show();
    // Compares the two pickers with each other and not with today, so a run across midnight does
    // not matter.
    EXPECT_EQ(form.DateTimePicker2->date().addDays(-1), form.DateTimePicker1->date());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("查找并添加对话到访客 访客1 的历史对话列表中"));

    Kelmaride::Platform::RecordingMessageBox boxes;
    form.RadioButton2->setChecked(true);
    form.DateTimePicker1->setDate(QDate(2025, 3, 3));
    // The end is one day before the start, which must be refused with nothing sent.
    form.DateTimePicker2->setDate(QDate(2025, 3, 2));
    form.Button1->click();
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown()[0].text, u"开始日期不能大于结束日期！");
    EXPECT_TRUE(Sent({}).empty());

    form.DateTimePicker1->setDate(QDate(2025, 3, 1));
    form.LabeledEditTitle->setText(QStringLiteral(" 退货 "));
    form.Button1->click();
    ASSERT_TRUE(PumpUntil([&] { return !form.Busy() && form.GetResults().Items().size() == 10; }));
    // The end date carries 23:59:59, so chats of the last day itself fall within the range.
    EXPECT_EQ(Sent({"visitorid", "pagenumber", "fromtime", "totime", "subject"}),
              Strings{"336/4 visitorid=v1 pagenumber=0 fromtime=2025-03-01 totime=2025-03-02 23:59:59 subject=退货"});
    EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("查询结果[12个]"));
    EXPECT_EQ(RowText(form.ListView1, 0, 1), QStringLiteral("李雷"));
    EXPECT_EQ(RowText(form.ListView1, 0, 3), QStringLiteral("北京"));

    Click(form.ListView1, 0);
    // Adds row 1 to the selection without making it current, so only row 0 has its detail fetched.
    form.ListView1->selectionModel()->select(form.ListView1->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(PumpUntil([&] { return form.GetResults().Loaded(0); }));
    EXPECT_FALSE(form.Button3->isEnabled()) << "row 1 is selected but not loaded";
    // Makes row 1 current and drops row 0 from the selection. Row 0 is added back next, already
    // loaded, and needs no request.
    Click(form.ListView1, 1);
    form.ListView1->selectionModel()->select(form.ListView1->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(PumpUntil([&] { return form.GetResults().Loaded(1); }));
    // One request for each row, although row 0 was selected twice.
    EXPECT_EQ(Sent({"msgid"}).size(), 2U);
    EXPECT_TRUE(form.Button3->isEnabled());
    form.Button3->click();
    const Quorlex::ChatDetailList chats = form.GetCheckedChats();
    ASSERT_EQ(chats.size(), 2U);
    // Row 1 was chosen first this time, yet the chats come back in the order of the rows.
    EXPECT_EQ(chats[0].mid, form.GetResults().Items()[0].desc.mid);
    // The text is part of the loaded detail, so finding it shows that the full chats were handed
    // over.
    EXPECT_EQ(chats[1].content.find(u"第") != std::u16string::npos, true);
    EXPECT_EQ(rebinds, 1);
}

// The preview follows the current row, the one last clicked, not the first row of a selection of several.
TEST_F(RecordDialogsTest, ChatSearchPreviewFollowsTheCurrentRow)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are not instrumented";
#endif
    // The preview's page files live in the program's chat folder.
    std::filesystem::create_directories(
        std::filesystem::path(Kelmaride::Platform::ResolvePath("Data\\Chat\\HistoryChat.xml")).parent_path());
    for (int i = 0; i < 3; ++i)
        server.Crm().AddChat({{"na", "韩梅梅"}, {"ip", "10.0.0.1"}}, "<chat><m>第" + std::to_string(i) + "条</m></chat>");
    TSearchChatForm form(*manager, target, [this] { ++rebinds; });
    // The clicks below aim at places on the screen, so the rows need room to be laid out in view.
    form.resize(760, 600);
    form.show();
    form.Button1->click();
    ASSERT_TRUE(PumpUntil([&] { return !form.Busy() && form.GetResults().Items().size() == 3; }));
    // The browser's answers need Qt's events and the program's own messages, so every wait in this
    // test handles both.
    const auto pump = [&](const std::function<bool()>& done) {
        return PumpQtUntil([&] {
            ui.ProcessMessages();
            return done();
        });
    };
    const auto preview = [&] {
        return EvaluateInView(*form.CppWebBrowser1->View()->page(),
                              QStringLiteral("document.body ? document.body.innerText.trim() : ''"), pump);
    };
    // What row the chat of each text stands in depends on the server's order.
    const auto text = [&](int row) {
        // Valid only once the row is loaded, because the content comes with the detail.
        const std::u16string& content = form.GetResults().Items()[static_cast<std::size_t>(row)].detail.content;
        const std::size_t start = content.find(u"第");
        // The added 1 keeps the closing 条 in the text, so a content with 第0条 gives exactly these
        // three characters.
        return QString::fromStdU16String(content.substr(start, content.find(u"条") + 1 - start));
    };
    // The last click lands on row 1, in the middle of the selection 0, 1, 2, so a preview that
    // took the first or the last selected row would show the wrong chat.
    const struct
    {
        int row;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
    } clicks[] = {{0, Qt::NoModifier, {0}}, {2, Qt::ControlModifier, {0, 2}}, {1, Qt::ShiftModifier, {0, 1, 2}}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.row);
        QWidget* rows = form.ListView1->viewport();
        const QPointF at = form.ListView1->visualRect(form.ListView1->model()->index(click.row, 0)).center();
        // Real mouse events are sent because the view itself has to turn Ctrl and Shift into a
        // selection.
        QMouseEvent press(QEvent::MouseButtonPress, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          click.modifiers);
        QApplication::sendEvent(rows, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            click.modifiers);
        QApplication::sendEvent(rows, &release);
        ASSERT_TRUE(pump([&] { return form.GetResults().Loaded(click.row); }));
        std::vector<int> selected;
        for (const QModelIndex& index : form.ListView1->selectionModel()->selectedRows())
            selected.push_back(index.row());
        // The selection model does not promise its rows in any order.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, click.selected);
        // The page is loaded in the background and holds other text before the chat, hence the
        // repeated look at its end only.
        EXPECT_TRUE(pump([&] { return preview().endsWith(text(click.row)); })) << preview().toStdString();
    }
}

// A language places the count where its one text says.
TEST_F(RecordDialogsTest, TheResultTabsCaptionIsOneTextOfTheLanguage)
{
    std::filesystem::create_directories(folder / "Language");
    // The whole mark (0), brackets included, gives way to the number, so 7 reads [7 found].
    WriteFile(folder / "Language/QuorlexCHS.ini", "[String]\n50491=Results [(0) found]\n");
    Kelmaride::Language::AppLanguage language;
    const ScopedAppLanguage scoped(language);
    EXPECT_EQ(Quorlex::SearchForms::ResultTabText(7), u"Results [7 found]");
}

// Adds an operator who may edit subjects, known starting lists and scripted answers for the entry
// prompt.
class PickListTest : public RecordDialogsTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the lines below use the agent, the manager and the server.
        RecordDialogsTest::SetUp();
        // The agent takes ownership of the operator, so me is a borrowed pointer that must not be
        // deleted here.
        me = agent->AddOperator(std::make_unique<Quorlex::Operator>(u"o1"));
        me->rights[3] = true;
        // Server and manager start with the same subjects, so a difference on the server later can
        // only come from an upload.
        server.Crm().SetSubjects({"售前", "Sales"});
        manager->SetChatSubjectList({"售前", "Sales"});
        manager->SetContactCategoryList({"VIP"});
        Sent({});
    }

    std::unique_ptr<TPickListManagerForm> Subjects(std::vector<QString> answers)
    {
        auto form = std::make_unique<Quorlex::TChatTitleManagerForm>(*manager, me, nullptr);
        // Stands in for the entry prompt. The preset is stored first, so its count picks the
        // answer: the first call finds one preset and takes answers[0]. Once the answers run out
        // it returns no value, as a cancelled prompt would.
        form->SetAskEntry([this, answers](auto, const QString& preset, QWidget*) -> std::optional<QString> {
            presets.push_back(preset);
            // Read through the fixture at each prompt, so a test may set it after the form was
            // made.
            if (onAsk)
                onAsk();
            if (presets.size() > answers.size())
                return std::nullopt;
            return answers[presets.size() - 1];
        });
        form->show();
        return form;
    }

    Quorlex::Operator* me = nullptr;
    std::vector<QString> presets;
    std::function<void()> onAsk;
};

TEST_F(PickListTest, SubjectsWithMarkupAndChineseRoundTripThroughTheUpload)
{
    Kelmaride::Platform::RecordingMessageBox boxes;
    // The first answer loses its outer blanks, the second is accepted beside Sales because adding
    // respects case, and the third matches an entry exactly and is refused.
    auto form = Subjects({QStringLiteral(" A&B <c> \"q\" '售后' "), QStringLiteral("sales"), QStringLiteral("Sales")});
    form->Button1->click();
    form->Button1->click();
    form->Button1->click();
    EXPECT_EQ(presets[0], QStringLiteral("新建对话主题"));
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown()[0].text, u"\"Sales\"已存在！");
    const QStringList expected{"售前", "Sales", "A&B <c> \"q\" '售后'", "sales"};
    EXPECT_EQ(form->Entries(), expected);

    // Row 2 is the entry with markup; moved up, it stands before Sales, the order that the upload
    // must keep.
    form->ListBox1->setCurrentRow(2);
    form->UpClick();
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    form->Button4->click();
    // The form stays open and busy until the server answers, and closes only then.
    EXPECT_TRUE(form->Busy());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), Kelmaride::Platform::mrOk);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(manager->OnUpdateChatSubjectDone);
    const std::vector<std::string> uploaded{"售前", "A&B <c> \"q\" '售后'", "Sales", "sales"};
    EXPECT_EQ(server.Crm().Subjects(), uploaded);

    // Empties the manager's copy, so the list compared below must have come back from the server
    // with its markup intact.
    manager->SetChatSubjectList({});
    manager->ListChatSubjects();
    ASSERT_TRUE(PumpUntil([&] { return !manager->GetChatSubjectList().empty(); }));
    EXPECT_EQ(manager->GetChatSubjectList(), uploaded);
}

TEST_F(PickListTest, WithoutTheRightOnlyTheDefaultSubjectIsStored)
{
    // Taken away before the form is made, which then hides the button for adding.
    me->rights[3] = false;
    auto form = Subjects({});
    EXPECT_FALSE(form->Button1->isVisibleTo(form.get()));
    form->ListBox1->setCurrentRow(1);
    form->Button6Click();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Sales"));
    form->Button4->click();
    // No events are pumped between the click and this check, so the form closes without waiting
    // for a server.
    EXPECT_EQ(form->result(), Kelmaride::Platform::mrOk);
    EXPECT_EQ(Quorlex::AppConfig::GetEvalueConfig().GetDefaultEvalueTopic(), "Sales");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Lets pending messages run first, so that a request still on its way would be seen by the
    // next check.
    ui.ProcessMessages();
    EXPECT_TRUE(Sent({}).empty());
}

TEST_F(PickListTest, AFailedUploadKeepsTheEditsAndDeletingAllUploadsAnEmptyList)
{
    // Answers each box with OK, which confirms the deletion.
    Kelmaride::Platform::RecordingMessageBox boxes(Kelmaride::Platform::IDOK);
    auto form = std::make_unique<Quorlex::TCardCategoryManagerForm>(*manager, me, nullptr);
    form->show();
    form->ListBox1->setCurrentRow(0);
    form->Button2->click();
    EXPECT_EQ(boxes.Shown().at(0).text, u"确定删除\"VIP\"?");
    EXPECT_EQ(form->ListBox1->count(), 0);

    // Stays in force until it is cleared below, so only the first of the two uploads fails.
    server.InjectForCommand(412, ChatSim::Fault{.reply = ChatSim::Reply{.status = 500}});
    form->Button4->click();
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.Shown().back().text, u"无法保存名片分类信息，请重试！");
    // The deletion survives the failure, so the user can save again without repeating it.
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    server.InjectForCommand(412, std::nullopt);
    form->Button4->click();
    ASSERT_TRUE(PumpUntil([&] { return !form->isVisible(); }));
    // Two uploads, the failed one and the good one; the dash says that this command sends no
    // action field.
    EXPECT_EQ(Sent({}), (Strings{"412/-", "412/-"}));
    EXPECT_TRUE(server.Crm().Categories().empty());
    // The manager's own list follows the upload and no longer holds VIP.
    EXPECT_TRUE(manager->GetContactCategoryList().empty());
}

TEST_F(PickListTest, ModifyRefusesACaseOnlyRenameAndAReplyDuringTheViewDialogChangesNothing)
{
    Kelmaride::Platform::RecordingMessageBox boxes;
    auto form = Subjects({QStringLiteral("SALES"), QStringLiteral("Support")});
    // A stale answer to an earlier upload arrives while the view dialog is open.
    onAsk = [this] { manager->OnUpdateChatSubjectDone(false); };
    form->ListBox1->setCurrentRow(1);
    // Asks to rename Sales to SALES, which a comparison without case finds in the edited row
    // itself.
    form->Button3->click();
    EXPECT_EQ(presets.back(), QStringLiteral("Sales"));
    // The stale failure came while no upload was running, so it must not raise a box of its own.
    ASSERT_EQ(boxes.Shown().size(), 1U) << "only the duplicate notice, no failure notice";
    EXPECT_EQ(boxes.Shown()[0].text, u"\"SALES\"已存在！");
    // The prompt brings the stale answer a second time, and the rename to Support must still go
    // through.
    form->Button3->click();
    EXPECT_EQ(form->Entries(), (QStringList{"售前", "Support"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Busy());
}

} // namespace
