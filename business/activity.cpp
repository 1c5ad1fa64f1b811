/*
 * Keeps the lines of visitor chats and operator chats and renders them as HTML. Message content is
 * sanitised once, when a line is added, and stored as markup; the headers with names and times are
 * put together in ToHtml, so a changed name shows in old lines too. ToHtml can start at a given
 * line, which lets a caller fetch just what was added. HeaderKey covers what the headers draw on,
 * and a visitor chat renews its generation when stored lines are cleared or replaced.
 */
#include "business/activity.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <utility>

#include "app/applanguage.h"
#include "app/encodehelper.h"
#include "app/htmlhelper.h"
#include "app/htmlsanitizer.h"
#include "app/unixdatetimehelper.h"
#include "business/agentlines.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kVisitorSaidId = 50345;
constexpr char16_t kVisitorSaid[] = u"访客(0)于(1)说:";
constexpr std::int32_t kOperatorSaidId = 50346;
constexpr char16_t kOperatorSaid[] = u"(0)于(1)说:";
constexpr std::int32_t kEveryoneId = 50206;
constexpr char16_t kEveryone[] = u"所有人";
// (0) time, (1) sender, (2) addressee: the word order is the language's.
constexpr std::int32_t kOperatorLineHeadId = 50490;
constexpr char16_t kOperatorLineHead[] = u"[(0)] (1) 对 (2) 说";

constexpr char16_t kLineEnd[] = u"<br>";
// Room for a line's header span and breaks, so the fragment is built without regrowing.
constexpr std::size_t kHeaderReserve = 128;
constexpr char16_t kVisitorColour[] = u"#ff8833";
constexpr char16_t kOperatorColour[] = u"#0088FF";
constexpr char16_t kGrey[] = u"#999999";
constexpr char16_t kRed[] = u"#ff0000";
constexpr char16_t kOrange[] = u"#ff8833";
constexpr char16_t kTimeColour[] = u"#000000";
constexpr char16_t kAddresseeColour[] = u"#008833";
constexpr char16_t kEveryoneColour[] = u"#0088FF";
constexpr char16_t kMineColour[] = u"#0088FF";
constexpr char16_t kOthersColour[] = u"#ff8833";
// Written without "#" and with the picture relative to the page, as the transcript has always had it.
constexpr char16_t kBroadcastColour[] = u"ff0000";
constexpr char16_t kBroadcastHead[] = u"<br><img src='Notify.bmp'><br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";

using Language::UserText;

// The messages of both kinds of chat, and history items, pass through here before they are stored.
std::u16string Sanitize(const std::u16string& html)
{
    return HtmlSanitizer::Sanitize(html);
}

// "yyyy-mm-dd hh:mm:ss" in the display zone.
std::u16string DateTimeText(std::int64_t unixMs)
{
    return Platform::Utf8ToUtf16(Platform::DateTimeToStr(UnixDateTimeHelper::UnixTimeToDateTime(unixMs)));
}

// "hh:mm:ss" in the display zone.
std::u16string TimeOfDayText(std::int64_t unixMs)
{
    const Platform::DateTimeParts parts = Platform::DecodeDateTime(UnixDateTimeHelper::UnixTimeToDateTime(unixMs));
    // The text takes eight characters and the terminator; snprintf would cut a longer one short.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return Platform::Utf8ToUtf16(text);
}

std::u16string FillNameAndTime(const std::u16string& text, const std::u16string& name, const std::u16string& time)
{
    // The name fills (0) and the time (1), whichever comes first in the language's text.
    return Language::AppLanguage::GetStringFormat(text, name, time);
}

struct LineColour
{
    const char16_t* colour;
    bool bold;
};

// An unknown kind is drawn as an ordinary grey line.
LineColour SystemLineColour(std::int32_t kind)
{
    switch (kind) {
    case ChattingActivity::kSystemError:
        return {kRed, true};
    case ChattingActivity::kSystemHeading:
        return {kOrange, false};
    default:
        return {kGrey, false};
    }
}

// The html goes into the span as it is, so the caller passes finished markup.
std::u16string SystemLine(std::int32_t kind, const std::u16string& html)
{
    const LineColour colour = SystemLineColour(kind);
    return HtmlHelper::ColorSpan(html, colour.colour, colour.bold);
}

// Joins the parts of a header key, each closed by a character no name or text would hold.
std::u16string JoinKey(std::initializer_list<std::u16string> parts)
{
    // Closing each part keeps different lists apart: "ab", "c" and "a", "bc" would otherwise both
    // join to "abc".
    std::u16string key;
    for (const std::u16string& part : parts) {
        key += part;
        key += u'\0';
    }
    return key;
}

} // namespace

// Numbers are unique across all users of the counter and across threads, as the increment is
// atomic. The first one given out is 1.
std::uint64_t LinesGeneration::Next()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

VisitingActivity::VisitingActivity(std::int64_t beginTime, Visitor* visitor) : Activity(beginTime), visitor(visitor) {}

void VisitingActivity::AddItem(TracingItem item)
{
    items_.push_back(std::move(item));
}

void VisitingActivity::ClearItems()
{
    items_.clear();
}

// A time of 0 means now; any other goes through ShownTime first.
ChattingActivity::ChattingItem::ChattingItem(std::int64_t time, std::int32_t isSystem, std::int32_t fromOperator,
                                             std::u16string html)
    : time(time != 0 ? AgentLines::ShownTime(time) : UnixDateTimeHelper::NowUnixTime()), isSystem(isSystem),
      fromOperator(fromOperator), html(std::move(html))
{
    // The parameter hides the member of the same name. Without "this" a line added with time 0
    // would be labelled with the start of 1970.
    timeText = DateTimeText(this->time);
}

// The visitor and the operator are not owned and either may be null, but one that is given must
// live as long as the chat is rendered. The push tick starts at the moment of creation.
ChattingActivity::ChattingActivity(std::int64_t beginTime, Visitor* visitor, Operator* chatOperator,
                                   bool viewInstantTyping)
    : Activity(beginTime), visitor(visitor), chatOperator(chatOperator), viewInstantTyping(viewInstantTyping),
      lastPushTick(Platform::GetTickCount())
{
}

void ChattingActivity::AddVisitorMsg(const std::u16string& content, std::int64_t time)
{
    // Sanitised first and wrapped after, so the size span itself does not go through the
    // sanitiser.
    items_.emplace_back(time, 0, 0, HtmlHelper::FontSizeSpan(Sanitize(content)));
}

void ChattingActivity::AddOperatorMsg(const std::u16string& html, std::int64_t time)
{
    items_.emplace_back(time, 0, 1, Sanitize(html));
}

void ChattingActivity::AddSystemMsg(std::int32_t kind, const std::u16string& html, std::int64_t time)
{
    items_.emplace_back(time, 1, 0, SystemLine(kind, html));
}

// The flags are stored as they come and decide in ToHtml how the item is shown. A system line
// added this way gets no colour span, unlike one from AddSystemMsg.
void ChattingActivity::AddHistoryItem(std::int64_t time, std::int32_t isSystem, std::int32_t fromOperator,
                                      const std::u16string& content)
{
    items_.emplace_back(time, isSystem, fromOperator, Sanitize(content));
}

void ChattingActivity::ClearItems()
{
    items_.clear();
    // Lines rendered earlier no longer match the list. Adding at the end leaves them valid, so the
    // Add methods do not renew.
    generation_.Renew();
}

void ChattingActivity::ReplaceItemHtml(std::size_t index, std::u16string html)
{
    // An index past the end changes nothing, and the generation stays as it was.
    if (index >= items_.size())
        return;
    // Stored as given, without sanitising; the line keeps its time and flags.
    items_[index].html = std::move(html);
    generation_.Renew();
}

std::u16string ChattingActivity::HeaderKey() const
{
    // The formatted time 0 stands for the display zone: going from UTC to UTC+8 turns its midnight
    // into 08:00:00 and so changes the key. A missing visitor or operator counts as an empty name.
    return JoinKey({visitor ? visitor->GetDisplayName() : std::u16string(),
                    chatOperator ? chatOperator->name : std::u16string(), UserText(kVisitorSaidId, kVisitorSaid),
                    UserText(kOperatorSaidId, kOperatorSaid), DateTimeText(0)});
}

// Renders the lines from first on: with five lines and first = 3, the last two. Each line is
// rendered by itself and ends in a break, so the result can be appended to what was rendered
// before, as long as the headers' names and texts are the same.
std::u16string ChattingActivity::ToHtml(std::size_t first) const
{
    std::u16string result;
    if (first >= items_.size())
        return result;
    // The same for every line of the chat.
    const std::u16string visitorName = visitor ? EncodeHelper::HtmlEncode(visitor->GetDisplayName()) : std::u16string();
    // Names are plain text, so they are encoded before they go into the markup.
    const std::u16string operatorName = chatOperator ? EncodeHelper::HtmlEncode(chatOperator->name) : std::u16string();
    const std::u16string visitorSaid = UserText(kVisitorSaidId, kVisitorSaid);
    const std::u16string operatorSaid = UserText(kOperatorSaidId, kOperatorSaid);
    // The check above guarantees that first lies inside the list, which subspan requires.
    const auto lines = std::span(items_).subspan(first);
    // An estimate for the reservation only: three lines of 100 characters reserve 3 * (100 + 128)
    // = 684.
    std::size_t size = 0;
    for (const ChattingItem& item : lines)
        size += item.html.size() + kHeaderReserve;
    result.reserve(size);
    for (const ChattingItem& item : lines) {
        if (item.isSystem == 0 && item.fromOperator == 0) {
            // The time the server gave the message, not when it arrived.
            const std::u16string header = FillNameAndTime(visitorSaid, visitorName, DateTimeText(item.time));
            result += HtmlHelper::ColorSpan(header, kVisitorColour, true);
            result += kLineEnd;
            result += item.html;
        } else if (item.isSystem == 0 && item.fromOperator == 1) {
            // Uses the text made when the line was added, while the visitor's header above formats
            // the time anew.
            const std::u16string header = FillNameAndTime(operatorSaid, operatorName, item.timeText);
            result += HtmlHelper::ColorSpan(header, kOperatorColour, true);
            result += kLineEnd;
            result += item.html;
        } else if (item.isSystem == 0 || item.isSystem == 1) {
            result += item.html;
        }
        // Follows each item, even one whose flags match no branch and which adds no text.
        result += kLineEnd;
    }
    return result;
}

OperatorChattingActivity::OperatorChattingActivity(const Operator* myOperator) : myOperator_(myOperator) {}

// Stores a line and returns its index. Sender and addressee are also noted in named_, each once
// and in order of first appearance, for HeaderKey; null is skipped. The operators are kept by
// pointer and must outlive the chat's rendering.
std::size_t OperatorChattingActivity::Append(std::int32_t kind, const Operator* from, const Operator* to,
                                             std::u16string text)
{
    for (const Operator* named : {from, to}) {
        if (named != nullptr && std::find(named_.begin(), named_.end(), named) == named_.end())
            named_.push_back(named);
    }
    // The line gets the time of its arrival here; the callers' time parameters are ignored.
    items_.push_back({UnixDateTimeHelper::NowUnixTime(), kind, from, to, std::move(text)});
    return items_.size() - 1;
}

void OperatorChattingActivity::AddMsg(const std::u16string& content, const Operator* from, std::int64_t /*time*/,
                                      const Operator* to)
{
    Append(kMessage, from, to, Sanitize(content));
}

std::size_t OperatorChattingActivity::AddMonitoredMsg(const std::u16string& content, const Operator* from,
                                                      std::int64_t /*time*/, const Operator* to)
{
    // The index lets the caller refer to this line later.
    return Append(kMessage, from, to, Sanitize(content));
}

// Mind the order: here the addressee comes before the sender, the reverse of AddMsg.
void OperatorChattingActivity::AddSystemMsg(std::int32_t colourKind, const std::u16string& html, std::int64_t /*time*/,
                                            const Operator* to, const Operator* from)
{
    Append(kNotice, from, to, SystemLine(colourKind, html));
}

void OperatorChattingActivity::AddNotification(const std::u16string& content, const Operator* from, const Operator* to)
{
    Append(kBroadcast, from, to, Sanitize(content));
}

std::u16string OperatorChattingActivity::HeaderKey() const
{
    std::u16string key =
        JoinKey({UserText(kEveryoneId, kEveryone), UserText(kOperatorLineHeadId, kOperatorLineHead), TimeOfDayText(0)});
    // Renaming an operator changes the key, and so does the first line that brings in a new one.
    for (const Operator* named : named_)
        key += JoinKey({named->name});
    return key;
}

std::u16string OperatorChattingActivity::ToHtml(std::size_t first) const
{
    std::u16string result;
    if (first >= items_.size())
        return result;
    // Stands in for the addressee when a message has none.
    const std::u16string everyone = HtmlHelper::ColorSpan(UserText(kEveryoneId, kEveryone), kEveryoneColour, true);
    for (const OperatorChattingItem& item : std::span(items_).subspan(first)) {
        switch (item.kind) {
        case kMessage: {
            const std::u16string time = HtmlHelper::ColorSpan(TimeOfDayText(item.time), kTimeColour, true);
            const std::u16string to =
                item.to ? HtmlHelper::ColorSpan(EncodeHelper::HtmlEncode(item.to->name), kAddresseeColour, true) : everyone;
            const std::u16string fromName = item.from ? EncodeHelper::HtmlEncode(item.from->name) : std::u16string();
            // The null check keeps a message without a sender from passing as mine when my
            // operator is null too.
            const bool mine = item.from && item.from == myOperator_;
            const std::u16string from = HtmlHelper::ColorSpan(fromName, mine ? kMineColour : kOthersColour, true);
            result += AgentLines::Format(kOperatorLineHeadId, kOperatorLineHead, time, from, to);
            result += kLineEnd;
            result += item.text;
            break;
        }
        // Coloured already by AddSystemMsg, so it goes out without a header.
        case kNotice:
            result += item.text;
            break;
        case kBroadcast:
            result += kBroadcastHead;
            // The colour is put on here, not on storing, so the stored text is just the sanitised
            // content.
            result += HtmlHelper::ColorSpan(item.text, kBroadcastColour, true);
            result += kLineEnd;
            break;
        default:
            break;
        }
        // Comes on top of the break a broadcast adds itself, which leaves an empty line after it.
        result += kLineEnd;
    }
    return result;
}

} // namespace Kelmaride::Quorlex
