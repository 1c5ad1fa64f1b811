/*
 * Checks the helpers that keep text of unknown length from stretching a window: a label that asks
 * for one line, a wrapping label, a narrowed combo box and a title cutter. The widgets keep the
 * full text and only their size hints stay small, while the title is really shortened.
 */
#include "ui/common/elidinglabel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using Kelmaride::Ui::ElidingLabel;
namespace Ui = Kelmaride::Ui;

namespace {

// However long or however many lines, the text asks for one line and no minimum width of its own.
TEST(ElidingLabel, AnyTextAsksForOneLineAndNoWidth)
{
    const QString cases[] = {QStringLiteral("short"), QString(60000, QChar(u'欠')),
                             QStringLiteral("one\ntwo\r\nthree")};
    ElidingLabel label;
    label.setMargin(2);
    // The margin counts on both sides, so a margin of 2 adds 4 pixels to width and height.
    const int frame = 2 * label.margin();
    const int line = QFontMetrics(label.font()).height();
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        label.setText(text);
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.minimumSizeHint(), QSize(frame, line + frame));
        EXPECT_EQ(label.sizeHint().height(), line + frame);
        // An upper bound only: even 60000 characters may not ask for more than 1024 of the font's
        // widest.
        EXPECT_LE(label.sizeHint().width(), 1024 * QFontMetrics(label.font()).maxWidth() + frame);
    }
    label.setText(QStringLiteral("short"));
    // A short text asks for exactly its own width, so the bound above does not widen it.
    EXPECT_EQ(label.sizeHint().width(), QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("short")) + frame);
}

// Translation by Tag finds labels by their class name.
TEST(ElidingLabel, ItsClassNameStaysThatOfALabelAndItsTextIsPlain)
{
    ElidingLabel label;
    // A Q_OBJECT macro in ElidingLabel would make metaObject() report that class instead, and the
    // lookup by name would miss these labels.
    EXPECT_STREQ(label.metaObject()->className(), "QLabel");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

// A wrapping label and a narrow combo box leave a long text's width out of what their window asks for.
TEST(OutsideTextWidgets, AWrappingLabelAndANarrowComboAskForTheirOwnWidthOnly)
{
    const QString lots(60000, QLatin1Char('w'));
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    QLabel* label = Ui::NewWrappingLabel(&window, "Label", 120);
    auto* box = new QComboBox(&window);
    Ui::KeepComboNarrow(*box);
    row->addWidget(label);
    row->addWidget(box);
    // Measured with the short caption and an empty box; the same figure after both get 60000
    // characters shows that neither passes its text's width on.
    const int before = window.minimumSizeHint().width();
    label->setText(lots);
    box->addItem(lots);
    box->setCurrentIndex(0);
    EXPECT_EQ(label->text(), lots);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.minimumSizeHint().width(), before);
    EXPECT_LT(window.sizeHint().width(), 1366);
    EXPECT_GE(label->minimumWidth(), 120);
}

TEST(OutsideTextWidgets, ATitleIsCutWithAnEllipsisAndNeverInsideACharacter)
{
    const QString smile = QString::fromUtf16(u"\U0001F600");
    // Up to 120 units pass unchanged; 121 become 120 plus the ellipsis. In the last case the emoji
    // fills units 120 and 121, so a cut at 120 would split its surrogate pair, and the text ends
    // after 119 instead.
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Chat with Ann"), QStringLiteral("Chat with Ann")},
        {QString(120, QLatin1Char('w')), QString(120, QLatin1Char('w'))},
        {QString(121, QLatin1Char('w')), QString(120, QLatin1Char('w')) + QChar(0x2026)},
        {QString(119, QLatin1Char('w')) + smile + QStringLiteral("tail"), QString(119, QLatin1Char('w')) + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(Ui::TitleText(c.text), c.shown);
    }
}

} // namespace
