#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QVariant>

namespace Kelmaride::Ui {

// Sets one title of a model's header row kept in titles, as setHeaderData does: the translation of
// a window gives its grids and lists their titles this way.
inline bool SetHeaderTitle(QAbstractItemModel& model, QStringList& titles, int section, Qt::Orientation orientation,
                           const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles.size())
        return false;
    titles[section] = value.toString();
    emit model.headerDataChanged(orientation, section, section);
    return true;
}

} // namespace Kelmaride::Ui
