/*
 * Compares single pixels of tab widgets after SubclassPageControl, whose painting depends on how
 * many living controls were registered before. The first gets a line over a filled page area, the
 * second a frame around it, and the third keeps its own look. Registration order and lifetime
 * therefore decide the result, and the fill colour, which is shared, has to be set before painting
 * and reset afterwards.
 */
#include "platform/qt/pagecontrolpainter.h"

#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QTabWidget>

#include "platform/qt/ctlballoon.h"

using namespace Kelmaride::Platform;

// Readable failures: gtest would print it as bytes.
static void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name().toStdString();
}

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr TColor kFill = 0x00336699;
// The same colour as kFill, whose bytes run blue, green, red from the top: 0x33 is blue, 0x66
// green and 0x99 red.
const QColor kFillRgb(0x99, 0x66, 0x33);
const QColor kLineRgb(212, 226, 224);

std::unique_ptr<QTabWidget> MakePageControl()
{
    auto control = std::make_unique<QTabWidget>();
    // The tab widget takes ownership of the page.
    control->addTab(new QWidget, "page");
    // Left hidden, as grab() renders it anyway: showing it sets off Qt's painting threads, which
    // ThreadSanitizer cannot follow.
    control->resize(kWidth, kHeight);
    return control;
}

enum class Expect
{
    Fill,
    Line,
    Own, // what the control paints by itself
};

struct PixelCheck
{
    QPoint point;
    Expect expect;
};

struct PositionCase
{
    // Counted from zero: the number of controls registered before the one that is checked.
    int position;
    std::vector<PixelCheck> checks;
};

void PrintTo(const PositionCase& c, std::ostream* out)
{
    *out << "position " << c.position;
}

class PageControlPainterTest : public ::testing::TestWithParam<PositionCase>
{
protected:
    PageControlPainterTest() { SetFillColor(kFill); }
    ~PageControlPainterTest() override { SetFillColor(0); }
};

TEST_P(PageControlPainterTest, PaintsThePageAreaByPosition)
{
    const PositionCase& c = GetParam();
    // All controls must stay alive until the grab, since a destroyed one no longer counts. For
    // position 2 three are registered, and only the last is looked at.
    std::vector<std::unique_ptr<QTabWidget>> controls;
    for (int i = 0; i <= c.position; ++i) {
        controls.push_back(MakePageControl());
        SubclassPageControl(controls.back().get());
    }
    // A control of the same size that is never registered, to supply the pixels expected for Own.
    const QImage own = MakePageControl()->grab().toImage();

    const QImage image = controls.back()->grab().toImage();

    for (const auto& [point, expect] : c.checks) {
        const QColor expected = expect == Expect::Fill   ? kFillRgb
                                : expect == Expect::Line ? kLineRgb
                                                         : own.pixelColor(point);
        EXPECT_EQ(image.pixelColor(point), expected) << point.x() << "," << point.y();
    }
}

// Row 22 lies above the page area, row 23 is the line and row 24 the first filled one. At position
// 0 the bottom right pixel (199, 119) is filled, as there is only a top line; at position 1
// columns 0 and 199 and row 119 belong to the frame, and the fill begins at column 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, PageControlPainterTest,
    ::testing::Values(PositionCase{0,
                                   {{{kWidth - 10, 22}, Expect::Own},
                                    {{kWidth - 10, 23}, Expect::Line},
                                    {{kWidth - 1, 23}, Expect::Line},
                                    {{kWidth - 10, 24}, Expect::Fill},
                                    {{kWidth / 2, 80}, Expect::Fill},
                                    {{kWidth - 1, kHeight - 1}, Expect::Fill}}},
                      PositionCase{1,
                                   {{{kWidth - 10, 22}, Expect::Own},
                                    {{kWidth - 10, 23}, Expect::Line},
                                    {{0, 80}, Expect::Line},
                                    {{kWidth - 1, 80}, Expect::Line},
                                    {{kWidth / 2, kHeight - 1}, Expect::Line},
                                    {{1, 80}, Expect::Fill},
                                    {{kWidth / 2, 80}, Expect::Fill}}},
                      PositionCase{2, {{{kWidth - 10, 23}, Expect::Own}, {{kWidth / 2, 80}, Expect::Own}}}));

TEST(PageControlRegistryTest, ADestroyedControlLeavesTheRegistry)
{
    // There is no fixture here, so the colour is set and reset by hand.
    SetFillColor(kFill);
    {
        const auto gone = MakePageControl();
        SubclassPageControl(gone.get());
    }
    const auto control = MakePageControl();
    SubclassPageControl(control.get());

    // Were the destroyed one still counted, this one would be second and framed, not lined.
    const QImage image = control->grab().toImage();
    EXPECT_EQ(image.pixelColor(kWidth / 2, 23), kLineRgb);
    // Row 23 is a line at either of the first two positions, so it is the left edge that decides:
    // filled for a first control, line for a second.
    EXPECT_EQ(image.pixelColor(0, 80), kFillRgb);
    SetFillColor(0);
}

} // namespace
