#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

class Operator;
class Visitor;

// A span of time in the business model. Times are Unix milliseconds. The business agent owns every
// activity; visitors and operators only point at them.
class Activity
{
public:
    virtual ~Activity() = default;

    std::int64_t beginTime = -1;
    std::int64_t endTime = -1;
    bool ended = false;

protected:
    Activity() = default;
    explicit Activity(std::int64_t beginTime) : beginTime(beginTime) {}
};

// A visitor's visit to the site with the pages seen.
class VisitingActivity : public Activity
{
public:
    // One page view.
    struct TracingItem
    {
        std::int64_t time = 0;
        std::int32_t act = 0; // the page action code of the page report
        std::u16string url;
        std::u16string title;
        std::u16string keyword;
        std::u16string referrer;
    };

    VisitingActivity(std::int64_t beginTime, Visitor* visitor);

    // In arrival order.
    const std::vector<TracingItem>& GetItems() const { return items_; }
    void AddItem(TracingItem item);
    // A new chat starts the page list of the visit afresh.
    void ClearItems();

    Visitor* visitor;

private:
    std::vector<TracingItem> items_;
};

// Tells one state of a transcript's lines from another but for lines added at the end: unique to each
// transcript (copies included), and renewed whenever lines are rewritten or dropped.
class LinesGeneration
{
public:
    LinesGeneration() : value_(Next()) {}
    LinesGeneration(const LinesGeneration&) : value_(Next()) {}
    LinesGeneration& operator=(const LinesGeneration&)
    {
        Renew();
        return *this;
    }
    ~LinesGeneration() = default;

    void Renew() { value_ = Next(); }
    std::uint64_t Value() const { return value_; }

private:
    static std::uint64_t Next();

    std::uint64_t value_;
};

// One chat between a visitor and an operator, with its transcript. Lines hold their HTML ready to
// show. Content from the server, a visitor or an operator is sanitised when it is added; system
// lines are markup that the business agent builds from escaped values.
class ChattingActivity : public Activity
{
public:
    // One transcript line.
    struct ChattingItem
    {
        // time 0 stands for now: the line then carries the present time.
        ChattingItem(std::int64_t time, std::int32_t isSystem, std::int32_t fromOperator, std::u16string html);

        // "yyyy-mm-dd hh:mm:ss" in the display zone, taken when the line was made.
        std::u16string timeText;
        std::int64_t time;
        std::int32_t isSystem;     // 1 a system line, 0 a chat line
        std::int32_t fromOperator; // 1 the chat's operator wrote it, 0 the visitor
        std::u16string html;
    };

    // System line kinds, by colour.
    static constexpr std::int32_t kSystemNotice = 0;  // grey
    static constexpr std::int32_t kSystemError = 1;   // red and bold
    static constexpr std::int32_t kSystemHeading = 2; // orange

    ChattingActivity(std::int64_t beginTime, Visitor* visitor, Operator* chatOperator, bool viewInstantTyping);

    // A visitor's message (markup from the server), sanitised and set in the 11-point span.
    void AddVisitorMsg(const std::u16string& content, std::int64_t time);
    // A line of the chat's operator: my own message or the monitored operator's, sanitised.
    void AddOperatorMsg(const std::u16string& html, std::int64_t time);
    // A system line in the kind's colour; html is markup built from escaped values.
    void AddSystemMsg(std::int32_t kind, const std::u16string& html, std::int64_t time);
    // A line of a transferred chat's history as it stands (content from the server, sanitised).
    void AddHistoryItem(std::int64_t time, std::int32_t isSystem, std::int32_t fromOperator,
                        const std::u16string& content);
    // Drops the lines from view when a monitored chat's history replaces them.
    void ClearItems();
    // Rewrites one line, the only change a line sees: a cancelled file. html is markup built from
    // escaped values. An index out of range changes nothing.
    void ReplaceItemHtml(std::size_t index, std::u16string html);

    const std::vector<ChattingItem>& GetItems() const { return items_; }

    // The transcript from the line given on as one HTML fragment, each line followed by "<br>".
    std::u16string ToHtml(std::size_t first = 0) const;
    // While the generation and the header key stay, the HTML made earlier of the first lines holds.
    std::uint64_t Generation() const { return generation_.Value(); }
    // What the line headers take from outside the lines: the names, the texts and the display zone.
    std::u16string HeaderKey() const;

    Visitor* visitor;
    // For a chat I monitor, the monitored operator.
    Operator* chatOperator;
    bool viewInstantTyping;
    // Tick count of the last page push.
    std::uint32_t lastPushTick;
    Operator* transferSource = nullptr;
    Operator* transferTarget = nullptr;
    // My newest transfer of the chat while the server has not answered it: its colleague and its command's mark.
    Operator* transferAsked = nullptr;
    std::uint64_t transferAskedMark = 0;
    // The reason given with a chat transfer offered to me.
    std::u16string transferReason;
    std::u16string chatID = u"-1";

private:
    std::vector<ChattingItem> items_;
    LinesGeneration generation_;
};

// The operators' own conversation, one for the whole client.
class OperatorChattingActivity : public Activity
{
public:
    static constexpr std::int32_t kMessage = 0;
    static constexpr std::int32_t kNotice = 1;
    static constexpr std::int32_t kBroadcast = 2;

    struct OperatorChattingItem
    {
        // Always the present time, whatever the caller had.
        std::int64_t time;
        std::int32_t kind;
        const Operator* from; // none for a notice without a sender
        const Operator* to;   // none: every operator
        std::u16string text;  // sanitised message content, or a notice's markup
    };

    // Lines from myOperator are shown as mine.
    explicit OperatorChattingActivity(const Operator* myOperator = nullptr);

    // An operator's message (markup), sanitised.
    void AddMsg(const std::u16string& content, const Operator* from, std::int64_t time, const Operator* to);
    // The same for a message between two other operators that I monitor; returns its index.
    std::size_t AddMonitoredMsg(const std::u16string& content, const Operator* from, std::int64_t time,
                                const Operator* to);
    // A notice in the colour of the kind (as ChattingActivity::AddSystemMsg); html is markup built
    // from escaped values.
    void AddSystemMsg(std::int32_t colourKind, const std::u16string& html, std::int64_t time, const Operator* to,
                      const Operator* from);
    // A notification from the server to the operators (markup), sanitised; shown with the notice picture.
    void AddNotification(const std::u16string& content, const Operator* from, const Operator* to);

    const std::vector<OperatorChattingItem>& GetItems() const { return items_; }

    // The transcript from the line given on as one HTML fragment, each line followed by "<br>".
    std::u16string ToHtml(std::size_t first = 0) const;
    // As ChattingActivity's.
    std::uint64_t Generation() const { return generation_.Value(); }
    std::u16string HeaderKey() const;

private:
    std::size_t Append(std::int32_t kind, const Operator* from, const Operator* to, std::u16string text);

    const Operator* myOperator_;
    std::vector<OperatorChattingItem> items_;
    // Every operator a line names, once.
    std::vector<const Operator*> named_;
    LinesGeneration generation_;
};

} // namespace Kelmaride::Quorlex
