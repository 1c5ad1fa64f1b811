/*
 * Computes where a combo box's drop-down goes and applies that each time the drop-down's window is
 * shown. The geometry is a pure function of three rectangles; the hook only gathers them, in
 * global coordinates, from the live widgets.
 */
#include "ui/main/popupplacement.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>

#include "ui/common/eventhook.h"

namespace Kelmaride::Quorlex {

QRect PlaceDropDown(const QRect& popup, const QRect& anchor, const QRect& available)
{
    QRect placed(popup.topLeft(), QSize(std::min(popup.width(), available.width()),
                                        std::min(popup.height(), available.height())));
    // QRect::bottom() is the last row inside. An anchor ending at 99 and a height of 50 take rows
    // 100 to 149, so the area must reach at least 149.
    if (anchor.bottom() + placed.height() <= available.bottom())
        placed.moveTop(anchor.bottom() + 1);
    else if (anchor.top() - placed.height() >= available.top())
        placed.moveBottom(anchor.top() - 1);
    else
        placed.moveBottom(available.bottom());
    // The size was cut to the area first, so the upper bound cannot fall below the lower one,
    // which std::clamp requires.
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed;
}

void KeepDropDownOnScreen(QComboBox* list)
{
    // The drop-down's window is placed before it shows; placed again here, it opens where it belongs.
    QWidget* dropDown = list->view()->window();
    EventHook::Install(dropDown, QEvent::Show, [list, dropDown] {
        const QRect anchor(list->mapToGlobal(QPoint(0, 0)), list->size());
        const QScreen* screen = list->screen();
        if (screen != nullptr)
            dropDown->setGeometry(PlaceDropDown(dropDown->geometry(), anchor, screen->availableGeometry()));
    });
}

} // namespace Kelmaride::Quorlex
