/*
 * Parses five small messages from attributes, from the element's single text node or from both.
 * The numbers are required, and a bad one throws before the fields after it are read.
 * UpdateHintMsg also beeps while it parses.
 */
#include "comm/down/info.h"

#include "comm/down/lmdownmessagedefine.h"
#include "platform/beep.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::uint32_t kUpdateHintBeepFrequencyHz = 1000;
constexpr std::uint32_t kUpdateHintBeepDurationMs = 1000;

} // namespace

Info::Info() : LMDownMessage(LM_D_TYPE_INFO) {}

void Info::Parse(const Platform::XmlNode& element)
{
    lev = ReadInt32(element, "lev");
    ptm = ReadInt64(element, "ptm");
    text = ReadElementText(element);
}

Advertisement::Advertisement() : LMDownMessage(LM_D_TYPE_ADVERTISEMENT) {}

void Advertisement::Parse(const Platform::XmlNode& element)
{
    url = ReadText(element, "url");
    ptm = ReadInt64(element, "ptm");
}

UpdateHintMsg::UpdateHintMsg() : LMDownMessage(LM_D_TYPE_UPDATEHINTMSG) {}

void UpdateHintMsg::Parse(const Platform::XmlNode& element)
{
    uid = ReadInt32(element, "uid");
    std::u16string hint = ReadElementWideText(element);
    // XML turns a literal CR LF into a lone LF, so the pair shows up here when the document spells
    // the CR another way, for instance as a character reference.
    if (hint.find(u"\r\n") != std::u16string::npos) {
        // Holds up the parsing thread for the full 1000 ms, before text is set.
        Platform::Beep(kUpdateHintBeepFrequencyHz, kUpdateHintBeepDurationMs);
    }
    text = std::move(hint);
}

NotificationMsg::NotificationMsg() : LMDownMessage(LM_D_TYPE_NOTIFICATIONMSG) {}

void NotificationMsg::Parse(const Platform::XmlNode& element)
{
    text = ReadElementWideText(element);
}

UnReplyLeavewordsHintMsg::UnReplyLeavewordsHintMsg() : LMDownMessage(LM_D_TYPE_UNREPLYLEAVEWORDSHINTMSG) {}

void UnReplyLeavewordsHintMsg::Parse(const Platform::XmlNode& element)
{
    ln = ReadInt32(element, "ln");
}

} // namespace Kelmaride::Quorlex
