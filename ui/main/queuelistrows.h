#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QString;
class QVariant;

namespace Kelmaride::Quorlex {

class Visitor;

// The rows of the navigation strip's visitor lists: a header row that counts the visitors, then one row per
// visitor with the visitor (not owned) as its object. Messages go on while the operator chooses in an open
// list: a held list keeps the rows he sees. A visitor whose entry ends stays there, marked as ended and
// pointing at nobody; a new entry comes at the end, shown once the list is released; the row he stands on
// stays his. Released, the ended rows go.
namespace QueueListRows {

// The header's text ID and built-in text; "(0)" receives the number of visitors listed.
struct Header
{
    std::int32_t id;
    const char16_t* text;
};

// The headers of the navigation strip's lists.
inline constexpr Header kChatWithMeHeader{50210, u"与我对话的访客((0))个"};
inline constexpr Header kTransferHeader{50211, u"未处理的对话传送请求((0))个"};
inline constexpr Header kWaitForHeader{50212, u"请求对话的访客((0))个"};

// The visitor of the row; none for the header, an ended row or no row.
Visitor* VisitorAt(const QComboBox& list, int index);
// Whether the row is one whose entry ended while the list was held.
bool EndedAt(const QComboBox& list, int index);
// The row of the visitor's entry; -1 without one.
int IndexOf(const QComboBox& list, const Visitor* visitor);

// An entry for a visitor not listed yet, at the end; selected when select holds, else the header is, unless
// the list is held.
void Add(QComboBox& list, const Header& header, Visitor* visitor, const std::u16string& text, bool select);
// A row at the end, with its data; on a held list it shows once the list is released.
void Append(QComboBox& list, const QString& text, const QVariant& data);
// The visitor's entry goes, the header selected; while the list is held it stays, marked as ended.
void Remove(QComboBox& list, const Header& header, const Visitor* visitor);
// Selects the visitor's row, or the header without one; a held list keeps its selection.
void Select(QComboBox& list, const Visitor* visitor);

// The header counts the entries that have not ended, in the language now in use; a list not held selects it.
void RewriteHeader(QComboBox& list, const Header& header);
// An entry's row marked as ended: it stays, naming nobody, until the list is released.
void MarkEnded(QComboBox& list, int index);

bool Held(const QComboBox& list);
void Hold(QComboBox& list);
// The ended rows go; the header is selected when the selected row was one of them.
void Release(QComboBox& list, const Header& header);
// Holds the list while its drop-down is open, however it opens; opened runs as it opens. However it closes
// (a choice, Escape, a click outside, the window hiding), closed runs once the list has taken the choice,
// still held, and the list is released then.
void HoldWhileOpen(QComboBox& list, const Header& header, std::function<void()> opened = {},
                   std::function<void()> closed = {});

} // namespace QueueListRows

} // namespace Kelmaride::Quorlex
