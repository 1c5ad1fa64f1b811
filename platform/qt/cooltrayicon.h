#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace Kelmaride::Platform {

// The tray icon of the main window: a still icon picked from one list, or the frames of a second
// list cycled for flashing; a hint; the window shown or hidden with its task-bar entry. Qt reports no
// hover over a tray icon: where the tray tells the icon's place (XEmbed trays) a pointer watch reports
// entering and leaving it; elsewhere (StatusNotifierItem) there is no hover and no double click.
class TCoolTrayIcon : public QObject
{
public:
    static constexpr int kCycleIntervalMs = 400;
    static constexpr int kPointerWatchMs = 250;

    explicit TCoolTrayIcon(QWidget* window);
    ~TCoolTrayIcon() override;

    void SetIconList(std::vector<QIcon> icons) { icons_ = std::move(icons); Refresh(); }
    void SetCycleList(std::vector<QIcon> frames);
    void SetIconIndex(int index);
    int IconIndex() const { return index_; }
    // Flashing: the second list's frames in turn instead of the still icon. The frames turn only while
    // the icon is in the tray and there are two or more of them.
    void SetCycleIcons(bool on);
    bool CycleIcons() const { return cycling_; }
    // The icon now shown: the still one or the current frame.
    QIcon CurrentIcon() const;

    void SetHint(const QString& hint);
    QString Hint() const;
    void SetPopupMenu(QMenu* menu);
    // Puts the icon into the tray, when the desktop has one.
    void ShowIcon();
    void ShowIcon(bool trayAvailable);

    // The window and its task-bar entry.
    void ShowMainForm();
    void HideMainForm();

    // The icon's place on the screen; empty when the tray does not tell it.
    QRect Geometry() const;
    bool TellsGeometry() const { return Geometry().isValid() && !Geometry().isEmpty(); }

    std::function<void()> OnDblClick;
    std::function<void()> OnClick;
    std::function<void()> OnMouseMove;
    std::function<void()> OnMouseExit;
    // The window was minimised.
    std::function<void()> OnMinimizeToTray;

    // One round of the pointer watch, with the pointer where given.
    void WatchPointer(const QRect& icon, const QPoint& pointer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void NextFrame();
    void TurnFrames();

    QPointer<QWidget> window_;
    QSystemTrayIcon* tray_;
    QTimer* cycle_;
    QTimer* watch_;
    std::vector<QIcon> icons_;
    std::vector<QIcon> frames_;
    int index_ = 0;
    std::size_t frame_ = 0;
    bool cycling_ = false;
    bool pointerInside_ = false;
};

// Our own tray pictures: a dot in the status's colour (0 off line to 4 hidden), like the queue's state
// icons, and the two frames of the flashing icon.
std::vector<QIcon> StatusTrayIcons();
std::vector<QIcon> FlashingTrayIcons();

} // namespace Kelmaride::Platform
