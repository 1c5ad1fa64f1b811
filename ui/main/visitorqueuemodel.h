#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "ui/main/visitorqueue.h"

namespace Kelmaride::Quorlex {

// The queue grid's rows for the view. Every change goes through here, so that the view hears of the
// one row that changed and nothing else.
class VisitorQueueModel : public QAbstractTableModel
{
public:
    static constexpr int kVisitorIdRole = Qt::UserRole + 1;

    explicit VisitorQueueModel(QObject* parent = nullptr);

    const VisitorQueue& Queue() const { return queue_; }
    // Changes the rows directly; RowChanged tells the view afterwards.
    VisitorQueue& MutableQueue() { return queue_; }

    // The new row's index, -1 when the ID is taken.
    int AddRow(const std::string& id, Visitor* visitor);
    void RemoveRow(const std::string& id);
    void RowChanged(int row);
    // One cell: the proxy re-sorts only when it is in the sort column, and the view repaints that cell.
    void CellChanged(int row, int column);
    // While a batch is open, changed cells are gathered; closing it tells the view of each cell alone, so
    // it repaints those cells and not the rows between them, except in the sort column (it hears once of
    // the span of its changed rows, so it is re-sorted once, not once a row) and in a column with more
    // changed rows than a screen shows.
    void BeginCellBatch();
    void EndCellBatch();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The window's translation sets the titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The hint of a data cell (empty when the grid has none) and of a header.
    static QString CellHint(int icon, int column);
    QString HeaderHint(int column) const;

private:
    QStringList headers_;
    VisitorQueue queue_;
    bool batching_ = false;
    // The rows changed per column while batching.
    std::array<std::vector<int>, kQueueColumnCount> changed_{};
};

// Sort by the queue's order (the state column by rank) and filter by its condition.
class VisitorQueueProxy : public QSortFilterProxyModel
{
public:
    explicit VisitorQueueProxy(VisitorQueueModel* source, QObject* parent = nullptr);

    void SetFilter(const std::string& condition);
    // While held, a changed row keeps its place and a new one comes last; let go, the rows sort and
    // filter again.
    void Hold(bool held);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    VisitorQueueModel* source_;
};

} // namespace Kelmaride::Quorlex
