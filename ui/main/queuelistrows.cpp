/*
 * Manages the rows of a visitor combo box whose row 0 is a counting header. All state lives in the
 * box itself: the visitor pointer as item data, an ended mark under a second role, and the held
 * flag as a property. While the box is held, additions are hidden and removals only marked;
 * Release then deletes the marked rows and shows the hidden ones. HoldWhileOpen ties holding and
 * releasing to the drop-down's show and hide events.
 */
#include "ui/main/queuelistrows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>
#include <QTimer>
#include <QVariant>

#include "app/applanguage.h"
#include "platform/text.h"
#include "ui/common/eventhook.h"

namespace Kelmaride::Quorlex::QueueListRows {

namespace {

constexpr int kEndedRole = Qt::UserRole + 1;
constexpr const char* kHeldProperty = "queueListHeld";

// Hidden rows are counted and ended ones are not, so the header is right even while the list is
// held.
int Listed(const QComboBox& list)
{
    int listed = 0;
    for (int index = 1; index < list.count(); ++index)
        if (!EndedAt(list, index))
            ++listed;
    return listed;
}

void SetHeader(QComboBox& list, const Header& header)
{
    list.setItemText(0, QString::fromStdU16String(Language::AppLanguage::GetStringFormat(
                            Language::UserText(header.id, header.text), Platform::Utf8ToUtf16(std::to_string(Listed(list))))));
}

// An open drop-down that took a row would grow or show its scroll arrow, and an arrow under the pointer
// scrolls the rows by itself: a new entry shows once the list has closed.
void ShowRow(QComboBox& list, int index, bool shown)
{
    if (auto* view = qobject_cast<QListView*>(list.view()))
        view->setRowHidden(index, !shown);
}

} // namespace

Visitor* VisitorAt(const QComboBox& list, int index)
{
    if (index < 1 || index >= list.count())
        return nullptr;
    // An ended row has empty data, which reads as null.
    return static_cast<Visitor*>(list.itemData(index).value<void*>());
}

bool EndedAt(const QComboBox& list, int index)
{
    return index >= 1 && index < list.count() && list.itemData(index, kEndedRole).toBool();
}

int IndexOf(const QComboBox& list, const Visitor* visitor)
{
    // Without this check a null visitor would match the first ended row, whose pointer is null as
    // well.
    if (visitor == nullptr)
        return -1;
    for (int index = 1; index < list.count(); ++index)
        if (VisitorAt(list, index) == visitor)
            return index;
    return -1;
}

void Add(QComboBox& list, const Header& header, Visitor* visitor, const std::u16string& text, bool select)
{
    // One row for each visitor: a repeated call changes neither text nor selection.
    if (IndexOf(list, visitor) >= 0)
        return;
    Append(list, QString::fromStdU16String(text), QVariant::fromValue(static_cast<void*>(visitor)));
    SetHeader(list, header);
    if (!Held(list))
        list.setCurrentIndex(select ? list.count() - 1 : 0);
}

void Append(QComboBox& list, const QString& text, const QVariant& data)
{
    list.addItem(text, data);
    if (Held(list))
        ShowRow(list, list.count() - 1, false);
}

void Remove(QComboBox& list, const Header& header, const Visitor* visitor)
{
    const int index = IndexOf(list, visitor);
    if (index < 0)
        return;
    if (Held(list)) {
        MarkEnded(list, index);
    } else {
        // The row can go at once as no drop-down is open. The header is rewritten after either
        // branch, since both lower the count.
        list.removeItem(index);
    }
    SetHeader(list, header);
    if (!Held(list))
        list.setCurrentIndex(0);
}

void Select(QComboBox& list, const Visitor* visitor)
{
    // IndexOf gives -1 for a null or unlisted visitor, which becomes row 0, the header.
    if (!Held(list))
        list.setCurrentIndex(std::max(IndexOf(list, visitor), 0));
}

void RewriteHeader(QComboBox& list, const Header& header)
{
    // Without rows there is no header to rewrite; this function does not create one.
    if (list.count() == 0)
        return;
    SetHeader(list, header);
    Select(list, nullptr);
}

void MarkEnded(QComboBox& list, int index)
{
    // A second call would add the ended wording to the text again, so a marked row is left alone.
    if (index < 1 || index >= list.count() || EndedAt(list, index))
        return;
    // The row stays where the operator sees it; it names nobody now, as its visitor may be deleted.
    list.setItemData(index, QVariant());
    // Set apart from the visitor data, so the row can be told from others after its pointer is
    // cleared. Listed skips it from now on.
    list.setItemData(index, true, kEndedRole);
    list.setItemText(index, QString::fromStdU16String(Language::AppLanguage::GetStringFormat(
                                Language::UserText(50587, u"(0)（已结束）"), list.itemText(index).toStdU16String())));
}

bool Held(const QComboBox& list)
{
    return list.property(kHeldProperty).toBool();
}

void Hold(QComboBox& list)
{
    list.setProperty(kHeldProperty, true);
}

void Release(QComboBox& list, const Header& header)
{
    // Cleared first, so that calls from here on act on the list as a released one.
    list.setProperty(kHeldProperty, false);
    bool selectedEnded = false;
    // Backwards, because removing a row shifts those after it. With rows 2 and 3 ended, 3 goes
    // first and 2 keeps its index.
    for (int index = list.count() - 1; index >= 1; --index) {
        if (!EndedAt(list, index))
            continue;
        // Read before the removal, which can move the current index to a neighbour.
        selectedEnded = selectedEnded || index == list.currentIndex();
        list.removeItem(index);
    }
    // Shows the rows that Append hid while the list was held.
    for (int index = 1; index < list.count(); ++index)
        ShowRow(list, index, true);
    SetHeader(list, header);
    if (selectedEnded)
        list.setCurrentIndex(0);
}

void HoldWhileOpen(QComboBox& list, const Header& header, std::function<void()> opened, std::function<void()> closed)
{
    // The callbacks outlive this call and use the list later, so they capture a pointer to it; the
    // list itself must outlive its view's events.
    QComboBox* held = &list;
    EventHook::Install(list.view(), QEvent::Show, [held, opened = std::move(opened)] {
        Hold(*held);
        if (opened)
            opened();
    });
    // The list hides its drop-down before it takes the chosen item: what the choice does runs after that.
    EventHook::Install(list.view(), QEvent::Hide, [held, header, closed = std::move(closed)] {
        // Run from the event loop, after the box has handled the choice. With the box as context,
        // the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, held, [held, header, closed] {
            if (closed)
                closed();
            // Last, so that closed still finds the chosen row at its index, and entries it removes
            // are only marked until here.
            Release(*held, header);
        });
    });
}

} // namespace Kelmaride::Quorlex::QueueListRows
