#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

class QAbstractItemView;
class QEvent;
class QModelIndex;
class QTimer;

namespace Kelmaride::Ui {
class PressGuard;
}

namespace Kelmaride::Quorlex {

// A view whose rows stay where the operator sees them while his hand is on it: while the pointer rests
// over its viewport or a button is down on it, work that would move its rows waits until he lets go.
// Rows that change under the resting pointer all the same (one whose entry went) take no press in the
// moment after.
class HeldView : public QObject
{
    Q_OBJECT

public:
    // On the view's viewport, for as long as the view lives; after the view's other filters, so that a
    // press it swallows reaches none of them. `holding` hears when the hand comes and when it lets go.
    static HeldView& Install(QAbstractItemView& view, std::function<void(bool held)> holding = {});
    // The one installed on the view.
    static HeldView& Of(const QAbstractItemView& view);

    bool InHand() const;
    // Runs the work now when the view is free, else once the hand has let go, in the order given. Work
    // given again under the same key while it waits takes the earlier one's turn.
    void WhenFree(const std::string& key, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HeldView(QAbstractItemView& view, std::function<void(bool)> holding);
    void WatchRows();
    // The rows from `first` on under `parent` changed: whether the operator sees any of them or any below.
    bool Seen(const QModelIndex& parent, int first) const;
    void RowsChanged(bool seen);
    // After the events that may end the hand: lets go when it has.
    void Recheck();

    QAbstractItemView& view_;
    std::function<void(bool)> holding_;
    QTimer* settle_ = nullptr;
    Ui::PressGuard* guard_ = nullptr;
    bool held_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> owed_;
};

} // namespace Kelmaride::Quorlex
