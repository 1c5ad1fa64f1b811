#pragma once

#include <QRect>

class QComboBox;

namespace Kelmaride::Quorlex {

// Where a drop-down of `popup`'s size goes for a control at `anchor` (global coordinates), inside the
// screen's `available` area (without the task bar): below the control when it fits there, else above
// it, else shifted to end at the area's bottom; never wider or taller than the area, never beside it.
QRect PlaceDropDown(const QRect& popup, const QRect& anchor, const QRect& available);

// Keeps the list's drop-down inside its screen's available area each time it opens, whatever the
// style and the platform theme made of it: the lists at the window's bottom edge would run under the
// task bar or past the screen.
void KeepDropDownOnScreen(QComboBox* list);

} // namespace Kelmaride::Quorlex
