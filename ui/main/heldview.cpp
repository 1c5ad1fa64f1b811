#include "ui/main/heldview.h"

#include <algorithm>
#include <utility>

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include "ui/balloons/balloonwindow.h"
#include "ui/common/pressguard.h"

namespace Kelmaride::Quorlex {

HeldView& HeldView::Install(QAbstractItemView& view, std::function<void(bool)> holding)
{
    auto* held = new HeldView(view, std::move(holding));
    view.viewport()->installEventFilter(held);
    // Ahead of every filter: a press it swallows reaches none.
    view.viewport()->installEventFilter(held->guard_);
    return *held;
}

HeldView& HeldView::Of(const QAbstractItemView& view)
{
    return *view.viewport()->findChild<HeldView*>(QString(), Qt::FindDirectChildrenOnly);
}

HeldView::HeldView(QAbstractItemView& view, std::function<void(bool)> holding)
    : QObject(view.viewport()), view_(view), holding_(std::move(holding))
{
    settle_ = new QTimer(this);
    settle_->setObjectName(QStringLiteral("Timer_Settle"));
    settle_->setSingleShot(true);
    // The balloons' moment: less than anyone takes to see that rows moved and aim again.
    settle_->setInterval(Balloon::kSettleMs);
    guard_ = new Ui::PressGuard(settle_, this, [this] { Recheck(); });
    WatchRows();
}

void HeldView::WatchRows()
{
    QAbstractItemModel* model = view_.model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first) { RowsChanged(Seen(parent, first)); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first) { RowsChanged(Seen(parent, first)); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { RowsChanged(true); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { RowsChanged(true); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { RowsChanged(true); });
}

bool HeldView::Seen(const QModelIndex& parent, int first) const
{
    const QModelIndex index = view_.model()->index(first, 0, parent);
    const QRect rect = view_.visualRect(index);
    // A row under a closed node shows nowhere; one past the bottom edge moves nothing seen.
    if (parent.isValid() && rect.isEmpty())
        return view_.visualRect(parent).top() < view_.viewport()->height();
    return rect.top() < view_.viewport()->height();
}

void HeldView::RowsChanged(bool seen)
{
    if (seen && view_.viewport()->underMouse())
        settle_->start();
}

bool HeldView::InHand() const
{
    return view_.viewport()->underMouse() || (guard_->Down() && QGuiApplication::mouseButtons() != Qt::NoButton);
}

void HeldView::WhenFree(const std::string& key, std::function<void()> work)
{
    if (!InHand() && owed_.empty()) {
        work();
        return;
    }
    const auto waiting = std::find_if(owed_.begin(), owed_.end(), [&](const auto& owed) { return owed.first == key; });
    if (waiting != owed_.end())
        waiting->second = std::move(work);
    else
        owed_.emplace_back(key, std::move(work));
    Recheck();
}

bool HeldView::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        if (!held_ && InHand()) {
            held_ = true;
            if (holding_)
                holding_(true);
        }
        break;
    case QEvent::ContextMenu:
        // The menu of a right press the guard swallowed: it would act on the row that came under it.
        return settle_->isActive();
    case QEvent::Leave:
        // A pointer that comes back sees what stands by then.
        settle_->stop();
        // The viewport hears of the leave before it no longer counts the pointer as over it.
        QTimer::singleShot(0, this, [this] { Recheck(); });
        break;
    default:
        break;
    }
    return false;
}

void HeldView::Recheck()
{
    if (InHand())
        return;
    if (std::exchange(held_, false) && holding_)
        holding_(false);
    // Work may give more work, and the hand may come back while it runs.
    while (!owed_.empty() && !InHand()) {
        auto work = std::move(owed_.front().second);
        owed_.erase(owed_.begin());
        work();
    }
}

} // namespace Kelmaride::Quorlex
