#include "ui/common/translateform.h"

#include <exception>
#include <string_view>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/paramstring.h"
#include "platform/debugtrace.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/itemtags.h"

namespace Kelmaride::Language {

namespace {

// Tags below are the designer's own; only components from this Tag on have texts in the file.
constexpr int kFirstTranslatedTag = 10000;

// Point sizes. The pixel heights that come with them on Windows (-12, -15, -16) are the same sizes
// at 96 dpi; Qt derives pixels from points per screen, so the heights are not set.
constexpr int kFormPointSize = 9;
constexpr int kMemoPointSize = 11;
constexpr int kFontDialogPointSize = 12;

constexpr int kFailureTextId = 50305;
constexpr char kFailureText[] = "更换语言出错，信息:";

class Translator
{
public:
    Translator(AppLanguage& language, const std::u16string& section)
        : language_(language), section_(section), fontName_(QString::fromStdU16String(language.GetFontName()))
    {
    }

    QString Translate(int tag, const QString& text) const
    {
        return QString::fromStdU16String(language_.ReadIniString(tag, section_, text.toStdU16String()));
    }

    // The language's character set has no Qt counterpart (Qt picks glyphs by script and falls back
    // per character), so only the font name is taken.
    QFont LanguageFont(QFont font) const
    {
        font.setFamily(fontName_);
        return font;
    }

    QFont LanguageFont(const QFont& font, int pointSize) const
    {
        QFont sized = LanguageFont(font);
        sized.setPointSize(pointSize);
        return sized;
    }

private:
    AppLanguage& language_;
    const std::u16string& section_;
    QString fontName_;
};

// An action's hint shows as its tool tip and, in menus and tool bars, in the status bar. An emptied
// tool tip falls back to the action's text: Qt's own default.
void SetActionHint(QAction& action, const QString& hint)
{
    action.setToolTip(hint);
    action.setStatusTip(hint);
}

template <typename Widget, QString (Widget::*Get)() const, void (Widget::*Set)(const QString&)>
void TranslateCaption(const Translator& translator, QObject& component, int tag)
{
    auto& widget = static_cast<Widget&>(component);
    (widget.*Set)(translator.Translate(tag, (widget.*Get)()));
    widget.setToolTip(QString());
}

// A plain widget has a caption only as the page of a tab widget, which keeps it in an inner stack;
// its hint is the page's own tool tip.
void TranslateTabPage(const Translator& translator, QObject& component, int tag)
{
    auto& page = static_cast<QWidget&>(component);
    QWidget* stack = page.parentWidget();
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    const int index = tabs != nullptr ? tabs->indexOf(&page) : -1;
    if (index < 0)
        return;
    tabs->setTabText(index, translator.Translate(tag, tabs->tabText(index)));
    page.setToolTip(QString());
}

// A menu item is an action that its menu owns; any other action is an action of the form.
void TranslateAction(const Translator& translator, QObject& component, int tag)
{
    auto& action = static_cast<QAction&>(component);
    if (qobject_cast<QMenu*>(action.parent()) != nullptr) {
        if (action.isSeparator() || action.text() == QLatin1String("-"))
            return;
        action.setText(translator.Translate(tag, action.text()));
        SetActionHint(action, QString());
        return;
    }
    action.setText(translator.Translate(tag, action.text()));
    SetActionHint(action, action.text());
}

// A box whose caption is its placeholder keeps its text empty: the operator's input starts blank.
void TranslateLineEdit(const Translator& translator, QObject& component, int tag)
{
    auto& edit = static_cast<QLineEdit&>(component);
    if (edit.text().isEmpty() && !edit.placeholderText().isEmpty())
        edit.setPlaceholderText(translator.Translate(tag, edit.placeholderText()));
    else
        edit.setText(translator.Translate(tag, edit.text()));
}

void TranslateComboBox(const Translator& translator, QObject& component, int tag)
{
    auto& combo = static_cast<QComboBox&>(component);
    const int selected = combo.currentIndex();
    // A list-only combo box shows its selected item, which setting the index below shows again.
    if (combo.isEditable())
        combo.setEditText(translator.Translate(tag, combo.currentText()));
    for (int item = 0; item < combo.count(); ++item)
        combo.setItemText(item, translator.Translate(tag + item, combo.itemText(item)));
    combo.setCurrentIndex(selected);
    combo.setToolTip(QString());
}

void TranslateListView(const Translator& translator, QObject& component, int tag)
{
    auto& list = static_cast<QTreeWidget&>(component);
    QTreeWidgetItem* header = list.headerItem();
    for (int column = 0; column < list.columnCount(); ++column)
        header->setText(column, translator.Translate(tag + column, header->text(column)));
    list.setFont(translator.LanguageFont(list.font()));
    list.setToolTip(QString());
}

// A list over a model (the search dialogs' results): column k by Tag + k, as a list view.
void TranslateListModel(const Translator& translator, QObject& component, int tag)
{
    auto& list = static_cast<QTreeView&>(component);
    if (QAbstractItemModel* model = list.model()) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            model->setHeaderData(column, Qt::Horizontal, translator.Translate(tag + column, title), Qt::DisplayRole);
        }
    }
    list.setFont(translator.LanguageFont(list.font()));
    list.setToolTip(QString());
}

// A grid's header row is one text, a line per title; the file keeps the titles as a comma list. Only
// the titles the text has are set.
void TranslateGrid(const Translator& translator, QObject& component, int tag)
{
    auto& grid = static_cast<QTableView&>(component);
    QAbstractItemModel* model = grid.model();
    if (model == nullptr)
        return;
    QString row;
    for (int column = 0; column < model->columnCount(); ++column)
        row += model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral("\r\n");
    const QString text = translator.Translate(tag, row);
    const std::u16string lines = ParamString::ReplaceAll(text.toStdU16String(), u",", u"\r\n");
    QStringList titles = QString::fromStdU16String(lines).split(QStringLiteral("\r\n"));
    if (!titles.isEmpty() && titles.last().isEmpty())
        titles.removeLast(); // the line break after the last title ends no further line
    grid.horizontalHeader()->setFont(translator.LanguageFont(grid.horizontalHeader()->font(), kFormPointSize));
    for (int column = 0; column < titles.size() && column < model->columnCount(); ++column)
        model->setHeaderData(column, Qt::Horizontal, titles[column], Qt::DisplayRole);
}

// A panel of a navigation bar: a list that is a page of a tool box, captioned by the page's title;
// its items by their own Tags.
void TranslateNavigationPanel(const Translator& translator, QObject& component, int tag)
{
    auto& panel = static_cast<QListWidget&>(component);
    for (int row = 0; row < panel.count(); ++row) {
        QListWidgetItem* item = panel.item(row);
        if (const int itemTag = item->data(Ui::kItemTagRole).toInt(); itemTag > 0)
            item->setText(translator.Translate(itemTag, item->text()));
    }
    for (QWidget* parent = panel.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        auto* bar = qobject_cast<QToolBox*>(parent);
        if (bar == nullptr)
            continue;
        const int index = bar->indexOf(&panel);
        if (index >= 0) {
            bar->setItemText(index, translator.Translate(tag, bar->itemText(index)));
            bar->setFont(translator.LanguageFont(bar->font(), kFormPointSize));
            panel.setToolTip(QString());
        }
        return;
    }
}

void TranslateMemo(const Translator& translator, QObject& component, int tag)
{
    auto& memo = static_cast<QPlainTextEdit&>(component);
    memo.setPlainText(translator.Translate(tag, memo.toPlainText()));
    memo.setFont(translator.LanguageFont(memo.font(), kMemoPointSize));
    memo.setToolTip(QString());
}

void TranslateStatusBar(const Translator& translator, QObject& component, int)
{
    auto& bar = static_cast<QStatusBar&>(component);
    bar.setFont(translator.LanguageFont(bar.font()));
}

// The font a font dialog offers first is its current font, not the font of its own texts.
void TranslateFontDialog(const Translator& translator, QObject& component, int)
{
    auto& dialog = static_cast<QFontDialog&>(component);
    dialog.setCurrentFont(translator.LanguageFont(dialog.currentFont(), kFontDialogPointSize));
}

struct Rule
{
    std::string_view className;
    void (*translate)(const Translator& translator, QObject& component, int tag);
};

// By exact class name, so a subclass with its own meta-object needs a rule of its own: the
// component packs' wrappers and the labeled edit come in as one entry each.
constexpr Rule kRules[] = {
    {"QGroupBox", TranslateCaption<QGroupBox, &QGroupBox::title, &QGroupBox::setTitle>},
    // Tool buttons and speed buttons alike.
    {"QToolButton", TranslateCaption<QAbstractButton, &QAbstractButton::text, &QAbstractButton::setText>},
    {"QCheckBox", TranslateCaption<QAbstractButton, &QAbstractButton::text, &QAbstractButton::setText>},
    {"QRadioButton", TranslateCaption<QAbstractButton, &QAbstractButton::text, &QAbstractButton::setText>},
    {"QLabel", TranslateCaption<QLabel, &QLabel::text, &QLabel::setText>},
    {"QPushButton", TranslateCaption<QAbstractButton, &QAbstractButton::text, &QAbstractButton::setText>},
    {"QWidget", TranslateTabPage},
    {"QAction", TranslateAction},
    {"QLineEdit", TranslateLineEdit},
    {"QComboBox", TranslateComboBox},
    {"QTreeWidget", TranslateListView},
    {"QFontDialog", TranslateFontDialog},
    {"QPlainTextEdit", TranslateMemo},
    {"QStatusBar", TranslateStatusBar},
    {"QTreeView", TranslateListModel},
    {"QTableView", TranslateGrid},
    {"QListWidget", TranslateNavigationPanel},
};

const Rule* FindRule(std::string_view className)
{
    for (const Rule& rule : kRules) {
        if (rule.className == className)
            return &rule;
    }
    return nullptr;
}

void Translate(AppLanguage& language, QWidget& form, const std::u16string& section)
{
    const Translator translator(language, section);
    form.setFont(translator.LanguageFont(form.font(), kFormPointSize));
    form.setWindowTitle(translator.Translate(Ui::ComponentTag(&form), form.windowTitle()));
    // Translating a component may delete internal children of it (a text edit's document parts), so
    // the list is held by guarded pointers.
    QList<QPointer<QObject>> components;
    for (QObject* component : form.findChildren<QObject*>())
        components.append(component);
    for (const QPointer<QObject>& component : components) {
        if (component.isNull())
            continue;
        const int tag = Ui::ComponentTag(component);
        if (tag < kFirstTranslatedTag)
            continue;
        if (const Rule* rule = FindRule(component->metaObject()->className()))
            rule->translate(translator, *component, tag);
    }
}

} // namespace

void TranslateForm(AppLanguage& language, QWidget* component, const std::u16string& section)
{
    if (component == nullptr || !component->isWindow())
        return;
    try {
        Translate(language, *component, section);
    } catch (const std::exception& error) {
        const std::string message = error.what();
        Quorlex::ShowMessageBox(language.GetString(kFailureTextId, Platform::Utf8ToUtf16(kFailureText)) +
                                    Platform::Utf8ToUtf16(message),
                                u"通知", Platform::MB_OK, 0);
        Platform::OutputDebugString(kFailureText + message);
    }
}

void TranslateToAppLanguage(QWidget* form)
{
    if (TheAppLanguage != nullptr && form != nullptr)
        TranslateForm(*TheAppLanguage, form, form->objectName().toStdU16String());
}

} // namespace Kelmaride::Language
