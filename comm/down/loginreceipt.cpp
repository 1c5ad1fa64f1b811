/*
 * Reads the two messages that carry an operator's rights and decodes the rights text into an array
 * of flags. Both Parse methods read their plain attributes first and then pass "plg" to
 * DecodeRights, which checks it against one table of codes. Only the login receipt asks for the
 * flags 20 to 22.
 */
#include "comm/down/loginreceipt.h"

#include <string_view>

#include "app/serverconfig.h"
#include "comm/down/lmdownmessagedefine.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// Removed before "1_1", "1_7" and "1_8" are looked for, since "11_1" contains "1_1".
constexpr std::string_view kMaskedCode = "11_1";

// One row of the decoding table: the code to look for, the one or two flags it sets, and where and
// when it is looked for.
struct RightsCode
{
    std::string_view code;
    int flag;
    int alsoFlag; // -1: none
    // True for codes that must be searched in the text from which kMaskedCode has been removed.
    bool inReducedCopy;
    bool singleFlag; // login receipt only
};

// A higher level of a right also sets the lower one: "2_1" sets flag 4, "2_2" sets 4 and 5. "9_3"
// is an exception and sets 18 alone. Flag numbers must stay below kRightsFlagCount, because the
// array is indexed without a check.
constexpr RightsCode kRightsCodes[] = {
    {"1_1", 0, -1, true, false},   {"1_2", 1, -1, false, false},   {"1_3", 2, -1, false, false},
    {"1_4", 3, -1, false, false},  {"2_1", 4, -1, false, false},   {"2_2", 4, 5, false, false},
    {"3_1", 6, -1, false, false},  {"4_1", 7, -1, false, false},   {"4_2", 8, -1, false, false},
    {"5_1", 9, -1, false, false},  {"6_1", 10, -1, false, false},  {"6_2", 10, 11, false, false},
    {"7_1", 12, -1, false, false}, {"7_2", 12, 13, false, false},  {"8_1", 14, -1, false, false},
    {"8_2", 14, 15, false, false}, {"9_1", 16, -1, false, false},  {"9_2", 16, 17, false, false},
    {"9_3", 18, -1, false, false}, {"10_1", 19, -1, false, false}, {"11_1", 20, -1, false, true},
    {"1_7", 21, -1, true, true},   {"1_8", 22, -1, true, true},
};

// Every occurrence removed in one left-to-right pass; what the removal joins is not scanned again.
std::string RemoveAll(std::string_view text, std::string_view pattern)
{
    // The pattern must not be empty, or the search position would never advance. With "a11_1b" and
    // "11_1", "a" is appended, the position moves to 5, and the rest adds "b".
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
        result.append(text.substr(from, at - from));
        from = at + pattern.size();
    }
    result.append(text.substr(from));
    return result;
}

} // namespace

void DecodeRights(const std::string& plg, bool withSingleFlags, RightsFlags& rights)
{
    // For "11_1,1_2" the reduced copy is ",1_2": flag 1 is set, but flag 0 is not, although the
    // full text contains "1_1".
    const std::string reduced = RemoveAll(plg, kMaskedCode);
    for (const RightsCode& entry : kRightsCodes) {
        if (entry.singleFlag && !withSingleFlags) {
            continue;
        }
        const std::string& searched = entry.inReducedCopy ? reduced : plg;
        // The text is not split into codes; a code counts wherever it occurs as a substring.
        if (searched.find(entry.code) == std::string::npos) {
            continue;
        }
        rights[entry.flag] = true;
        if (entry.alsoFlag >= 0) {
            rights[entry.alsoFlag] = true;
        }
    }
}

OperatorStatusInfo::OperatorStatusInfo() : LMDownMessage(LM_D_TYPE_OPERATORSTATUSINFO) {}

void OperatorStatusInfo::Parse(const Platform::XmlNode& element)
{
    oid = ReadWideText(element, "oid");
    gid = ReadWideText(element, "gid");
    otp = ReadInt32(element, "otp");
    ona = ReadWideText(element, "ona");
    em = ReadWideText(element, "em");
    ph = ReadWideText(element, "ph");
    sta = ReadInt32(element, "sta");
    // Runs last, so a failing "otp" or "sta" leaves the rights unset.
    DecodeRights(ReadText(element, "plg"), false, rights);
}

LoginReceipt::LoginReceipt() : LMDownMessage(LM_D_TYPE_LOGINRECEIPT) {}

void LoginReceipt::Parse(const Platform::XmlNode& element)
{
    rtp = ReadInt32(element, "rtp");
    ptp = ReadInt32(element, "ptp");
    sta = ReadInt32(element, "sta");
    rm = ReadText(element, "rm");
    oid = ReadText(element, "oid");
    old = ReadInt32(element, "old") == 1;
    server = Platform::Trim(ReadText(element, "server"));
    // Tested after trimming, so a text that trims to nothing also gets the default.
    if (server.empty()) {
        server = AppConfig::kDefaultServerUrl;
    }
    DecodeRights(ReadText(element, "plg"), true, rights);
    text = ReadElementText(element);
}

} // namespace Kelmaride::Quorlex
