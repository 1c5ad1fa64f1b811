// The card pane's fields fit the pane at the main window's least width: nothing of the right-hand column lies
// beyond the view, which scrolls up and down only.
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "mainformagentfixture.h"

namespace {

using namespace MainFormTesting;

class CardPaneWidthTest : public MainFormAgentTest
{
};

TEST_F(CardPaneWidthTest, TheFieldsFitTheirViewAtTheWindowsLeastWidth)
{
    const std::u16string lots(300, u'欠');
    ContactDetail full;
    full.cid = u"c1";
    for (std::u16string ContactDetail::*field :
         {&ContactDetail::na, &ContactDetail::nna, &ContactDetail::gen, &ContactDetail::cou, &ContactDetail::pvc,
          &ContactDetail::ct, &ContactDetail::ph1, &ContactDetail::ph2, &ContactDetail::em, &ContactDetail::qq,
          &ContactDetail::ad1, &ContactDetail::ad2, &ContactDetail::hpg, &ContactDetail::msn, &ContactDetail::cgy,
          &ContactDetail::cop, &ContactDetail::mop, &ContactDetail::memo})
        full.*field = lots;
    const struct
    {
        const char* name;
        ContactDetail card;
    } cases[] = {{"no card", ContactDetail()}, {"long texts", full}};

    form->showNormal();
    form->PageControl_VisitorActivity->setCurrentWidget(form->findChild<QWidget*>("TabSheetCard"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visitor* visitor = Arrive(c.name, VISITOR_STATE_SURFER);
        visitor->card = c.card;
        agent.SetCurVisitor(visitor);
        form->ShowContactCard(&visitor->card);
        // The window at its least width, the canned-reply pane beside as wide as it goes.
        form->resize(1, form->height());
        form->findChild<QSplitter*>("Splitter2")->setSizes({1, form->width()});
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        ASSERT_EQ(form->width(), form->minimumSizeHint().width());

        auto* panel = form->findChild<QWidget*>("Panel31");
        ASSERT_NE(panel, nullptr);
        auto* view = qobject_cast<QScrollArea*>(panel->parentWidget()->parentWidget());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_LE(panel->width(), view->viewport()->width());
        // The drop-down boxes ask no more width than the edits in their columns: together they set how
        // narrow the pane may get, and so the window.
        const int editWidth = form->findChild<QWidget*>("LabeledEditNickname")->sizeHint().width();
        for (const char* name : {"ComboBoxSex", "ComboBoxCountry", "ComboBoxProvince", "ComboBoxCity", "ComboBoxCategory"})
            EXPECT_LE(form->findChild<QComboBox*>(name)->minimumSizeHint().width(), editWidth) << name;
    }
}

} // namespace
