/*
 * Runs the dialogs that add, organise and browse favourites against an agent with recorded
 * commands and scripted boxes. Each editing dialog works on its own copy of the agent's
 * favourites; OK uploads the whole copy as XML, and the agent's own tree is left as it was. The
 * tests therefore compare three things: the outline of the tree widget, the uploaded text and the
 * agent's held XML. Hold must come before a dialog is built, and Answer plays the server's reply
 * to an upload.
 */
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "comm/down/favor.h"
#include "comm/up/lmupcommanddefine.h"
#include "ui/canned/favornodes.h"
#include "ui/canned/unitaddfavorform.h"
#include "ui/canned/unitdirbrowserform.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/canned/unitfavormgrform.h"
#include "canneddialogfixture.h"

namespace {

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
using Kelmaride::Util::Node;

// The shape matters to the expected texts below: a folder holding a favourite and a sub-folder,
// then an empty folder, then a favourite at the top. The last name contains markup to show that
// labels do not interpret it.
constexpr char16_t kHeld[] = u"<content><msg tp='834' tm='5'>"
                             u"<dir na='工作'>"
                             u"<favor id='1' na='甲' url='http://a/' oid='o1'/>"
                             u"<dir na='子'><favor id='2' na='乙' url='http://b/' oid='o2'/></dir>"
                             u"</dir>"
                             u"<dir na='空'></dir>"
                             u"<favor id='3' na='丙 &lt;b&gt;' url='https://c/' oid='o3'/>"
                             u"</msg></content>";

// Searches all levels for the exact label and returns the first hit, or null. Labels must be
// unique for the result to be certain, and most callers use it without a null check.
QTreeWidgetItem* ItemOf(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class FavorDialogsTest : public CannedDialogTest
{
protected:
    // An agent without favourites gives an empty string.
    std::string HeldXml() const { return agent.GetFavor() ? agent.GetFavor()->ToXml() : std::string(); }
    std::string Uploaded() { return Last<UploadFavor>(LM_U_CMD_UPLOADFAVOR)->msgContent; }
};

TEST_F(FavorDialogsTest, WithNoFavouritesTheAddDialogShowsTheRootAndAddsAtTheTop)
{
    // Nothing is held, yet the root must be there to be the target for the new favourite.
    TAddFavorForm form(agent);
    EXPECT_EQ(FavorNodes::Outline(form.TreeView_Favor), QStringLiteral("收藏夹\n"));
    EXPECT_EQ(form.Edit_Name->text(), QStringLiteral("新建收藏"));
    EXPECT_EQ(form.Edit_URL->text(), QStringLiteral("http://"));
    form.Edit_Name->setText(" 名 '&<\" ");
    form.Edit_URL->setText(" http://x/?a=1&b=2 ");
    form.Button1Click();
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_UPLOADFAVOR});
    // The blanks around name and address are kept, the special characters are escaped, and id and
    // oid go out empty for a new entry.
    EXPECT_EQ(Uploaded(), "<favor id='' na=' 名 &apos;&amp;&lt;&quot; ' url=' http://x/?a=1&amp;b=2 ' oid='' ></favor>");
}

// Blanks and tabs alone count as empty. The copy must still be empty afterwards, so the check has
// to run before the favourite is added.
TEST_F(FavorDialogsTest, ABlankNameOrUrlIsToldAndSendsNothing)
{
    const struct
    {
        QString name;
        QString url;
        std::u16string told;
    } cases[] = {
        {"  ", "http://x/", u"请输入名称！"},
        {"名", " \t", u"请输入URL！"},
    };
    for (const auto& c : cases) {
        TAddFavorForm form(agent);
        form.Edit_Name->setText(c.name);
        form.Edit_URL->setText(c.url);
        form.Button1Click();
        EXPECT_EQ(Boxes().back(), c.told);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(form.Copy().DirsToXml().empty());
    }
}

// The first OK already puts the favourite into the copy, and the failed upload does not take it
// out. The second OK must therefore update that entry; adding again would upload it twice.
TEST_F(FavorDialogsTest, ASecondOkAfterAFailedUploadSendsTheFavouriteOnce)
{
    Hold<Favor>(kHeld);
    const std::string held = HeldXml();
    TAddFavorForm form(agent);
    EXPECT_EQ(FavorNodes::Outline(form.TreeView_Favor),
              QStringLiteral("收藏夹\n  工作\n    子\n  空\n"));
    form.TreeView_Favor->setCurrentItem(ItemOf(form.TreeView_Favor, "子"));
    form.Edit_Name->setText("新");
    form.Edit_URL->setText("http://n/");
    form.Button1Click();
    // The dialog is disabled while it waits, so a second OK cannot start another upload. A failed
    // answer enables it again.
    EXPECT_FALSE(form.isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    form.reject(); // nothing closes while the answer is awaited
    EXPECT_EQ(form.result(), 0);
    Answer(LM_U_CMD_UPLOADFAVOR, 0);
    EXPECT_EQ(Boxes().back(), u"向服务器保存数据失败，请重试");
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    form.Edit_Name->setText("新名");
    form.Button1Click();
    // The entry appears once, under the sub-folder chosen before the first OK, with the later name
    // and the unchanged address.
    EXPECT_EQ(Uploaded(), "<dir na='工作' ><favor id='1' na='甲' url='http://a/' oid='o1' ></favor>"
                          "<dir na='子' ><favor id='2' na='乙' url='http://b/' oid='o2' ></favor>"
                          "<favor id='' na='新名' url='http://n/' oid='' ></favor></dir></dir>"
                          "<dir na='空' ></dir><favor id='3' na='丙 &lt;b&gt;' url='https://c/' oid='o3' ></favor>");
    Answer(LM_U_CMD_UPLOADFAVOR, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The agent's favourites change only when the server sends them again.
    EXPECT_EQ(HeldXml(), held);
}

TEST_F(FavorDialogsTest, AnAnswerAfterTheDialogHasGoneReachesNothing)
{
    Hold<Favor>(kHeld);
    {
        TAddFavorForm form(agent);
        // The default name and address are not blank, so OK sends without any typing.
        form.Button1Click();
    }
    {
        TFavorMgrForm form(agent);
        form.Button5Click();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Each dialog must take its callback off the agent when it goes; otherwise the answers below
    // would call into a destroyed form.
    EXPECT_FALSE(agent.OnUploadFavorDone);
    Answer(LM_U_CMD_UPLOADFAVOR, 0);
    Answer(LM_U_CMD_UPLOADFAVOR, 1);
    EXPECT_TRUE(shown.empty());
}

// Changes are made in the dialogs before they are cancelled, so the test shows that the edits stay
// in the copy and are dropped with it.
TEST_F(FavorDialogsTest, CancelInEveryDialogSendsNothingAndLeavesTheFavouritesAlone)
{
    Hold<Favor>(kHeld);
    const std::string held = HeldXml();
    {
        TAddFavorForm form(agent);
        form.Button3Click();
        form.Button2->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    {
        TFavorMgrForm form(agent);
        // The chooser stands in for the folder dialog and receives the organiser's copy. Returning
        // nullopt means that no folder was picked, so the move must not happen.
        form.SetFolderChooser([](Favor& copy) -> std::optional<Node*> {
            // The browser's own Cancel: it runs on the copy and picks nothing.
            TDirBrowserForm browser(nullptr, &copy);
            browser.Button2->click();
            EXPECT_EQ(browser.result(), QDialog::Rejected);
            return std::nullopt;
        });
        form.TreeView_Favor->setCurrentItem(ItemOf(form.TreeView_Favor, "丙 <b>"));
        form.Button3Click();
        form.Button1Click();
        // The deletion asks first, so OK is scripted to let it go through on the copy.
        answer = Platform::IDOK;
        form.TreeView_Favor->setCurrentItem(ItemOf(form.TreeView_Favor, "工作"));
        form.Button2Click();
        form.Button6->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(HeldXml(), held);
}

// Each action must change the widget and the underlying record together, so the outline and the
// uploaded XML are both checked.
TEST_F(FavorDialogsTest, TheOrganiserEditsNodeAndRecordTogether)
{
    Hold<Favor>(kHeld);
    TFavorMgrForm form(agent);
    QTreeWidget* tree = form.TreeView_Favor;
    // Unlike the add dialog, the organiser does not show the root, so top-level items are the
    // root's children.
    EXPECT_EQ(FavorNodes::Outline(tree), QStringLiteral("工作\n  甲\n  子\n    乙\n空\n丙 <b>\n"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(ItemOf(tree, "子")->isExpanded());
    EXPECT_EQ(form.Label_Name->text(), QStringLiteral("工作"));

    tree->setCurrentItem(ItemOf(tree, "丙 <b>"));
    EXPECT_EQ(form.Label_Name->text(), QStringLiteral("丙 <b>"));
    EXPECT_EQ(form.Label_URL->text(), QStringLiteral("https://c/"));
    // Plain text format keeps the label from treating the "<b>" in a name as markup.
    EXPECT_EQ(form.Label_Name->textFormat(), Qt::PlainText);

    // Delete asks with the quoted name; Cancel keeps the node.
    tree->setCurrentItem(ItemOf(tree, "空"));
    answer = Platform::IDCANCEL;
    form.Button2Click();
    EXPECT_EQ(Boxes().back(), u"确定要删除\"空\"吗？");
    EXPECT_NE(ItemOf(tree, "空"), nullptr);
    answer = Platform::IDOK;
    tree->setCurrentItem(ItemOf(tree, "工作"));
    form.Button2Click();
    EXPECT_EQ(Boxes().back(), u"确定要删除\"工作\"吗？");
    // Deleting the folder removes what it holds as well: the favourite, the sub-folder and its
    // entry.
    EXPECT_EQ(FavorNodes::Outline(tree), QStringLiteral("空\n丙 <b>\n"));
    form.Button5Click();
    EXPECT_EQ(Uploaded(), "<dir na='空' ></dir><favor id='3' na='丙 &lt;b&gt;' url='https://c/' oid='o3' ></favor>");

    // An edited label renames node and record; a new folder is the selected node's last sibling.
    TFavorMgrForm again(agent);
    // This dialog starts from the full tree again, because the deletion above touched only the
    // first dialog's copy. Setting the item's text takes the same route as editing the label in
    // place.
    ItemOf(again.TreeView_Favor, "甲")->setText(0, "甲'&");
    again.TreeView_Favor->setCurrentItem(ItemOf(again.TreeView_Favor, "乙"));
    again.Button1Click();
    // The new folder becomes the current item, so this renames it. As 乙 was selected, it lies in 子
    // after 乙.
    again.TreeView_Favor->currentItem()->setText(0, "新夹");
    again.Button5Click();
    EXPECT_EQ(Uploaded(), "<dir na='工作' ><favor id='1' na='甲&apos;&amp;' url='http://a/' oid='o1' ></favor>"
                          "<dir na='子' ><favor id='2' na='乙' url='http://b/' oid='o2' ></favor>"
                          "<dir na='新夹' ></dir></dir></dir>"
                          "<dir na='空' ></dir><favor id='3' na='丙 &lt;b&gt;' url='https://c/' oid='o3' ></favor>");
}

TEST_F(FavorDialogsTest, DropsAndFolderMovesChangeViewAndTreeAlike)
{
    Hold<Favor>(kHeld);
    TFavorMgrForm form(agent);
    QTreeWidget* tree = form.TreeView_Favor;
    Node* target = nullptr;
    // The target is captured by reference, so each step below sets it just before asking for a
    // move.
    form.SetFolderChooser([&target](Favor&) -> std::optional<Node*> { return target; });
    const auto content = [&form] { return form.Copy().DirsToXml(); };

    // A drop on a node of another parent, or on itself, changes nothing.
    const std::string before = content();
    EXPECT_FALSE(form.TreeView_Favor->AcceptsDrop(ItemOf(tree, "甲"), ItemOf(tree, "空")));
    form.DropNode(ItemOf(tree, "甲"), ItemOf(tree, "空"));
    form.DropNode(ItemOf(tree, "空"), ItemOf(tree, "空"));
    EXPECT_EQ(content(), before);
    EXPECT_TRUE(form.TreeView_Favor->AcceptsDrop(ItemOf(tree, "丙 <b>"), ItemOf(tree, "工作")));
    // A drop puts the dragged node in front of the target, so the last top-level entry becomes the
    // first.
    form.DropNode(ItemOf(tree, "丙 <b>"), ItemOf(tree, "工作"));
    EXPECT_EQ(FavorNodes::Outline(tree), QStringLiteral("丙 <b>\n工作\n  甲\n  子\n    乙\n空\n"));

    // Into itself or its own sub-folder: refused with the notice.
    tree->setCurrentItem(ItemOf(tree, "工作"));
    for (const char* folder : {"工作", "子"}) {
        target = FavorNodes::NodeOf(ItemOf(tree, folder));
        // Cleared so that the comparison proves exactly one notice for each refused move.
        shown.clear();
        form.Button3Click();
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"目标文件夹不能被移动到源文件夹内部"});
    }
    EXPECT_EQ(FavorNodes::Outline(tree), QStringLiteral("丙 <b>\n工作\n  甲\n  子\n    乙\n空\n"));

    // Into another folder, then back to the root's end.
    target = FavorNodes::NodeOf(ItemOf(tree, "空"));
    // The folder 工作 is still selected from the refused moves, so this moves it into 空 with its
    // content.
    form.Button3Click();
    tree->setCurrentItem(ItemOf(tree, "子"));
    // The target has to be a node of this form's own copy. Copy gives const access while the
    // chooser returns a mutable pointer, hence the cast.
    target = const_cast<Node*>(form.Copy().tree.GetRoot());
    form.Button3Click();
    EXPECT_EQ(FavorNodes::Outline(tree), QStringLiteral("丙 <b>\n空\n  工作\n    甲\n子\n  乙\n"));
    EXPECT_EQ(content(), "<favor id='3' na='丙 &lt;b&gt;' url='https://c/' oid='o3' ></favor>"
                         "<dir na='空' ><dir na='工作' ><favor id='1' na='甲' url='http://a/' oid='o1' ></favor></dir></dir>"
                         "<dir na='子' ><favor id='2' na='乙' url='http://b/' oid='o2' ></favor></dir>");
}

TEST_F(FavorDialogsTest, TheFolderBrowserShowsTheRootAndFoldersOnly)
{
    Hold<Favor>(kHeld);
    TFavorMgrForm form(agent);
    // The browser works on the tree it is given, so the copy is declared first and outlives it.
    auto copy = FavorEdit::CopyOf(agent.GetFavor().get(), "收藏夹");
    TDirBrowserForm browser(&form, copy.get());
    EXPECT_EQ(FavorNodes::Outline(browser.TreeView_Favor), QStringLiteral("收藏夹\n  工作\n    子\n  空\n"));
    // Compares pointers: the browser returns a node of the passed tree itself, which the caller
    // can use as a move target, and the root is selected at the start.
    EXPECT_EQ(browser.GetSelectedNode(), copy->tree.GetRoot());
    EXPECT_TRUE(ItemOf(browser.TreeView_Favor, "工作")->isExpanded());
    browser.TreeView_Favor->setCurrentItem(ItemOf(browser.TreeView_Favor, "子"));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "子");
}

} // namespace
