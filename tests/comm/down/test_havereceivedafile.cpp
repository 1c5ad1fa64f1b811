/*
 * Checks which attributes of a received-file message are mandatory and in what order they are
 * read. Each row parses one attribute list through ParsesInto and compares all eight fields, after
 * failures as well, so the fields still at their defaults show where reading stopped.
 */
#include "comm/down/havereceivedafile.h"

#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "test_sessiondownmessage_fixture.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(HaveReceivedAFile, RequiresPtpFszAndActInTheirReadOrder)
{
    // pid, ptp, fid, fna, furl, fsz, ftp, act
    using Fields = std::tuple<std::string, std::int32_t, std::string, std::string, std::string, std::int32_t,
                              std::string, std::int32_t>;
    struct Row
    {
        const char* name;
        const char* attributes;
        bool parses;
        Fields expected;
    };
    // The failing rows pin down the order. Without ptp even the given pid stays empty, so ptp is
    // checked before pid is stored. Without fsz the given ftp stays empty while furl is filled,
    // and without act everything else is kept. Absent texts do not fail the message.
    const Row rows[] = {
        {"all present",
         "pid='v1' ptp='2' fid='f1' fna='图.png' furl='http://f/1?a&amp;b' fsz='2048' ftp='image' act='1'",
         true,
         {"v1", 2, "f1", "图.png", "http://f/1?a&b", 2048, "image", 1}},
        {"texts absent", "ptp='4' fsz='0' act='0'", true, {"", 4, "", "", "", 0, "", 0}},
        {"ptp absent",
         "pid='v1' fid='f1' fna='a' furl='u' fsz='1' ftp='t' act='1'",
         false,
         {"", 0, "", "", "", 0, "", 0}},
        {"ptp not a number", "pid='v1' ptp='visitor' fsz='1' act='1'", false, {"", 0, "", "", "", 0, "", 0}},
        {"fsz absent",
         "pid='v1' ptp='5' fid='f1' fna='a' furl='u' ftp='t' act='1'",
         false,
         {"v1", 5, "f1", "a", "u", 0, "", 0}},
        {"fsz not a number",
         "pid='v1' ptp='5' fid='f1' fna='a' furl='u' fsz='2k' ftp='t' act='1'",
         false,
         {"v1", 5, "f1", "a", "u", 0, "", 0}},
        {"act absent",
         "pid='v1' ptp='5' fid='f1' fna='a' furl='u' fsz='1' ftp='t'",
         false,
         {"v1", 5, "f1", "a", "u", 1, "t", 0}},
        {"act not a number", "pid='v1' ptp='5' fsz='1' ftp='t' act='send'", false, {"v1", 5, "", "", "", 1, "t", 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HaveReceivedAFile message;
        EXPECT_EQ(ParsesInto(message, row.attributes), row.parses);
        // std::tie compares the fields by reference in the order of Fields, so the two lists must
        // be kept in step.
        EXPECT_EQ(std::tie(message.pid, message.ptp, message.fid, message.fna, message.furl, message.fsz, message.ftp,
                           message.act),
                  row.expected);
    }
}

} // namespace
