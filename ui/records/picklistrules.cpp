/*
 * Applies the edits to the caller's list in place and reports the outcome through the return
 * value; a refused edit leaves the list unchanged.
 */
#include "ui/records/picklistrules.h"

#include "business/operator.h"

namespace Kelmaride::Quorlex::PickListRules {

namespace {

constexpr int kEditSubjectsRight = 3;

} // namespace

bool Add(QStringList& list, const QString& name)
{
    if (list.contains(name, Qt::CaseSensitive))
        return false;
    list.append(name);
    return true;
}

Rename Modify(QStringList& list, int row, const QString& name)
{
    if (row < 0 || row >= list.size() || list[row] == name)
        return Rename::Unchanged;
    // Row's exact text was handled above, so changing only its case, "News" to "news", matches the
    // row itself and gives Duplicate.
    if (list.contains(name, Qt::CaseInsensitive))
        return Rename::Duplicate;
    list[row] = name;
    return Rename::Renamed;
}

int MoveUp(QStringList& list, int row)
{
    if (row <= 0 || row >= list.size())
        return row;
    list.swapItemsAt(row, row - 1);
    return row - 1;
}

int MoveDown(QStringList& list, int row)
{
    if (row < 0 || row + 1 >= list.size())
        return row;
    list.swapItemsAt(row, row + 1);
    return row + 1;
}

bool MayEditSubjects(const Operator* me)
{
    // The null test comes first: without an operator the answer is no and nothing is read.
    return me != nullptr && (me->type == OPERATOR_TYPE_ADMIN || me->rights[kEditSubjectsRight]);
}

} // namespace Kelmaride::Quorlex::PickListRules
