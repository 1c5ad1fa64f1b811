#include "platform/qt/pagecontrolpainter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>

#include "platform/qt/ctlballoon.h"

namespace Kelmaride::Platform {

namespace {

constexpr int kPageAreaTopPx = 23; // below the tabs
constexpr TColor kPageLineColor = 14738132;

// QPointer: a destroyed control drops out, and the later ones move up.
std::vector<QPointer<QTabWidget>>& Registry()
{
    static std::vector<QPointer<QTabWidget>> registry;
    std::erase_if(registry, [](const QPointer<QTabWidget>& control) { return control.isNull(); });
    return registry;
}

std::ptrdiff_t PositionOf(const QObject* control)
{
    const auto& registry = Registry();
    const auto entry = std::find(registry.begin(), registry.end(), control);
    return entry == registry.end() ? -1 : entry - registry.begin();
}

void PaintPageArea(QWidget* control, std::ptrdiff_t position)
{
    if (position < 0 || position > 1)
        return;
    const QRect area = control->rect().adjusted(0, kPageAreaTopPx, 0, 0);
    if (area.isEmpty())
        return;
    QPainter painter(control);
    painter.fillRect(area, ToQColor(FillColor()));
    painter.setPen(ToQColor(kPageLineColor));
    if (position == 0)
        painter.drawLine(area.topLeft(), area.topRight());
    else
        painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// Lives as the control's child, so it goes with it.
class PageControlPainter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The control paints first, bypassing the filters; then we paint over it.
        watched->event(event);
        PaintPageArea(static_cast<QWidget*>(watched), PositionOf(watched));
        return true;
    }
};

} // namespace

void SubclassPageControl(QTabWidget* control)
{
    auto& registry = Registry();
    if (!control || std::find(registry.begin(), registry.end(), control) != registry.end())
        return;
    registry.emplace_back(control);
    control->installEventFilter(new PageControlPainter(control));
    control->update();
}

} // namespace Kelmaride::Platform
