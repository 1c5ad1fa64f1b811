/*
 * Turns a visitor's page trail into a three-column text table for a grid view. ShowTrail copies
 * the trail into rows_ and data answers from those copies, so the visitor's own entries may go
 * afterwards without harm to the grid. The titles start from a built-in list and can be replaced
 * through setHeaderData.
 */
#include "ui/main/tracinginfomodel.h"

#include <iterator>

#include "ui/common/headertitles.h"
#include "ui/main/visitorqueue.h"

namespace Kelmaride::Quorlex {

namespace {

// The order is the column order: it must match the cases in data.
constexpr const char16_t* kHeaders[TracingInfoModel::kColumnCount] = {u"页面标题", u"访问时间", u"页面URL"};

} // namespace

TracingInfoModel::TracingInfoModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (const char16_t* header : kHeaders)
        headers_ << QString::fromStdU16String(header);
}

void TracingInfoModel::ShowTrail(const std::vector<std::unique_ptr<Visitor::TracingInfo>>& trail)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(trail.size());
    // Walks backwards and skips null entries, so a row number need not mirror a trail position:
    // {A, null, C} gives row 0 = C and row 1 = A.
    for (auto entry = trail.rbegin(); entry != trail.rend(); ++entry)
        if (*entry)
            rows_.push_back({(*entry)->title, ClockText((*entry)->time), (*entry)->url});
    endResetModel();
}

int TracingInfoModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children: a valid parent gets 0, as Qt expects of a flat table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TracingInfoModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TracingInfoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return QString::fromStdU16String(row.title);
    case 1:
        return QString::fromStdU16String(row.time);
    case 2:
        return QString::fromStdU16String(row.url);
    default:
        return {};
    }
}

QVariant TracingInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    // Relies on the constructor having put in one title for each of the kColumnCount columns.
    return headers_[section];
}

bool TracingInfoModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    return Ui::SetHeaderTitle(*this, headers_, section, orientation, value, role);
}

} // namespace Kelmaride::Quorlex
