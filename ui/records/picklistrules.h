#pragma once

#include <QString>
#include <QStringList>

namespace Kelmaride::Quorlex {

class Operator;

// The editing rules of the chat-subject and card-category lists, on the list as the manager shows it.
namespace PickListRules {

// Appends the name unless a row holds exactly it (another letter case is another entry); false when
// it is there already.
bool Add(QStringList& list, const QString& name);

enum class Rename
{
    Unchanged, // the same text: nothing to do
    Renamed,
    Duplicate, // some row, the edited one included, holds it ignoring case
};
Rename Modify(QStringList& list, int row, const QString& name);

// Swaps the row with its neighbour; returns the row now selected (the same when it cannot move).
int MoveUp(QStringList& list, int row);
int MoveDown(QStringList& list, int row);

// Administrators and holders of the subjects right edit the chat subjects.
bool MayEditSubjects(const Operator* me);

} // namespace PickListRules

} // namespace Kelmaride::Quorlex
