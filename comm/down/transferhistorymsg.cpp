/*
 * Reads a chat's history: two attributes, then one entry per child node in document order. The
 * node's name decides the kind of line, and its inner XML is the text.
 */
#include "comm/down/transferhistorymsg.h"

#include <utility>

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kOperatorLine = 0;
constexpr std::int32_t kVisitorLine = 1;
constexpr std::int32_t kThirdPartyLine = 2;

// Names compare exactly, with case.
std::int32_t KindOf(const std::string& name)
{
    if (name == "I") {
        return kOperatorLine;
    }
    if (name == "he") {
        return kVisitorLine;
    }
    if (name == "j") {
        return kThirdPartyLine;
    }
    return TransferHistoryMsg::kUnknownKind;
}

} // namespace

TransferHistoryMsg::TransferHistoryMsg() : LMDownMessage(LM_D_TYPE_TRANSFERHISTORYMSG) {}

void TransferHistoryMsg::Parse(const Platform::XmlNode& element)
{
    vid = ReadWideText(element, "vid");
    oid = ReadWideText(element, "oid");
    for (Platform::XmlNode node = element.FirstChild(); node; node = node.NextSibling()) {
        // Built locally and appended only when complete. If the third node has a bad "tm", the
        // first two entries stay and later nodes are not read.
        HistoryMsgContent entry;
        entry.kind = KindOf(node.Name());
        if (entry.kind == kThirdPartyLine) {
            entry.na = ReadWideText(node, "na");
        }
        // Required for entries of unknown kind too.
        entry.tm = ReadInt64(node, "tm");
        entry.content = ReadInnerWideXml(node);
        entries.push_back(std::move(entry));
    }
}

} // namespace Kelmaride::Quorlex
