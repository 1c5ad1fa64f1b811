/*
 * Checks the editing rules for favourites without any dialog: copying the held tree, renaming,
 * moving, dropping, adding and uploading. Most tests make a fresh copy, apply one edit and compare
 * the whole upload text, so an unwanted change anywhere in the tree shows up. The expected texts
 * are put together from string pieces for the nodes of the held tree. The last test also follows
 * the upload object, which binds a callback on the agent and must release it after the answer or
 * at its own end.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/agentcommandfixture.h"
#include "business/chatinfo.h"
#include "comm/down/favor.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/lmupcommanddefine.h"
#include "platform/text.h"
#include "ui/canned/favoredit.h"

namespace {

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
using Kelmaride::Util::Node;

// Names, URLs, ids and owner ids hold what XML must escape, and Chinese.
constexpr char16_t kHeld[] = u"<content><msg tp='834' tm='5'>"
                             u"<dir na='工作 &apos;&amp;&lt;&quot;'>"
                             u"<favor id='1' na='甲 &amp;' url='http://a/?x=1&amp;y=&quot;2&quot;' oid='o&lt;1'/>"
                             u"<dir na='子'><favor id='2' na='乙' url='http://b/' oid='o2'/></dir>"
                             u"</dir>"
                             u"<dir na='空'></dir>"
                             u"<favor id='3' na='丙' url='https://c/' oid='o3'/>"
                             u"</msg></content>";

// Returns a new tree on each call, so no test sees another's edits.
std::unique_ptr<Favor> Held()
{
    auto favor = std::make_unique<Favor>();
    favor->LoadFromXml(kHeld);
    return favor;
}

// The node at the path of child indexes below the root.
Node* At(Favor& favor, std::vector<int> path)
{
    // An empty path yields the root, as the move table uses it. A wrong index throws from at().
    // Indexes refer to the tree as it is now, so an edit can make an earlier path point to another
    // node.
    Node* node = favor.tree.GetRoot();
    for (const int index : path)
        node = node->GetChildren().at(static_cast<std::size_t>(index)).get();
    return node;
}

// This piece leaves its folder open. The whole held tree is kWork + kA + kSub + "</dir>" + kEmpty
// + kC, and an edit shows as a change in that sum.
const std::string kWork = "<dir na='工作 &apos;&amp;&lt;&quot;' >";
const std::string kA = "<favor id='1' na='甲 &amp;' url='http://a/?x=1&amp;y=&quot;2&quot;' oid='o&lt;1' ></favor>";
const std::string kSub = "<dir na='子' ><favor id='2' na='乙' url='http://b/' oid='o2' ></favor></dir>";
const std::string kEmpty = "<dir na='空' ></dir>";
const std::string kC = "<favor id='3' na='丙' url='https://c/' oid='o3' ></favor>";

TEST(FavorEdit, TheCopyIsTheHeldTreeUnderTheNamedRootAndLeavesTheHeldOneAlone)
{
    const auto held = Held();
    const std::string before = held->ToXml();
    auto copy = FavorEdit::CopyOf(held.get(), "收藏夹");
    EXPECT_EQ(copy->tree.GetRoot()->GetName(), "收藏夹");
    EXPECT_EQ(copy->DirsToXml(), kWork + kA + kSub + "</dir>" + kEmpty + kC);
    // Changes the copy in two ways, by a rename and a removal; if the two trees shared nodes, the
    // held XML would differ afterwards.
    FavorEdit::Rename(*At(*copy, {0}), "x");
    At(*copy, {2})->Remove();
    EXPECT_EQ(held->ToXml(), before);

    // A null source stands for an agent without favourites and gives a root without children. The
    // root's name is not part of the uploaded content, so the text is empty.
    const auto none = FavorEdit::CopyOf(nullptr, "收藏夹");
    EXPECT_TRUE(none->tree.GetRoot()->GetChildren().empty());
    EXPECT_EQ(none->DirsToXml(), "");
}

TEST(FavorEdit, EachEditGivesTheExactUploadContent)
{
    const struct
    {
        const char* edit;
        // The lambdas capture nothing, so they convert to plain function pointers and each row
        // gets its tree as an argument.
        void (*apply)(Favor&);
        std::string content;
    } cases[] = {
        {"add a favourite with hostile text into a sub-folder",
         [](Favor& f) { f.NewFavor(At(f, {0, 1}), "", " 名 '&<\" ", " http://d/?a=1&b=<2> ", ""); },
         kWork + kA + "<dir na='子' ><favor id='2' na='乙' url='http://b/' oid='o2' ></favor>"
                      "<favor id='' na=' 名 &apos;&amp;&lt;&quot; ' url=' http://d/?a=1&amp;b=&lt;2&gt; ' oid='' ></favor>"
                      "</dir></dir>" +
             kEmpty + kC},
        {"new folder at the top", [](Favor& f) { f.NewDir(f.tree.GetRoot(), "新建文件夹"); },
         kWork + kA + kSub + "</dir>" + kEmpty + kC + "<dir na='新建文件夹' ></dir>"},
        {"rename a folder and a favourite",
         [](Favor& f) {
             // Renaming moves no node, so both paths still hold for the second call. The new name
             // is escaped when written, not when stored.
             FavorEdit::Rename(*At(f, {1}), "改'&<\"");
             FavorEdit::Rename(*At(f, {2}), "丁");
         },
         kWork + kA + kSub + "</dir><dir na='改&apos;&amp;&lt;&quot;' ></dir>" +
             "<favor id='3' na='丁' url='https://c/' oid='o3' ></favor>"},
        {"move a favourite into a folder", [](Favor& f) { FavorEdit::MoveToFolder(*At(f, {2}), *At(f, {1})); },
         kWork + kA + kSub + "</dir><dir na='空' >" + kC + "</dir>"},
        {"drop a folder before its sibling", [](Favor& f) { FavorEdit::DropBefore(*At(f, {2}), *At(f, {0})); },
         kC + kWork + kA + kSub + "</dir>" + kEmpty},
        {"delete a folder with what it holds", [](Favor& f) { At(f, {0})->Remove(); }, kEmpty + kC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // The held tree is a temporary that is gone after this statement, so the copy must own
        // everything it contains.
        auto copy = FavorEdit::CopyOf(Held().get(), "收藏夹");
        c.apply(*copy);
        EXPECT_EQ(copy->DirsToXml(), c.content);
    }
}

// A drop reorders nodes under one parent, while a folder move may change the parent. A refused
// move must return false and also leave the content exactly as it was.
TEST(FavorEdit, MovesKeepToSiblingsAndNeverPutAFolderInsideItself)
{
    // Paths below the root; the expected content uses the short names of the held tree's nodes.
    const struct
    {
        const char* move;
        bool drop; // a drag and drop; else a move to a folder
        std::vector<int> node;
        std::vector<int> target; // empty: the root
        bool moved;
        std::string content;
    } cases[] = {
        {"drop before a sibling", true, {2}, {1}, true, kWork + kA + kSub + "</dir>" + kC + kEmpty},
        {"drop on itself", true, {1}, {1}, false, kWork + kA + kSub + "</dir>" + kEmpty + kC},
        {"drop on a node of another parent", true, {0, 0}, {1}, false, kWork + kA + kSub + "</dir>" + kEmpty + kC},
        {"drop on a child of its sibling", true, {2}, {0, 1}, false, kWork + kA + kSub + "</dir>" + kEmpty + kC},
        {"folder into itself", false, {0}, {0}, false, kWork + kA + kSub + "</dir>" + kEmpty + kC},
        {"folder into its own sub-folder", false, {0}, {0, 1}, false, kWork + kA + kSub + "</dir>" + kEmpty + kC},
        {"sub-folder to the root's end", false, {0, 1}, {}, true, kWork + kA + "</dir>" + kEmpty + kC + kSub},
        {"folder into another folder", false, {0}, {1}, true, "<dir na='空' >" + kWork + kA + kSub + "</dir></dir>" + kC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        auto copy = FavorEdit::CopyOf(Held().get(), "收藏夹");
        // Both nodes are looked up before the move, because moving shifts the child indexes that
        // the paths rely on.
        Node* node = At(*copy, c.node);
        Node* target = At(*copy, c.target);
        EXPECT_EQ(c.drop ? FavorEdit::DropBefore(*node, *target) : FavorEdit::MoveToFolder(*node, *target), c.moved);
        EXPECT_EQ(copy->DirsToXml(), c.content);
    }
    auto copy = FavorEdit::CopyOf(Held().get(), "收藏夹");
    // MayDrop asks only for a common parent here, so a node may be dropped on itself; the table
    // shows that DropBefore then returns false and changes nothing.
    EXPECT_TRUE(FavorEdit::MayDrop(*At(*copy, {1}), *At(*copy, {1})));
    EXPECT_FALSE(FavorEdit::MayDrop(*At(*copy, {0, 0}), *At(*copy, {1})));
    // The path {0, 1, 0} is two levels below {0}, so the check has to climb past the direct
    // parent. In the next line the nodes are siblings, and neither holds the other.
    EXPECT_TRUE(FavorEdit::IsSelfOrBelow(*At(*copy, {0}), At(*copy, {0, 1, 0})));
    EXPECT_FALSE(FavorEdit::IsSelfOrBelow(*At(*copy, {0, 1}), At(*copy, {0, 0})));
}

// The adder remembers the node it made, so one adder serves one favourite.
TEST(FavorEdit, TheAddedFavouriteIsMadeOnceAndALaterOkUpdatesIt)
{
    auto copy = FavorEdit::CopyOf(Held().get(), "收藏夹");
    FavorEdit::FavorAdder adder;
    Node* first = adder.Apply(*copy, *At(*copy, {1}), "新建收藏", "http://x/");
    // The second call names another folder, title and address. The same node moves from 空 to the
    // root's end and takes the new values, so 空 is empty again in the expected text.
    Node* again = adder.Apply(*copy, *copy->tree.GetRoot(), "改名", "http://y/");
    EXPECT_EQ(first, again);
    EXPECT_EQ(copy->DirsToXml(), kWork + kA + kSub + "</dir>" + kEmpty + kC +
                                     "<favor id='' na='改名' url='http://y/' oid='' ></favor>");
    EXPECT_EQ(again->GetName(), "改名");
}

class FavorUploadTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the recorded commands are released while the agent
    // is still there.
    ~FavorUploadTest() override { sent.clear(); }
    // Answers the most recent upload and then removes its emptied slot, so sent holds unanswered
    // commands only.
    void Answer(std::int32_t result)
    {
        ASSERT_FALSE(sent.empty());
        agent.LMUpResponseHander(std::make_unique<LMUpResponse>(std::move(sent.back()), result));
        sent.pop_back();
    }

    // These come before the agent because its controller refers to them: they must exist first and
    // outlast it.
    std::vector<std::unique_ptr<LMUpMessage>> sent;
    bool refuse = false;
    BusinessAgent agent{[this](BusinessAgent&) {
        return std::make_unique<AgentCommandTesting::RecordingController>(sent, refuse);
    }};
};

TEST_F(FavorUploadTest, TheAnswerReachesTheUploadOnceAndNothingAfterItsEnd)
{
    auto copy = FavorEdit::CopyOf(Held().get(), "收藏夹");
    std::vector<bool> answers;
    {
        FavorEdit::FavorUpload upload(agent);
        upload.Start(*copy, [&answers](bool ok) { answers.push_back(ok); });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->command, LM_U_CMD_UPLOADFAVOR);
        EXPECT_EQ(static_cast<const UploadFavor&>(*sent[0]).msgContent, copy->DirsToXml());
        EXPECT_TRUE(upload.Waiting());
        // A failure ends the waiting just as a success does. The agent's callback is released, and
        // the same upload object can start again.
        Answer(0);
        EXPECT_FALSE(upload.Waiting());
        EXPECT_FALSE(agent.OnUploadFavorDone);
        // A second answer to the same upload finds nothing bound.
        upload.Start(*copy, [&answers](bool ok) { answers.push_back(ok); });
        Answer(1);
        EXPECT_EQ(answers, (std::vector<bool>{false, true}));

        // Left unanswered on purpose: the upload object goes at the end of this block while its
        // command is still out.
        upload.Start(*copy, [&answers](bool ok) { answers.push_back(ok); });
    }
    EXPECT_FALSE(agent.OnUploadFavorDone);
    // The late success must not be added, so the count stays at the two answers received before.
    Answer(1);
    EXPECT_EQ(answers.size(), 2u);
}

} // namespace
