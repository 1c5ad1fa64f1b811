/*
 * Runs single edits of CannedTreeEditor on a loaded tree and checks the tree afterwards in two
 * ways. Outline draws the nested lists as text, which shows order and nesting, while
 * ExpectOwnersHold checks that the owner pointers followed the move, which the text can't show.
 * The last test builds a CannedUrl tree from nothing through the same editor template and compares
 * the XML written from it.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "ui/canned/cannedtreeeditor.h"

namespace {

using namespace Kelmaride::Quorlex;
using Editor = CannedTreeEditor<FAQ>;
using Move = CannedFolderMove;

// The root's entries r1 r2; folder A with entry a1 and sub-folder A1 (entry x); folder B (entry b1).
constexpr char16_t kFixture[] = u"<content><msg tp='816' tm='1' ver='1'>"
                                u"<faq id='1' ft='r1' oid='o'>t1</faq><faq id='2' ft='r2' oid='o'>t2</faq>"
                                u"<dir na='A'><faq id='3' ft='a1' oid='o'>ta</faq>"
                                u"<dir na='A1'><faq id='4' ft='x' oid='o'>tx</faq></dir></dir>"
                                u"<dir na='B'><faq id='5' ft='b1' oid='o'>tb</faq></dir>"
                                u"</msg></content>";

// Names only, in upload order: "[A ...]" a folder, a bare name an entry.
std::string Outline(const FAQ::FAQDirItem& dir, bool root)
{
    std::string out = root ? "" : "[" + dir.na;
    // The blank is left out after a bare "[" so that an entry in a nameless folder reads "[n]"; in
    // folder A the text grows from "[A" to "[A a1".
    for (const auto& item : dir.items)
        out += (out.empty() || out.back() == '[' ? "" : " ") + item->ft;
    for (const auto& sub : dir.dirs)
        out += (out.empty() ? "" : " ") + Outline(*sub, false);
    return root ? out : out + "]";
}

std::string Outline(const FAQ& faq)
{
    std::string out;
    // Entries and folders outside a named top folder sit in one root with an empty name, drawn
    // without brackets. Further roots follow after " | ".
    for (const auto& root : faq.dirs)
        out += (out.empty() ? "" : " | ") + Outline(*root, root->na.empty());
    return out;
}

// Every folder and entry is held by the list its owner names.
void ExpectOwnersHold(const FAQ::FAQDirItem& dir)
{
    // The owner is the address of the list that holds the item, so an item moved to another list
    // must get a new owner. The folder passed in is not checked itself; that is left to the
    // caller.
    for (const auto& item : dir.items)
        EXPECT_EQ(item->owner, &dir.items) << item->ft;
    for (const auto& sub : dir.dirs) {
        EXPECT_EQ(sub->owner, &dir.dirs) << sub->na;
        ExpectOwnersHold(*sub);
    }
}

struct Fixture
{
    // The editor is built on the still empty faq and the tree is loaded after that, so the editor
    // has to work on the faq itself, not on a copy. Keep faq declared before editor, which is
    // initialised from it.
    Fixture() { faq.LoadFromXml(kFixture); }
    FAQ::FAQDirItem& Root() { return *faq.dirs.front(); }
    // The accessors go by position, not by name: once B has moved to the top, A() returns B. Fetch
    // the references before the edit.
    FAQ::FAQDirItem& A() { return *Root().dirs[0]; }
    FAQ::FAQDirItem& A1() { return *A().dirs[0]; }
    FAQ::FAQDirItem& B() { return *Root().dirs[1]; }
    FAQ::FAQItem& R(std::size_t index) { return *Root().items[index]; }
    FAQ faq;
    Editor editor{faq};
};

TEST(CannedTreeEditor, EachEditLeavesTheListsAndOwnersAsTheTreeShowsThem)
{
    const struct
    {
        const char* name;
        // Returns true when the editor answered as expected. Moves that must be refused are
        // negated, and edits whose result isn't looked at return true outright.
        std::function<bool(Fixture&)> edit;
        // Top, Before and Bottom place a folder in the list its target is in, Child in the
        // target's own list. So A1 moved to the Bottom of A leaves A and lands behind B, and A
        // can't go to the Top of A1, since that list is inside A.
        std::string outline;
    } cases[] = {
        {"new folder after a folder", [](Fixture& f) { return f.editor.NewFolder(&f.A(), "N") != nullptr; },
         "r1 r2 [A a1 [A1 x]] [B b1] [N]"},
        {"new folder with none selected", [](Fixture& f) { return f.editor.NewFolder(nullptr, "N") != nullptr; },
         "r1 r2 [A a1 [A1 x]] [B b1] | [N]"},
        {"new sub-folder", [](Fixture& f) { return f.editor.NewSubFolder(f.A(), "N") != nullptr; },
         "r1 r2 [A a1 [A1 x] [N]] [B b1]"},
        {"new entry", [](Fixture& f) { return f.editor.NewEntry(f.B(), "n", "tn") != nullptr; },
         "r1 r2 [A a1 [A1 x]] [B b1 n]"},
        {"delete a folder", [](Fixture& f) { f.editor.Delete(f.A()); return true; }, "r1 r2 [B b1]"},
        {"delete an entry", [](Fixture& f) { f.editor.Delete(f.R(0)); return true; }, "r2 [A a1 [A1 x]] [B b1]"},
        {"entry into a folder", [](Fixture& f) { f.editor.MoveEntryInto(f.R(0), f.A1()); return true; },
         "r2 [A a1 [A1 x r1]] [B b1]"},
        {"entry before an entry", [](Fixture& f) { return f.editor.MoveEntryBefore(*f.A1().items[0], f.R(1)); },
         "r1 x r2 [A a1 [A1]] [B b1]"},
        {"entry on itself", [](Fixture& f) { return !f.editor.MoveEntryBefore(f.R(1), f.R(1)); },
         "r1 r2 [A a1 [A1 x]] [B b1]"},
        {"folder to top", [](Fixture& f) { return f.editor.MoveFolder(f.B(), f.A(), Move::Top); },
         "r1 r2 [B b1] [A a1 [A1 x]]"},
        {"folder before", [](Fixture& f) { return f.editor.MoveFolder(f.A1(), f.B(), Move::Before); },
         "r1 r2 [A a1] [A1 x] [B b1]"},
        {"folder to bottom", [](Fixture& f) { return f.editor.MoveFolder(f.A1(), f.A(), Move::Bottom); },
         "r1 r2 [A a1] [B b1] [A1 x]"},
        {"folder as child", [](Fixture& f) { return f.editor.MoveFolder(f.B(), f.A1(), Move::Child); },
         "r1 r2 [A a1 [A1 x [B b1]]]"},
        {"folder on itself", [](Fixture& f) { return !f.editor.MoveFolder(f.A(), f.A(), Move::Child); },
         "r1 r2 [A a1 [A1 x]] [B b1]"},
        {"folder into its descendant", [](Fixture& f) { return !f.editor.MoveFolder(f.A(), f.A1(), Move::Child); },
         "r1 r2 [A a1 [A1 x]] [B b1]"},
        {"folder before its descendant", [](Fixture& f) { return !f.editor.MoveFolder(f.A(), f.A1(), Move::Top); },
         "r1 r2 [A a1 [A1 x]] [B b1]"},
    };
    for (const auto& [name, edit, outline] : cases) {
        SCOPED_TRACE(name);
        // Edits change the tree, so each case starts from a fresh one.
        Fixture fixture;
        EXPECT_TRUE(edit(fixture));
        EXPECT_EQ(Outline(fixture.faq), outline);
        for (const auto& root : fixture.faq.dirs) {
            // Covers the roots, which ExpectOwnersHold leaves out, including the second one that
            // NewFolder(nullptr) adds.
            EXPECT_EQ(root->owner, &fixture.faq.dirs);
            ExpectOwnersHold(*root);
        }
    }
}

TEST(CannedTreeEditor, TheUploadTextEscapesEveryFieldAndWritesNewEntriesWithEmptyIds)
{
    CannedUrl urls;
    CannedTreeEditor<CannedUrl> editor(urls);
    CannedUrl::CannedUrlDirItem* folder = editor.NewFolder(nullptr, "售后 <'&\">");
    editor.NewEntry(*folder, "标题 <'&\">", "http://x/?a=1&b=\"<'>\"");
    CannedUrl::CannedUrlDirItem* nameless = editor.NewSubFolder(*folder, "");
    editor.NewEntry(*nameless, "n", "http://n");
    // Attributes stand in apostrophes, so a name has all five special characters escaped. In the
    // text of an entry quotes and apostrophes stay as they are, and only &, < and > are replaced:
    // "a=1&b" becomes "a=1&amp;b". A nameless folder below another is still written as a dir of
    // its own.
    EXPECT_EQ(urls.DirsToXml(),
              "<dir na='售后 &lt;&apos;&amp;&quot;&gt;' >"
              "<url id='' na='标题 &lt;&apos;&amp;&quot;&gt;' oid='' >http://x/?a=1&amp;b=\"&lt;'&gt;\"</url>"
              "<dir na='' ><url id='' na='n' oid='' >http://n</url></dir></dir>");
}

} // namespace
