/*
 * Turns the text of a skin into colours, the colours into one application style sheet, and marks
 * widgets with a property that decides whether the sheet's rules reach them. Loading from a file
 * or from the store ends in Take, which replaces the current skin only by one that parsed and
 * applies it at once while skinning is active. Activation marks the widgets that already exist,
 * and an event filter on the application marks later ones as they are polished. A mark has to be
 * in place before the style matches its rules, since Qt does not match them again when a property
 * changes.
 */
#include "ui/update/skindata.h"

#include <map>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QWidget>

#include "app/quorlexbuilder.h"
#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "TSkinData";
constexpr char kSkinExtension[] = "skn";
constexpr char kColorsSection[] = "colors";
// Border darkens Button by this much (percent, as QColor::darker takes it) when the skin gives none.
constexpr int kBorderDarkerPercent = 135;
// Percent as QColor::lighter takes it; 100 would leave the button colour as it is.
constexpr int kHoverLighterPercent = 108;

void LogWarn(const QString& message)
{
    QuorlexBuilder::GetInstance().GetLoger().Warn(kModule, message.toStdString());
}

// The [Colors] entries, keys lower-cased; later entries win.
std::map<QString, QString> ColorEntries(QString text)
{
    std::map<QString, QString> entries;
    bool inColors = false;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Spaces and case inside the brackets do not matter, so "[ COLORS ]" opens the
            // section. Any other line starting with "[", even one without its closing bracket,
            // ends it.
            inColors = line.endsWith(u']') && line.mid(1, line.size() - 2).trimmed().toLower() == kColorsSection;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first "=" and skips lines with nothing before it. "Window = #F3F5F8" is
        // stored as "window" with "#F3F5F8". A ";" after the value stays part of it, and the value
        // then no longer reads as a colour.
        if (inColors && equals > 0)
            entries[line.left(equals).trimmed().toLower()] = line.mid(equals + 1).trimmed();
    }
    return entries;
}

// The two colours mixed half and half: text that reads as switched off.
QColor Mix(const QColor& a, const QColor& b)
{
    // Integer halves: #1E2733 and #E2E7EE give #808790. Alpha is not carried over.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

std::optional<Skin> Skin::Parse(const QByteArray& content)
{
    // Exactly kMaxBytes is still accepted, which is why LoadFromFile reads one byte more to notice
    // a larger file.
    if (content.size() > kMaxBytes)
        return std::nullopt;
    const auto entries = ColorEntries(QString::fromUtf8(content));
    const auto color = [&](const char* key) -> QColor {
        const auto found = entries.find(QString::fromLatin1(key));
        // Only what QColor reads goes on; the style sheet is written from the colour, never the text.
        return found == entries.end() ? QColor() : QColor::fromString(found->second);
    };
    // Positional: the order must match the declaration order of Skin's members.
    Skin skin{color("window"), color("windowtext"), color("button"),          color("buttontext"), color("base"),
              color("text"),   color("highlight"),  color("highlightedtext"), color("panel"),      color("border")};
    // A missing key and an unreadable value both arrive as an invalid QColor, and one of them
    // refuses the whole skin. An unreadable border is only derived from the button colour.
    for (const QColor* required : {&skin.window, &skin.windowText, &skin.button, &skin.buttonText, &skin.base,
                                   &skin.text, &skin.highlight, &skin.highlightedText, &skin.panel}) {
        if (!required->isValid())
            return std::nullopt;
    }
    if (!skin.border.isValid())
        skin.border = skin.button.darker(kBorderDarkerPercent);
    return skin;
}

QString Skin::StyleSheet() const
{
    // %1 stands for the property condition that limits each rule to skinned widgets.
    static const QString kTemplate = QStringLiteral(
        "QMainWindow%1, QDialog%1 { background-color: %2; color: %3; }\n"
        "QLabel%1, QCheckBox%1, QRadioButton%1, QGroupBox%1 { color: %3; }\n"
        ".QFrame%1, QStatusBar%1, QToolBar%1 { background-color: %10; color: %3; }\n"
        "QPushButton%1, QToolButton%1 { background-color: %4; color: %5; border: 1px solid %11;"
        " border-radius: 3px; padding: 3px 10px; }\n"
        "QPushButton%1:hover, QToolButton%1:hover { background-color: %12; }\n"
        "QPushButton%1:pressed, QToolButton%1:pressed, QToolButton%1:checked { background-color: %8; color: %9; }\n"
        "QPushButton%1:disabled, QToolButton%1:disabled { color: %13; }\n"
        "QLineEdit%1, QTextEdit%1, QPlainTextEdit%1, QAbstractSpinBox%1, QComboBox%1, QAbstractItemView%1"
        " { background-color: %6; color: %7; border: 1px solid %11;"
        " selection-background-color: %8; selection-color: %9; }\n"
        "QMenuBar%1 { background-color: %2; color: %3; }\n"
        "QMenuBar%1::item:selected { background-color: %8; color: %9; }\n"
        "QMenu%1 { background-color: %6; color: %7; border: 1px solid %11; }\n"
        "QMenu%1::item:selected { background-color: %8; color: %9; }\n"
        "QMenu%1::item:disabled { color: %13; }\n"
        "QTabWidget%1::pane { border: 1px solid %11; }\n"
        "QTabBar%1::tab { background-color: %4; color: %5; border: 1px solid %11; padding: 4px 10px; }\n"
        "QTabBar%1::tab:selected { background-color: %2; color: %3; }\n"
        "QHeaderView%1::section { background-color: %4; color: %5; border: 0px;"
        " border-right: 1px solid %11; border-bottom: 1px solid %11; padding: 2px 4px; }\n"
        "QProgressBar%1 { background-color: %6; color: %7; border: 1px solid %11; text-align: center; }\n"
        "QProgressBar%1::chunk { background-color: %8; }\n");
    // One arg call takes at most nine strings, so the first fills %1 to %9 and the second %10 to
    // %13: panel, border, hover and disabled text. The order of the arguments is therefore the
    // numbering in the template. The colour names contain no "%", so the second call cannot
    // mistake them for placeholders.
    return kTemplate
        .arg(QStringLiteral("[skinned=\"true\"]"), window.name(), windowText.name(), button.name(), buttonText.name(),
             base.name(), text.name(), highlight.name(), highlightedText.name())
        .arg(panel.name(), border.name(), button.lighter(kHoverLighterPercent).name(), Mix(buttonText, button).name());
}

// Items are only appended, so a returned index keeps meaning the same skin.
int TSkinStore::Add(const QString& name, const QByteArray& content)
{
    items_.push_back(Item{name, content});
    return Count() - 1;
}

// The pointer leads into the vector and may dangle after the next Add.
const TSkinStore::Item* TSkinStore::At(int index) const
{
    return index >= 0 && index < Count() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

TSkinData::TSkinData(QObject* owner) : QObject(owner) {}

TSkinData::~TSkinData()
{
    // qApp is null when this object outlives the application. The event filter needs no removal
    // here: Qt drops it with the object.
    if (active_ && qApp != nullptr)
        qApp->setStyleSheet(QString());
}

bool TSkinData::LoadFromFile(const QString& fileName)
{
    // Only the last suffix counts: "Blue.SKN" passes, "blue.skn.txt" does not.
    if (QFileInfo(fileName).suffix().compare(QLatin1String(kSkinExtension), Qt::CaseInsensitive) != 0) {
        LogWarn("not a skin file: " + fileName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LogWarn("cannot read the skin file " + fileName + ": " + file.errorString());
        return false;
    }
    // One byte over the limit is enough to refuse it.
    return Take(Skin::Parse(file.read(Skin::kMaxBytes + 1)), fileName);
}

bool TSkinData::LoadFromStore(const TSkinStore& store, int index)
{
    const TSkinStore::Item* item = store.At(index);
    if (item == nullptr) {
        LogWarn("no stored skin " + QString::number(index));
        return false;
    }
    return Take(Skin::Parse(item->content), item->name);
}

bool TSkinData::Take(std::optional<Skin> skin, const QString& origin)
{
    if (!skin) {
        LogWarn("not a usable skin, the current one stays: " + origin);
        return false;
    }
    skin_ = std::move(skin);
    // While inactive the skin is only kept; SetActive(true) applies it later.
    if (active_)
        Apply();
    return true;
}

void TSkinData::SetActive(bool active)
{
    // Does nothing when the state is unchanged, so a repeated call does not restyle the whole
    // application.
    if (active == active_)
        return;
    active_ = active;
    if (active_) {
        qApp->installEventFilter(this);
        Apply();
    } else {
        qApp->removeEventFilter(this);
        // The marks stay on the widgets but match nothing without the sheet; Apply renews them on
        // the next activation.
        qApp->setStyleSheet(QString());
    }
}

void TSkinData::Apply()
{
    // Active without a skin is a valid state: widgets keep the plain look until Take brings one.
    if (!skin_)
        return;
    // Setting the sheet repolishes the existing widgets without a Polish event: mark them first.
    for (QWidget* widget : QApplication::allWidgets())
        Mark(widget);
    qApp->setStyleSheet(skin_->StyleSheet());
}

void TSkinData::UpdateSkinControl(QWidget* control)
{
    if (control == nullptr)
        return;
    // findChildren leaves out the control itself, hence the prepend. The list is collected before
    // OnBeforeSkinForm runs, so that handler must not delete widgets in it.
    QList<QWidget*> widgets = control->findChildren<QWidget*>();
    widgets.prepend(control);
    if (control->isWindow() && OnBeforeSkinForm)
        OnBeforeSkinForm(control);
    for (QWidget* widget : widgets) {
        Mark(widget);
        // Unpolishing and polishing makes the style match its rules against the new mark. This
        // calls the style directly and sends no Polish event, so eventFilter is not entered for
        // it.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
    if (control->isWindow() && OnAfterSkinForm)
        OnAfterSkinForm(control);
}

QColor TSkinData::PanelColor() const
{
    // Follows the loaded skin even while skinning is off.
    return skin_ ? skin_->panel : QApplication::palette().color(QPalette::Window);
}

bool TSkinData::IsSkinned(const QWidget* widget) const
{
    // The walk goes on past windows to their owners: a dialog owned by a window with Tag 99 is
    // left plain too. OnFormSkin is asked again for each widget marked, so it should be cheap and
    // free of side effects.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (Ui::ComponentTag(at) == kUnskinnedTag)
            return false;
        if (at->isWindow() && OnFormSkin) {
            bool skin = true;
            OnFormSkin(at, skin);
            if (!skin)
                return false;
        }
    }
    return true;
}

void TSkinData::Mark(QWidget* widget)
{
    // The boolean reads as "true" or "false" when the style sheet's selector compares it as a
    // string.
    widget->setProperty(kSkinnedProperty, IsSkinned(widget));
}

bool TSkinData::eventFilter(QObject* watched, QEvent* event)
{
    // Polish reaches the filter before the widget hands itself to the style, so the mark is in
    // place when the style sheet's rules are matched.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool window = widget->isWindow();
        // The two window handlers enclose only the marking here; the style does its own work after
        // the filter has returned.
        if (window && OnBeforeSkinForm)
            OnBeforeSkinForm(widget);
        Mark(widget);
        if (window && OnAfterSkinForm)
            OnAfterSkinForm(widget);
    }
    // The base returns false, so the event goes on to the widget.
    return QObject::eventFilter(watched, event);
}

} // namespace Kelmaride::Quorlex
