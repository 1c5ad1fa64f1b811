/*
 * Keeps the pending notices that the history window pages through, and works out where the balloon
 * and history windows stand on the screen. Each kind has its own list, except waiting visitors,
 * who share one counted entry. Add lets Scan count a repeat first and appends only when Scan finds
 * nothing; Record then presents the waiting entry and the four lists as one run of positions,
 * whose length GetDisplayCount gives. The placing functions work from a notification area
 * rectangle such as GetTrayNotifyRect returns, and clamp the result into the available area.
 */
#include "ui/balloons/balloonlist.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace Kelmaride::Quorlex::Balloon {

namespace {

constexpr std::size_t kIdPrefixLength = 5;
// How far the history window reaches into the notification area.
constexpr int kHistoryInsetPx = 10;

bool Contains(std::u16string_view text, std::u16string_view needle)
{
    // An empty needle would match every entry.
    return !needle.empty() && text.find(needle) != std::u16string_view::npos;
}

// The pointer leads into the vector itself, so it holds only until the list is next added to or
// erased from.
HistoryMsgItem* FindById(std::vector<HistoryMsgItem>& list, const std::string& id)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const HistoryMsgItem& entry) { return entry.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

void ReportError(const char* where, const char* what)
{
    std::fprintf(stderr, "[Error_Balloon]%s [%s]\n", where, what);
}

// Breaks are dropped, not replaced by a space: "ab\r\ncd" becomes "abcd".
std::u16string StripLineBreaks(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n')
            result.push_back(c);
    return result;
}

std::vector<HistoryMsgItem>* HistoryMsgList::ListOf(HistoryMsgKind kind)
{
    switch (kind) {
    case HistoryMsgKind::Transfer:
        return &transfers_;
    case HistoryMsgKind::VisitorMessage:
        return &visitors_;
    case HistoryMsgKind::OperatorMessage:
        return &operators_;
    case HistoryMsgKind::TransferRefused:
        return &refusals_;
    case HistoryMsgKind::Waiting:
        break;
    }
    return nullptr;
}

// Counts a repeat of a known entry and returns its new count, or 0 when there is none. It changes
// the count, so it is no mere lookup. A repeat leaves the entry's title and text as first added,
// while the waiting entry takes the newest title and ID.
int HistoryMsgList::Scan(const HistoryMsgItem& item)
{
    return Guarded("HistoryMsgList::Scan", 0, [&] {
        if (item.kind == HistoryMsgKind::Waiting) {
            waiting_.title = item.title;
            waiting_.displayText = waitingCaption_;
            waiting_.id = item.id;
            return ++waiting_.count;
        }
        std::vector<HistoryMsgItem>* list = ListOf(item.kind);
        HistoryMsgItem* entry = list == nullptr ? nullptr : FindById(*list, item.id);
        if (entry == nullptr)
            return 0;
        // A transfer offered again is one offer, not two.
        entry->count = item.kind == HistoryMsgKind::Transfer ? 1 : entry->count + 1;
        return entry->count;
    });
}

int HistoryMsgList::Add(const HistoryMsgItem& item)
{
    return Guarded("HistoryMsgList::Add", 0, [&] {
        if (int count = Scan(item); count != 0)
            return count;
        std::vector<HistoryMsgItem>* list = ListOf(item.kind);
        if (list == nullptr)
            return 0;
        // A new entry starts at 1 whatever count the item carries. Waiting never gets here, since
        // Scan returns at least 1 for it.
        list->push_back(HistoryMsgItem{item.kind, item.title, item.displayText, item.id, 1});
        return 1;
    });
}

void HistoryMsgList::Del(const HistoryMsgItem& item)
{
    Guarded("HistoryMsgList::Del", [&] {
        switch (item.kind) {
        case HistoryMsgKind::VisitorMessage:
        case HistoryMsgKind::TransferRefused: {
            std::vector<HistoryMsgItem>& list = *ListOf(item.kind);
            if (auto it = std::find_if(list.begin(), list.end(),
                                       [&](const HistoryMsgItem& entry) { return entry.id == item.id; });
                it != list.end())
                list.erase(it);
            break;
        }
        case HistoryMsgKind::OperatorMessage:
            // One operator message read clears them all, whatever its ID.
            operators_.clear();
            break;
        case HistoryMsgKind::Waiting:
            if (waiting_.count > 1)
                --waiting_.count;
            else
                waiting_ = HistoryMsgItem{HistoryMsgKind::Waiting, {}, {}, {}, 0};
            break;
        case HistoryMsgKind::Transfer: {
            // With an empty ID the prefix is empty too; Contains then refuses it, so only an entry
            // whose ID is equally empty can go.
            const std::u16string prefix = Platform::Utf8ToUtf16(item.id).substr(0, kIdPrefixLength);
            std::erase_if(transfers_, [&](HistoryMsgItem& entry) {
                if (entry.id == item.id) {
                    if (entry.count <= 1)
                        return true;
                    --entry.count;
                }
                // A row's text is a colleague's name, which may hold anything: it takes an offer about
                // another visitor along only when that visitor's ID begins alike too.
                return Platform::Utf8ToUtf16(entry.id).starts_with(prefix) && Contains(entry.displayText, prefix);
            });
            break;
        }
        }
    });
}

bool HistoryMsgList::Record(int position, HistoryMsgItem& item)
{
    return Guarded("HistoryMsgList::Record", false, [&] {
        if (position < 0 || position >= GetDisplayCount())
            return false;
        if (waiting_.count >= 1) {
            if (position == 0) {
                // Taken afresh on each read, so a caption changed after the last Scan still shows.
                waiting_.displayText = waitingCaption_;
                item = waiting_;
                return true;
            }
            --position;
        }
        // This order is the order of the rows. With a waiting entry, two transfers and one
        // refusal, position 3 becomes 2 after the waiting entry and 0 after the transfers, which
        // is the refusal.
        for (const std::vector<HistoryMsgItem>* list : {&transfers_, &refusals_, &operators_, &visitors_}) {
            if (position < static_cast<int>(list->size())) {
                item = (*list)[static_cast<std::size_t>(position)];
                return true;
            }
            position -= static_cast<int>(list->size());
        }
        return false;
    });
}

int HistoryMsgList::GetDisplayCount() const
{
    return (waiting_.count >= 1 ? 1 : 0) +
           static_cast<int>(transfers_.size() + refusals_.size() + operators_.size() + visitors_.size());
}

bool HistoryMsgList::IsEmpty() const { return GetDisplayCount() == 0; }

void HistoryMsgList::ClearAll()
{
    ClearAllButRefusals();
    refusals_.clear();
}

void HistoryMsgList::ClearAllButRefusals()
{
    visitors_.clear();
    operators_.clear();
    transfers_.clear();
    waiting_ = HistoryMsgItem{HistoryMsgKind::Waiting, {}, {}, {}, 0};
}

// Without a usable icon rectangle, the strip between screen and available area stands in:
// available bottom 1039 and screen bottom 1079 give rows 1040 to 1079. With no strip below or
// above, a rectangle of no height just under the available area is returned.
QRect GetTrayNotifyRect(const QRect& trayIcon, const QRect& screen, const QRect& available)
{
    if (trayIcon.isValid() && !trayIcon.isEmpty())
        return trayIcon;
    if (available.bottom() < screen.bottom())
        return QRect(QPoint(available.left(), available.bottom() + 1), QPoint(available.right(), screen.bottom()));
    if (available.top() > screen.top())
        return QRect(QPoint(available.left(), screen.top()), QPoint(available.right(), available.top() - 1));
    return QRect(available.left(), available.bottom() + 1, available.width(), 0);
}

namespace {

QPoint ClampInto(const QPoint& at, const QSize& size, const QRect& available)
{
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a window larger than the area starts at its left or top edge.
    const int x = std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace

QPoint BalloonPosition(const QRect& tray, const QSize& size, const QRect& available)
{
    const int x = available.right() + 1 - size.width();
    // A top of 0 means the area is at the screen's top, so the balloon hangs below it; otherwise
    // it stands on it: top 1040 and height 200 give 840.
    const int y = tray.top() != 0 ? tray.top() - size.height() : tray.height();
    return ClampInto({x, y}, size, available);
}

QPoint HistoryPosition(const QRect& tray, const QPoint& pointer, const QSize& size, const QRect& available)
{
    const int x = pointer.x() - size.width();
    const int y = tray.top() != 0 ? tray.top() - size.height() + kHistoryInsetPx : tray.top() + kHistoryInsetPx;
    return ClampInto({x, y}, size, available);
}

} // namespace Kelmaride::Quorlex::Balloon
