// Every text ID the client's sources ask for and every Tag of its windows has a non-empty value in
// every language file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include "language/languagecheck.h"
#include "language/languagefiles.h"
#include "language/languagefixture.h"
#include "language/scan/formwalk.h"
#include "language/scan/sourcetexts.h"
#include "ui/common/components.h"

namespace {

using LanguageScan::TextUse;

// One source text and the uses it must give, in the order ScanSource returns them. Section,
// constant and line are not compared here.
struct ScanCase
{
    const char* source;
    std::vector<std::pair<int, std::string>> expected; // ID, built-in text
};

TEST(LanguageSourceScan, FindsIdsInCallsTablesConstantsAndListedComputations)
{
    // The cases with constants also cover order: kTitle is defined after the call that passes it,
    // and kCaptionTextId finds kCaptionBuiltIn by name alone. In the case without uses, 86400 lies
    // past the last block, 88888 and 1500 lie in none, and 61005 is taken out by NotTextNumbers.
    const ScanCase cases[] = {
        {R"(ShowMessageBox(UserText(50084, u"请输入公司ID！"));)", {{50084, "请输入公司ID！"}}},
        {"{50219, u\"离线\"}, {50220, u\"联\" u\"机\"}", {{50219, "离线"}, {50220, "联机"}}},
        {"constexpr std::int32_t kSaysId = 50005;\nconstexpr char16_t kSays[] = u\"说\";", {{50005, "说"}}},
        {"constexpr int kTitleId = 50003;\nUserText(kTitleId, kTitle);\nconstexpr char16_t kTitle[] = u\"访客 \";",
         {{50003, "访客 "}}},
        {"constexpr int kCaptionTextId = 50180;\nconstexpr char16_t kCaptionBuiltIn[] = u\"等待评估\";",
         {{50180, "等待评估"}}},
        // A read of a section names the section before the built-in text.
        {R"(language->ReadIniString(71004, u"EndDialog", u"立即中止");)", {{71004, "立即中止"}}},
        {R"(language->ReadIniString(50122, u"String", builtIn);)", {{50122, ""}}},
        // Computed from a base: the IDs are listed beside the use.
        {"// Text IDs: 50219-50221, 50223\nUserText(kStatusBase + status, u\"\");",
         {{50219, ""}, {50220, ""}, {50221, ""}, {50223, ""}}},
        // Not uses: comments, strings, other numbers, the non-text list.
        {"// 50001 in a comment\n/* 50002 */ u\"50003\"; int x = 86400; SetTag(88888); f(1500); g(61005);", {}},
        {R"(text = u"x"; R"raw(50001 "quoted")raw"; y = 50007;)", {{50007, ""}}},
    };
    for (const ScanCase& test : cases) {
        std::vector<std::pair<int, std::string>> found;
        for (const TextUse& use : LanguageScan::ScanSource(test.source, "fixture.cpp"))
            found.emplace_back(use.id, use.builtIn);
        EXPECT_EQ(found, test.expected) << test.source;
    }
}

TEST(LanguageSourceScan, GivesEachIdTheSectionOfItsBlock)
{
    // Mostly the edges of blocks, where a wrong bound would show: 70199 and 70200 belong to
    // different forms, and 86027 is one past the end of WebUpdateModule.
    const std::pair<int, const char*> cases[] = {
        {40000, "String"},        {50001, "String"},           {50999, "String"},
        {60000, "MainForm"},      {70199, "ChatTitleManagerForm"}, {70200, "ChatTitleViewForm"},
        {86001, "WebUpdateModule"}, {86026, "WebUpdateModule"}, {86027, ""},
        {61005, ""},              {9999, ""},                  {88888, ""},
    };
    for (const auto& [id, section] : cases)
        EXPECT_EQ(LanguageScan::SectionOfId(id), section) << id;
}

// Adds nothing to LanguageFolderTest but a suite name for the tests below.
class LanguageCoverage : public LanguageFolderTest
{
};

// Puts known and unknown keys side by side, from a source text and from a window, and expects only
// the unknown ones in the report.
TEST_F(LanguageCoverage, ReportsAnUnknownIdAndAnUnknownTag)
{
    // The third line lists 50996 in a comment, which is why it is reported as fixture.cpp:3.
    const std::vector<TextUse> uses = LanguageScan::ScanSource(
        "UserText(50001, u\"通知\");\nUserText(50998, u\"新的提示\");\n// Text IDs: 50996\n", "fixture.cpp");
    QWidget form;
    Kelmaride::Ui::SetComponent(&form, "MainForm", 60000);
    form.setWindowTitle(QStringLiteral("主窗口"));
    Kelmaride::Ui::NewLabel(&form, "Label1", 60001, QStringLiteral("已知"));
    Kelmaride::Ui::NewLabel(&form, "Label2", 60998, QStringLiteral("新的标签"));
    Kelmaride::Ui::NewLabel(&form, "Label3", 9999, QStringLiteral("不翻译"));
    Kelmaride::Ui::NewLabel(&form, "Label4", 60997); // empty: reads the same in every language
    // Holds 50001, 60000 and 60001 with values. 50996 is there but empty, which must count as
    // missing, and 50998 and 60998 are left out.
    WriteLanguageFile(1, "[String]\n50001=Notice\n50996=\n[MainForm]\n60000=Main\n60001=Known\n");

    const auto missing = LanguageCheck::Missing(
        LanguageCheck::RequiredKeys(uses, LanguageScan::WalkForm(form)), ReaderFor(1));
    // Label3 is not expected because its Tag is below 10000, nor is Label4, which has no caption
    // to translate. The form's keys come before the user texts.
    EXPECT_EQ(missing, (std::vector<std::string>{"[MainForm] 60998 (MainForm.Label2)",
                                                 "[String] 50996 (fixture.cpp:3)",
                                                 "[String] 50998 (fixture.cpp:2)"}));
}

// Checks the Tags the walk derives itself. The items of a combo box count up from its Tag, so
// 78111 with two items gives 78111 and 78112, while a grid gives a single key with its titles
// joined by commas.
TEST_F(LanguageCoverage, WalksListsGridsAndComboItemsByTheirTags)
{
    QWidget form;
    // The form gets no title, yet "78000=" is expected below: a form's own caption is listed even
    // when it is empty.
    Kelmaride::Ui::SetComponent(&form, "OptionForm", 78000);
    auto* combo = Kelmaride::Ui::Named(new QComboBox(&form), "ComboBox1", 78111);
    combo->addItems({QStringLiteral("无"), QStringLiteral("默认")});
    auto* grid = Kelmaride::Ui::Named(new QTableView(&form), "Grid", 78200);
    // The grid is made the model's parent because setModel doesn't take ownership; without a
    // parent the model would leak.
    auto* model = new QStandardItemModel(0, 3, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    grid->setModel(model);
    std::vector<std::string> keys;
    for (const auto& key : LanguageScan::WalkForm(form))
        keys.push_back(std::to_string(key.tag) + "=" + key.text + (key.header ? " (header)" : ""));
    EXPECT_EQ(keys, (std::vector<std::string>{"78000=", "78111=无", "78112=默认", "78200=甲,乙,丙 (header)"}));
}

TEST_F(LanguageCoverage, EveryFileHoldsEveryKeyTheClientAsksFor)
{
    // Both sources are needed: the scan finds IDs written in code, the walk finds the Tags and
    // captions of the built windows.
    const std::vector<LanguageCheck::Required> required =
        LanguageCheck::RequiredKeys(LanguageScan::ScanSources(QUORLEX_SOURCE_ROOT), LanguageScan::WalkAllForms());
    // Without this floor an empty scan would pass, as no key could then be missing.
    ASSERT_GT(required.size(), 500U) << "the scan found too little to be trusted";
    for (const LanguageFile& file : kLanguageFiles) {
        // Each file is copied into the test's folder under its language number before ReaderFor is
        // asked for that language.
        CopyLanguageFile(file.language, RepositoryLanguageFile(file.name));
        const std::vector<std::string> missing = LanguageCheck::Missing(required, ReaderFor(file.language));
        std::string report;
        for (const std::string& line : missing)
            report += "\n  " + line;
        // EXPECT lets the loop go on, so one run reports the gaps of all the files.
        EXPECT_TRUE(missing.empty()) << file.name << " lacks " << missing.size() << " keys:" << report;
    }
}

// The reverse of the test above: a user text must go from the files once nothing asks for it. An
// ID that code computes from a base is found in the sources only if a "Text IDs:" comment lists
// it, so that comment must be kept up to date.
TEST_F(LanguageCoverage, NoFileKeepsAUserTextTheClientNoLongerReads)
{
    const std::vector<LanguageCheck::Required> required =
        LanguageCheck::RequiredKeys(LanguageScan::ScanSources(QUORLEX_SOURCE_ROOT), LanguageScan::WalkAllForms());
    // Here a poor scan would fail the other way and make texts in use look unread, so the test
    // stops before it reports them.
    ASSERT_GT(required.size(), 500U) << "the scan found too little to be trusted";
    for (const LanguageFile& file : kLanguageFiles) {
        // Works on the text of the repository's file, so no copy and no reader are needed.
        const std::vector<std::string> unread =
            LanguageCheck::Unread(required, LanguageCheck::ReadFileText(RepositoryLanguageFile(file.name)));
        std::string report;
        for (const std::string& line : unread)
            report += "\n  " + line;
        EXPECT_TRUE(unread.empty()) << file.name << " keeps " << unread.size() << " unread texts:" << report;
    }
}

} // namespace
