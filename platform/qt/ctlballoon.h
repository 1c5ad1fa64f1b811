#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace Kelmaride::Platform {

// A colour of the class library: 0x00BBGGRR.
using TColor = std::int32_t;
QColor ToQColor(TColor color);

// Background of new balloon tips (0: the default) and fill of the subclassed page controls.
void SetFillColor(TColor color);
TColor FillColor();

// A title icon: 0 none, 1 information, 2 warning, 3 error (other numbers: none), or one of our own.
using BalloonIcon = std::variant<int, QIcon>;

// A balloon tip attached to a control: a frameless topmost popup, owned by the control's parent.
class TBalloonTip : public QWidget
{
    Q_OBJECT

public:
    TBalloonTip(QWidget* control, bool closeButton);

    QWidget* Control() const { return control_; }
    void SetText(const QString& text);
    void SetTitle(const QString& title, const BalloonIcon& icon);
    // Shows the tip centred under the point (tracked) or below the control.
    void ShowAt(std::optional<QPoint> anchor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    QPointer<QWidget> control_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* text_;
    QWidget* head_;
    bool hasCloseButton_;
    QColor background_;
    std::optional<QPoint> anchor_;
};

class TCtlBalloon
{
public:
    TCtlBalloon() = delete;

    // Without keepOthers the tip replaces the last tip made without it; tips made with it stay.
    // An empty title means none. anchor is a CalcAnchorPoint code, used when track is set.
    static QPointer<TBalloonTip> ShowBalloon(const std::string& text, QWidget* control, const std::string& title,
                                             const BalloonIcon& icon, bool keepOthers, bool closeButton, bool track,
                                             int anchor);
    // Does nothing for a tip that is gone; the text changes only when control is the tip's control.
    static void UpdateBalloon(const std::string& text, QWidget* control, const QPointer<TBalloonTip>& tip,
                              const std::string& title, const BalloonIcon& icon);
    static void CloseBalloon(const QPointer<TBalloonTip>& tip);
    // Codes 0-5: left/centre/right on the top, then on the bottom; others: the centre.
    static QPoint CalcAnchorPoint(int left, int top, int right, int bottom, int code);
};

} // namespace Kelmaride::Platform
