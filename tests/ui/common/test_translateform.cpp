/*
 * Checks how a form's captions, tips and fonts are replaced from a language file, with each
 * component finding its text by a numeric tag. The fixture writes an English and a Chinese file
 * into a temporary program folder; Translate then stores the language index in the configuration,
 * builds a language object and runs it over a widget tree. Tests build their widgets with Chinese
 * source texts, tag them through SetComponent, translate and read the result back. A missing key
 * behaves differently by language: English empties the caption, Chinese keeps the source text.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "platform/fakemessagebox.h"
#include "platform/paths.h"
#include "support/tempfolder.h"
#include "ui/common/components.h"
#include "ui/common/itemtags.h"
#include "ui/common/translateform.h"

// Readable failures: gtest would print a QString as its code units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace AppConfig = Kelmaride::Quorlex::AppConfig;
namespace Language = Kelmaride::Language;
namespace Platform = Kelmaride::Platform;
using Kelmaride::Ui::ComponentTag;
using Kelmaride::Ui::SetComponent;

// Widgets need an application object for the whole run.
constexpr char16_t kSection[] = u"TestForm";
// Tag 5 has a key in both files and tag 6 in neither, so the two show a form with and without a
// translation.
constexpr int kFormTag = 5;
constexpr int kFormTagWithoutKey = 6;

// 9999 has a key so that a wrong threshold shows; 10003 has none (a list view's third column).
constexpr char kEnglishFile[] = "[TestForm]\n"
                                "5=Login\n"
                                "9999=Below the threshold\n"
                                "10000=First\n"
                                "10001=Second\n"
                                "10002=Third\n"
                                "10010=Separator text\n";
// Holds only the form's own key, so components translated to Chinese show what happens without
// one.
constexpr char kChineseFile[] = "[TestForm]\n"
                                "5=登录\n";

// Decodes the literal as UTF-8, which the Chinese source texts need.
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

class TranslateFormTest : public ::testing::Test
{
protected:
    // The folder and both files are in place before the configuration singletons are created.
    TranslateFormTest()
    {
        Platform::SetProgramFolder(folder_.Path());
        WriteFile("Language/QuorlexENG.ini", kEnglishFile);
        WriteFile("Language/QuorlexCHS.ini", kChineseFile);
        singletons_.emplace();
    }
    // Takes things down in reverse: the language object, then the singletons, then the program
    // folder, which is process-wide and would otherwise still name this test's temporary folder.
    ~TranslateFormTest() override
    {
        language_.reset();
        singletons_.reset();
        Platform::SetProgramFolder("");
    }

    // Creates parent folders as needed and replaces an existing file, so a test can swap a
    // language file before it calls Load. Binary mode keeps the line ends as written, and the
    // stream closes before the function returns.
    void WriteFile(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path path = folder_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The index goes into the configuration first, because the language object is built without
    // arguments. The returned reference holds only until the next Load, which replaces the object.
    Language::AppLanguage& Load(std::uint8_t index)
    {
        AppConfig::GetGeneralConfig().SetLanguage(index);
        language_ = std::make_unique<Language::AppLanguage>();
        return *language_;
    }

    // Loads the language anew on each call, so one test can run through several languages.
    void Translate(QWidget& form, std::uint8_t index = Language::LANG_ENG)
    {
        Language::TranslateForm(Load(index), &form, kSection);
    }

    // No test may wait on a dialog, not even a failing one.
    Platform::RecordingMessageBox boxes_;

private:
    TempFolder folder_;
    std::optional<AppConfig::ConfigSingletons> singletons_;
    std::unique_ptr<Language::AppLanguage> language_;
};

TEST_F(TranslateFormTest, TheComponentsConventionReadsAnAbsentTagAsZero)
{
    QWidget form;
    // Children on the stack are declared after their parent, so they are destroyed first and the
    // parent does not delete them again.
    QLabel tagged(&form);
    QLabel untagged(&form);
    SetComponent(&tagged, "LabelName", 10000);

    EXPECT_EQ(tagged.objectName(), "LabelName");
    EXPECT_EQ(ComponentTag(&tagged), 10000);
    // An untagged widget reads 0, which lies below the 10000 where the translation of components
    // starts.
    EXPECT_EQ(ComponentTag(&untagged), 0);
}

TEST_F(TranslateFormTest, TheFormTakesItsCaptionByItsOwnTagAndTheLanguageFont)
{
    struct Case
    {
        std::uint8_t language;
        int formTag;
        const char* expectedCaption;
    };
    // Tag 6 has no key: English leaves the title empty, while Chinese keeps the one set below.
    const Case cases[] = {
        {Language::LANG_ENG, kFormTag, "Login"},
        {Language::LANG_ENG, kFormTagWithoutKey, ""},
        {Language::LANG_CHS, kFormTag, "登录"},
        {Language::LANG_CHS, kFormTagWithoutKey, "原标题"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << int(c.language) << ", form tag " << c.formTag);
        QWidget form;
        SetComponent(&form, "TestForm", c.formTag);
        form.setWindowTitle(Q("原标题"));
        // Differs from the expected font in both family and size, so each check needs a real
        // change.
        form.setFont(QFont("Initial Family", 7));

        Translate(form, c.language);

        EXPECT_EQ(form.windowTitle(), Q(c.expectedCaption));
        // Load replaces the language object that Translate used, with one for the same language,
        // to learn the expected family.
        EXPECT_EQ(form.font().family(), QString::fromStdU16String(Load(c.language).GetFontName()));
        EXPECT_EQ(form.font().pointSize(), 9);
    }
}

TEST_F(TranslateFormTest, AWidgetThatIsNotAWindowIsLeftAlone)
{
    QWidget form;
    // A widget with a parent is not a window. Its tag and the label's both have keys, so unchanged
    // texts show that the call did nothing, not that there was nothing to find.
    QWidget inner(&form);
    QLabel label(&inner);
    SetComponent(&inner, "Inner", kFormTag);
    SetComponent(&label, "Label", 10000);
    inner.setWindowTitle(Q("inner"));
    label.setText(Q("label"));

    Translate(inner);

    EXPECT_EQ(inner.windowTitle(), Q("inner"));
    EXPECT_EQ(label.text(), Q("label"));
}

TEST_F(TranslateFormTest, OnlyTagsFrom10000OnAreTranslated)
{
    struct Case
    {
        int tag;
        const char* expectedText;
        // Also tells whether the tool tip is emptied: a translated component loses its tip and
        // takes the font, an untouched one keeps both.
        bool expectLanguageFont;
    };
    const Case cases[] = {
        {9999, "原文", false},
        {10000, "First", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag);
        QWidget form;
        QPlainTextEdit memo(&form);
        SetComponent(&memo, "Memo", c.tag);
        memo.setPlainText(Q("原文"));
        memo.setToolTip(Q("hint"));
        memo.setFont(QFont("Initial Family", 7));

        Translate(form);

        EXPECT_EQ(memo.toPlainText(), Q(c.expectedText));
        EXPECT_EQ(memo.toolTip().isEmpty(), c.expectLanguageFont);
        EXPECT_EQ(memo.font().family(), c.expectLanguageFont ? Q("Tahoma") : Q("Initial Family"));
        // A memo goes to 11 points, where the form itself goes to 9; below the threshold it stays
        // at 7.
        EXPECT_EQ(memo.font().pointSize(), c.expectLanguageFont ? 11 : 7);
    }
}

// A component of each kind whose caption is translated by its Tag; hint tells what becomes of its tool tip.
struct CaptionCase
{
    const char* kind;
    // Returns the component to tag, which the form owns directly or through a container such as a
    // tab widget.
    std::function<QWidget*(QWidget& form)> make;
    // Gets the widget that make returned, so its casts to the concrete class hold.
    std::function<QString(QWidget&)> caption;
    bool hintEmptied;
};

// Serves button classes whose constructor takes a text and a parent. QToolButton has no such
// constructor, so its case is written out.
template <typename Button> CaptionCase ButtonCase(const char* kind)
{
    return {kind, [](QWidget& form) { return new Button(Q("原文"), &form); },
            [](QWidget& widget) { return static_cast<Button&>(widget).text(); }, true};
}

TEST_F(TranslateFormTest, CaptionsAreTranslatedByTheirTag)
{
    const CaptionCase cases[] = {
        ButtonCase<QPushButton>("push button"),
        ButtonCase<QCheckBox>("check box"),
        ButtonCase<QRadioButton>("radio button"),
        {"tool button",
         [](QWidget& form) {
             auto* button = new QToolButton(&form);
             button->setText(Q("原文"));
             return button;
         },
         [](QWidget& widget) { return static_cast<QToolButton&>(widget).text(); }, true},
        {"label", [](QWidget& form) { return new QLabel(Q("原文"), &form); },
         [](QWidget& widget) { return static_cast<QLabel&>(widget).text(); }, true},
        {"group box", [](QWidget& form) { return new QGroupBox(Q("原文"), &form); },
         [](QWidget& widget) { return static_cast<QGroupBox&>(widget).title(); }, true},
        {"line edit", [](QWidget& form) { return new QLineEdit(Q("原文"), &form); },
         [](QWidget& widget) { return static_cast<QLineEdit&>(widget).text(); }, false},
        // Its caption is the placeholder, and the box stays empty.
        {"line edit with a placeholder",
         [](QWidget& form) {
             auto* edit = new QLineEdit(&form);
             edit->setPlaceholderText(Q("原文"));
             return edit;
         },
         [](QWidget& widget) {
             const auto& edit = static_cast<QLineEdit&>(widget);
             // Joining both texts shows a caption that landed in the wrong place: written into the
             // box with the placeholder left as it was, it would read "First原文".
             return edit.text() + edit.placeholderText();
         },
         false},
        {"tab page",
         [](QWidget& form) {
             auto* tabs = new QTabWidget(&form);
             auto* page = new QWidget;
             // Another page goes first, so the tagged page sits at index 1 and a translation of
             // the wrong tab would show.
             tabs->addTab(new QWidget, Q("other"));
             tabs->addTab(page, Q("原文"));
             return page;
         },
         [](QWidget& widget) {
             // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the
             // page's grandparent.
             auto* tabs = static_cast<QTabWidget*>(widget.parentWidget()->parentWidget());
             return tabs->tabText(tabs->indexOf(&widget));
         },
         true},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new form for each case; at the end of the round it deletes the component made in it.
        QWidget form;
        QWidget* component = c.make(form);
        SetComponent(component, "Component", 10000);
        component->setToolTip(Q("hint"));

        Translate(form);

        EXPECT_EQ(c.caption(*component), Q("First"));
        EXPECT_EQ(component->toolTip(), c.hintEmptied ? QString() : Q("hint"));
    }
}

TEST_F(TranslateFormTest, MenuItemsAreTranslatedExceptSeparators)
{
    QMainWindow form;
    QMenu* menu = form.menuBar()->addMenu(Q("菜单"));
    QAction* item = menu->addAction(Q("原文"));
    QAction* separator = menu->addSeparator();
    // An ordinary action to Qt, for which isSeparator() is false; the dash as its text is what
    // makes it count as a separator here.
    QAction* dash = menu->addAction(Q("-"));
    // A menu's title is the text of its menuAction, so the tag goes there and not on the QMenu.
    SetComponent(menu->menuAction(), "FileMenu", 10001);
    SetComponent(item, "Item", 10000);
    // 10010 has a key, so a separator that were translated would show "Separator text".
    SetComponent(separator, "Separator", 10010);
    SetComponent(dash, "Dash", 10010);
    for (QAction* action : {item, separator, dash})
        action->setStatusTip(Q("hint"));

    Translate(form);

    EXPECT_EQ(menu->title(), Q("Second"));
    EXPECT_EQ(item->text(), Q("First"));
    // A translated item has its status tip emptied, while the separator and the dash keep theirs.
    EXPECT_EQ(item->statusTip(), QString());
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->text(), QString());
    EXPECT_EQ(separator->statusTip(), Q("hint"));
    EXPECT_EQ(dash->text(), Q("-"));
    EXPECT_EQ(dash->statusTip(), Q("hint"));
}

TEST_F(TranslateFormTest, AnActionsHintBecomesItsNewCaption)
{
    QWidget form;
    // This action belongs to the form and sits in no menu. Both of its tips take the new caption,
    // where a menu item's status tip is emptied.
    QAction action(Q("原文"), &form);
    SetComponent(&action, "Action", 10000);
    action.setToolTip(Q("old hint"));
    action.setStatusTip(Q("old hint"));

    Translate(form);

    EXPECT_EQ(action.text(), Q("First"));
    EXPECT_EQ(action.toolTip(), Q("First"));
    EXPECT_EQ(action.statusTip(), Q("First"));
}

TEST_F(TranslateFormTest, AComboBoxGetsItsItemsByTagAndKeepsItsSelection)
{
    struct Case
    {
        bool editable;
        int selected;
        const char* expectedText;
    };
    // Item n takes the text of tag 10000 + n, so index 1 reads "Second" and index 2 "Third". An
    // index of -1 is no selection, which has to stay that way.
    const Case cases[] = {
        {false, 1, "Second"},
        {true, 2, "Third"},
        {false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "editable " << c.editable << ", selected " << c.selected);
        QWidget form;
        QComboBox combo(&form);
        SetComponent(&combo, "Combo", 10000);
        // An editable box shows its current text in a line edit, which has to follow the item's
        // new text as well.
        combo.setEditable(c.editable);
        combo.addItems({Q("一"), Q("二"), Q("三")});
        combo.setCurrentIndex(c.selected);
        combo.setToolTip(Q("hint"));

        Translate(form);

        EXPECT_EQ(combo.itemText(0), Q("First"));
        EXPECT_EQ(combo.itemText(1), Q("Second"));
        EXPECT_EQ(combo.itemText(2), Q("Third"));
        EXPECT_EQ(combo.currentIndex(), c.selected);
        EXPECT_EQ(combo.currentText(), Q(c.expectedText));
        EXPECT_EQ(combo.toolTip(), QString());
    }
}

TEST_F(TranslateFormTest, ListViewColumnsAreTranslatedByTagPlusColumn)
{
    QWidget form;
    QTreeWidget list(&form);
    // Column n takes the tag 10001 + n: column 0 reads 10001, column 1 reads 10002, and column 2
    // asks for 10003.
    SetComponent(&list, "List", 10001);
    list.setHeaderLabels({Q("甲"), Q("乙"), Q("丙")});
    list.setFont(QFont("Initial Family", 7));

    Translate(form);

    QTreeWidgetItem* header = list.headerItem();
    EXPECT_EQ(header->text(0), Q("Second"));
    EXPECT_EQ(header->text(1), Q("Third"));
    EXPECT_EQ(header->text(2), QString()); // no key 10003 in English
    EXPECT_EQ(list.font().family(), Q("Tahoma"));
    // A list takes the family of the language font but keeps its own size, unlike the memo, which
    // takes both.
    EXPECT_EQ(list.font().pointSize(), 7);
}

TEST_F(TranslateFormTest, StatusBarAndFontDialogTakeTheLanguageFont)
{
    QMainWindow form;
    QStatusBar* bar = form.statusBar();
    // Being a dialog it is a window of its own, yet as a child of the form it is reached by the
    // form's translation.
    QFontDialog dialog(&form);
    SetComponent(bar, "StatusBar", 10000);
    SetComponent(&dialog, "FontDialog", 10000);
    bar->setFont(QFont("Initial Family", 7));

    Translate(form);

    EXPECT_EQ(bar->font().family(), Q("Tahoma"));
    EXPECT_EQ(bar->font().pointSize(), 7);
    // Checks the font selected in the dialog, not the one its own widgets are drawn with.
    EXPECT_EQ(dialog.currentFont().pointSize(), 12);
}

// Grids take their header row from one comma list, only as many titles as it has; lists over a model
// take a title per column; a navigation panel takes its caption. Without a key Chinese keeps them.
TEST_F(TranslateFormTest, GridsListsAndNavigationPanelsTakeTheirTitles)
{
    // Replaces the fixture's English file before the first Load, so this content is what gets
    // read. The grid finds two titles for three columns, and the third keeps its source title.
    WriteFile("Language/QuorlexENG.ini", "[TestForm]\n20000=State,Name\n20100=Time\n20101=Visitor\n20200=Chats\n20201=Visitor chat\n");
    struct Case
    {
        std::uint8_t language;
        QStringList grid;
        QStringList list;
        const char* panel;
        const char* item;
    };
    const Case cases[] = {
        {Language::LANG_ENG, {Q("State"), Q("Name"), Q("地区")}, {Q("Time"), Q("Visitor")}, "Chats", "Visitor chat"},
        {Language::LANG_CHS, {Q("状态"), Q("姓名"), Q("地区")}, {Q("时间"), Q("访客")}, "对话", "访客对话"},
    };
    for (const Case& test : cases) {
        QWidget form;
        auto* grid = new QTableView(&form);
        SetComponent(grid, "Grid", 20000);
        // The titles live in the model's header data, so they are set and read there; the grid
        // owns the model as its parent.
        auto* gridModel = new QStandardItemModel(0, 3, grid);
        gridModel->setHorizontalHeaderLabels({Q("状态"), Q("姓名"), Q("地区")});
        grid->setModel(gridModel);
        auto* list = new QTreeView(&form);
        SetComponent(list, "ListView1", 20100);
        auto* listModel = new QStandardItemModel(0, 2, list);
        listModel->setHorizontalHeaderLabels({Q("时间"), Q("访客")});
        list->setModel(listModel);
        auto* bar = new QToolBox(&form);
        // The tag sits on the page, while the caption it stands for is the text the tool box shows
        // for that page.
        auto* panel = new QListWidget(bar);
        SetComponent(panel, "InspectorBar", 20200);
        bar->addItem(panel, Q("对话"));
        panel->addItem(Q("访客对话"));
        // A list item is not a QObject and cannot be tagged through SetComponent, so its tag is
        // stored under a data role of its own.
        panel->item(0)->setData(Kelmaride::Ui::kItemTagRole, 20201);

        Translate(form, test.language);
        QStringList gridTitles;
        for (int column = 0; column < 3; ++column)
            gridTitles << gridModel->headerData(column, Qt::Horizontal).toString();
        QStringList listTitles;
        for (int column = 0; column < 2; ++column)
            listTitles << listModel->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(gridTitles, test.grid) << int(test.language);
        EXPECT_EQ(listTitles, test.list) << int(test.language);
        EXPECT_EQ(bar->itemText(0), Q(test.panel)) << int(test.language);
        EXPECT_EQ(panel->item(0)->text(), Q(test.item)) << int(test.language);
    }
}

} // namespace
