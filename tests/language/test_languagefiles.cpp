// Each language file agrees with the Simplified Chinese one: the same keys, none empty, the same
// placeholders, accelerators and header titles, no duplicates, UTF-8 only, no value over 1000.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/languagecheck.h"
#include "language/languagefiles.h"
#include "language/languagefixture.h"
#include "language/scan/formwalk.h"

namespace {

constexpr char kReference[] = "[String]\n"
                              "50001=通知\n"
                              "50002=访客(0)与客服(1)开始对话。\n"
                              "50003=\"访客 \"\n"
                              "[MainForm]\n"
                              "60098=退出(&Q)\n"
                              "60501=状态,访客ID,姓名\n"
                              "[Region]\n"
                              "CountryCount=1\n"
                              "Country.0=中国\n"
                              "Country.0.ProvinceCount=1\n"
                              "Country.0.Province.0=北京\n";

// The keys whose values are lists of titles. Only for these is the number of commas compared;
// elsewhere a comma is ordinary text.
const std::set<LanguageCheck::Key> kHeaders = {{"MainForm", "60501"}};

// One file and the reports it must give, in order. The name only tells the cases apart when one
// fails.
struct FaultCase
{
    const char* name;
    std::string file;
    std::vector<std::string> faults;
};

std::string Sound(const std::string& mainForm = "60098=&Quit\n60501=State,Visitor ID,Name\n")
{
    return "[String]\n50001=Notice\n50002=Visitor (0) started a chat with operator (1).\n50003=\"Visitor \"\n"
           "[MainForm]\n" + mainForm + "[Region]\nCountryCount=1\nCountry.0=China\nCountry.0.ProvinceCount=0\n";
}

// Adds nothing to LanguageFolderTest but a suite name for the tests below.
class LanguageFilesCheck : public LanguageFolderTest
{
};

TEST_F(LanguageFilesCheck, ReportsEachFaultOfAFixtureFile)
{
    const FaultCase cases[] = {
        {"sound", Sound(), {}},
        {"missing key", "[String]\n50001=Notice\n50003=\"Visitor \"\n50002=(0) (1)\n[MainForm]\n60098=&Quit\n",
         {"[MainForm] 60501: missing"}},
        {"empty value", Sound("60098=\n60501=State,Visitor ID,Name\n"), {"[MainForm] 60098: empty"}},
        {"placeholder lost", "[String]\n50001=Notice\n50002=Visitor (0) started a chat.\n50003=V\n" + Sound().substr(Sound().find("[MainForm]")),
         {"[String] 50002: placeholders (0), expected (0) (1)"}},
        {"accelerator lost", Sound("60098=Quit\n60501=State,Visitor ID,Name\n"),
         {"[MainForm] 60098: 0 accelerators, expected 1"}},
        {"accelerator doubled", Sound("60098=&Quit (&Q)\n60501=State,Visitor ID,Name\n"),
         {"[MainForm] 60098: 2 accelerators, expected 1"}},
        {"header titles", Sound("60098=&Quit\n60501=State,Visitor ID\n"),
         {"[MainForm] 60501: 2 header titles, expected 3"}},
        {"duplicate key", Sound("60098=&Quit\n60501=State,Visitor ID,Name\n60098=E&xit\n"),
         {"[MainForm] 60098: duplicate key (line 8)"}},
        {"not UTF-8", Sound("60098=&Quit\n60501=State,\xB7\xC3\xBF\xCD,Name\n"), {"line 7: not UTF-8"}},
        {"too long", Sound("60098=&Quit\n60501=State,Visitor ID,Name\n60502=" + std::string(1001, 'x') + "\n"),
         {"[MainForm] 60502: longer than 1000 characters", "[MainForm] 60502: not in the Simplified Chinese file"}},
        {"region count", Sound().substr(0, Sound().find("[Region]")) + "[Region]\nCountryCount=2\nCountry.0=China\n",
         {"[Region] Country.1: missing below CountryCount"}},
    };
    // The reference is language 0 and is written once; each case then overwrites language 1.
    WriteLanguageFile(0, kReference);
    const LanguageCheck::FileText reference = LanguageCheck::ReadFileText(PathOf(0));
    const LanguageCheck::Reader readReference = ReaderFor(0);
    for (const FaultCase& test : cases) {
        WriteLanguageFile(1, test.file);
        // The text and the reader are both taken again in each pass, after the write, so that they
        // belong to the current case.
        const auto faults = LanguageCheck::Inconsistencies(reference, readReference,
                                                           LanguageCheck::ReadFileText(PathOf(1)), ReaderFor(1), kHeaders);
        EXPECT_EQ(faults, test.faults) << test.name;
    }
}

TEST_F(LanguageFilesCheck, EveryFileAgreesWithTheSimplifiedChineseFile)
{
    const std::set<LanguageCheck::Key> headers = LanguageCheck::HeaderKeys(LanguageScan::WalkAllForms());
    // With no header keys the comparison of title counts would have nothing to work on and would
    // pass unnoticed.
    ASSERT_FALSE(headers.empty());
    CopyLanguageFile(0, RepositoryLanguageFile(kLanguageFiles[0].name));
    const LanguageCheck::FileText reference = LanguageCheck::ReadFileText(PathOf(0));
    const LanguageCheck::Reader readReference = ReaderFor(0);
    // The reference file is in this list too, so it is checked against itself and must also be
    // free of faults such as empty values or duplicate keys.
    for (const LanguageFile& file : kLanguageFiles) {
        CopyLanguageFile(file.language, RepositoryLanguageFile(file.name));
        const auto faults = LanguageCheck::Inconsistencies(
            reference, readReference, LanguageCheck::ReadFileText(PathOf(file.language)), ReaderFor(file.language),
            headers);
        std::string report;
        for (const std::string& line : faults)
            report += "\n  " + line;
        EXPECT_TRUE(faults.empty()) << file.name << ":" << report;
    }
}

// Japanese and Traditional Chinese write the full-width colon after their own text and at the end of
// every label, in every window, with no blank after it.
TEST_F(LanguageFilesCheck, JapaneseAndTraditionalChineseWriteTheFullWidthColonAfterTheirText)
{
    // 50060, 50061 and 50065 must pass: a full-width colon, a half-width one after Latin text in
    // mid-value, and a full-width one with no blank right behind it. 50063 and 50064 end in a
    // half-width colon after a digit and a Latin letter, so they are reported as labels. 50059
    // fits both rules but is reported once, for the CJK text before its colon.
    WriteLanguageFile(2, "[String]\n50059=フォルダー名:\n50060=タイトル：\n50061=URL: http://a\n50062=\"件名: \"\n"
                         "50063=住所1:\n50064=IP:\n50065=\"種類：[ (1) ] \"\n50066=\"種類： [ (1) ]\"\n");
    EXPECT_EQ(LanguageCheck::ColonsNotFullWidth(LanguageCheck::ReadFileText(PathOf(2))),
              (std::vector<std::string>{"[String] 50059: half-width colon after CJK text",
                                        "[String] 50062: half-width colon after CJK text",
                                        "[String] 50063: half-width colon ending a label",
                                        "[String] 50064: half-width colon ending a label",
                                        "[String] 50066: blank after a full-width colon"}));
    for (const LanguageFile& file : kLanguageFiles) {
        // The rule holds for languages 2 and 3 only; the other files may write half-width colons.
        if (file.language != 2 && file.language != 3)
            continue;
        const auto faults =
            LanguageCheck::ColonsNotFullWidth(LanguageCheck::ReadFileText(RepositoryLanguageFile(file.name)));
        std::string report;
        for (const std::string& line : faults)
            report += "\n  " + line;
        EXPECT_TRUE(faults.empty()) << file.name << ":" << report;
    }
}

} // namespace
