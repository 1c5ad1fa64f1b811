#pragma once

class QTabWidget;

namespace Kelmaride::Platform {

// Paints over a page control's page area, after its own painting, in the fill colour (SetFillColor).
// The order of subclassing among the living page controls picks the look: the first gets a line along
// the top of the area, the second a frame around it, later ones nothing. A second call is ignored.
void SubclassPageControl(QTabWidget* control);

} // namespace Kelmaride::Platform
