// Text from the server or a visitor, however long, never widens the main window.
#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "platform/fakesound.h"
#include "mainformagentfixture.h"

namespace {

using namespace MainFormTesting;

constexpr int kScreenWidth = 1366;
// Even at one pixel a character, 60000 characters would need far more than the 1366 pixels
// allowed, so a label that passed its full text width on to the layout would fail the checks.
constexpr int kLongText = 60000;

class OutsideTextTest : public MainFormAgentTest
{
protected:
    // The window must be shown and its events processed before its width is read, so that
    // shownWidth holds the settled size. Later checks compare with this measured value, not with
    // the width asked for.
    OutsideTextTest()
    {
        form->showNormal();
        form->resize(kScreenWidth, 700);
        QApplication::processEvents();
        shownWidth = form->width();
    }
    int shownWidth = 0;
};

TEST_F(OutsideTextTest, AVeryLongTextElidesInsideTheWindow)
{
    Kelmaride::Platform::RecordingSound sound;
    const std::string lots(kLongText, 'w');
    const std::u16string lotsWide(kLongText, u'欠');
    // Each put sends a long text to the label named beside it, by an account update or by making a
    // visitor current. All rows use the same window, so the texts of earlier rows may still be
    // there when later ones are measured.
    const struct
    {
        const char* label;
        std::function<void()> put;
    } cases[] = {
        {"Panel_ConnectionStatus", [&] { form->OnAccountTypeInfoImpl(2, "包月", 0, lots); }},
        {"StatusBar1Panel5", [&] { form->OnAccountTypeInfoImpl(2, lots, 1, ""); }},
        {"LabelVisitorKeyword",
         [&] {
             Visitor* visitor = Arrive("v", VISITOR_STATE_SURFER);
             visitor->keyword = lotsWide;
             agent.SetCurVisitor(visitor);
         }},
        {"LabelVisitorSearchEngine",
         [&] {
             Visitor* visitor = Arrive("s", VISITOR_STATE_SURFER);
             visitor->searchEngine = lotsWide;
             agent.SetCurVisitor(visitor);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.put();
        // Layout changes are delivered as events; measuring before they run could miss a window
        // about to grow.
        QApplication::processEvents();
        const auto* label = form->findChild<QLabel*>(c.label);
        ASSERT_NE(label, nullptr);
        // The label keeps the whole text; only what it shows is cut.
        EXPECT_GE(label->text().size(), kLongText);
        // A minimum wider than the screen would force the window to grow or keep the user from
        // shrinking it, even if its present width looks right.
        EXPECT_LE(form->minimumSizeHint().width(), kScreenWidth);
        EXPECT_LE(form->minimumSize().width(), kScreenWidth);
        EXPECT_EQ(form->width(), shownWidth);
        EXPECT_LE(label->geometry().right(), form->width());
    }
}

} // namespace
