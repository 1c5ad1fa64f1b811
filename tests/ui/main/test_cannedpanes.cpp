/*
 * Feeds the main window's reply, link, favourites and file panes with server messages, acts on
 * their widgets and compares what the panes, the input and the outgoing commands then hold.
 * Messages are parsed from XML or built by hand and passed straight to the form's handlers, so no
 * server takes part. Trees and menus are flattened into one string, which lets a single comparison
 * cover order, nesting and disabled entries. The file tests also close the circle: the command a
 * double-click leaves in sent is wrapped in a response and given back to the agent, and the chats
 * are searched for the resulting line.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/fakemessagebox.h"
#include "support/recordingshellopen.h"
#include "ui/main/cannedlinks.h"
#include "mainformagentfixture.h"

namespace {

using namespace MainFormTesting;
namespace Platform = Kelmaride::Platform;

// Index into the operator's rights. The fixture switches it on, and one test switches it off again
// before it delivers any list.
constexpr std::size_t kSeeCannedRight = 4;

// The caller names the message type, because nothing is deduced from the XML; the shared pointer
// is the form in which the window's handlers are given a message here.
template <class Message> std::shared_ptr<Message> Parsed(const std::u16string& xml)
{
    auto message = std::make_shared<Message>();
    message->LoadFromXml(xml);
    return message;
}

// The tree as "text(children)", depth-first.
std::string Draw(const QTreeWidgetItem* parent)
{
    // The parent's own text is not drawn, so the invisible root gives the whole tree. A folder
    // without children looks like a leaf: "Hello Orders(Late Ships) Empty" ends in an empty
    // folder.
    std::string out;
    for (int index = 0; index < parent->childCount(); ++index) {
        const QTreeWidgetItem* node = parent->child(index);
        out += (out.empty() ? "" : " ") + node->text(0).toStdString();
        if (node->childCount() > 0)
            out += "(" + Draw(node) + ")";
    }
    return out;
}

class CannedPanesTest : public MainFormAgentTest
{
protected:
    // Granted in the constructor, so it already holds when SetUp and the test body run.
    CannedPanesTest() { agent.GetMyOperator()->rights[kSeeCannedRight] = true; }

    // The texts are chosen for the searches: "Hello" has the shop in capitals, "Late" holds both
    // "shop" and "late", "Ships" holds neither word, and the last folder has nothing in it.
    // Changing a word here changes what the filter tests expect.
    void ShowReplies()
    {
        form->OnFAQChangedImpl(Parsed<FAQ>(u"<content><msg tp='816' tm='1' ver='1'>"
                                           u"<faq id='1' ft='Hello' oid=''>Welcome to the SHOP</faq>"
                                           u"<dir na='Orders'><faq id='2' ft='Late' oid=''>the shop is late</faq>"
                                           u"<faq id='3' ft='Ships' oid=''>it ships today</faq></dir>"
                                           u"<dir na='Empty'></dir></msg></content>"));
    }
    // Goes through the edit field, whose setText emits textChanged only when the text really
    // differs from what it held.
    void Search(const QString& text) { form->findChild<QLineEdit*>("AdvEditBtn_SearchStr")->setText(text); }
    std::string Replies() const { return Draw(form->TreeView_FAQTree->invisibleRootItem()); }
    // The captions under the menu after its fixed items, "[folder: ...]" for a sub-menu, "-" before a
    // disabled one.
    static std::string Captions(const QMenu* menu, int from)
    {
        // The first call skips the fixed items with from, while a sub-menu is read from 0. The
        // dash is put before the caption as it stands, so a disabled " (空) " comes out as "- (空)
        // ".
        std::string out;
        const auto items = menu->actions();
        for (qsizetype index = from; index < items.size(); ++index) {
            const QAction* item = items[index];
            out += (out.empty() ? "" : " ") + std::string(item->isEnabled() ? "" : "-");
            out += item->menu() != nullptr ? "[" + item->text().toStdString() + ": " + Captions(item->menu(), 0) + "]"
                                           : item->text().toStdString();
        }
        return out;
    }
};

// The match ignores case and looks into the reply's text: "shop" finds "Welcome to the SHOP" and
// "the shop is late" but not "it ships today". With "shop late" both words must be there, which
// leaves only "Late". A folder with no match below it goes too, hence no "Empty" while filtering.
TEST_F(CannedPanesTest, KeywordsFilterTheRepliesAndTheSameSearchDoesNotRebuild)
{
    ShowReplies();
    EXPECT_EQ(Replies(), "Hello Orders(Late Ships) Empty");
    Search("shop");
    EXPECT_EQ(Replies(), "Hello Orders(Late)");
    Search("shop late");
    EXPECT_EQ(Replies(), "Orders(Late)");
    // The item's address serves as the mark of a rebuild: filling the tree anew would make new
    // items. The two searches that follow differ from "shop late" only in case and surrounding
    // white space, so the item must stay.
    QTreeWidgetItem* shown = form->TreeView_FAQTree->topLevelItem(0);
    for (const QString same : {" SHOP late ", "Shop Late\t"}) {
        Search(same);
        EXPECT_EQ(form->TreeView_FAQTree->topLevelItem(0), shown) << same.toStdString();
    }
    // Clearing the search brings back the empty folder as well, which no keyword could have
    // matched.
    Search("");
    EXPECT_EQ(Replies(), "Hello Orders(Late Ships) Empty");
    EXPECT_TRUE(form->FSearchKeywords.isEmpty());
}

TEST_F(CannedPanesTest, WithoutTheRightTheListsFillNothing)
{
    agent.GetMyOperator()->rights[kSeeCannedRight] = false;
    // The refusal is already in the tree before this test delivers a list. The assert fixes it as
    // the baseline, so the later comparisons cannot pass on two equally empty trees.
    const std::string blocked = Replies();
    ASSERT_EQ(blocked, "您不能查看该项内容");
    ShowReplies();
    // An empty file list would otherwise put its own "no files yet" placeholder in the pane, so
    // the unchanged refusal at the end shows that the right was looked at first.
    form->OnFUFImpl(std::make_shared<FUF>());
    EXPECT_EQ(Replies(), blocked);
    Search("shop");
    EXPECT_EQ(Replies(), blocked);
    EXPECT_EQ(Draw(form->TreeView_FFile->invisibleRootItem()), blocked);
}

TEST_F(CannedPanesTest, ADoubleClickedReplyGoesIntoTheInputAndAFolderPutsNothing)
{
    ShowReplies();
    form->RichEdit_MsgInput->setEnabled(true);
    form->RichEdit_MsgInput->setPlainText("typed");
    // The folder "Orders" comes first on purpose: anything it put in would stand between "typed"
    // and the reply in the final text.
    form->TreeView_FAQTree->setCurrentItem(form->TreeView_FAQTree->topLevelItem(1));
    form->TreeView_FAQTreeDblClick();
    form->TreeView_FAQTree->setCurrentItem(form->TreeView_FAQTree->topLevelItem(0));
    form->TreeView_FAQTreeDblClick();
    // The reply is appended on a line of its own after what was typed, and it waits there: nothing
    // is sent by the double-click.
    EXPECT_EQ(form->RichEdit_MsgInput->toPlainText(), QStringLiteral("typed\nWelcome to the SHOP"));
    EXPECT_TRUE(Sent().empty());
}

// Markup in a reply is text the operator means to send; a picture named in it is never read.
TEST_F(CannedPanesTest, ADoubleClickedReplyGoesInAsPlainTextAndReadsNothing)
{
    // A real file of 400 by 400 pixels, so that an input which did treat the reply as HTML would
    // find the picture and grow by its height.
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(PathOf("big.png"))));
    const QString image = QStringLiteral("<img src=\"%1\"> look").arg(QString::fromStdString(PathOf("big.png")));
    const QString link = QStringLiteral("see <a href='http://shop/x'>here</a> &lt;name&gt;");
    // Escaping once is undone once by the XML parser, so the reply's text is exactly link or
    // image. The "&lt;name&gt;" in link travels as "&amp;lt;name&amp;gt;" and must arrive in the
    // input still written with its entities.
    const QString xml = QStringLiteral("<content><msg tp='816' tm='1' ver='1'><faq id='1' ft='a' oid=''>%1</faq>"
                                       "<faq id='2' ft='b' oid=''>%2</faq></msg></content>")
                            .arg(link.toHtmlEscaped(), image.toHtmlEscaped());
    form->OnFAQChangedImpl(Parsed<FAQ>(xml.toStdU16String()));
    form->resize(1200, 700);
    form->show();
    form->TreeView_FAQTree->show();
    form->RichEdit_MsgInput->setEnabled(true);
    QWidget* viewport = form->TreeView_FAQTree->viewport();
    for (const int reply : {0, 1}) {
        const QPoint at = form->TreeView_FAQTree->visualItemRect(form->TreeView_FAQTree->topLevelItem(reply)).center();
        // The four events a real double-click produces, sent to the viewport so that the view's
        // own selection and double-click handling run instead of a direct call to the handler.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event, so a release reports none held
            // while the button that caused it is still the left one.
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    EXPECT_EQ(form->RichEdit_MsgInput->toPlainText(), link + "\n" + image);
    // With the picture laid out, the document would be at least 400 high; two lines of text stay
    // well below that.
    EXPECT_LT(form->RichEdit_MsgInput->document()->size().height(), 400);
}

TEST_F(CannedPanesTest, APressOnAFoldersTextFoldsItWithEverythingBelow)
{
    form->OnCannedUrlChangedImpl(Parsed<CannedUrl>(u"<content><msg tp='827' tm='1' ver='1'>"
                                                   u"<dir na='A'><dir na='B'><url id='1' na='u' oid=''>http://u</url>"
                                                   u"</dir></dir></msg></content>"));
    QTreeWidget* tree = form->TreeView_UrlTree;
    QTreeWidgetItem* a = tree->topLevelItem(0);
    QTreeWidgetItem* b = a->child(0);
    ASSERT_TRUE(a->isExpanded() && b->isExpanded());
    const QRect row = tree->visualItemRect(a);
    // Just past the icon's width from the row's left edge, which lands on the caption. The row
    // itself runs on to the right of the text, and a press there must leave the folder alone.
    const QPoint onA(row.left() + tree->iconSize().width() + 2, row.center().y());
    // The row beyond the node's text is not the node.
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, QPoint(row.right() - 2, row.center().y()));
    EXPECT_TRUE(a->isExpanded());
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, onA);
    EXPECT_FALSE(a->isExpanded());
    // The inner folder folds along with the outer one, not merely out of sight. That is why the
    // second left press has to unfold both again, and why the right press in between must change
    // neither.
    EXPECT_FALSE(b->isExpanded());
    form->TreeView_FAQTreeMouseDown(tree, Qt::RightButton, onA);
    EXPECT_FALSE(a->isExpanded());
    form->TreeView_FAQTreeMouseDown(tree, Qt::LeftButton, onA);
    EXPECT_TRUE(a->isExpanded() && b->isExpanded());
    // A double-clicked URL goes into the push field.
    tree->setCurrentItem(b->child(0));
    form->TreeView_UrlTreeDblClick();
    EXPECT_EQ(form->findChild<QLineEdit*>("Edit_Url")->text(), QStringLiteral("http://u"));
}

// The canned-URL page as the operator uses it: the link the tree shows selected is the address in the
// push field, and a field that names no link shows none selected, however either changed.
TEST_F(CannedPanesTest, TheSelectedLinkAndThePushFieldAgree)
{
    QTreeWidget* tree = form->TreeView_UrlTree;
    auto* field = form->findChild<QLineEdit*>("Edit_Url");
    // Longer than the field lets the operator type: the window still shows it whole.
    const std::string longUrl = "http://shop/" + std::string(1300, 'l');
    // Can be called again within a case to deliver the same list a second time. Items from before
    // may then be gone, so the steps look nodes up by caption and keep no pointers.
    const auto arrive = [&] {
        form->OnCannedUrlChangedImpl(Parsed<CannedUrl>(u"<content><msg tp='827' tm='1' ver='1'>"
                                                       u"<url id='1' na='Home' oid=''>http://shop/</url>"
                                                       u"<dir na='Help'><url id='2' na='Returns' oid=''>"
                                                       u"http://shop/returns</url><url id='3' na='Long' oid=''>" +
                                                       std::u16string(longUrl.begin(), longUrl.end()) +
                                                       u"</url></dir></msg></content>"));
    };
    const auto node = [&](const char* text) {
        // Searches all levels; value(0) gives null when no caption matches, so a caption passed to
        // click must be in the list.
        return tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    const auto click = [&](const char* text) {
        const QPoint at = tree->visualItemRect(node(text)).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto type = [&](const char* text) {
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, QString::fromUtf8(text));
    };
    const auto pressExpandButton = [&] {
        auto* button = form->findChild<QToolButton*>("Button_ExpandUrlTree");
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const struct
    {
        const char* name;
        std::function<void()> steps;
        const char* selected;
        std::string field;
    } cases[] = {
        {"the list arrives with the field as it starts", [] {}, "", "http://"},
        {"a link clicked", [&] { click("Returns"); }, "Returns", "http://shop/returns"},
        {"a link reached with the keys",
         [&] {
             click("Home");
             // Two presses, because the "Help" folder lies between "Home" and "Returns". This
             // counts on the folder being unfolded.
             QTest::keyClick(tree, Qt::Key_Down);
             QTest::keyClick(tree, Qt::Key_Down);
         },
         "Returns", "http://shop/returns"},
        {"typed after a link was clicked",
         [&] {
             click("Home");
             type("x");
         },
         "", "http://shop/x"},
        {"the list arrives again with a link chosen",
         [&] {
             click("Returns");
             // The chosen link must be selected again among the newly delivered entries, going by
             // the address still in the field.
             arrive();
         },
         "Returns", "http://shop/returns"},
        {"the list arrives again with an address typed",
         [&] {
             type("typed");
             arrive();
         },
         "", "http://typed"},
        {"the tree folded and unfolded with a link chosen",
         [&] {
             click("Returns");
             // Pressed twice, so the tree ends as unfolded as it began and only the selection is
             // in question.
             pressExpandButton();
             pressExpandButton();
         },
         "Returns", "http://shop/returns"},
        {"a link longer than typing may make", [&] { click("Long"); }, "Long", longUrl},
        {"typed after a link longer than typing may make",
         [&] {
             click("Long");
             // The field already holds more than typing may make, so the key is refused. The
             // address still names the link, and the link stays selected.
             type("x");
         },
         "Long", longUrl},
        {"the tree folded and unfolded with an address typed",
         [&] {
             type("typed");
             pressExpandButton();
             pressExpandButton();
         },
         "", "http://typed"},
    };
    // Rows need a laid-out, visible tree before their rectangles can be clicked, so the window
    // gets a size and is shown, and the tree's page is brought to the front.
    form->resize(1200, 700);
    form->show();
    form->PageControl1->setCurrentWidget(tree->parentWidget());
    // As while a chat is current.
    field->show();
    field->setEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before the list arrives, not after: an address left by the previous case would
        // select its link again in the new list.
        field->setText(QStringLiteral("http://"));
        arrive();
        c.steps();
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        // An empty string stands for "nothing selected", which is what the cases with an unknown
        // address expect.
        EXPECT_EQ(selected.isEmpty() ? std::string() : selected.front()->text(0).toStdString(), c.selected);
        EXPECT_EQ(field->text().toStdString(), c.field);
    }
}

TEST_F(CannedPanesTest, TheFavouritesMenuMirrorsTheTreeAndOpensOnlyWebAddresses)
{
    QMenu* menu = form->FavorMenu();
    form->OnFavorChangedImpl(std::make_shared<Favor>());
    EXPECT_EQ(Captions(menu, 3), "- (空) ");
    // Three fixed items and the placeholder. With the next message it is three plus one folder and
    // two entries, which makes six.
    EXPECT_EQ(menu->actions().size(), 4);

    form->OnFavorChangedImpl(Parsed<Favor>(
        u"<content><msg tp='834' tm='1'><dir na='Work &amp; more'>"
        u"<favor id='1' na='plain' url='http://a.example/x' oid=''/>"
        u"<favor id='2' na='bare' url='www.b.example' oid=''/><dir na='empty'/></dir>"
        u"<favor id='3' na='file' url='file:///etc/passwd' oid=''/>"
        u"<favor id='4' na='script' url=' JavaScript:alert(1)' oid=''/></msg></content>"));
    // The folder is named "Work & more"; its ampersand is doubled because a menu would take a
    // single one as a shortcut mark. An empty sub-folder gets the same disabled placeholder as an
    // empty menu.
    EXPECT_EQ(Captions(menu, 3), "[Work && more: plain bare [empty: - (空) ]] file script");
    EXPECT_EQ(menu->actions().size(), 6);

    RecordingShellOpen shell;
    Platform::RecordingMessageBox box;
    QMenu* work = menu->actions()[3]->menu();
    for (QAction* item : {work->actions()[0], work->actions()[1], menu->actions()[4], menu->actions()[5]})
        item->trigger();
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://a.example/x", "http://www.b.example"}));
    ASSERT_EQ(box.Shown().size(), 2u);
    EXPECT_EQ(box.Shown()[0].text, u"无法打开指定的页面！");
}

TEST(CannedLinks, OnlyWebAddressesOpenAndEveryDownloadValueIsEncoded)
{
    const struct
    {
        std::string url;
        std::optional<std::string> opened;
    } cases[] = {
        {"http://a/x", "http://a/x"},
        {"HTTPS://a", "HTTPS://a"},
        {"www.a.com/x?y=1", "http://www.a.com/x?y=1"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"www.a.com:80", "http://www.a.com:80"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"\tjavascript:alert(1)", std::nullopt},
        {"mailto:a@b.c", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [url, opened] : cases)
        EXPECT_EQ(CannedLinks::FavoriteUrl(url), opened) << url;
    // Each value carries a character that would break the query if left bare: "c&1" becomes
    // "c%261" and "f=2" becomes "f%3D2". The file name is encoded as UTF-8 bytes, with its space
    // as "%20" and not as a plus.
    EXPECT_EQ(CannedLinks::FileDownloadUrl("http://d/f", "c&1", "f=2", "报表 a&b.xls"),
              "http://d/f?companyID=c%261&act=0&fid=f%3D2&fna=%E6%8A%A5%E8%A1%A8%20a%26b.xls");
}

class CannedFilesTest : public CannedPanesTest
{
protected:
    // Builds the list without XML, so names may hold markup without escaping. An empty vector
    // gives the empty list that leads to the placeholder.
    std::shared_ptr<FUF> Files(const std::vector<std::string>& names)
    {
        auto files = std::make_shared<FUF>();
        for (const std::string& name : names) {
            auto item = std::make_unique<FUFItem>();
            // Derived from the name, so entries with different names have different IDs.
            item->fid = "id-" + name;
            item->fna = name;
            item->fsz = 10;
            files->items.AddItem(std::move(item));
        }
        return files;
    }
    // The visitor's double-click on the only stored file, named as given; the command is in sent.
    void SendTheFile(Visitor* visitor, const std::string& name)
    {
        agent.SetCurVisitor(visitor);
        form->OnFUFImpl(Files({name}));
        form->RichEdit_MsgInput->setEnabled(true);
        form->TreeView_FFile->setCurrentItem(form->TreeView_FFile->topLevelItem(0));
        // Cleared just before the double-click, so that the check sees this one command and the
        // response can later take it from sent[0].
        sent.clear();
        form->TreeView_FFileDblClick();
        // A fatal assert leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
        // otherwise they would go on to read sent[0] from an empty list.
        ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_SENDFREUFILE});
    }
};

TEST_F(CannedFilesTest, TheResultLineGoesToTheChatOfTheVisitorTheFileWentTo)
{
    Visitor* first = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    Visitor* second = Arrive("v2", VISITOR_STATE_CHATWITHME, true);
    ASSERT_NO_FATAL_FAILURE(SendTheFile(second, "<b>price</b>.pdf"));
    // The other visitor is made current before the answer comes, so a line written to the current
    // chat would land in the wrong one and be caught by the counts.
    agent.SetCurVisitor(first);
    const std::size_t firstLines = first->currentChat->GetItems().size();
    const std::size_t secondLines = second->currentChat->GetItems().size();
    // The recorded command itself is moved into the response, as the agent learns from it which
    // file and visitor the result belongs to. The 1 is the result for success.
    agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(sent[0]), 1));
    EXPECT_EQ(first->currentChat->GetItems().size(), firstLines);
    ASSERT_EQ(second->currentChat->GetItems().size(), secondLines + 1);
    const std::u16string line = second->currentChat->GetItems().back().html;
    // A chat line is HTML, so the file's name must be in it escaped; the second check makes sure
    // that no raw copy stands beside it.
    EXPECT_NE(line.find(u"常用文件&lt;b&gt;price&lt;/b&gt;.pdf成功发送给访客"), std::u16string::npos);
    EXPECT_EQ(line.find(u"<b>"), std::u16string::npos);
}

// The answer comes after the chat passed to a colleague (who keeps its ID), also by my own transfer, or ended,
// perhaps with her next chat with me begun: the line about my file goes into the chat it was sent in, where the
// operator reads it among her ended chats, and into no other.
TEST_F(CannedFilesTest, TheResultLineGoesIntoTheChatTheFileWasSentInAndNoOther)
{
    // Has to be there before the cases run, since two of them pass the chat to this operator.
    Colleague("op2", OPERATOR_STATUS_ONLINE);
    const struct
    {
        const char* what;
        std::function<void(Visitor*)> meanwhile;
    } cases[] = {
        {"nothing", [](Visitor*) {}},
        {"passed to a colleague", [&](Visitor* v) { ChatBegins(v->visitorID, u"op2"); }},
        {"my transfer accepted",
         [&](Visitor* v) {
             // The transfer is asked for first and the chat then begins with the colleague, which
             // is how its acceptance shows here.
             agent.TransferChat(v->visitorID, "op2", "busy");
             ChatBegins(v->visitorID, u"op2");
         }},
        {"ended", [&](Visitor* v) { Leaves(v->visitorID, 2); }},
        {"ended, her next chat with me began",
         [&](Visitor* v) {
             Leaves(v->visitorID, 2);
             // The new chat gets an ID of its own, unlike the passed chat, so the two chats with
             // the same visitor can be told apart.
             ChatBegins(v->visitorID, u"me", u"next-" + Kelmaride::Platform::Utf8ToUtf16(v->visitorID));
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Five cases with two results make ten rounds, each with a fresh pair such as v3 and w3,
        // so no chat carries lines over from an earlier round.
        for (const std::int32_t result : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (result == 1 ? ", sent" : ", failed"));
            const std::u16string line = result == 1 ? u"常用文件a.pdf成功发送给访客" : u"常用文件a.pdf未能发送给访客";
            Visitor* visitor = Arrive("v" + std::to_string(++round), VISITOR_STATE_SURFER);
            ChatBegins(visitor->visitorID, u"me");
            // Kept and read after the chat has been passed on or has ended, so the test relies on
            // the agent keeping that chat object alive.
            const ChattingActivity* sentIn = visitor->currentChat;
            Visitor* other = Arrive("w" + std::to_string(round), VISITOR_STATE_CHATWITHME, true);
            ASSERT_NO_FATAL_FAILURE(SendTheFile(visitor, "a.pdf"));
            c.meanwhile(visitor);
            agent.SetCurVisitor(other);
            const std::size_t otherLines = other->currentChat->GetItems().size();
            // The visitor may by now have no chat, the same one or a new one. Only a new one has a
            // count worth keeping; 0 stands for the rest and is not compared later.
            const std::size_t nowLines =
                visitor->currentChat != sentIn && visitor->currentChat ? visitor->currentChat->GetItems().size() : 0;
            agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(sent[0]), result));
            ASSERT_FALSE(sentIn->GetItems().empty());
            // Looks at the last line only, so the result must be the newest entry in the chat the
            // file was sent in.
            EXPECT_NE(sentIn->GetItems().back().html.find(line), std::u16string::npos);
            if (visitor->currentChat != sentIn && visitor->currentChat) {
                EXPECT_EQ(visitor->currentChat->GetItems().size(), nowLines);
            }
            EXPECT_EQ(other->currentChat->GetItems().size(), otherLines);
            sent.clear();
        }
    }
}

TEST_F(CannedFilesTest, AnEmptyListShowsThePlaceholderThatNeitherSendsNorDownloads)
{
    Visitor* visitor = Arrive("v1", VISITOR_STATE_CHATWITHME, true);
    agent.SetCurVisitor(visitor);
    form->OnFUFImpl(Files({}));
    ASSERT_EQ(form->TreeView_FFile->topLevelItemCount(), 1);
    EXPECT_EQ(form->TreeView_FFile->topLevelItem(0)->text(0), QStringLiteral("您目前还没有上传文件"));
    form->TreeView_FFile->setCurrentItem(form->TreeView_FFile->topLevelItem(0));
    form->RichEdit_MsgInput->setEnabled(true);
    // Emptied after the setup, so whatever is found below was caused by the three calls on the
    // placeholder.
    sent.clear();
    RecordingShellOpen shell;
    form->TreeView_FFileDblClick();
    form->N47Click();
    // The state of N47 is worked out when the menu pops up, so the popup handler has to run before
    // the action is checked.
    form->PopupMenu3Popup();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_FALSE(form->findChild<QAction*>("N47")->isEnabled());

    // With a real file selected the next popup enables the action again, which shows that the
    // placeholder does not switch it off for good.
    form->OnFUFImpl(Files({"a.doc"}));
    form->TreeView_FFile->setCurrentItem(form->TreeView_FFile->topLevelItem(0));
    form->PopupMenu3Popup();
    EXPECT_TRUE(form->findChild<QAction*>("N47")->isEnabled());
}

} // namespace

namespace {

// The visible tips of the window and their texts.
std::vector<std::string> TipTexts(const QWidget& form)
{
    // Hidden tips are passed over, since a tip that was shown once may still be a child of the
    // window. An empty result therefore means that no tip can be seen.
    std::vector<std::string> texts;
    for (const auto* tip : form.findChildren<Kelmaride::Platform::TBalloonTip*>()) {
        if (tip->isVisible())
            texts.push_back(tip->findChild<QLabel*>("title")->text().toStdString() + ": " +
                            tip->findChild<QLabel*>("text")->text().toStdString());
    }
    return texts;
}

TEST_F(CannedPanesTest, HoveringAnEntryTipsItsTextAndAnythingElseHidesTheTip)
{
    form->show();
    ShowReplies();
    QTreeWidget* tree = form->TreeView_FAQTree;
    tree->show();
    // As the view reports the pointer's moves over it.
    const auto hover = [tree](QTreeWidgetItem* item) {
        // The middle of the entry's row, in the viewport's coordinates; an item in a folded folder
        // would have no row to aim at.
        const QPointF at = tree->visualItemRect(item).center();
        QHoverEvent event(QEvent::HoverMove, at, tree->viewport()->mapToGlobal(at), at);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    hover(tree->topLevelItem(0));
    EXPECT_EQ(TipTexts(*form), std::vector<std::string>{"Hello: Welcome to the SHOP"});
    // The "Orders" folder has no text of its own, so moving from a reply onto it must take the tip
    // away. The step to "Late" then shows that a tip comes back, with the new entry's text.
    hover(tree->topLevelItem(1));
    EXPECT_TRUE(TipTexts(*form).empty());
    hover(tree->topLevelItem(1)->child(0));
    EXPECT_EQ(TipTexts(*form), std::vector<std::string>{"Late: the shop is late"});
}

TEST_F(CannedPanesTest, TheMenuItemsOpenTheirDialogsModallyAndFreeThemAfter)
{
    const struct
    {
        const char* item;
        const char* window;
    } cases[] = {
        {"MenuItem_AddFavor", "AddFavorForm"},
        {"MenuItem_FavorMgr", "FavorMgrForm"},
        {"Menu_FFreUFileManger", "FFile_Manage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QString opened;
        QPointer<QWidget> dialog;
        // The trigger does not return while the dialog is open, so the look at it and its closing
        // are queued beforehand and run in the dialog's own event loop. A window that was not
        // modal would not be found, and opened would stay empty.
        QTimer::singleShot(0, [&] {
            dialog = QApplication::activeModalWidget();
            if (dialog != nullptr) {
                opened = dialog->objectName();
                dialog->close();
            }
        });
        form->findChild<QAction*>(c.item)->trigger();
        EXPECT_EQ(opened, QString::fromLatin1(c.window));
        // The pointer turns null when the dialog is destroyed. It would also be null had none
        // appeared, which the name check before it rules out.
        EXPECT_TRUE(dialog.isNull());
    }
    // The files dialog's event slots went with it.
    EXPECT_FALSE(agent.OnFUFManage);
}

} // namespace
