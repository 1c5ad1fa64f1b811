#include "ui/common/elidinglabel.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QSizePolicy>
#include <QStyle>

#include "ui/common/components.h"

namespace Kelmaride::Ui {

namespace {

// More than any screen shows in one line; the rest of a long text is never measured or drawn.
constexpr int kMostShownUnits = 1024;
// What a combo box with outside items asks for, in average characters.
constexpr int kComboShownChars = 12;
// More than any title bar shows.
constexpr int kMostTitleUnits = 120;

// The least number of widths of "X", the unit a combo box asks for room in, that holds the widest of
// the texts in the box's font. Both grow with the font alike, so another font keeps the fit.
int ContentsLengthFor(const QComboBox& box, const QStringList& texts)
{
    const QFontMetrics metrics = box.fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max({widest, metrics.horizontalAdvance(text), metrics.boundingRect(text).width()});
    const int unit = std::max(1, metrics.horizontalAdvance(QLatin1Char('X')));
    return (widest + unit - 1) / unit;
}

} // namespace

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidingLabel::ShownText() const
{
    QString shown = text().left(kMostShownUnits);
    for (QChar& c : shown)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return shown;
}

// The room around the text: the frame, the contents margins and the label's margin.
QSize ElidingLabel::Frame() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin()};
}

QSize ElidingLabel::sizeHint() const
{
    return Frame() + QSize(fontMetrics().horizontalAdvance(ShownText()), fontMetrics().height());
}

QSize ElidingLabel::minimumSizeHint() const
{
    return Frame() + QSize(0, fontMetrics().height());
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const QString shown = fontMetrics().elidedText(ShownText(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

QLabel* NewElidingLabel(QWidget* parent, const char* name, int tag)
{
    return Named(new ElidingLabel(parent), name, tag);
}

QLabel* NewWrappingLabel(QWidget* parent, const char* name, int minimumWidth, int tag)
{
    QLabel* label = NewLabel(parent, name, tag);
    label->setWordWrap(true);
    // Ignored: the layout takes neither the text's width nor its longest word as the label's need.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setMinimumWidth(minimumWidth);
    return label;
}

void KeepComboNarrow(QComboBox& box)
{
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.setMinimumContentsLength(kComboShownChars);
    box.view()->setTextElideMode(Qt::ElideRight);
}

void FitComboToOwnTexts(QComboBox& box, const QStringList& ownTexts)
{
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.setMinimumContentsLength(ContentsLengthFor(box, ownTexts));
    // Never narrower than that: the row's other widgets give way; wider when there is room.
    QSizePolicy policy = box.sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    box.setSizePolicy(policy);
    box.view()->setTextElideMode(Qt::ElideRight);
}

QString TitleText(const QString& text)
{
    if (text.size() <= kMostTitleUnits)
        return text;
    QString shown = text.left(kMostTitleUnits);
    // Never half of a surrogate pair before the ellipsis.
    if (shown.back().isHighSurrogate())
        shown.chop(1);
    return shown + QChar(0x2026);
}

} // namespace Kelmaride::Ui
