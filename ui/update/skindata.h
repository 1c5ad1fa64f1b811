#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

namespace Kelmaride::Quorlex {

// A skin: the named colours of a skin file. A ".skn" file is INI text (UTF-8, optional byte-order
// mark, ';' comments) whose section [Colors] names colours as "#RRGGBB" (or any colour name Qt
// knows); keys are read without case:
//
//   [Colors]
//   Window=#F3F5F8          WindowText=#1F2933     window background and its text
//   Button=#E1E7EF          ButtonText=#1F2933     buttons, tabs, header sections
//   Base=#FFFFFF            Text=#1F2933           edits, lists, menus
//   Highlight=#2F6FB2       HighlightedText=#FFFFFF
//   Panel=#E8EDF3                                  panels, status and tool bars
//   Border=#A9B4C2                                 optional: Button darkened when absent
//
// A file without every colour but Border is no skin.
struct Skin
{
    QColor window, windowText, button, buttonText, base, text, highlight, highlightedText, panel, border;

    static constexpr qsizetype kMaxBytes = 64 * 1024;
    static std::optional<Skin> Parse(const QByteArray& content);
    // The application style sheet: every rule applies only to widgets marked as skinned.
    QString StyleSheet() const;
};

// Stored skins, by index.
class TSkinStore : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QString name;
        QByteArray content;
    };

    using QObject::QObject;
    int Add(const QString& name, const QByteArray& content);
    int Count() const { return static_cast<int>(items_.size()); }
    // Null when there is no such item.
    const Item* At(int index) const;

private:
    std::vector<Item> items_;
};

// The skin of every window: a style sheet on the application whose rules only reach the widgets
// that this object marks as skinned while they are polished. A widget is left alone when it or a
// widget above it has Tag 99, or when its window is refused by OnFormSkin. UI thread only.
class TSkinData : public QObject
{
    Q_OBJECT

public:
    static constexpr int kUnskinnedTag = 99;
    static constexpr char kSkinnedProperty[] = "skinned";

    // skin comes in true; false leaves the window and everything in it with the plain look.
    using FormSkinHandler = std::function<void(const QWidget* window, bool& skin)>;
    using FormHandler = std::function<void(QWidget* window)>;

    explicit TSkinData(QObject* owner = nullptr);
    // Takes the style sheet off the application when active.
    ~TSkinData() override;

    // A ".skn" file (extension in any case). A missing, unreadable or garbled file, or another
    // extension, leaves the current skin as it is and is logged; false then.
    bool LoadFromFile(const QString& fileName);
    bool LoadFromStore(const TSkinStore& store, int index);

    // Skinning on or off for the whole application.
    void SetActive(bool active);
    bool Active() const { return active_; }
    // Marks the control and everything in it again and repolishes them (a control added later, a
    // Tag changed).
    void UpdateSkinControl(QWidget* control);

    const std::optional<Skin>& CurrentSkin() const { return skin_; }
    // The skin's panel colour; the application palette's window colour while there is no skin.
    QColor PanelColor() const;
    bool IsSkinned(const QWidget* widget) const;

    FormSkinHandler OnFormSkin;
    FormHandler OnBeforeSkinForm;
    FormHandler OnAfterSkinForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Take(std::optional<Skin> skin, const QString& origin);
    void Apply();
    void Mark(QWidget* widget);

    std::optional<Skin> skin_;
    bool active_ = false;
};

} // namespace Kelmaride::Quorlex
