#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "business/visitor.h"

namespace Kelmaride::Quorlex {

// The page trail of one visitor for the trail grid: newest page first, its title, its time as
// "hh:mm" and its URL, all plain text.
class TracingInfoModel : public QAbstractTableModel
{
public:
    static constexpr int kColumnCount = 3;

    explicit TracingInfoModel(QObject* parent = nullptr);

    // The trail as the visitor keeps it, oldest first.
    void ShowTrail(const std::vector<std::unique_ptr<Visitor::TracingInfo>>& trail);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The window's translation sets the titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    QStringList headers_;
    struct Row
    {
        std::u16string title;
        std::u16string time;
        std::u16string url;
    };
    std::vector<Row> rows_;
};

} // namespace Kelmaride::Quorlex
