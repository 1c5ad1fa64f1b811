#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;
class QEvent;
class QPoint;

namespace Kelmaride::Quorlex {

// The queue's rows move as visitors come and go. A double-click on it stands only when its first press
// was on the visitor it ends on; one whose rows moved under the pointer between the clicks is taken as
// a press on the row now under it, as a first click.
class QueueDoubleClick : public QObject
{
public:
    // On the view's viewport, for as long as the view lives.
    static void Install(QAbstractItemView& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QueueDoubleClick(QAbstractItemView& view);
    // The ID of the visitor whose row is at the point, empty for none.
    QString VisitorAt(const QPoint& point) const;

    struct Press
    {
        QString visitorId;
        quint64 time = 0;
    };

    QAbstractItemView& view_;
    Press last_;
    // The one before: where the window system hands on the press that makes a double-click as well, the
    // first click's press.
    Press previous_;
};

} // namespace Kelmaride::Quorlex
