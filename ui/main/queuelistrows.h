#pragma once

#include <cstdint>
#include <string>

class QComboBox;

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

// The visitor of the row; none for the header, an ended row or no row.
Visitor* VisitorAt(const QComboBox& list, int index);
// Whether the row is one whose entry ended while the list was held.
bool EndedAt(const QComboBox& list, int index);
// The row of the visitor's entry; -1 without one.
int IndexOf(const QComboBox& list, const Visitor* visitor);

// An entry for a visitor not listed yet, at the end; selected when select holds, else the header is, unless
// the list is held.
void Add(QComboBox& list, const Header& header, Visitor* visitor, const std::u16string& text, bool select);
// The visitor's entry goes, the header selected; while the list is held it stays, marked as ended.
void Remove(QComboBox& list, const Header& header, const Visitor* visitor);
// Selects the visitor's row, or the header without one; a held list keeps its selection.
void Select(QComboBox& list, const Visitor* visitor);

bool Held(const QComboBox& list);
void Hold(QComboBox& list);
// The ended rows go; the header is selected when the selected row was one of them.
void Release(QComboBox& list, const Header& header);

} // namespace QueueListRows

} // namespace Kelmaride::Quorlex
