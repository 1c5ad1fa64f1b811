/*
 * Tests the dialog that edits canned replies and links, over an agent whose outgoing commands land
 * in a list that the test can read. A typical test calls Hold to give the agent its lists, Open to
 * build the form over them, edits through the widgets and clicks upload. Sent then tells which
 * commands went out, and Answer plays the server by handing one back with a result, 1 for success
 * and 0 for failure. Message boxes, file choices and move choices come from fixture members, so
 * these must be set before the step that asks for them.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "business/agentcommandfixture.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/unitfaqurlmgrform.h"

namespace {

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
using Form = TFAQUrlMgrForm;

// Every field holds what XML and HTML must escape, and Chinese.
constexpr char16_t kReplies[] = u"<content><msg tp='816' tm='5' ver='7'>"
                                u"<faq id='1' ft='问候 &lt;&apos;&amp;&quot;&gt;' oid='o1'>您好 &lt;b&gt; &amp; ' \"</faq>"
                                u"<dir na='售后 &lt;&apos;&amp;&quot;&gt;'>"
                                u"<faq id='2' ft='退款' oid='o2'>三天 &lt;/faq&gt;</faq></dir>"
                                u"</msg></content>";
// The tp here is 827 against 816 for the replies, and the entries are url elements. The import
// tests count on a list of one kind being refused by the page of the other.
constexpr char16_t kUrls[] = u"<content><msg tp='827' tm='5' ver='8'>"
                             u"<url id='9' na='首页 &lt;&apos;&amp;&quot;&gt;' oid='o'>http://a/?x=1&amp;y=2</url>"
                             u"</msg></content>";

// The template argument decides how the text is read, so type and XML must be paired by the
// caller: FAQ with kReplies, CannedUrl with kUrls.
template <class Message> std::unique_ptr<Message> Parsed(const char16_t* xml)
{
    auto message = std::make_unique<Message>();
    message->LoadFromXml(xml);
    return message;
}

class FAQUrlMgrFormTest : public AppConfigTest
{
protected:
    FAQUrlMgrFormTest()
    {
        // The operator must be entered before GetMyOperator is dereferenced to make it an
        // administrator.
        Start();
        agent.SetMyOperatorServerID("me");
        agent.EnterMyOperator();
        agent.GetMyOperator()->type = OPERATOR_TYPE_ADMIN;
    }
    // The body runs before any member is destroyed, so the recorded commands go while the agent
    // still lives. Left to member order, the agent would go first.
    ~FAQUrlMgrFormTest() override { sent.clear(); }

    // Feeds both lists through the agent's ordinary handler for incoming messages. Tests that need
    // content call it before Open; a test without it sees an agent that holds no lists.
    void Hold()
    {
        agent.LMDownMessageHandler(Parsed<FAQ>(kReplies));
        agent.LMDownMessageHandler(Parsed<CannedUrl>(kUrls));
    }
    std::unique_ptr<Form> Open(int page = Form::kFaqPage)
    {
        auto form = std::make_unique<Form>(agent, page);
        // Both choosers are replaced before the form is shown, so no real file dialog or menu
        // waits for a user. They read the members at call time, which lets a test change the
        // choice between two calls on the same form.
        form->SetFileChooser([this](bool, const QString&, const QString&) { return chosenFile; });
        form->SetMoveChooser([this](const QPoint&) { return chosenMove; });
        form->FormShow();
        return form;
    }
    // Renames the page's first node through its title editor, as the operator types.
    static void RenameFirst(Form& form, int page, const QString& name)
    {
        QTreeWidget* tree = form.Pages[page].tree;
        // The title editor works on the current node, so the node is selected before the text is
        // set.
        tree->setCurrentItem(tree->topLevelItem(0));
        form.Pages[page].title->setPlainText(name);
    }
    // Lists the commands in sending order. It dereferences each entry, so call it before Answer,
    // which leaves a null pointer in the slot it took.
    std::vector<std::int32_t> Sent() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto& command : sent)
            numbers.push_back(command->command);
        return numbers;
    }
    // Answers the oldest unanswered command of the given number. The command moves into the
    // response and its slot stays behind as null, so a second call with the same number skips it
    // and takes the next one. With no match the test fails.
    void Answer(std::int32_t command, std::int32_t result)
    {
        for (auto& each : sent) {
            if (each != nullptr && each->command == command) {
                agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(each), result));
                return;
            }
        }
        FAIL() << "no command " << command;
    }
    // Gives an empty string when no box has been shown, so a comparison fails cleanly where back()
    // on an empty list would be undefined.
    std::u16string LastBox() const
    {
        const auto shown = box.Shown();
        return shown.empty() ? u"" : shown.back().text;
    }

    // The order of these members matters. The pump is built on the UI thread object, and the
    // agent's controller is built on sent and refuse, so each is declared after what it refers to
    // and destroyed before it.
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    std::vector<std::unique_ptr<LMUpMessage>> sent;
    bool refuse = false;
    BusinessAgent agent{[this](BusinessAgent&) {
        return std::make_unique<AgentCommandTesting::RecordingController>(sent, refuse);
    }};
    // Records the boxes and answers OK, which is why the question asked on closing leads to an
    // upload.
    Platform::RecordingMessageBox box{Platform::IDOK};
    // While this is empty the chooser hands the form no file at all.
    std::optional<QString> chosenFile;
    std::optional<CannedFolderMove> chosenMove;
};

// Each row edits one page or both, then answers what was sent. The message must name the part that
// failed, or give the general failure text when both did. A result for a page that was not edited
// is never used.
TEST_F(FAQUrlMgrFormTest, UploadSendsOnlyWhatChangedAndTellsTheOutcomeOfBoth)
{
    const struct
    {
        bool replies;
        bool urls;
        std::int32_t replyResult;
        std::int32_t urlResult;
        std::vector<std::int32_t> sent;
        std::u16string told;
    } cases[] = {
        {true, false, 1, 0, {LM_U_CMD_UPLOADFAQ}, u"设置成功"},
        {false, true, 0, 1, {LM_U_CMD_UPLOADCANNEDURL}, u"设置成功"},
        {true, true, 1, 0, {LM_U_CMD_UPLOADFAQ, LM_U_CMD_UPLOADCANNEDURL}, u"常用链接设置失败，请重试"},
        {true, true, 0, 1, {LM_U_CMD_UPLOADFAQ, LM_U_CMD_UPLOADCANNEDURL}, u"常用语设置失败，请重试"},
        {true, true, 0, 0, {LM_U_CMD_UPLOADFAQ, LM_U_CMD_UPLOADCANNEDURL}, u"设置失败，请重试"},
    };
    Hold();
    for (const auto& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.told));
        // Drops the slots that the previous row left null, so that Sent starts from nothing.
        sent.clear();
        auto form = Open();
        if (c.replies)
            RenameFirst(*form, Form::kFaqPage, "新问候");
        if (c.urls)
            RenameFirst(*form, Form::kUrlPage, "新首页");
        form->Button_EditFAQClick();
        EXPECT_EQ(Sent(), c.sent);
        // While answers are awaited the pages are locked and a wait cursor is set. Both must be
        // undone after the last answer, whatever the results.
        EXPECT_FALSE(form->PageControl1->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        if (c.replies)
            Answer(LM_U_CMD_UPLOADFAQ, c.replyResult);
        if (c.urls)
            Answer(LM_U_CMD_UPLOADCANNEDURL, c.urlResult);
        EXPECT_EQ(LastBox(), c.told);
        EXPECT_TRUE(form->PageControl1->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // What succeeded counts as saved; what failed is still a change.
        EXPECT_EQ(form->Changed(), (c.replies && c.replyResult == 0) || (c.urls && c.urlResult == 0));
    }
}

// The server gets the bare entries, without the content and msg elements. The typed "Hi <&>" must
// come out as "Hi &lt;&amp;&gt;", while the untouched entries keep their ids, owners and escapes.
TEST_F(FAQUrlMgrFormTest, TheUploadIsTheEditedListWithoutEnvelope)
{
    Hold();
    auto form = Open();
    RenameFirst(*form, Form::kFaqPage, "Hi <&>");
    form->Button_EditFAQClick();
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_UPLOADFAQ});
    // The cast to UploadFAQ rests on the command number asserted just above. Quotes stay plain in
    // element text but are escaped inside attributes.
    EXPECT_EQ(static_cast<const UploadFAQ&>(*sent[0]).msgContent,
              "<faq id='1' ft='Hi &lt;&amp;&gt;' oid='o1' >您好 &lt;b&gt; &amp; ' \"</faq>"
              "<dir na='售后 &lt;&apos;&amp;&quot;&gt;' ><faq id='2' ft='退款' oid='o2' >三天 &lt;/faq&gt;</faq></dir>");
}

TEST_F(FAQUrlMgrFormTest, NothingChangedSendsNothing)
{
    Hold();
    auto form = Open();
    form->Button_EditFAQClick();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(LastBox(), u"您未做任何修改！");
}

TEST_F(FAQUrlMgrFormTest, AnEmptiedNameGetsTheDefaultBeforeTheUpload)
{
    Hold();
    auto form = Open();
    QTreeWidget* tree = form->Pages[Form::kFaqPage].tree;
    // Item 1 is the folder, so the folder's own warning and default name are expected.
    tree->setCurrentItem(tree->topLevelItem(1));
    form->Pages[Form::kFaqPage].title->setPlainText("");
    form->Button_EditFAQClick();
    ASSERT_FALSE(box.Shown().empty());
    // The warning is looked for at the front because it must come before any box the upload itself
    // may show.
    EXPECT_EQ(box.Shown().front().text, u"目录名不能为空！");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("新建目录"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(static_cast<const UploadFAQ&>(*sent[0]).msgContent.find("<dir na='新建目录' >"), std::string::npos);
}

TEST_F(FAQUrlMgrFormTest, ClosingWithChangesUploadsOnceAndClosesOnlyOnFullSuccess)
{
    Hold();
    auto form = Open();
    int closed = 0;
    // Counts real closings: rejected is emitted when the dialog finishes, not when reject is
    // merely asked for.
    QObject::connect(form.get(), &QDialog::rejected, [&closed] { ++closed; });
    RenameFirst(*form, Form::kFaqPage, "changed");
    form->reject();
    ASSERT_FALSE(box.Shown().empty());
    EXPECT_EQ(box.Shown().front().text, u"您已经做了修改，是否保存设置？");
    EXPECT_TRUE(form->ClosePending());
    // Asked again while the upload is out: still one upload.
    form->reject();
    EXPECT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_UPLOADFAQ});
    EXPECT_EQ(closed, 0);

    Answer(LM_U_CMD_UPLOADFAQ, 0);
    // A failed upload keeps the dialog open but does not forget the wish to close, so the next
    // successful upload closes it without another question.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(form->ClosePending());
    form->Button_EditFAQClick();
    // The first command's slot is null by now, so this answers the second upload.
    Answer(LM_U_CMD_UPLOADFAQ, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form->ClosePending());
}

TEST_F(FAQUrlMgrFormTest, AnAnswerAfterTheDialogIsGoneReachesNothing)
{
    Hold();
    auto form = Open();
    RenameFirst(*form, Form::kUrlPage, "changed");
    form->Button_EditFAQClick();
    // Destroys the form while its upload is still out. The wait cursor belongs to the whole
    // application, so the form has to take it back on its way out.
    form.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const std::size_t boxes = box.Shown().size();
    Answer(LM_U_CMD_UPLOADCANNEDURL, 1);
    EXPECT_EQ(box.Shown().size(), boxes);
}

TEST_F(FAQUrlMgrFormTest, EachAnswerReachesOnlyTheUploadThatSentIt)
{
    Hold();
    auto closed = Open();
    RenameFirst(*closed, Form::kUrlPage, "closed");
    closed->Button_EditFAQClick();
    closed.reset();
    auto form = Open();
    RenameFirst(*form, Form::kUrlPage, "open");
    form->Button_EditFAQClick();
    // Both uploads carry the same command number, so the number alone cannot tell whose answer has
    // arrived.
    ASSERT_EQ(Sent(), (std::vector<std::int32_t>{LM_U_CMD_UPLOADCANNEDURL, LM_U_CMD_UPLOADCANNEDURL}));
    const std::size_t boxes = box.Shown().size();

    // Answer takes the oldest first. Had this failure reached the open form, it would have shown a
    // box and unlocked the pages.
    Answer(LM_U_CMD_UPLOADCANNEDURL, 0); // the closed dialog's
    EXPECT_EQ(box.Shown().size(), boxes);
    EXPECT_FALSE(form->PageControl1->isEnabled());
    Answer(LM_U_CMD_UPLOADCANNEDURL, 1);
    EXPECT_EQ(LastBox(), u"设置成功");
    EXPECT_TRUE(form->PageControl1->isEnabled());
    EXPECT_FALSE(form->Changed());
}

TEST_F(FAQUrlMgrFormTest, ExportWritesTheHeldListsAndImportReadsThemBackWhole)
{
    TempFolder files;
    Hold();
    // Taken before any edit. The later comparison with these strings shows that the export wrote
    // the agent's lists and not the form's renamed copy.
    const std::string heldReplies = agent.GetFAQTree()->DirsToXml();
    const std::string heldUrls = agent.GetCannedUrlTree()->DirsToXml();
    {
        auto form = Open();
        RenameFirst(*form, Form::kFaqPage, "not exported");
        chosenFile = QString::fromStdString(files / "faq.xml");
        form->Export(Form::kFaqPage);
        EXPECT_EQ(LastBox(), u"保存常用语成功！");
        chosenFile = QString::fromStdString(files / "url.xml");
        form->Export(Form::kUrlPage);
        EXPECT_EQ(LastBox(), u"保存常用链接成功！");
    }
    // A second agent that was given no lists, so whatever the new form shows after the import can
    // only come from the files.
    BusinessAgent empty{[this](BusinessAgent&) {
        return std::make_unique<AgentCommandTesting::RecordingController>(sent, refuse);
    }};
    Form form(empty, Form::kFaqPage);
    form.SetFileChooser([this](bool, const QString&, const QString&) { return chosenFile; });
    form.FormShow();
    EXPECT_EQ(form.Pages[Form::kFaqPage].tree->topLevelItemCount(), 0);
    chosenFile = QString::fromStdString(files / "faq.xml");
    form.Import(Form::kFaqPage);
    chosenFile = QString::fromStdString(files / "url.xml");
    form.Import(Form::kUrlPage);
    EXPECT_EQ(LastBox(), u"导入数据成功！");
    EXPECT_EQ(form.FaqCopy().DirsToXml(), heldReplies);
    EXPECT_EQ(form.UrlCopy().DirsToXml(), heldUrls);
    // The label shows the decoded characters, so the escapes survived export and import without
    // being doubled.
    EXPECT_EQ(form.Pages[Form::kFaqPage].tree->topLevelItem(0)->text(0),
              QString::fromUtf16(u"问候 <'&\">"));
    // Imported lists count as changes.
    EXPECT_TRUE(form.Changed());
}

TEST_F(FAQUrlMgrFormTest, AfterAnImportThePaneShowsTheImportedNodeAndTypingEditsOnlyIt)
{
    TempFolder files;
    Hold();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the import reads it.
    std::ofstream(files / "url.xml") << "<content><msg tp='827' tm='1' ver='1'>"
                                        "<url id='5' na='导入' oid=''>http://imported/</url></msg></content>";
    auto form = Open(Form::kUrlPage);
    const Form::Page& urls = form->Pages[Form::kUrlPage];
    chosenFile = QString::fromStdString(files / "url.xml");
    form->Import(Form::kUrlPage);
    ASSERT_EQ(urls.tree->currentItem(), urls.tree->topLevelItem(0));
    EXPECT_EQ(urls.title->toPlainText(), QStringLiteral("导入"));
    EXPECT_EQ(urls.text->toPlainText(), QStringLiteral("http://imported/"));

    // The key goes in at the cursor, so the cursor is moved to the end first; the expected address
    // is the imported one plus "x".
    urls.text->moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(urls.text, &press);
    QApplication::sendEvent(urls.text, &release);
    EXPECT_EQ(form->UrlCopy().DirsToXml(), "<url id='5' na='导入' oid='' >http://imported/x</url>");
}

// Tries a cut-off document, a well-formed list of links offered to the reply page, and a file that
// does not exist. All three must give the same message.
TEST_F(FAQUrlMgrFormTest, AFileThatIsNotThisPagesListLeavesTheCopyAsItWas)
{
    TempFolder files;
    Hold();
    {
        std::ofstream(files / "garbage.xml") << "<content><msg tp='816'";
        std::ofstream(files / "other.xml") << "<content><msg tp='827' tm='1' ver='1'><url id='1' na='u' oid=''>x</url>"
                                              "</msg></content>";
    }
    auto form = Open();
    RenameFirst(*form, Form::kFaqPage, "edited");
    // Taken after the rename, so a failed import must also keep the edit that has not been
    // uploaded.
    const std::string before = form->FaqCopy().ToXml();
    for (const std::string name : {"garbage.xml", "other.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        chosenFile = QString::fromStdString(files / name);
        form->Import(Form::kFaqPage);
        EXPECT_EQ(LastBox(), u"Load Data Error!");
        EXPECT_EQ(form->FaqCopy().ToXml(), before);
        EXPECT_EQ(form->Pages[Form::kFaqPage].tree->topLevelItem(0)->text(0), QStringLiteral("edited"));
    }
}

// Hold is not called, so there is nothing to export. The target already exists, and its old
// content must survive, which means the form may not open it for writing before it knows it has a
// list.
TEST_F(FAQUrlMgrFormTest, AnExportWithoutAHeldListWritesNothing)
{
    TempFolder files;
    std::ofstream(files / "old.xml") << "backup";
    auto form = Open();
    chosenFile = QString::fromStdString(files / "old.xml");
    for (const int page : {Form::kFaqPage, Form::kUrlPage}) {
        form->Export(page);
        EXPECT_EQ(LastBox(), page == Form::kFaqPage ? u"无法保存常用语！" : u"无法保存常用链接！");
    }
    std::ifstream old(files / "old.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "backup");
}

TEST_F(FAQUrlMgrFormTest, DropsMoveInCopyAndTreeAndAFolderNeverIntoItself)
{
    Hold();
    auto form = Open();
    QTreeWidget* tree = form->Pages[Form::kFaqPage].tree;
    form->AddSubDir(Form::kFaqPage); // nothing: an entry is selected
    tree->setCurrentItem(tree->topLevelItem(1));
    form->AddSubDir(Form::kFaqPage);
    QTreeWidgetItem* folder = tree->topLevelItem(1);
    // The folder already holds one reply at index 0, so the new sub-folder is child 1.
    QTreeWidgetItem* sub = folder->child(1);
    ASSERT_NE(sub, nullptr);
    chosenMove = CannedFolderMove::Child;
    // The dragged item comes first and the target second. Here a folder is dropped on its own
    // sub-folder, which would cut both off from the tree, so both counts must stay at 2.
    form->DropNode(Form::kFaqPage, folder, sub, {});
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2);

    // The reply goes into the folder, as its last entry.
    form->DropNode(Form::kFaqPage, tree->topLevelItem(0), tree->topLevelItem(1), {});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // The copy and the tree are checked separately, since a move has to change both. The greeting
    // takes index 1, after the reply already there and ahead of the sub-folder that had that
    // place.
    EXPECT_EQ(form->FaqCopy().dirs.front()->dirs.front()->items.size(), 2u);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QString::fromUtf16(u"问候 <'&\">"));
}

} // namespace
