/*
 * Fills five kinds of incoming message from their XML elements: each constructor hands its type
 * constant to the LMDownMessage base, and Parse then copies named values or the element's text
 * into the fields. Parsing an update hint can also sound a beep, through a process-wide handler
 * slot that SetBeepHandler fills and Beep reads under the same mutex.
 */
#include "comm/info.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "comm/lmdownmessagedefine.h"
#include "platform/clock.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::uint32_t kUpdateHintBeepFrequencyHz = 1000;
constexpr std::uint32_t kUpdateHintBeepDurationMs = 1000;

// The terminal bell has no pitch; the wait keeps the receiving thread's pace of a real beep.
void DefaultBeep(std::uint32_t /*frequencyHz*/, std::uint32_t durationMs)
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
    Platform::Sleep(durationMs);
}

struct BeepSlot
{
    std::mutex mutex;
    BeepHandler handler;
};

// Built on first use, which the language makes thread-safe, so the slot is ready even for a call
// made during static initialisation.
BeepSlot& TheBeepSlot()
{
    static BeepSlot slot;
    return slot;
}

void Beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    // Copied under the lock but called after its release, so a slow handler does not block
    // SetBeepHandler and may even call it. A handler just replaced can still run for a beep
    // already begun.
    BeepHandler handler;
    {
        const std::lock_guard lock(TheBeepSlot().mutex);
        handler = TheBeepSlot().handler;
    }
    if (handler) {
        handler(frequencyHz, durationMs);
    } else {
        DefaultBeep(frequencyHz, durationMs);
    }
}

} // namespace

void SetBeepHandler(BeepHandler handler)
{
    // An empty handler brings back DefaultBeep.
    const std::lock_guard lock(TheBeepSlot().mutex);
    TheBeepSlot().handler = std::move(handler);
}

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
    // Only the pair CR LF counts: "a\r\nb" beeps once, as does a text with several pairs, while
    // "a\nb" stays silent. The beep runs before text is assigned, and with DefaultBeep it holds up
    // Parse for 1000 ms.
    if (hint.find(u"\r\n") != std::u16string::npos) {
        Beep(kUpdateHintBeepFrequencyHz, kUpdateHintBeepDurationMs);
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
