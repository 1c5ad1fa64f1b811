/*
 * Tests the online update check from the text of a description up to the wizard that offers the
 * download. The parser and the version comparison are tested on plain strings. The other tests use
 * a fixture that runs a chat simulator on the loopback address, so a check makes a real HTTP
 * request and its outcome arrives through the Qt event loop. A test sets the simulator's answer
 * first, then starts a check, pumps events where the check is asynchronous, and reads the result,
 * the recorded message boxes or the wizard's widgets.
 */
#include "ui/update/unitwebupdatemodule.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/recordingshellopen.h"

#include "app/applanguage.h"
#include "app/proxyconfig.h"
#include "app/test_appconfig_fixture.h"
#include "comm/http/httpglobal.h"
#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/qt/shellopen.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"
#include "ui/update/updatedescription.h"
#include "ui/update/webupdate.h"
#include "ui/update/webupdatewizard.h"
#include "support/patience.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;
namespace Language = Kelmaride::Language;
using Quorlex::ProgramVersion;
using Quorlex::UpdateDescription;

namespace {

using namespace std::chrono_literals;

// Well above a loopback round trip, well below anything a person would wait for.
constexpr std::uint32_t kShortTimeoutMs = 300;
// Half the 10 s a stalled server is given here: a check that did not wait for it, on a loaded machine too.
constexpr auto kFast = 5s;

// The program's version one step up or down, in its last part that can step.
std::string Offset(int delta)
{
    ProgramVersion version = ProgramVersion::Current();
    if (delta > 0) {
        ++version.parts[3];
    } else if (delta < 0) {
        auto last =
            std::find_if(version.parts.rbegin(), version.parts.rend(), [](std::uint32_t part) { return part > 0; });
        --*last;
    }
    return version.ToString();
}

// Builds the smallest description that can make an offer: a version and a web address. The extra
// text is appended as it stands, so the caller ends each of its lines with a newline.
std::string Description(const std::string& version, const std::string& extra = {})
{
    return "version=" + version + "\nurl=http://127.0.0.1/download.html\n" + extra;
}

TEST(UpdateDescriptionTest, ReadsTheKeysAndRefusesAnythingElse)
{
    // One input covers what the parser tolerates: a byte order mark, both comment signs, blank
    // lines, either line ending, spaces around keys and values, and keys in any case.
    const auto parsed = UpdateDescription::Parse("\xEF\xBB\xBF; comment\r\n# another\r\n\r\n"
                                                 " Version = 6.2 \r\nURL=https://example.com/get?x=1\r\n"
                                                 "whatsnew=One\nWhatsNew=<b>Two</b>\nNewVersionType= Beta \n");
    ASSERT_TRUE(parsed);
    // Parts that are not given count as zero.
    EXPECT_EQ(parsed->version.ToString(), "6.2.0.0");
    EXPECT_EQ(parsed->url, "https://example.com/get?x=1");
    // A repeated whatsnew key adds a note instead of replacing the last one. The order is kept and
    // markup stays as text.
    EXPECT_EQ(parsed->whatsNew, (std::vector<std::string>{"One", "<b>Two</b>"}));
    // A key the parser has no field for is kept as a validation entry, with the key's case
    // untouched and the value trimmed.
    ASSERT_EQ(parsed->validations.size(), 1u);
    EXPECT_EQ(parsed->validations[0], (std::pair<std::string, std::string>{"NewVersionType", "Beta"}));

    // A description needs a version of one to four numbers that each fit their part. 99999999999
    // is above the 32-bit limit of 4294967295, and a line without an equals sign, such as hello,
    // spoils an otherwise good text.
    for (const char* garbage :
         {"", "<html><body>Not found</body></html>", "<a href=x>", "url=http://x/\n", "version=6.x\n",
          "version=1.2.3.4.5\n", "version=\n", "version=6.2\nhello\n", "version=-1\n", "version=99999999999\n"}) {
        EXPECT_FALSE(UpdateDescription::Parse(garbage)) << garbage;
    }
    // The first line is ten bytes long, so the whole is ten bytes over the limit. The filler is a
    // comment, which leaves the length as the reason to refuse.
    EXPECT_FALSE(UpdateDescription::Parse("version=9\n" + std::string(UpdateDescription::kMaxBytes, ';')));

    // An address that is not plain http or https with a host does not make the description
    // invalid. The version is still read and the address comes back empty, so a caller has to
    // expect an offer without a page.
    for (const char* unsafe :
         {"javascript:alert(1)", "file:///etc/passwd", "http://", "http://a b/", "ftp://host/x", "http://user@evil/"}) {
        const auto withUrl = UpdateDescription::Parse(std::string("version=9\nurl=") + unsafe + "\n");
        ASSERT_TRUE(withUrl) << unsafe;
        EXPECT_EQ(withUrl->url, "") << unsafe;
    }
}

TEST(ProgramVersionTest, ComparesPartByPartAsNumbers)
{
    // The result of Parse is dereferenced unchecked, so this is for well-formed text only.
    const auto version = [](const char* text) { return *ProgramVersion::Parse(text); };
    // As text, 10 would sort before 9.
    EXPECT_LT(version("6.1.0.9"), version("6.1.0.10"));
    EXPECT_LT(version("6.1"), version("6.1.0.1"));
    EXPECT_EQ(version("6.1"), version("6.1.0.0"));
    EXPECT_LT(version("5.99.99.99"), version("6"));
    // Offset(0) changes nothing, so this checks that a version written by ToString is read back by
    // Parse as the same version.
    EXPECT_EQ(ProgramVersion::Current().ToString(), version(Offset(0).c_str()).ToString());
}

// A chat simulator serving the update description, the settings pointing at it, message boxes recorded.
class WebUpdateTest : public AppConfigTest
{
protected:
    WebUpdateTest()
    {
        // The simulator starts first because its address goes into Config.ini, which has to be
        // written before Start(). EXPECT is used since a fatal assertion cannot be used in a
        // constructor.
        EXPECT_TRUE(sim.Start());
        WriteFile("Config.ini", "[Server]\nUpdateUrl=" + sim.UpdateUrl() + "\n");
        Start();
        // Keeps the loopback requests independent of any proxy set on the machine.
        AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_NONE);
    }

    // Runs the event loop on this thread, where the handlers are delivered, until the condition
    // holds or the patience runs out. The condition is evaluated once more at the end, so it must
    // bear being asked repeatedly.
    template <typename Condition> bool PumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kEventPatience;
        while (!condition() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    // Counts only requests for the update description. Each comparison adds 1 or 0.
    int FeedRequests() const
    {
        int count = 0;
        for (const auto& request : sim.Requests())
            count += request.path.ends_with(ChatSim::UpdateFeed::kPath);
        return count;
    }

    // The order of these members matters: the pump refers to ui, and destruction runs backwards,
    // so the simulator goes first and the HTTP library's global state last.
    Kelmaride::Net::HttpGlobal http;
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    ChatSim::ChatSim sim;
};

TEST_F(WebUpdateTest, OnlyANewerVersionIsNew)
{
    // The neighbours of the current version catch a comparison that is off by one step. The equal
    // version must not count as new.
    const std::vector<std::pair<std::string, bool>> cases{
        {Offset(1), true}, {Offset(0), false}, {Offset(-1), false}, {"1.0", false}, {"999.0.0.0", true}};
    for (const auto& [version, newer] : cases) {
        SCOPED_TRACE(version);
        // The validation entry does not sway a bare TWebUpdate: its result follows the version
        // alone.
        sim.Updates().Set(Description(version, "newversiontype=release\n"));
        // A new object for each case, so that LastResult cannot be left over from the case before.
        Quorlex::TWebUpdate update;
        update.SetURL(sim.UpdateUrl());
        EXPECT_EQ(update.NewVersionAvailable(), newer);
        EXPECT_EQ(update.LastResult(),
                  newer ? Quorlex::UpdateCheckResult::NewVersion : Quorlex::UpdateCheckResult::NoNewVersion);
    }
}

TEST_F(WebUpdateTest, AnUnreachableSlowOrGarbageServerIsNoNewVersionQuickly)
{
    ChatSim::ChatSim stopped;
    ASSERT_TRUE(stopped.Start());
    // The address has to be read while the simulator runs. Once it has stopped, nobody listens on
    // that port and a connection is refused.
    const std::string refusedUrl = stopped.UpdateUrl();
    stopped.Stop();

    struct Case
    {
        const char* name;
        ChatSim::UpdateFeed::Answer answer;
        std::string url;
        Quorlex::UpdateCheckResult result;
    };
    // The stalled and failing answers carry a newer version on purpose: a check that ignored the
    // delay or the status would report it and fail the test.
    const std::string newer = Description(Offset(1));
    // No answer in time counts as CannotConnect, and an answer that is not a usable description as
    // NoDescription. The binary body starts with a zero byte, so its length is given: three bytes
    // plus the nine of version=9 make 12.
    const std::vector<Case> cases{
        {"refused", {}, refusedUrl, Quorlex::UpdateCheckResult::CannotConnect},
        {"stalled", {.body = newer, .delay = 10s}, sim.UpdateUrl(), Quorlex::UpdateCheckResult::CannotConnect},
        {"html page",
         {.body = "<html><body><a href=\"x\">moved</a></body></html>"},
         sim.UpdateUrl(),
         Quorlex::UpdateCheckResult::NoDescription},
        {"binary",
         {.body = std::string("\x00\xFF\x10version=9", 12)},
         sim.UpdateUrl(),
         Quorlex::UpdateCheckResult::NoDescription},
        {"server error", {.status = 500, .body = newer}, sim.UpdateUrl(), Quorlex::UpdateCheckResult::NoDescription},
        {"not found", {.status = 404}, sim.UpdateUrl(), Quorlex::UpdateCheckResult::NoDescription},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Updates().SetAnswer(c.answer);
        Quorlex::TWebUpdate update;
        update.SetURL(c.url);
        update.SetTimeoutMs(kShortTimeoutMs);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(update.NewVersionAvailable());
        // The stalled server answers after 10 s and the timeout is 0.3 s, so staying under 5 s
        // shows that the check gave up by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - started, kFast);
        EXPECT_EQ(update.LastResult(), c.result);
    }
}

TEST_F(WebUpdateTest, AbortEndsACheckAtOnceAndDestructionDropsItsHandler)
{
    // The delay keeps the check in flight for as long as the test needs it.
    sim.Updates().SetAnswer({.body = Description(Offset(1)), .delay = 10s});
    Quorlex::TWebUpdate update;
    update.SetURL(sim.UpdateUrl());
    std::optional<Quorlex::UpdateCheckResult> result;
    update.CheckAsync([&](Quorlex::UpdateCheckResult done) { result = done; });
    // Waits until the request has reached the server, so that Abort ends a running request and not
    // one still to be sent.
    ASSERT_TRUE(PumpUntil([&] { return FeedRequests() == 1; }));
    const auto started = std::chrono::steady_clock::now();
    update.Abort();
    // Passes whether the handler is called inside Abort or later from the event loop.
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    // An aborted check still calls its handler, with the same result as an unreachable server.
    EXPECT_EQ(result, Quorlex::UpdateCheckResult::CannotConnect);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kFast);

    bool called = false;
    {
        Quorlex::TWebUpdate doomed;
        doomed.SetURL(sim.UpdateUrl());
        // The object is destroyed with its check unfinished. The flag is declared outside the
        // block, so it is still there if the handler were called.
        doomed.CheckAsync([&](Quorlex::UpdateCheckResult) { called = true; });
    }
    // A result already queued when the object went away would be delivered here.
    QApplication::processEvents();
    EXPECT_FALSE(called);
}

// One description entry with the operator's answer, the message box it should bring up and the
// outcome of the check.
struct ValidationCase
{
    std::string line;   // the validation entry of the description
    int answer;         // the operator's button
    std::u16string box; // the text shown; empty: no box
    // The whole type of the box, its buttons as well as its icon; 0 where no box is shown.
    unsigned icon;
    // What NewVersionAvailable returns once the box is answered.
    bool updates;
};

TEST_F(WebUpdateTest, TheSecondComponentAsksByNewVersionType)
{
    constexpr unsigned kQuestion = Platform::MB_YESNO | Platform::MB_ICONQUESTION;
    constexpr unsigned kInformation = Platform::MB_OK | Platform::MB_ICONINFORMATION;
    const std::u16string forced = u"现在有最新的Quorlex正式版，您必须下载升级后才能登录！";
    // The question kinds follow the answer: Yes accepts the update and No declines it. Release and
    // patch only inform, so they give true even with IDNO, and an unknown or empty type is treated
    // as release. Pause declines without a box, and a description that has no newversiontype entry
    // accepts without one.
    const std::vector<ValidationCase> cases{
        {"newversiontype=alpha", Platform::IDYES, u"现在有最新的Quorlex内部测试版，是否下载？", kQuestion, true},
        {"newversiontype=alpha", Platform::IDNO, u"现在有最新的Quorlex内部测试版，是否下载？", kQuestion, false},
        {"newversiontype=beta", Platform::IDYES, u"现在有最新的Quorlex测试版，是否下载？", kQuestion, true},
        {"NewVersionType=  Beta  ", Platform::IDNO, u"现在有最新的Quorlex测试版，是否下载？", kQuestion, false},
        {"newversiontype=debug", Platform::IDYES, u"现在有最新的Quorlex调试版，是否下载？", kQuestion, true},
        {"newversiontype=prerelease", Platform::IDNO, u"现在有最新的Quorlex正式版，是否升级？", kQuestion, false},
        {"newversiontype=prepatch", Platform::IDYES, u"现在有最新的Quorlex升级补丁，是否下载？", kQuestion, true},
        {"newversiontype=release", Platform::IDNO, forced, kInformation, true},
        {"newversiontype=patch", Platform::IDNO, u"现在有最新的Quorlex升级补丁，您必须下载升级后才能登录！",
         kInformation, true},
        {"newversiontype=PAUSE", Platform::IDYES, u"", 0, false},
        {"newversiontype=nightly", Platform::IDNO, forced, kInformation, true},
        {"newversiontype=", Platform::IDNO, forced, kInformation, true},
        {"channel=beta", Platform::IDNO, u"", 0, true},
    };
    // One module serves all the cases, so a type remembered from an earlier check would show up in
    // a later one.
    Quorlex::TWebUpdateModule module;
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.line + " answered " + std::to_string(c.answer));
        sim.Updates().Set(Description(Offset(1), c.line + "\n"));
        // A recorder for each case, giving that case's answer and holding only its boxes.
        Platform::RecordingMessageBox boxes(c.answer);

        EXPECT_EQ(module.WebUpdate2->NewVersionAvailable(), c.updates);

        const auto shown = boxes.Shown();
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.box);
        EXPECT_EQ(shown[0].title, u"Quorlex通知");
        EXPECT_EQ(shown[0].type, c.icon);
    }

    // The version check comes first: an older version asks nothing.
    sim.Updates().Set(Description(Offset(-1), "newversiontype=release\n"));
    Platform::RecordingMessageBox boxes;
    EXPECT_FALSE(module.WebUpdate2->NewVersionAvailable());
    EXPECT_TRUE(boxes.Shown().empty());
    // The first component ignores validation entries.
    sim.Updates().Set(Description(Offset(1), "newversiontype=pause\n"));
    EXPECT_TRUE(module.WebUpdate1->NewVersionAvailable());
}

TEST_F(WebUpdateTest, TheWizardTextsComeFromTheLanguageFileWithBuiltInDefaults)
{
    EXPECT_EQ(Quorlex::TWebUpdateModule::ReadWizardTexts().caption, u"Quorlex智能升级系统");
    WriteFile("Language/QuorlexCHS.ini", "[String]\n50001=Quorlex通知\n[WebUpdateModule]\n86001=Upgrader\n"
                                         "86016=No server\n86026=Restart info\n");
    Language::AppLanguage language;
    // The global points at a local object, so it is cleared as soon as the texts are read. The
    // checks below use the texts alone.
    Language::TheAppLanguage = &language;
    const Quorlex::WebUpdateWizardTexts texts = Quorlex::TWebUpdateModule::ReadWizardTexts();
    Language::TheAppLanguage = nullptr;

    EXPECT_EQ(texts.caption, u"Upgrader");
    EXPECT_EQ(texts.cannotConnect, u"No server");
    EXPECT_EQ(texts.restartInfo, u"Restart info");
    // The file has no entry for this text or the next two, so each keeps its built-in default
    // while its neighbours are replaced.
    EXPECT_EQ(texts.welcome, u"点击\"开始\"以检测最新版本的Quorlex网站在线客服系统");
    EXPECT_EQ(texts.noUpdateOnServer, u"服务器上没有需要更新的文件");
    EXPECT_EQ(texts.getUpdate, u"Get update");
}

TEST_F(WebUpdateTest, TheWizardShowsTheOfferAsPlainTextAndOpensOnlyAWebDownloadPage)
{
    // Takes the place of the desktop's browser, so pages the wizard opens are recorded and not
    // shown.
    RecordingShellOpen shell;
    Quorlex::TWebUpdateModule module;
    Quorlex::TWebUpdateWizard& wizard = *module.WebUpdateWizard1;
    EXPECT_EQ(wizard.windowTitle(), "Quorlex智能升级系统");
    wizard.show();
    // Setting the wizard's own texts again puts it back to its start. Without that, the start
    // button would still be hidden from the run before and the wait would end before the new check
    // did.
    const auto runCheck = [&] {
        wizard.SetTexts(wizard.Texts());
        wizard.StartClick();
        EXPECT_TRUE(PumpUntil([&] { return wizard.Button_Start->isHidden(); }));
    };

    sim.Updates().Set("version=" + Offset(1) + "\nurl=http://127.0.0.1/get.html\nwhatsnew=<b>Bold</b> & more\n");
    runCheck();
    // A label left to detect the format itself could render the server's markup. As plain text the
    // tags and the ampersand appear as sent.
    EXPECT_EQ(wizard.Label_Info->textFormat(), Qt::PlainText);
    EXPECT_TRUE(wizard.Label_Info->text().contains(QString::fromStdString(Offset(1))));
    EXPECT_TRUE(wizard.Label_Info->text().contains("- <b>Bold</b> & more"));
    ASSERT_TRUE(wizard.Button_GetUpdate->isEnabled());
    wizard.Button_GetUpdate->click();
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://127.0.0.1/get.html"}));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);

    // The parser drops this address but keeps the version, so there is an offer with nothing to
    // open.
    sim.Updates().Set("version=" + Offset(1) + "\nurl=javascript:alert(1)\n");
    runCheck();
    EXPECT_FALSE(wizard.Button_GetUpdate->isEnabled());
    // Calls the handler directly, past the disabled button, to show that the handler itself opens
    // nothing without an address.
    wizard.GetUpdateClick();
    EXPECT_EQ(shell.opened.size(), 1u);

    const std::vector<std::pair<ChatSim::UpdateFeed::Answer, QString>> outcomes{
        {{.body = Description(Offset(0))}, "没有需要更新的文件"},
        {{.body = "<html>busy</html>"}, "服务器上没有需要更新的文件"},
    };
    for (const auto& [answer, text] : outcomes) {
        sim.Updates().SetAnswer(answer);
        runCheck();
        // The longer of the two messages contains the shorter one, so only a comparison from the
        // start tells them apart.
        EXPECT_TRUE(wizard.Label_Info->text().startsWith(text)) << wizard.Label_Info->text().toStdString();
        EXPECT_TRUE(wizard.Button_GetUpdate->isHidden());
    }
    // Comes last, as the checks before it need the simulator's answers.
    sim.Stop();
    runCheck();
    EXPECT_EQ(wizard.Label_Info->text(), "无法连接到服务器");
}

// The offer's labels carry their colon as their language writes it; the wizard adds none of its own.
TEST_F(WebUpdateTest, TheOfferNamesVersionsAndNotesWithTheColonOfItsLanguage)
{
    struct Case
    {
        const char* file;           // none: the built-in texts
        std::vector<QString> lines; // "(new)" and "(current)" stand for the versions
    };
    const Case cases[] = {
        {nullptr, {"新版本: (new)", "当前版本: (current)", "Quorlex网站在线客服系统最新特性:"}},
        {"[WebUpdateModule]\n86009=最新版があります\n86010=新しいバージョン：\n86013=現在のバージョン：\n"
         "86017=新機能：\n",
         {"新しいバージョン：(new)", "現在のバージョン：(current)", "新機能："}},
    };
    sim.Updates().Set("version=" + Offset(1) + "\nurl=http://127.0.0.1/get.html\nwhatsnew=Faster\n");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file != nullptr ? "Japanese" : "built-in");
        // This file holds none of the wizard's texts, so whatever differs from the defaults comes
        // from the Japanese file.
        WriteFile("Language/QuorlexCHS.ini", "[String]\n");
        Language::AppLanguage language;
        if (test.file != nullptr) {
            WriteFile("Language/QuorlexJPN.ini", test.file);
            language.LoadLanguage(2);
            Language::TheAppLanguage = &language;
        }
        // The texts are read while the language is set. The module is built after it is cleared,
        // so the wizard gets the language only through SetTexts.
        const Quorlex::WebUpdateWizardTexts texts = Quorlex::TWebUpdateModule::ReadWizardTexts();
        Language::TheAppLanguage = nullptr;
        Quorlex::TWebUpdateModule module;
        Quorlex::TWebUpdateWizard& wizard = *module.WebUpdateWizard1;
        wizard.SetTexts(texts);
        wizard.StartClick();
        ASSERT_TRUE(PumpUntil([&] { return wizard.Button_Start->isHidden(); }));

        // Without blank lines the label has five: the heading, the new version, the current
        // version, the label of the notes and the single note. The expected lines are the middle
        // three, hence the index plus one below.
        const QStringList shown = wizard.Label_Info->text().split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(shown.size(), 5) << wizard.Label_Info->text().toStdString();
        const QString current = QString::fromStdString(ProgramVersion::Current().ToString());
        for (std::size_t line = 0; line < test.lines.size(); ++line) {
            QString expected = test.lines[line];
            expected.replace("(new)", QString::fromStdString(Offset(1))).replace("(current)", current);
            EXPECT_EQ(shown[static_cast<int>(line) + 1].toStdString(), expected.toStdString());
        }
    }
}

// The server's version notes, as long and as many as it may send, keep the wizard on a 1366x768 screen.
TEST_F(WebUpdateTest, LongVersionNotesFromTheServerStayOnTheScreen)
{
    Quorlex::TWebUpdateModule module;
    Quorlex::TWebUpdateWizard& wizard = *module.WebUpdateWizard1;
    wizard.show();
    std::string words;
    while (words.size() < UpdateDescription::kMaxValueChars)
        words += "note ";
    // Two shapes of note: a single unbroken word, which threatens the width, and many short words,
    // which wrap and threaten the height.
    for (const std::string& note : {std::string(UpdateDescription::kMaxValueChars, 'w'), words}) {
        SCOPED_TRACE(note.substr(0, 10));
        std::string feed = "version=" + Offset(1) + "\nurl=http://127.0.0.1/get.html\n";
        for (std::size_t line = 0; line < UpdateDescription::kMaxWhatsNewLines; ++line)
            feed += "whatsnew=" + note + "\n";
        sim.Updates().Set(feed);
        wizard.SetTexts(wizard.Texts());
        wizard.StartClick();
        ASSERT_TRUE(PumpUntil([&] { return wizard.Button_Start->isHidden(); }));
        // The layout has to settle before the sizes mean anything.
        wizard.adjustSize();
        QApplication::processEvents();
        // Without this the size checks would also pass for an empty label. Only the first 400
        // characters are required, so the wizard may cut the rest.
        EXPECT_TRUE(wizard.Label_Info->text().contains(QString::fromStdString(note.substr(0, 400))));
        EXPECT_LE(wizard.width(), 1366);
        EXPECT_LE(wizard.height(), 768);
        // A minimum above the screen width would force the window wider however small it is now.
        EXPECT_LE(wizard.minimumSizeHint().width(), 1366);
        EXPECT_LE(wizard.minimumSize().width(), 1366);
    }
}

} // namespace
