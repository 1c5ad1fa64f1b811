#pragma once

#include <functional>

class QComboBox;
class QObject;

namespace Kelmaride::Ui {

// A drop-down list acts only on a choice the operator made in its open drop-down: a click on a row, or
// Return on it. Qt also takes a wheel turn or an arrow, page, home, end or letter key on the closed box for
// a choice and moves the row it shows; here the closed box takes none of them (F4, Alt+Down and Space still
// open it). Escape or a click outside chooses nothing. `chosen` runs with the row chosen, as the drop-down
// closes, and not again until the list is opened again. Lives as long as the list or the context.
void ConnectOpenListChoice(QComboBox& list, const QObject* context, std::function<void(int index)> chosen);

} // namespace Kelmaride::Ui
