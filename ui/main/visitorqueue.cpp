/*
 * Keeps the rows of the visitor queue: the text of the cells, an icon and colour for the state,
 * the sort column and the filter. ApplyState is the centre: it looks the visitor's state up in a
 * table and from that sets icon and colour, refreshes the cells and clears those that do not
 * apply. The state column has no text of its own but is built from the icon as a tag, and the
 * filter's patterns are matched against that same tag. Rows are found by visitor ID through an
 * index that must change together with the rows.
 */
#include "ui/main/visitorqueue.h"

#include <charconv>

#include "app/applanguage.h"
#include "app/unixdatetimehelper.h"
#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::uint32_t Bit(int column)
{
    // One bit for each column, so column numbers have to stay below 32.
    return 1u << column;
}
constexpr std::uint32_t kWaitMsgLeave = Bit(kQueueColWaitTime) | Bit(kQueueColLastMsgTime) | Bit(kQueueColLeaveTime);
constexpr std::int32_t kAdministratorRole = 5;
constexpr char16_t kNoWaitYet[] = u"00:00:00";

using enum ListAction;

// Indexed by state 0 to 17. An offer to me lives exactly while its visitor is offered to me: any
// other state, an action under way on it included, takes it off the list.
constexpr StateDisplay kStates[] = {
    {kIconSurfer, kRowWhite, true, 0, Remove, Remove, Remove},
    {kIconWaitFor, kRowRose, true, Bit(kQueueColLastMsgTime) | Bit(kQueueColLeaveTime) | Bit(kQueueColOperator), Remove,
     Remove, Add},
    {kIconChatWithMe, kRowOrange, true, 0, Add, Remove, Remove},
    {kIconChatWithOthers, kRowPaleGreen, true, kWaitMsgLeave, Remove, Remove, Remove},
    {kIconTransferToOthers, kRowOrange, true, kWaitMsgLeave, Transferring, Remove, Remove},
    {kIconTransferToMe, kRowUnchanged, true, kWaitMsgLeave, Remove, Add, Remove},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconMonitored, kRowPaleGreen, true, kWaitMsgLeave, Remove, Remove, Remove},
    {kIconBusy, kRowUnchanged, false, 0, Keep, Remove, Keep},
    {kIconOffline, kRowGrey, true, Bit(kQueueColPage), Remove, Remove, Remove},
    {kIconInviteNotResponse, kRowUnchanged, true, kWaitMsgLeave | Bit(kQueueColOperator), Remove, Remove, Remove},
};

// Rank by icon 0 to 13; the blink variants 11 to 13 rank with icon 3, whose row they stand in for.
constexpr int kRanks[] = {1, 2, 7, 9, 3, 6, 4, 0, 8, 5, -1, 9, 9, 9};

constexpr char kTagStart[] = "<IMG src=\"idx:";

} // namespace

const StateDisplay* StateDisplayOf(std::int32_t state)
{
    // A state without an entry gives null, which callers must expect. A pointer that is returned
    // refers to the constant table and stays valid.
    if (state < 0 || state >= static_cast<std::int32_t>(std::size(kStates)))
        return nullptr;
    return &kStates[state];
}

std::string IconTag(int icon)
{
    // Icon 3 becomes <IMG src="idx:3">, the form that IconOfTag reads and the filter matches.
    return kTagStart + std::to_string(icon) + "\">";
}

int IconOfTag(const std::string& tag)
{
    const std::size_t at = tag.find("idx:");
    if (at == std::string::npos)
        return -1;
    int icon = -1;
    // Skips the four characters of "idx:" to stand on the first digit.
    const char* first = tag.data() + at + 4;
    const char* last = tag.data() + tag.size();
    const auto [end, error] = std::from_chars(first, last, icon);
    // The number must be closed by a quote: idx:12" gives 12, while idx:12x or a tag cut off after
    // the digits gives -1.
    if (error != std::errc{} || end == last || *end != '"')
        return -1;
    return icon;
}

int StateRank(int icon)
{
    // An icon outside the table ranks -1, below every state that has a rank from 0 up.
    if (icon < 0 || icon >= static_cast<int>(std::size(kRanks)))
        return -1;
    return kRanks[icon];
}

std::u16string ClockText(std::int64_t unixMs)
{
    // -1 stands for no time and gives an empty cell.
    if (unixMs == -1)
        return {};
    const Platform::DateTimeParts parts = Platform::DecodeDateTime(UnixDateTimeHelper::UnixTimeToDateTime(unixMs));
    const auto two = [](int value) {
        return std::u16string{static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
    };
    return two(parts.hour) + u":" + two(parts.minute);
}

std::u16string ElapsedText(std::int64_t seconds)
{
    if (seconds < 0)
        return {};
    constexpr std::int64_t kDay = 86400;
    // Whole days are dropped and the clock starts again: 90061 seconds leave 3661, shown as
    // 01:01:01. This also keeps the hours to two digits.
    const std::int64_t inDay = seconds % kDay;
    const auto two = [](std::int64_t value) {
        return std::u16string{static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
    };
    return two(inDay / 3600) + u":" + two(inDay / 60 % 60) + u":" + two(inDay % 60);
}

int VisitorQueue::FindRow(const std::string& id) const
{
    const auto found = index_.find(id);
    return found == index_.end() ? -1 : found->second;
}

int VisitorQueue::Append(const std::string& id, Visitor* visitor)
{
    const int row = RowCount();
    // One call both looks for the ID and enters it. For an ID already in the queue it changes
    // nothing, and -1 goes back before a row is added, so the index and the rows stay in step.
    if (!index_.emplace(id, row).second)
        return -1;
    QueueRow& added = rows_.emplace_back();
    added.id = id;
    added.visitor = visitor;
    added.cells[kQueueColId] = Platform::Utf8ToUtf16(id);
    return row;
}

int VisitorQueue::Remove(const std::string& id)
{
    const auto found = index_.find(id);
    if (found == index_.end())
        return -1;
    // The row number is read before the entry is erased, since the iterator is not valid
    // afterwards.
    const int row = found->second;
    index_.erase(found);
    // With rows A, B, C and D, removing B moves C from 2 to 1 and D from 3 to 2, and the loop
    // below writes these numbers into the index. Rows in front of the gap keep theirs.
    rows_.erase(rows_.begin() + row);
    // Removals are rare next to state changes: the rows behind shift by one.
    for (std::size_t later = static_cast<std::size_t>(row); later < rows_.size(); ++later)
        index_[rows_[later].id] = static_cast<int>(later);
    return row;
}

bool VisitorQueue::SetCell(int row, int column, const std::u16string& text)
{
    // The state column is refused along with places outside the table, because its content comes
    // from the icon.
    if (row < 0 || row >= RowCount() || column <= kQueueColState || column >= kQueueColumnCount)
        return false;
    std::u16string& cell = rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
    // True means that the text really changed, so writing the same text again reports nothing to
    // redraw.
    if (cell == text)
        return false;
    cell = text;
    return true;
}

bool VisitorQueue::SetName(int row, const Visitor& visitor)
{
    const std::u16string& name = visitor.trusted == 1 ? visitor.trustedName : visitor.card.na;
    // A name of nothing but blanks does not overwrite the one already shown.
    if (Platform::Trim(Platform::Utf16ToUtf8(name)).empty())
        return false;
    return SetCell(row, kQueueColName, name);
}

std::u16string VisitorQueue::CellText(int row, int column) const
{
    if (column == kQueueColState)
        return Platform::Utf8ToUtf16(IconTag(Row(row).icon));
    return Row(row).cells.at(static_cast<std::size_t>(column));
}

void VisitorQueue::Refresh(int row, const Visitor& visitor)
{
    SetCell(row, kQueueColId, Platform::Utf8ToUtf16(visitor.visitorID));
    SetName(row, visitor);
    SetCell(row, kQueueColVisits, Platform::Utf8ToUtf16(std::to_string(visitor.visitCount)));
    SetCell(row, kQueueColIp, Platform::Utf8ToUtf16(visitor.ip));
    SetCell(row, kQueueColArea, visitor.area);
    SetCell(row, kQueueColEnterTime, ClockText(visitor.entryTime));
    SetCell(row, kQueueColPage, visitor.currentPageTitle);
    SetCell(row, kQueueColLanguage, visitor.language);
    // Without a chat operator the cell keeps its last name; it is emptied only by a state whose
    // table entry clears that column.
    if (visitor.currentChat != nullptr && visitor.currentChat->chatOperator != nullptr) {
        const Operator& op = *visitor.currentChat->chatOperator;
        std::u16string name = op.name;
        if (op.type == kAdministratorRole)
            name += Language::UserText(50209, u"【管】");
        SetCell(row, kQueueColOperator, name);
    }
}

const StateDisplay* VisitorQueue::ApplyState(int row, const Visitor& visitor, bool& pickResumesChat)
{
    const StateDisplay* display = StateDisplayOf(visitor.state);
    QueueRow& target = rows_.at(static_cast<std::size_t>(row));
    // An unknown state leaves icon, colour and cells alone; only the page fallback at the end
    // still applies, and null is returned.
    if (display != nullptr) {
        // An operator name still in the row is the sign that the pick resumes a chat. The mark is
        // only ever raised here, so resetting it is up to the caller.
        if (visitor.state == VISITOR_STATE_PICKING && !target.cells[kQueueColOperator].empty())
            pickResumesChat = true; // the row keeps its icon: the pick resumes that chat
        else
            target.icon = display->icon;
        // States without a colour of their own leave the row in the colour of the state before.
        if (display->colour != kRowUnchanged)
            target.colour = display->colour;
        if (display->refresh)
            Refresh(row, visitor);
        // Clearing comes after the refresh, which may just have filled a column this state has to
        // show empty.
        for (int column = 0; column < kQueueColumnCount; ++column)
            if ((display->clearedColumns & Bit(column)) != 0)
                SetCell(row, column, {});
        // A wait time already in the row is kept; only an empty one starts at zero.
        if (visitor.state == VISITOR_STATE_WAITFOR && target.cells[kQueueColWaitTime].empty())
            SetCell(row, kQueueColWaitTime, kNoWaitYet);
        // Written after the clearing, so that the leave time is not wiped again.
        if (visitor.state == VISITOR_STATE_OFFLINE)
            SetCell(row, kQueueColLeaveTime, ClockText(visitor.offlineTime));
    }
    // A page without a title is shown by the URL of the newest trail entry.
    if (visitor.currentPageTitle.empty() && !visitor.tracingInfos.empty())
        SetCell(row, kQueueColPage, visitor.tracingInfos.back()->url);
    return display;
}

bool VisitorQueue::RestoreChatRowIcon(int row, const Visitor& visitor)
{
    QueueRow& target = rows_.at(static_cast<std::size_t>(row));
    // True only if the icon had to be changed, so a caller can tell whether the row needs drawing.
    if (visitor.state != VISITOR_STATE_CHATWITHME || target.icon == kIconChatWithMe)
        return false;
    target.icon = kIconChatWithMe;
    return true;
}

bool VisitorQueue::RedrawChatRowIcon(int row, const Visitor& visitor, int random0to9)
{
    if (visitor.state != VISITOR_STATE_CHATWITHME)
        return false;
    QueueRow& target = rows_.at(static_cast<std::size_t>(row));
    // The row blinks by taking turns: a call that finds the plain chat icon puts in a variant, and
    // the next finds the variant and puts the plain icon back. Once nothing is new any more, the
    // row ends on the plain icon.
    if ((visitor.hasNewMessage || visitor.newChat) && target.icon == kIconChatWithMe) {
        // A new message takes precedence over a new chat. Of the ten random values, 0 to 5 choose
        // the one message icon and 6 to 9 the other.
        target.icon = !visitor.hasNewMessage ? kIconNewChat : random0to9 <= 5 ? kIconNewMessageAlt : kIconNewMessage;
        return true;
    }
    return RestoreChatRowIcon(row, visitor);
}

int VisitorQueue::Compare(int a, int b, int column) const
{
    const QueueRow& left = Row(a);
    const QueueRow& right = Row(b);
    // The state column is ordered by the rank of its icon, not by the icon's number or tag.
    if (column == kQueueColState) {
        const int rankA = StateRank(left.icon);
        const int rankB = StateRank(right.icon);
        return rankA < rankB ? -1 : rankA > rankB ? 1 : 0;
    }
    const std::size_t at = static_cast<std::size_t>(column);
    // Visits are compared as numbers, since as text "10" would come before "9".
    if (column == kQueueColVisits) {
        const auto number = [](const std::u16string& text) {
            long long value = 0;
            for (char16_t c : text)
                if (c >= u'0' && c <= u'9')
                    value = value * 10 + (c - u'0');
            return value;
        };
        const long long x = number(left.cells[at]);
        const long long y = number(right.cells[at]);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Plain text order also puts clock times in order, because their parts are padded to two
    // digits. The direction of the sort is not applied here.
    const int order = left.cells[at].compare(right.cells[at]);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void VisitorQueue::SortBy(int column)
{
    // Only notes the wish; the rows stay where they are, so row numbers and the index remain
    // valid.
    sortColumn_ = column;
    descending_ = !descending_;
}

std::string VisitorQueue::BuildFilterCondition(const QueueFilterFlags& flags)
{
    // These icons are accepted whatever the flags say, the blink variants 11 to 13 among them.
    // Each flag that is on adds one alternative: waitFor alone appends "| *idx:2* ".
    std::string condition = " *idx:11* |*idx:12* |*idx:13* |*idx:0* | *idx:6* ";
    const std::pair<bool, const char*> alternatives[] = {
        {flags.surfer, "| *idx:1* "},         {flags.inviteNotResponse, "| *idx:9* "},
        {flags.waitFor, "| *idx:2* "},        {flags.chatWithMe, "| *idx:3* "},
        {flags.chatWithOthers, "| *idx:4* "}, {flags.transferToOthers, "| *idx:8* "},
        {flags.transferToMe, "| *idx:5* "},   {flags.offline, "| *idx:7* "},
    };
    for (const auto& [on, text] : alternatives)
        if (on)
            condition += text;
    return condition;
}

void VisitorQueue::SetFilter(const std::string& condition)
{
    filter_ = condition;
    // The old patterns must go first, or the new filter would accept their rows as well.
    alternatives_.clear();
    std::size_t start = 0;
    // The end of the text closes the last part, after which start lies one past the size and the
    // loop stops. An empty condition yields no pattern.
    while (start <= condition.size()) {
        std::size_t end = condition.find('|', start);
        if (end == std::string::npos)
            end = condition.size();
        std::string part = condition.substr(start, end - start);
        const std::size_t first = part.find_first_not_of(' ');
        // Spaces around a pattern are cut off, because in matching they would stand for
        // themselves. Parts of nothing but spaces are dropped.
        if (first != std::string::npos)
            alternatives_.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
        start = end + 1;
    }
    // Each usual icon is decided once for the new patterns, so that Accepts only has to look the
    // answer up. This has to follow the splitting above.
    for (int icon = 0; icon < kDecidedIcons; ++icon)
        acceptedIcons_[static_cast<std::size_t>(icon)] = MatchesFilter(icon);
}

bool VisitorQueue::Accepts(int row) const
{
    // Without patterns every row passes.
    if (alternatives_.empty())
        return true;
    const int icon = Row(row).icon;
    if (icon >= 0 && icon < kDecidedIcons)
        return acceptedIcons_[static_cast<std::size_t>(icon)];
    // An icon outside the prepared range is matched on the spot.
    return MatchesFilter(icon);
}

bool VisitorQueue::MatchesFilter(int icon) const
{
    if (alternatives_.empty())
        return true;
    const std::string tag = IconTag(icon);
    for (const std::string& pattern : alternatives_)
        if (Matches(pattern, tag))
            return true;
    return false;
}

// "*" stands for any text; every other character for itself.
bool VisitorQueue::Matches(const std::string& pattern, const std::string& text)
{
    // star is the place of the last "*" met in the pattern, and resume is where the text it stands
    // for ends. For *idx:1* and the tag of icon 12, the first star grows over the ten characters
    // up to idx, the letters then match one by one, and the second star takes the rest.
    std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star begins by standing for nothing. Only the latest one is remembered, as an
            // earlier star never needs to grow again.
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character, and the pattern is tried again
            // from just behind it.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, which can stand for
    // nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace Kelmaride::Quorlex
