#pragma once

#include <QLabel>

namespace Kelmaride::Ui {

// A wrapping plain-text label for a notice of a few lines: it takes as many lines as its width needs
// and shares the text evenly among them, so that no word or kana stands alone on the last line.
// No Q_OBJECT on purpose: its class name stays "QLabel", so translation by Tag treats it as one.
class NoticeLabel : public QLabel
{
public:
    explicit NoticeLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The least width at which the text takes no more lines than at the given one.
    int EvenWidth(int width) const;

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredWidth_ = -1;
    mutable int evenWidth_ = 0;
};

// A named NoticeLabel, as NewLabel makes a plain one.
QLabel* NewNoticeLabel(QWidget* parent, const char* name, int tag = 0);

} // namespace Kelmaride::Ui
