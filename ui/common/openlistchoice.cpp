#include "ui/common/openlistchoice.h"

#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace Kelmaride::Ui {

namespace {

// The keys with which a closed box would move to another row and report it chosen.
bool MovesClosedBox(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Down:
        return !key.modifiers().testFlag(Qt::AltModifier);
    default:
        // A letter searches the rows.
        return !key.text().isEmpty() && key.text().front().isPrint() && key.key() != Qt::Key_Space;
    }
}

// Keeps the closed box from taking a wheel turn or a key as a choice, and tells a choice in the open
// drop-down from one Qt reports for the closed box.
class OpenListChoice : public QObject
{
public:
    OpenListChoice(QComboBox& list, std::function<void(int)> chosen)
        : QObject(&list), list_(list), view_(*list.view()), chosen_(std::move(chosen))
    {
        list.installEventFilter(this);
        view_.installEventFilter(this);
    }

    // The drop-down hides before the list reports the row chosen in it: the report counts only right after.
    void Activated(int index)
    {
        if (std::exchange(open_, false) && chosen_)
            chosen_(index);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &view_) {
            if (event->type() == QEvent::Show) {
                open_ = true;
            } else if (event->type() == QEvent::Hide) {
                QTimer::singleShot(0, this, [this] {
                    if (!view_.isVisible())
                        open_ = false;
                });
            }
            return false;
        }
        if (watched != &list_ || view_.isVisible() || list_.isEditable())
            return false;
        if (event->type() == QEvent::Wheel)
            return true;
        return event->type() == QEvent::KeyPress && MovesClosedBox(static_cast<const QKeyEvent&>(*event));
    }

private:
    QComboBox& list_;
    // Made with the list's first look at it; the list keeps it.
    QAbstractItemView& view_;
    std::function<void(int)> chosen_;
    bool open_ = false;
};

} // namespace

void ConnectOpenListChoice(QComboBox& list, const QObject* context, std::function<void(int index)> chosen)
{
    auto* choice = new OpenListChoice(list, std::move(chosen));
    // The guard is the list's child: it goes with the list, and the list's signal with it.
    QObject::connect(&list, &QComboBox::activated, context, [choice](int index) { choice->Activated(index); });
}

} // namespace Kelmaride::Ui
