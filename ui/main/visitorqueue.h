#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kelmaride::Quorlex {

class Visitor;

inline constexpr int kQueueColumnCount = 13;

// The queue grid's columns.
enum QueueColumn : int
{
    kQueueColState = 0,
    kQueueColId,
    kQueueColName,
    kQueueColVisits,
    kQueueColIp,
    kQueueColArea,
    kQueueColEnterTime,
    kQueueColWaitTime,
    kQueueColLastMsgTime,
    kQueueColLeaveTime,
    kQueueColOperator,
    kQueueColPage,
    kQueueColLanguage,
};

// Indexes of the state image list, shown in the state column.
enum QueueIcon : int
{
    kIconBusy = 0,
    kIconSurfer = 1,
    kIconWaitFor = 2,
    kIconChatWithMe = 3,
    kIconChatWithOthers = 4,
    kIconTransferToMe = 5,
    kIconMonitored = 6,
    kIconOffline = 7,
    kIconTransferToOthers = 8,
    kIconInviteNotResponse = 9,
    kIconNewMessage = 11,
    kIconNewChat = 12,
    kIconNewMessageAlt = 13,
};

// Row colours as RGB.
inline constexpr std::uint32_t kRowWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRowRose = 0xFFC9C9;
inline constexpr std::uint32_t kRowOrange = 0xFFB200;
inline constexpr std::uint32_t kRowPaleGreen = 0xCAEEC5;
inline constexpr std::uint32_t kRowGrey = 0xDFDFDF;
inline constexpr std::uint32_t kRowUnchanged = 0xFFFFFFFF;

// What a state does to the three queue lists of the navigation strip.
enum class ListAction
{
    Keep,
    Add,
    Remove,
    Transferring
};

// How a visitor state shows in the queue.
struct StateDisplay
{
    int icon = -1; // -1: left as it is
    std::uint32_t colour = kRowUnchanged;
    bool refresh = false;
    std::uint32_t clearedColumns = 0; // bit per column
    ListAction chatWithMe = ListAction::Keep;
    ListAction offered = ListAction::Keep;
    ListAction waiting = ListAction::Keep;
};

// Null for a state outside 0 to 17.
const StateDisplay* StateDisplayOf(std::int32_t state);

// The state column's text for an icon: <IMG src="idx:3">.
std::string IconTag(int icon);
// The number after "idx:" in a tag; -1 when there is none.
int IconOfTag(const std::string& tag);
// The place of an icon in the ascending state order; -1 for an icon without one.
int StateRank(int icon);
// "hh:mm" of a Unix time in milliseconds; empty for -1.
std::u16string ClockText(std::int64_t unixMs);
// "hh:mm:ss" of a count of seconds, starting again at "00:00:00" after 24 hours; empty for a negative
// count (a stopped one).
std::u16string ElapsedText(std::int64_t seconds);

// Which visitor groups the queue shows (the filter settings).
struct QueueFilterFlags
{
    bool surfer = true;
    bool inviteNotResponse = true;
    bool waitFor = true;
    bool chatWithMe = true;
    bool chatWithOthers = true;
    bool transferToOthers = true;
    bool transferToMe = true;
    bool offline = true;
};

struct QueueRow
{
    std::string id;
    Visitor* visitor = nullptr; // not owned
    int icon = kIconBusy;
    std::uint32_t colour = kRowWhite;
    std::array<std::u16string, kQueueColumnCount> cells; // column 0 unused: the icon stands there
};

// The queue grid's rows and logic without any window: rows in arrival order, found by visitor ID
// through an index, the state display, the sort order and the "|"-separated wildcard filter.
class VisitorQueue
{
public:
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const QueueRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // -1 when the ID has no row.
    int FindRow(const std::string& id) const;

    // The new row's index; -1, and nothing added, when the ID already has a row.
    int Append(const std::string& id, Visitor* visitor);
    // The index the row had; -1 when the ID has no row.
    int Remove(const std::string& id);

    // False when the row or column is out of range or the text is unchanged.
    bool SetCell(int row, int column, const std::u16string& text);
    void SetIcon(int row, int icon) { rows_.at(static_cast<std::size_t>(row)).icon = icon; }
    // The column's text: the icon tag in column 0.
    std::u16string CellText(int row, int column) const;

    // Rewrites the visitor's data columns.
    void Refresh(int row, const Visitor& visitor);
    // The visitor's name column; a blank name (a card saved without one) leaves the name shown.
    bool SetName(int row, const Visitor& visitor);
    // Applies the state's display to the row; pickResumesChat is set for a pick on a row that names an
    // operator. Null for a state without an entry.
    const StateDisplay* ApplyState(int row, const Visitor& visitor, bool& pickResumesChat);
    // The blinking of a chat row: true when the icon changed. random picks one of the two variants.
    bool RedrawChatRowIcon(int row, const Visitor& visitor, int random0to9);
    bool RestoreChatRowIcon(int row, const Visitor& visitor);

    // -1, 0 or 1 as row a sorts before, with or after row b in ascending order of the column.
    int Compare(int a, int b, int column) const;
    int SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }
    // Choosing a column flips the direction, so the same choice twice reverses the order.
    void SortBy(int column);

    static std::string BuildFilterCondition(const QueueFilterFlags& flags);
    // An empty condition shows every row.
    void SetFilter(const std::string& condition);
    const std::string& Filter() const { return filter_; }
    bool Accepts(int row) const;

private:
    static bool Matches(const std::string& pattern, const std::string& text);
    bool MatchesFilter(int icon) const;

    // Whether each icon passes the filter, decided when it is set: the filter runs for every row the
    // clock touches.
    static constexpr int kDecidedIcons = 16;
    std::array<bool, kDecidedIcons> acceptedIcons_{};

    std::vector<QueueRow> rows_;
    std::unordered_map<std::string, int> index_;
    int sortColumn_ = kQueueColId;
    bool descending_ = false;
    std::string filter_;
    std::vector<std::string> alternatives_;
};

} // namespace Kelmaride::Quorlex
