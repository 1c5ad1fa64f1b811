/*
 * Checks the rules behind the file dialog on plain lists and real files, with no form or agent.
 * CheckFile decides whether a chosen path may be added, HasRoom whether the list can take another
 * entry, FileNameOf cuts the name out of a path, and DeleteContent writes the entries that remain
 * after a delete. The fixture supplies a list and a scratch folder, and the tests of pure text do
 * without it.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/down/fuf.h"
#include "ui/canned/fufrules.h"

namespace {

using namespace Kelmaride::Quorlex;
using FufRules::AddCheck;

// The strings are taken by value and moved in, and the caller hands the finished item over to the
// list.
std::unique_ptr<FUFItem> Item(std::string fid, std::string fna, std::int32_t fsz = 1, std::string oid = "o")
{
    auto item = std::make_unique<FUFItem>();
    item->fid = std::move(fid);
    item->fna = std::move(fna);
    item->fsz = fsz;
    item->oid = std::move(oid);
    return item;
}

class FufRulesTest : public ::testing::Test
{
protected:
    FufRulesTest() { std::filesystem::create_directories(folder); }
    ~FufRulesTest() override { std::filesystem::remove_all(folder); }

    std::string File(const std::string& name, std::size_t bytes)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path.string();
    }

    // Named after the running test, so tests run side by side in separate processes do not remove
    // each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("fufrules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FUF list;
};

TEST_F(FufRulesTest, AChosenFileIsCheckedForRoomNameSizeAndReadability)
{
    list.items.AddItem(Item("1", "Report.txt"));
    const std::string unreadable = File("locked.txt", 10);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Permission bits do not stop root, so the expected result for the locked file depends on who
    // runs the test.
    const bool runsAsRoot = std::ifstream(unreadable).good();
    // The limit is inclusive: 5'242'880 bytes pass and 5'242'881 do not, while an empty file is
    // fine. Names are compared with their case, so report.TXT may stand beside Report.txt.
    const struct
    {
        const char* what;
        std::string path;
        AddCheck expected;
    } cases[] = {
        {"exactly 5 MiB", File("big.bin", 5'242'880), AddCheck::Ok},
        {"one byte more", File("bigger.bin", 5'242'881), AddCheck::TooLarge},
        {"an empty file", File("empty.txt", 0), AddCheck::Ok},
        {"a listed name", File("Report.txt", 1), AddCheck::Duplicate},
        {"the listed name in other case", File("report.TXT", 1), AddCheck::Ok},
        {"a missing file", (folder / "missing.txt").string(), AddCheck::Unreadable},
        {"a folder", folder.string(), AddCheck::Unreadable},
        {"a file without read permission", unreadable, runsAsRoot ? AddCheck::Ok : AddCheck::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FufRules::CheckFile(list, c.path), c.expected);
    }
}

TEST_F(FufRulesTest, TheTenthFileFillsTheList)
{
    // Nine entries leave room for exactly one more. Once the tenth is in, even a small file with a
    // new name is refused as TooMany.
    for (int index = 0; index < 9; ++index)
        list.items.AddItem(Item(std::to_string(index), "f" + std::to_string(index)));
    EXPECT_TRUE(FufRules::HasRoom(list));
    EXPECT_EQ(FufRules::CheckFile(list, File("tenth.txt", 3)), AddCheck::Ok);
    list.items.AddItem(Item("9", "tenth.txt"));
    EXPECT_FALSE(FufRules::HasRoom(list));
    EXPECT_EQ(FufRules::CheckFile(list, File("eleventh.txt", 3)), AddCheck::TooMany);
}

// A path without a slash is a name already, and one that ends in a slash has an empty name.
TEST(FufRules, TheNameIsThePartAfterTheLastSlash)
{
    EXPECT_EQ(FufRules::FileNameOf("/home/op/文件 a.txt"), "文件 a.txt");
    EXPECT_EQ(FufRules::FileNameOf("plain.txt"), "plain.txt");
    EXPECT_EQ(FufRules::FileNameOf("/tmp/dir/"), "");
}

// The argument is the index of the entry to leave out. Names and oid are escaped on the way, so
// o&p becomes o&amp;p.
TEST(FufRules, TheDeleteContentListsTheRemainingFilesAndLeavesTheListWhole)
{
    FUF list;
    list.items.AddItem(Item("a1", "价目表.txt", 10, "op"));
    list.items.AddItem(Item("b2", "x'&<\">.txt", 20, "o&p"));
    list.items.AddItem(Item("c3", "last.txt", 30, "op"));
    const struct
    {
        std::size_t removed;
        std::string content;
    } cases[] = {
        {0, "<fuf fid='b2' fna='x&apos;&amp;&lt;&quot;&gt;.txt' fsz='20' oid='o&amp;p' ></fuf>"
            "<fuf fid='c3' fna='last.txt' fsz='30' oid='op' ></fuf>"},
        {1, "<fuf fid='a1' fna='价目表.txt' fsz='10' oid='op' ></fuf><fuf fid='c3' fna='last.txt' fsz='30' oid='op' ></fuf>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        EXPECT_EQ(FufRules::DeleteContent(list, c.removed), c.content);
    }
    // DeleteContent only reads: the count stays 3 and the stored name stays unescaped.
    EXPECT_EQ(list.items.Count(), 3u);
    EXPECT_EQ(list.items.GetItem(1)->fna, "x'&<\">.txt");

    FUF last;
    last.items.AddItem(Item("z", "only.txt"));
    EXPECT_EQ(FufRules::DeleteContent(last, 0), "");
}

} // namespace
