/*
 * Covers a message that holds a list of file records, in both directions: child elements parsed
 * into records, records written back as XML, and copying and removal within the list. Render
 * flattens a list into one string, so a single comparison checks count, order and field values.
 * Item builds the records that the tests hand to AddItem by unique_ptr. Parsing goes through
 * ParsesInto, which reports a broken reading rule as false and leaves the message open to
 * inspection afterwards.
 */
#include "comm/down/fuf.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

// "fid|fna|fsz|oid" for each record, separated by blanks.
std::string Render(const FUFList& list)
{
    std::string text;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const FUFItem& item = *list.GetItem(i);
        // A record without texts still leaves a trace, "||0|" for size 0, so an unexpected empty
        // record cannot go unnoticed in a comparison.
        text += (i == 0 ? "" : " ") + item.fid + "|" + item.fna + "|" + std::to_string(item.fsz) + "|" + item.oid;
    }
    return text;
}

std::unique_ptr<FUFItem> Item(std::string fid, std::string fna, std::int32_t fsz, std::string oid)
{
    auto item = std::make_unique<FUFItem>();
    item->fid = std::move(fid);
    item->fna = std::move(fna);
    item->fsz = fsz;
    item->oid = std::move(oid);
    return item;
}

TEST(FUF, ParseReadsOneRecordPerChild)
{
    struct Row
    {
        const char* name;
        std::string body;
        bool parses;
        std::string list;
    };
    // Only fsz can fail a record here; absent texts are read as empty. A sign is accepted, so '+0'
    // gives 0, while 2147483648 is one more than a 32-bit integer holds and fails.
    const Row rows[] = {
        {"no children", "", true, ""},
        {"three, names not examined",
         "<fuf fid='1' fna='a.doc' fsz='10' oid='9'/><x fid='2' fna='报价.xls' fsz='-3'/><f fsz='+0'>ignored</f>", true,
         "1|a.doc|10|9 2|报价.xls|-3| ||0|"},
        {"the second without a size fails after the first", "<f fid='1' fsz='1'/><f fid='2'/><f fid='3' fsz='3'/>",
         false, "1||1|"},
        {"a size that is no integer fails", "<f fid='1' fsz='1k'/>", false, ""},
        {"a size beyond 32 bits fails", "<f fid='1' fsz='2147483648'/>", false, ""},
        {"references resolved", "<f fid='&apos;' fna='a&amp;b.txt' fsz='1' oid='&lt;'/>", true, "'|a&b.txt|1|<"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FUF fuf;
        EXPECT_EQ(ParsesInto(fuf, "", row.body), row.parses);
        // Checked for failing rows too: records before the bad child stay, the bad one is not
        // added and reading stops there. With sizes 1, absent, 3 only "1||1|" remains.
        EXPECT_EQ(Render(fuf.items), row.list);
    }
}

TEST(FUF, WritesEachRecordEscaped)
{
    struct Row
    {
        const char* name;
        std::string fid, fna;
        std::int32_t fsz;
        std::string oid;
        std::string written;
    };
    const Row rows[] = {
        {"plain", "5", "a.doc", 1024, "9", "<fuf fid='5' fna='a.doc' fsz='1024' oid='9' ></fuf>"},
        {"Chinese unchanged", "6", "价格表 2024.xls", -1, "",
         "<fuf fid='6' fna='价格表 2024.xls' fsz='-1' oid='' ></fuf>"},
        {"apostrophe, ampersand and less-than escaped", "a'b", "O'Brien & <co>.pdf", 0, "\"",
         "<fuf fid='a&apos;b' fna='O&apos;Brien &amp; &lt;co&gt;.pdf' fsz='0' oid='&quot;' ></fuf>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FUF fuf;
        fuf.items.AddItem(Item(row.fid, row.fna, row.fsz, row.oid));
        // The match is exact, including the empty oid attribute, the blank before '>' and the
        // separate closing tag.
        EXPECT_EQ(fuf.ItemsToXml(), row.written);

        FUF readBack;
        // The written element is repeated to show that several records can stand side by side and
        // that equal ones are not merged: fid 5 written twice reads back as two records.
        ASSERT_TRUE(ParsesInto(readBack, "", fuf.ItemsToXml() + fuf.ItemsToXml()));
        const std::string one = row.fid + "|" + row.fna + "|" + std::to_string(row.fsz) + "|" + row.oid;
        EXPECT_EQ(Render(readBack.items), one + " " + one);
    }
}

TEST(FUF, AssignCopiesIntoRecordsOfItsOwn)
{
    FUF source;
    source.items.AddItem(Item("1", "a.doc", 10, "9"));
    source.items.AddItem(Item("2", "b.doc", 20, "8"));
    FUF target;
    // The old record makes the test tell replacing from appending: after Assign it must be gone.
    target.items.AddItem(Item("0", "old", 0, "0"));

    target.Assign(&source);
    EXPECT_EQ(Render(target.items), "1|a.doc|10|9 2|b.doc|20|8");
    for (std::size_t i = 0; i < source.items.Count(); ++i) {
        EXPECT_NE(target.items.GetItem(i), source.items.GetItem(i));
    }
    // Changing the source after the copy shows that the target shares no record with it.
    source.items.GetItem(0)->fna = "changed";
    EXPECT_EQ(target.items.GetItem(0)->fna, "a.doc");

    // A null source and the target itself both leave the list as it was. Self-assignment needs
    // this check because clearing the target before copying would also empty the source.
    target.Assign(nullptr);
    EXPECT_EQ(Render(target.items), "1|a.doc|10|9 2|b.doc|20|8");
    target.Assign(&target);
    EXPECT_EQ(Render(target.items), "1|a.doc|10|9 2|b.doc|20|8");
}

TEST(FUFList, OperationsDropExactlyTheirRecords)
{
    // Belongs to no list and lives on the stack, so RemoveItem must neither drop a record for it
    // nor try to delete it. It is declared before the rows because one lambda captures it by
    // reference.
    FUFItem stranger;
    struct Row
    {
        const char* name;
        std::function<void(FUFList&)> operation;
        std::string remaining;
    };
    const Row rows[] = {
        {"delete at the middle", [](FUFList& list) { list.DeleteAt(1); }, "a||0| c||0|"},
        {"remove a held record", [](FUFList& list) { list.RemoveItem(list.GetItem(2)); }, "a||0| b||0|"},
        {"remove a record held elsewhere", [&](FUFList& list) { list.RemoveItem(&stranger); }, "a||0| b||0| c||0|"},
        {"remove null", [](FUFList& list) { list.RemoveItem(nullptr); }, "a||0| b||0| c||0|"},
        {"clear", [](FUFList& list) { list.ClearItems(); }, ""},
        {"delete beyond the end", [](FUFList& list) { EXPECT_THROW(list.DeleteAt(3), std::out_of_range); },
         "a||0| b||0| c||0|"},
        {"get beyond the end", [](FUFList& list) { EXPECT_THROW(list.GetItem(3), std::out_of_range); },
         "a||0| b||0| c||0|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FUFList list;
        for (const char* fid : {"a", "b", "c"}) {
            list.AddItem(Item(fid, "", 0, ""));
        }
        // The throwing rows catch their exception inside the lambda, so the comparison below still
        // runs and shows that a rejected index, 3 in a list of three, changes nothing.
        row.operation(list);
        EXPECT_EQ(Render(list), row.remaining);
    }
}

} // namespace
