#include "ui/common/elidinglabel.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using Kelmaride::Ui::ElidingLabel;

namespace {

// However long or however many lines, the text asks for one line and no minimum width of its own.
TEST(ElidingLabel, AnyTextAsksForOneLineAndNoWidth)
{
    const QString cases[] = {QStringLiteral("short"), QString(60000, QChar(u'欠')),
                             QStringLiteral("one\ntwo\r\nthree")};
    ElidingLabel label;
    label.setMargin(2);
    const int frame = 2 * label.margin();
    const int line = QFontMetrics(label.font()).height();
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        label.setText(text);
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.minimumSizeHint(), QSize(frame, line + frame));
        EXPECT_EQ(label.sizeHint().height(), line + frame);
        EXPECT_LE(label.sizeHint().width(), 1024 * QFontMetrics(label.font()).maxWidth() + frame);
    }
    label.setText(QStringLiteral("short"));
    EXPECT_EQ(label.sizeHint().width(), QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("short")) + frame);
}

// Translation by Tag finds labels by their class name.
TEST(ElidingLabel, ItsClassNameStaysThatOfALabelAndItsTextIsPlain)
{
    ElidingLabel label;
    EXPECT_STREQ(label.metaObject()->className(), "QLabel");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

} // namespace
