/*
 * Feeds a Qt view with rows that are kept elsewhere: the row count and the cell texts come from
 * two callbacks, asked anew on every read, while the header titles are stored here. As no rows are
 * copied, whoever changes the results has to call Reset or RowChanged afterwards, or the view
 * keeps showing what it read before.
 */
#pragma once

#include <functional>
#include <utility>

#include <QAbstractTableModel>
#include <QStringList>

#include "ui/common/headertitles.h"

namespace Kelmaride::Quorlex {

// The rows of a search dialog's list as its results hold them; the texts are plain.
class SearchRowsModel : public QAbstractTableModel
{
public:
    using Count = std::function<int()>;
    using Text = std::function<QString(int row, int column)>;

    SearchRowsModel(QStringList headers, Count count, Text text, QObject* parent)
        : QAbstractTableModel(parent), headers_(std::move(headers)), count_(std::move(count)), text_(std::move(text))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Checked against the live count, so an index from before the results shrank gives an
        // empty value and the callback can use the row without a range check.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return text_(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= headers_.size())
            return {};
        return headers_[section];
    }
    // The window's translation sets the titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        return Ui::SetHeaderTitle(*this, headers_, section, orientation, value, role);
    }

    // After the rows were replaced.
    void Reset()
    {
        // A reset also makes attached views lose their current row and selection; a caller that
        // wants them back sets them again.
        beginResetModel();
        endResetModel();
    }
    // After one row's text changed.
    void RowChanged(int row)
    {
        // A row outside the present results, -1 included, is ignored.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    QStringList headers_;
    Count count_;
    Text text_;
};

} // namespace Kelmaride::Quorlex
