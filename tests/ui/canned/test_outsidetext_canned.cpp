// The favourites organiser keeps a favourite's name and address from the server inside the screen
// however long they are.
#include <string>

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "comm/down/favor.h"
#include "ui/canned/unitfaqurlmgrform.h"
#include "ui/canned/unitfavormgrform.h"
#include "canneddialogfixture.h"

namespace {

using namespace Kelmaride::Quorlex;

// Fixed limits to measure the form against, whatever the size of the screen the test runs on.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kLongText = 60000;

class OutsideCannedTest : public CannedDialogTest
{
};

TEST_F(OutsideCannedTest, ALongFavouriteNameAndAddressStayInsideTheOrganiser)
{
    std::u16string words;
    // Five characters a round reach exactly 60000 after 12000 rounds.
    while (words.size() < kLongText)
        words += u"word ";
    // The unbroken run offers no space to wrap at and presses on the width; the words can wrap and
    // press on the height.
    for (const std::u16string& text : {std::u16string(kLongText, u'w'), words}) {
        SCOPED_TRACE(text.size());
        const std::u16string xml = u"<content><msg tp='834' tm='5'><favor id='1' na='" + text + u"' url='http://" +
                                   text + u"' oid='o1'/></msg></content>";
        Hold<Favor>(xml.c_str());
        TFavorMgrForm form(agent);
        form.TreeView_Favor->setCurrentItem(form.TreeView_Favor->topLevelItem(0));
        form.show();
        // The layout must have settled before anything is measured, hence the resize and the event
        // round first.
        form.adjustSize();
        QApplication::processEvents();
        // The labels keep the whole text, so the form may not stay small by cutting it.
        EXPECT_GE(form.Label_Name->text().size(), kLongText);
        EXPECT_GE(form.Label_URL->text().size(), kLongText);
        EXPECT_LE(form.width(), kScreenWidth);
        EXPECT_LE(form.height(), kScreenHeight);
        // A layout can force a window up to its minimum size, so the hints must fit too.
        EXPECT_LE(form.minimumSizeHint().width(), kScreenWidth);
        EXPECT_LE(form.minimumSizeHint().height(), kScreenHeight);
        EXPECT_LE(form.minimumSize().width(), kScreenWidth);
        // Maps each label's right edge into the form's coordinates, where it must not pass the
        // form's own edge.
        for (const QLabel* label : {form.Label_Name, form.Label_URL})
            EXPECT_LE(label->mapTo(&form, QPoint(label->width(), 0)).x(), form.width());
    }
}

} // namespace
