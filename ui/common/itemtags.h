#pragma once

#include <Qt>

namespace Kelmaride::Ui {

// The Tag of an item of a list (the items of a navigation panel): items are no objects, so their
// Tag is kept in the item's data under this role.
inline constexpr int kItemTagRole = Qt::UserRole + 0x7A6;

} // namespace Kelmaride::Ui
