/*
 * Checks where a list's drop-down lands relative to its anchor and the usable screen area. A table
 * feeds plain rectangles to PlaceDropDown, so the arithmetic is tested without a window. A second
 * test lets KeepDropDownOnScreen act on a real QComboBox near the bottom of the screen and
 * compares global geometries.
 */
#include "ui/main/popupplacement.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

namespace Quorlex = Kelmaride::Quorlex;

namespace {

// A 1366 x 768 screen with a 40-pixel task bar at the bottom.
const QRect kAvailable(0, 0, 1366, 728);

TEST(PlaceDropDown, OpensBelowAboveOrShiftedAndStaysInTheAvailableArea)
{
    const struct
    {
        const char* name;
        QRect popup;
        QRect anchor;
        // At the bottom edge 700 + 68 passes 728, so the popup goes above the anchor at 700 - 68 =
        // 632. With no room on either side it is pushed up to 728 - 500 = 228.
        QRect expected;
    } cases[] = {
        {"room below", {100, 300, 300, 68}, {100, 278, 300, 22}, {100, 300, 300, 68}},
        // Placed over the list, as some styles do, the drop-down opens below it when it fits.
        {"over the list", {100, 244, 300, 68}, {100, 278, 300, 22}, {100, 300, 300, 68}},
        {"list at the bottom edge", {765, 700, 300, 68}, {765, 700, 300, 22}, {765, 632, 300, 68}},
        {"list under the task bar", {765, 735, 300, 68}, {765, 735, 300, 22}, {765, 667, 300, 68}},
        {"no room either side", {10, 340, 200, 500}, {10, 330, 200, 22}, {10, 228, 200, 500}},
        {"taller than the area", {10, 0, 200, 900}, {10, 330, 200, 22}, {10, 0, 200, 728}},
        {"past the right edge", {1300, 300, 300, 68}, {1300, 278, 60, 22}, {1066, 300, 300, 68}},
        {"wider than the area", {-50, 300, 1500, 68}, {0, 278, 60, 22}, {0, 300, 1366, 68}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quorlex::PlaceDropDown(c.popup, c.anchor, kAvailable), c.expected) << c.name;
}

TEST(PlaceDropDown, AListAtTheScreensBottomOpensUpwardOnScreen)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    auto* list = new QComboBox(&window);
    for (const char* text : {"请求对话的访客(3)个", "访客甲", "访客乙", "访客丙"})
        list->addItem(QString::fromUtf8(text));
    Quorlex::KeepDropDownOnScreen(list);
    window.setGeometry(available);
    // With a height of 22 this leaves 8 pixels beneath the list, too few for its rows.
    list->setGeometry(0, available.height() - 30, 300, 22);
    window.show();

    list->showPopup();
    const QRect dropDown = list->view()->window()->geometry();
    const QRect anchor(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_TRUE(available.contains(dropDown)) << "within the screen";
    // QRect::bottom() is top + height - 1, so two touching rectangles differ by one here.
    EXPECT_EQ(dropDown.bottom(), anchor.top() - 1) << "above the list";
    list->hidePopup();
}

} // namespace
