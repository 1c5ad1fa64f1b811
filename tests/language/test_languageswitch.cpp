// The interface language chosen in Config.ini: the main window shows the captions of that language's
// file; a language whose file is missing keeps Simplified Chinese.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QString>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "business/chatinfo.h"
#include "business/waitforevaluelist.h"
#include "comm/http/httpglobal.h"
#include "language/languagefixture.h"
#include "platform/fakemessagebox.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "support/scopedapplanguage.h"
#include "support/tempfolder.h"
#include "ui/common/components.h"
#include "ui/main/unitmainform.h"

namespace {

namespace Platform = Kelmaride::Platform;
using Kelmaride::Language::AppLanguage;

// Stands in for a language's file until it is in the repository.
constexpr char kFixture[] = "[String]\n50001=Notice\n50190=Administrator\n50191=Operator\n"
                            "[MainForm]\n60000=Operator desk (fixture)\n60098=E&xit\n60101=&View\n";

// The captions the check compares: the window's own and two menu items.
struct Caption
{
    const char* key;
    const char* action; // none: the window title
};
constexpr Caption kCaptions[] = {{"60000", nullptr}, {"60098", "MenuItem_Quit"}, {"60101", "MainMenuItem_View"}};

class LanguageSwitch : public ::testing::Test
{
protected:
    LanguageSwitch() { Platform::SetProgramFolder(folder.Path()); }
    ~LanguageSwitch() override { Platform::SetProgramFolder(""); }

    // A program folder set to the language, holding the Chinese file and, when given, the language's.
    void Prepare(int language, const std::optional<std::filesystem::path>& file)
    {
        std::filesystem::create_directories(folder / "Language");
        std::ofstream(folder / "Config.ini") << "[General]\nLanguage=" << language << "\n";
        const std::string chinese = LanguageFileName(0);
        std::filesystem::copy_file(RepositoryLanguageFile(chinese.c_str()), folder / ("Language/" + chinese));
        if (file) {
            languageFile = folder / ("Language/" + LanguageFileName(static_cast<std::uint8_t>(language)));
            std::filesystem::copy_file(*file, languageFile);
        }
    }

    // The main window as the client makes it after the login: the language object comes first.
    template <typename Check> void WithMainWindow(Check check)
    {
        Kelmaride::Net::HttpGlobal http;
        Platform::UiThread ui;
        Platform::QtUiPump pump{ui};
        Kelmaride::Quorlex::AppConfig::ConfigSingletons settings;
        AppLanguage language;
        const ScopedAppLanguage scoped(language);
        Kelmaride::Quorlex::BusinessAgent agent;
        const QScopedValueRollback<Kelmaride::Quorlex::BusinessAgent*> shownAgent(windowAgent, &agent);
        Kelmaride::Quorlex::TMainForm form(nullptr, &agent);
        check(language, form);
    }

    static QString Caption(const Kelmaride::Quorlex::TMainForm& form, const ::Caption& caption)
    {
        return caption.action != nullptr ? form.findChild<QAction*>(caption.action)->text() : form.windowTitle();
    }

    TempFolder folder;
    std::string languageFile;
    // The agent of the window WithMainWindow shows, while it shows it.
    Kelmaride::Quorlex::BusinessAgent* windowAgent = nullptr;
    Platform::RecordingMessageBox boxes;
};

TEST_F(LanguageSwitch, TheMainWindowShowsTheCaptionsOfTheChosenLanguage)
{
    for (int index = 1; index <= 3; ++index) {
        SCOPED_TRACE(index);
        const std::filesystem::path repository =
            RepositoryLanguageFile(LanguageFileName(static_cast<std::uint8_t>(index)).c_str());
        const std::filesystem::path fixture = folder / "fixture.ini";
        std::ofstream(fixture) << kFixture;
        Prepare(index, std::filesystem::exists(repository) ? repository : fixture);
        WithMainWindow([&](AppLanguage& language, Kelmaride::Quorlex::TMainForm& form) {
            EXPECT_EQ(language.GetLanguage(), index);
            const Platform::IniFile file(languageFile);
            for (const ::Caption& caption : kCaptions) {
                const QString expected = QString::fromStdString(file.ReadString("MainForm", caption.key, ""));
                EXPECT_FALSE(expected.isEmpty()) << caption.key;
                EXPECT_EQ(Caption(form, caption), expected) << caption.key;
            }
            // The queue's first column holds only an icon; its title still reads whole.
            const auto* grid = form.findChild<QTableView*>(QStringLiteral("AdvColumnGrid_Queue"));
            ASSERT_NE(grid, nullptr);
            const QHeaderView* header = grid->horizontalHeader();
            EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0))
                << header->model()->headerData(0, Qt::Horizontal).toString().toStdString();
        });
        EXPECT_TRUE(boxes.Shown().empty());
        std::filesystem::remove_all(folder / "Language");
    }
}

// Captions of the tool bar, the tabs and the record panes, one of each kind of component: labels
// beside the fields, actions and the buttons that carry them, a list's column, a placeholder.
TEST_F(LanguageSwitch, ThePanesAndTheToolBarShowTheCaptionsOfTheChosenLanguage)
{
    Prepare(1, RepositoryLanguageFile(LanguageFileName(1).c_str()));
    WithMainWindow([&](AppLanguage&, Kelmaride::Quorlex::TMainForm& form) {
        const auto button = [&](const char* name) { return form.findChild<QAbstractButton*>(name)->text(); };
        const auto tab = [&](const char* name) {
            auto* page = form.findChild<QWidget*>(name);
            auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
            return tabs->tabText(tabs->indexOf(page));
        };
        const auto label = [&](int tag) {
            for (const QLabel* shown : form.findChildren<QLabel*>()) {
                if (Kelmaride::Ui::ComponentTag(shown) == tag)
                    return shown->text();
            }
            return QString();
        };
        const std::pair<const char*, std::function<QString()>> shown[] = {
            {"60900", [&] { return form.findChild<QAction*>("MainMenuItem_System")->text(); }},
            {"60902", [&] { return form.findChild<QAction*>("N23")->text(); }},
            {"60903", [&] { return button("ToolButton_MyState2"); }},
            {"60980", [&] { return button("ToolButtonInvitedChating"); }},
            {"60907", [&] { return tab("TabSheetCard"); }},
            {"60304", [&] { return form.findChild<QLineEdit*>("AdvEditBtn_SearchStr")->placeholderText(); }},
            {"60910", [&] { return label(60910); }},
            {"60933", [&] { return button("ButtonContactCardNewSave"); }},
            {"60939", [&] { return button("Button8"); }},
            {"60948", [&] { return label(60948); }},
            {"60954", [&] { return form.findChild<QAction*>("MenuItem5")->text(); }},
            {"60703", [&] { return form.findChild<QComboBox*>("ComboBoxValue")->itemText(1); }},
            {"60202",
             [&] {
                 return form.findChild<QTreeView*>("ListViewChat")->model()->headerData(1, Qt::Horizontal).toString();
             }},
            {"60972", [&] { return button("Bt_MemoSave"); }},
            {"60974", [&] { return button("ToolButton31"); }},
        };
        const Platform::IniFile file(languageFile);
        for (const auto& [key, text] : shown) {
            const QString expected = QString::fromStdString(file.ReadString("MainForm", key, ""));
            EXPECT_FALSE(expected.isEmpty()) << key;
            EXPECT_EQ(text(), expected) << key;
        }
    });
    EXPECT_TRUE(boxes.Shown().empty());
}

// The width a combo box of the window's font and style needs to show the text whole.
int ComboWidthFor(const QComboBox& shown, const QString& text)
{
    QComboBox probe;
    probe.setFont(shown.font());
    probe.setStyle(shown.style());
    probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    probe.addItem(text);
    return probe.sizeHint().width();
}

// On a window 1366 pixels wide, and on a smaller screen's 1024, the list of chats waiting for my
// evaluation shows its own line whole in every language, whatever it lists: the other lists of the bar
// give way. What it lists (visitors' names) never widens the window.
TEST_F(LanguageSwitch, TheEvaluationListShowsItsOwnLineWholeInEveryLanguage)
{
    constexpr int kScreenHeight = 738;
    for (const LanguageFile& file : kLanguageFiles) {
        // The Chinese file is always there.
        Prepare(file.language, file.language == 0 ? std::nullopt : std::optional(RepositoryLanguageFile(file.name)));
        WithMainWindow([&](AppLanguage& language, Kelmaride::Quorlex::TMainForm& form) {
            ASSERT_EQ(language.GetLanguage(), file.language);
            QComboBox* list = form.ComboBox_WaitForEvalue;
            auto& evaluation = Kelmaride::Quorlex::AppConfig::GetEvalueConfig();
            Kelmaride::Quorlex::TWaitForEvalueList* waiting = windowAgent->GetWaitForEvalueList();
            const struct
            {
                const char* name;
                bool closed;
                int chats;
                int chosen;
            } states[] = {
                {"none waiting", false, 0, 0},
                {"a hundred waiting, long names", false, 100, 0},
                {"a long name chosen", false, 3, 2},
                {"reminders off", true, 0, 0},
            };
            form.showNormal();
            for (const int width : {1366, 1024}) {
                form.resize(width, kScreenHeight);
                for (const auto& state : states) {
                    SCOPED_TRACE(testing::Message() << file.name << ", " << width << " pixels, " << state.name);
                    evaluation.SetIsCloseEvalueWnd(state.closed);
                    waiting->ClearItems();
                    for (int chat = 0; chat < state.chats; ++chat) {
                        const std::u16string id = Platform::Utf8ToUtf16(std::to_string(chat));
                        waiting->AddChat(u"v" + id, u"m" + id, u"k", std::u16string(300, u'W') + id);
                    }
                    form.RefillWaitForEvalue();
                    list->setCurrentIndex(state.chosen);
                    QApplication::processEvents();
                    form.layout()->activate();
                    EXPECT_EQ(form.width(), width);
                    EXPECT_LE(form.minimumSizeHint().width(), width);
                    EXPECT_GE(list->width(), ComboWidthFor(*list, list->itemText(0)))
                        << list->itemText(0).toStdString();
                    EXPECT_LE(list->mapTo(&form, QPoint(list->width(), 0)).x(), form.width());
                }
            }
            // A larger font after the list was filled: its line still shows whole.
            QFont larger = form.font();
            larger.setPointSize(larger.pointSize() + 3);
            form.setFont(larger);
            QApplication::processEvents();
            form.layout()->activate();
            SCOPED_TRACE(testing::Message() << file.name << ", 1024 pixels, a larger font");
            EXPECT_GE(list->width(), ComboWidthFor(*list, list->itemText(0))) << list->itemText(0).toStdString();
        });
        EXPECT_TRUE(boxes.Shown().empty());
        std::filesystem::remove_all(folder / "Language");
    }
}

TEST_F(LanguageSwitch, AMissingFileKeepsSimplifiedChinese)
{
    Prepare(2, std::nullopt);
    WithMainWindow([&](AppLanguage&, Kelmaride::Quorlex::TMainForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorlex网站在线客服系统"));
        EXPECT_EQ(form.findChild<QAction*>("MenuItem_Quit")->text(), QStringLiteral("退出(&Q)"));
    });
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown()[0].text, u"Language File NotFond！");
}

} // namespace
