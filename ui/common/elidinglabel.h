#pragma once

#include <QLabel>
#include <QStringList>

class QComboBox;

namespace Kelmaride::Ui {

// A one-line plain-text label for text from the server or a visitor: whatever its length, the label
// asks for no more than its own minimum width and cuts the text off with an ellipsis where it ends,
// so no text can widen the window.
// No Q_OBJECT on purpose: its class name stays "QLabel", so translation by Tag treats it as one.
class ElidingLabel : public QLabel
{
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The first line's worth of the text, line breaks as blanks.
    QString ShownText() const;
    QSize Frame() const;
};

// A named ElidingLabel, as NewLabel makes a plain one.
QLabel* NewElidingLabel(QWidget* parent, const char* name, int tag = 0);

// A named plain-text label that wraps its lines to the width its layout gives it and asks for none of its
// own beyond minimumWidth: a long text makes it taller, never the window wider. A word longer than the
// label is cut at its right edge.
QLabel* NewWrappingLabel(QWidget* parent, const char* name, int minimumWidth, int tag = 0);

// A combo box whose items or text come from outside: it asks for the width of a few characters whatever its
// items, and its drop-down list shows long items cut.
void KeepComboNarrow(QComboBox& box);

// A combo box that lists items from outside under texts of its own (called again when they change): it
// is never narrower than the widest of its own texts needs in its font, so they show whole while the
// other widgets of its row give way, and items from outside never widen it; its drop-down list shows long
// items cut.
void FitComboToOwnTexts(QComboBox& box, const QStringList& ownTexts);

// A window title made from outside text: cut with an ellipsis past what a title bar can show.
QString TitleText(const QString& text);

} // namespace Kelmaride::Ui
