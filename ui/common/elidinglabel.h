#pragma once

#include <QLabel>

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

} // namespace Kelmaride::Ui
