/*
 * Draws a notice as a wrapped block of roughly equal lines. Painting asks for the narrowest width
 * that needs no more height than the full one, aligns a rectangle of that width in the contents
 * area and lets the style draw the text there. The size hints stay QLabel's.
 */
#include "ui/common/noticelabel.h"

#include <QPainter>
#include <QStyle>

#include "ui/common/components.h"

namespace Kelmaride::Ui {

namespace {

// Measuring and drawing share this flag, so both wrap the text alike.
constexpr int kWrap = Qt::TextWordWrap;

} // namespace

NoticeLabel::NoticeLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int NoticeLabel::EvenWidth(int width) const
{
    // Each trial below lays the whole text out, so the last result serves until width, text or
    // font changes.
    if (width == measuredWidth_ && text() == measuredText_ && font() == measuredFont_)
        return evenWidth_;
    const QFontMetrics metrics = fontMetrics();
    const auto height = [&](int at) {
        return metrics.boundingRect(QRect(0, 0, at, QWIDGETSIZE_MAX), kWrap, text()).height();
    };
    const int lines = height(width);
    // The height only grows as the width shrinks: the least width of that height lies between.
    int narrow = 1;
    // The text fits at wide throughout the search. With a width of 8 and a least width of 5, the
    // trials are 4 (too tall), 6 and 5, and wide ends at 5.
    int wide = width;
    while (narrow < wide) {
        const int middle = narrow + (wide - narrow) / 2;
        if (height(middle) <= lines)
            wide = middle;
        else
            narrow = middle + 1;
    }
    measuredText_ = text();
    measuredFont_ = font();
    measuredWidth_ = width;
    evenWidth_ = wide;
    return evenWidth_;
}

void NoticeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const QRect lines = QStyle::alignedRect(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask,
                                            QSize(EvenWidth(area.width()), area.height()), area);
    style()->drawItemText(&painter, lines,
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | kWrap, palette(),
                          isEnabled(), text(), foregroundRole());
}

QLabel* NewNoticeLabel(QWidget* parent, const char* name, int tag)
{
    return Named(new NoticeLabel(parent), name, tag);
}

} // namespace Kelmaride::Ui
