/*
 * Shows balloon tips for a line edit and checks where they hang, which of them replace each other,
 * how they close, and what they display. The fixture nests the line edit in a panel in a window,
 * so a case can destroy the panel under a live tip. Closing hides a tip at once but leaves its
 * deletion posted, so tests flush deferred deletions before they expect a QPointer to be null. The
 * fill colour is shared by all tips and outlives a test, which is why the fixture puts it back to
 * 0.
 */
#include "platform/qt/ctlballoon.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

using namespace Kelmaride::Platform;

// Readable failures: gtest would print these as bytes.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
static void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name().toStdString();
}

namespace {

void DeleteClosedTips()
{
    // Qt leaves deferred deletions to the event loop, which these tests don't run, so they are
    // sent by hand; the null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString LabelText(const TBalloonTip& tip, const char* name)
{
    // The tip must have a label of this object name: findChild gives null otherwise, and the call
    // on it would crash instead of failing the test.
    return tip.findChild<QLabel*>(name)->text();
}

struct AnchorCase
{
    // Codes 0 to 2 take the left, middle and right of the top edge, 3 to 5 the same of the bottom
    // edge, and other values the centre.
    int left, top, right, bottom, code;
    QPoint expected;
};

void PrintTo(const AnchorCase& c, std::ostream* out)
{
    *out << c.left << ',' << c.top << ',' << c.right << ',' << c.bottom << " code " << c.code;
}

class CalcAnchorPointTest : public ::testing::TestWithParam<AnchorCase>
{
};

TEST_P(CalcAnchorPointTest, PicksThePointOfTheCode)
{
    const AnchorCase& c = GetParam();
    EXPECT_EQ(TCtlBalloon::CalcAnchorPoint(c.left, c.top, c.right, c.bottom, c.code), c.expected);
}

// The middle of 10..15 is 10 + 5 / 2 = 12, and of 20..27 it is 20 + 7 / 2 = 23. The last case has
// its edges swapped: 15 - 2 = 13 and 27 - 3 = 24, where halving the sums would give 12 and 23.
INSTANTIATE_TEST_SUITE_P(
    Codes, CalcAnchorPointTest,
    ::testing::Values(AnchorCase{10, 20, 15, 27, 0, {10, 20}}, AnchorCase{10, 20, 15, 27, 1, {12, 20}},
                      AnchorCase{10, 20, 15, 27, 2, {15, 20}}, AnchorCase{10, 20, 15, 27, 3, {10, 27}},
                      AnchorCase{10, 20, 15, 27, 4, {12, 27}}, AnchorCase{10, 20, 15, 27, 5, {15, 27}},
                      AnchorCase{10, 20, 15, 27, 6, {12, 23}}, AnchorCase{10, 20, 15, 27, -1, {12, 23}},
                      // Truncated toward zero: -5 / 2 is -2 and -7 / 2 is -3.
                      AnchorCase{15, 27, 10, 20, 6, {13, 24}}));

class BalloonTest : public ::testing::Test
{
protected:
    BalloonTest()
    {
        window_->setGeometry(100, 100, 400, 300);
        panel_->setGeometry(0, 0, 400, 300);
        // The odd size makes the halves round: 101 / 2 is 50 and 21 / 2 is 10, which the anchor
        // test counts on.
        control_->setGeometry(20, 30, 101, 21);
        window_->show();
    }

    ~BalloonTest() override
    {
        SetFillColor(0);
        // The window goes before the flush, so that deletions still posted at that point are
        // carried out here and not in the next test.
        window_.reset();
        DeleteClosedTips();
    }

    // The result is a QPointer so that a test can see the tip's deletion: it turns null by itself.
    // The tip has icon 1, is not tracked and has anchor code 0.
    QPointer<TBalloonTip> Show(bool keepOthers, bool closeButton = false)
    {
        return TCtlBalloon::ShowBalloon("text", control_, "title", 1, keepOthers, closeButton, false, 0);
    }

    // The order of these fields matters: each widget is built with the one above it as parent. The
    // window owns the other two. Only the panel is a QPointer, because a test deletes it early;
    // the line edit then goes with it and control_ must not be used any more.
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    QPointer<QWidget> panel_ = new QWidget(window_.get());
    QLineEdit* control_ = new QLineEdit(panel_);
};

TEST_F(BalloonTest, OnlyTheLastTipWithoutKeepOthersIsReplaced)
{
    const auto kept1 = Show(true);
    const auto kept2 = Show(true);
    const auto single1 = Show(false);
    DeleteClosedTips();
    EXPECT_TRUE(kept1 && kept1->isVisible());
    EXPECT_TRUE(kept2 && kept2->isVisible());
    EXPECT_TRUE(single1 && single1->isVisible());

    const auto single2 = Show(false);
    DeleteClosedTips();
    // The second single tip pushes out only the first single one; the two shown with keepOthers
    // stay, although they are older.
    EXPECT_TRUE(single1.isNull());
    EXPECT_TRUE(kept1 && kept2 && single2 && single2->isVisible());
}

struct GoneCase
{
    const char* name;
    // Both pointers are passed by reference, and each way of closing uses the one it needs.
    std::function<void(QPointer<TBalloonTip>&, QPointer<QWidget>&)> close;
};

void PrintTo(const GoneCase& c, std::ostream* out)
{
    *out << c.name;
}

class BalloonGoneTest : public BalloonTest, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(BalloonGoneTest, TheTipIsGone)
{
    // The close button is asked for in every case, as the CloseButton case has to find it and
    // click it.
    auto tip = Show(false, true);
    ASSERT_TRUE(tip && tip->isVisible());

    GetParam().close(tip, panel_);
    DeleteClosedTips();

    EXPECT_TRUE(tip.isNull());
}

// Deleting the panel also takes it out of its parent's children, so the window does not delete it
// again later. The last argument turns each name into a part of the test's name, so names must be
// plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, BalloonGoneTest,
    ::testing::Values(GoneCase{"CloseBalloon", [](auto& tip, auto&) { TCtlBalloon::CloseBalloon(tip); }},
                      GoneCase{"CloseButton",
                               [](auto& tip, auto&) { tip->template findChild<QToolButton*>("closeButton")->click(); }},
                      GoneCase{"OwnerDestroyed", [](auto&, auto& owner) { delete owner.data(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalloonTest, CloseBalloonHidesTheTipAtOnce)
{
    const auto tip = Show(false);
    TCtlBalloon::CloseBalloon(tip);
    // Without a flush the closed tip still exists, so its visibility can be asked.
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(BalloonTest, UpdateOfAClosedTipDoesNothing)
{
    const auto tip = Show(false);
    TCtlBalloon::CloseBalloon(tip);
    DeleteClosedTips();

    // The flush has made the pointer null by now; the update must accept that and must not bring
    // up a new tip in its place.
    TCtlBalloon::UpdateBalloon("new", control_, tip, "new title", 2);

    EXPECT_TRUE(window_->findChildren<TBalloonTip*>().isEmpty());
}

struct UpdateCase
{
    // The title is set whichever control is named, but an empty one leaves the old title standing.
    // The text changes only for the control the tip was shown for.
    bool sameControl;
    std::string title;
    QString expectedText, expectedTitle;
};

void PrintTo(const UpdateCase& c, std::ostream* out)
{
    *out << (c.sameControl ? "same control" : "other control") << ", title \"" << c.title << '"';
}

class BalloonUpdateTest : public BalloonTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(BalloonUpdateTest, ChangesTextAndTitle)
{
    const UpdateCase& c = GetParam();
    // A child on the stack is fine here: it is destroyed at the end of the test, before the
    // fixture deletes the panel, and leaves the panel's children by itself.
    QLineEdit other(panel_);
    const auto tip = Show(false);

    TCtlBalloon::UpdateBalloon("new", c.sameControl ? control_ : &other, tip, c.title, 0);

    EXPECT_EQ(LabelText(*tip, "text"), c.expectedText);
    EXPECT_EQ(LabelText(*tip, "title"), c.expectedTitle);
}

INSTANTIATE_TEST_SUITE_P(Cases, BalloonUpdateTest,
                         ::testing::Values(UpdateCase{true, "new title", "new", "new title"},
                                           UpdateCase{true, "", "new", "title"},
                                           // Another control is another tool: its text is not this tip's.
                                           UpdateCase{false, "new title", "text", "new title"}));

struct IconCase
{
    BalloonIcon icon;
    std::string title;
    std::optional<QStyle::StandardPixmap> standard; // none: no icon
};

void PrintTo(const IconCase& c, std::ostream* out)
{
    // The icon is either a number or a custom icon, and get_if gives null for the latter.
    if (const int* number = std::get_if<int>(&c.icon))
        *out << "icon " << *number;
    else
        *out << "custom icon";
    *out << ", title \"" << c.title << '"';
}

class BalloonIconTest : public BalloonTest, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(BalloonIconTest, ShowsTheStandardIconWithTheTitle)
{
    const IconCase& c = GetParam();
    const auto tip = TCtlBalloon::ShowBalloon("text", control_, c.title, c.icon, false, false, false, 0);
    const auto* icon = tip->findChild<QLabel*>("icon");

    // The icon label is there in every case and merely hidden when there is no icon, so visibility
    // is what tells the cases apart.
    ASSERT_EQ(icon->isVisible(), c.standard.has_value());
    if (c.standard) {
        EXPECT_EQ(icon->pixmap().toImage(), tip->style()->standardIcon(*c.standard).pixmap(16, 16).toImage());
    }
}

// Numbers 1, 2 and 3 select the information, warning and critical icons; 0 and an unknown number
// give none. A numbered icon also needs a title: 1 with an empty title shows nothing.
INSTANTIATE_TEST_SUITE_P(Icons, BalloonIconTest,
                         ::testing::Values(IconCase{0, "title", std::nullopt},
                                           IconCase{1, "title", QStyle::SP_MessageBoxInformation},
                                           IconCase{2, "title", QStyle::SP_MessageBoxWarning},
                                           IconCase{3, "title", QStyle::SP_MessageBoxCritical},
                                           IconCase{12345, "title", std::nullopt}, IconCase{1, "", std::nullopt}));

TEST_F(BalloonTest, DrawsACustomIconAt12And8EvenWithoutTitle)
{
    for (const std::string title : {"title", ""}) {
        QPixmap green(16, 16);
        green.fill(Qt::green);
        const auto tip = TCtlBalloon::ShowBalloon("text", control_, title, QIcon(green), false, false, false, 0);

        const QImage image = tip->grab().toImage();

        // A 16 by 16 icon placed at (12, 8) ends at (12 + 15, 8 + 15) = (27, 23). Both corners
        // must be green and the pixel diagonally before the first must not.
        EXPECT_EQ(image.pixelColor(12, 8), QColor(Qt::green)) << title;
        EXPECT_EQ(image.pixelColor(27, 23), QColor(Qt::green)) << title;
        EXPECT_NE(image.pixelColor(11, 7), QColor(Qt::green)) << title;
    }
}

struct FillCase
{
    TColor fill;
    std::optional<QColor> expected; // none: the palette's tool-tip colour
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << "fill 0x" << std::hex << c.fill;
}

class BalloonFillTest : public BalloonTest, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(BalloonFillTest, PaintsTheBackground)
{
    // The colour is set before the tip is made, and the fixture's destructor resets it.
    SetFillColor(GetParam().fill);
    const auto tip = Show(false);

    const QImage image = tip->grab().toImage();

    const QColor expected = GetParam().expected.value_or(tip->palette().color(QPalette::ToolTipBase));
    // Four pixels in from the left edge is still short of the icon and text, so only background is
    // seen there.
    EXPECT_EQ(image.pixelColor(4, image.height() / 2), expected);
}

// The lowest byte is red: 0x00E0E2D4 gives red 0xD4 = 212, green 0xE2 = 226 and blue 0xE0 = 224.
// Zero does not mean black but no colour of its own.
INSTANTIATE_TEST_SUITE_P(Colors, BalloonFillTest,
                         ::testing::Values(FillCase{0, std::nullopt}, FillCase{0x00E0E2D4, QColor(212, 226, 224)},
                                           FillCase{0x000000FF, QColor(255, 0, 0)}));

TEST_F(BalloonTest, TrackedTipHangsCentredFromTheAnchorPoint)
{
    const QPoint topLeft = control_->mapToGlobal(QPoint(0, 0));
    for (const auto& [code, expected] :
         {std::pair{0, topLeft}, std::pair{6, topLeft + QPoint(50, 10)}, std::pair{5, topLeft + QPoint(101, 21)}}) {
        const auto tip = TCtlBalloon::ShowBalloon("text", control_, "", 0, false, false, true, code);
        // The anchor point is the middle of the tip's top edge, so half the width is added back to
        // its left. For code 6 that is the control's corner plus (50, 10), for code 5 plus its
        // full size (101, 21).
        EXPECT_EQ(tip->pos() + QPoint(tip->width() / 2, 0), expected) << code;
    }
}

TEST_F(BalloonTest, WrapsLongTextWithin350Pixels)
{
    // Two hundred times five characters make 1000, far too many for one line of 350 pixels.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word ";
    const auto tip = TCtlBalloon::ShowBalloon(text, control_, "", 0, false, false, false, 0);
    EXPECT_LE(tip->width(), 350);
}

} // namespace
