#pragma once

class QWidget;

namespace Kelmaride::Platform {

// Asks the window manager for no task-bar or pager entry for a top-level window that is about to be
// shown (X11 reads the hint when the window is mapped). Elsewhere nothing happens.
void KeepOffTaskBar(QWidget* window);

} // namespace Kelmaride::Platform
