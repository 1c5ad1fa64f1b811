/*
 * Exercises the update hint window in its two modes, update notice and notification, with its real
 * browser control and page file. Showing the window blocks in a modal loop, so RunModal runs the
 * checks from a timer inside that loop, and those checks must close the window before the call
 * returns. The result, the mode and the stored update id are examined afterwards. The page writer
 * is also tested by itself, with a browser that notes addresses instead of loading them.
 */
#include "ui/update/frm_updatehint.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "support/scopedapplanguage.h"

#include "app/applanguage.h"
#include "app/generalconfig.h"
#include "app/test_appconfig_fixture.h"
#include "platform/browserport.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/text.h"
#include "support/files.h"
#include "support/htmlsafety.h"
#include "support/patience.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace Language = Kelmaride::Language;

namespace {

using namespace std::chrono_literals;
using Quorlex::TFrmUpdateHint;

// Generous for a loaded machine; a passing test returns as soon as its condition holds.
constexpr auto kWaitLimit = kEventPatience;
// The UTF-8 byte order mark, which the page file must carry ahead of its markup.
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kPagePath[] = "data/chat/UpdateHintNotify.html";

class RecordingBrowser : public Platform::BrowserPort
{
public:
    void Navigate(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

class FrmUpdateHintTest : public AppConfigTest
{
protected:
    FrmUpdateHintTest()
    {
        MakeFolder("data/chat");
        Start();
        AppConfig::GetGeneralConfig().SetUpdateId(kStoredUpdateId);
    }

    // Handles events in slices of about 10 ms until the condition holds or time is up. The
    // condition is asked again at the end, so it must bear repeated calls, and one met during the
    // last slice still counts.
    template <typename Condition> static bool PumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kWaitLimit;
        while (!condition() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    // Runs show (one of the modal Show... members) with whileShown called inside its modal loop once the
    // page has loaded; whileShown closes the window. A window left open is closed after the time limit.
    int RunModal(TFrmUpdateHint& form, const std::function<int()>& show, const std::function<void()>& whileShown)
    {
        bool loaded = false;
        // Set before the window is shown, so that a page that loads quickly is not missed.
        form.CppWebBrowser1->OnDocumentComplete = [&](const std::string&, bool) { loaded = true; };
        // A zero-delay timer fires only when events are handled, so this body runs inside the loop
        // that show enters, not ahead of it.
        QTimer::singleShot(0, &form, [&] {
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(PumpUntil([&] { return loaded; }));
            whileShown();
        });
        // Twice the limit leaves room for the page wait above, which may use up one whole
        // kWaitLimit. The form is the timer's context object: once a test's form is destroyed, the
        // pending timer dies with it and reports nothing.
        QTimer::singleShot(kWaitLimit * 2, &form, [&] {
            ADD_FAILURE() << "the window was left open";
            form.done(-1);
        });
        return show();
    }

    // The text the page shows, as the browser rendered it.
    QString RenderedText(TFrmUpdateHint& form)
    {
        // Stays empty until the callback has run, which tells "no answer yet" from an answer that
        // is itself an empty value. If the wait runs out, the caller gets an empty string.
        std::optional<QVariant> result;
        form.CppWebBrowser1->View()->page()->runJavaScript(QStringLiteral("document.body.innerText"),
                                                           QWebEngineScript::ApplicationWorld,
                                                           [&](const QVariant& value) { result = value; });
        PumpUntil([&] { return result.has_value(); });
        return result.value_or(QVariant()).toString();
    }

    std::string Page() const { return ReadFile(PathOf(kPagePath)); }

    // Differs from the ids the tests show, 7 and 1, so a stored value that was overwritten can be
    // told from one left alone.
    static constexpr std::int32_t kStoredUpdateId = 3;
};

TEST_F(FrmUpdateHintTest, AnUpdateNoticeRendersTheServersHtmlAndIsDismissedForGoodOnlyWhenTicked)
{
    // A ticked box stores the shown id 7 whether the button or the close box ends the window; an
    // unticked one leaves the 3 in place.
    const struct
    {
        bool ticked;
        bool byCloseBox;
        std::int32_t storedAfter;
    } cases[] = {
        {true, false, 7},
        {true, true, 7},
        {false, false, kStoredUpdateId},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.ticked) + std::to_string(test.byCloseBox));
        // The first case leaves 7 stored. Without this reset the second would pass even if nothing
        // were written, and the third would find 7 instead of 3.
        AppConfig::GetGeneralConfig().SetUpdateId(kStoredUpdateId);
        TFrmUpdateHint form;
        const int result = RunModal(
            form, [&] { return form.ShowUpdateHint(7, u"第一行\n<b>第二行</b><script>document.title='x'</script>"); },
            [&] {
                EXPECT_EQ(form.windowTitle().toStdString(), "Quorlex系统更新消息");
                EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
                EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
                EXPECT_FALSE(form.Label1->isVisible());
                EXPECT_TRUE(form.CheckBox1->isVisible());
                EXPECT_TRUE(form.Image_Eng->isVisible());
                EXPECT_FALSE(form.Image_JP->isVisible());
                // The newline makes a round trip: it is written to the page as a br element, and
                // innerText gives that back as a newline. The b element shows only its text.
                EXPECT_EQ(RenderedText(form).toStdString(), "第一行\n第二行");
                form.CheckBox1->setChecked(test.ticked);
                if (test.byCloseBox)
                    form.close();
                else
                    form.Button1->click();
            });
        // Both ways of closing give mrCancel, so the result says nothing about the tick; only the
        // stored id does.
        EXPECT_EQ(result, Platform::mrCancel);
        EXPECT_EQ(form.Mode(), TFrmUpdateHint::kModeUpdateHint);
        EXPECT_EQ(form.UpdateId(), 7);
        EXPECT_EQ(AppConfig::GetGeneralConfig().GetUpdateId(), test.storedAfter);
        // A script element never appears in innerText, so the rendered text cannot show that it is
        // gone. The file itself has to be searched.
        EXPECT_EQ(Page().find("script"), std::string::npos);
    }
}

TEST_F(FrmUpdateHintTest, OnlyTheJapaneseInterfaceShowsTheJapaneseBanner)
{
    for (const int language : {Language::LANG_CHS, Language::LANG_ENG, Language::LANG_JPN, Language::LANG_CHS_TW}) {
        SCOPED_TRACE(language);
        AppConfig::GetGeneralConfig().SetLanguage(language);
        TFrmUpdateHint form;
        RunModal(
            form, [&] { return form.ShowUpdateHint(1, u"x"); },
            [&] {
                // One banner is visible in each round: Image_JP for LANG_JPN, Image_Eng for the
                // other three languages.
                EXPECT_EQ(form.Image_JP->isVisible(), language == Language::LANG_JPN);
                EXPECT_EQ(form.Image_Eng->isVisible(), language != Language::LANG_JPN);
                form.Button1Click();
            });
    }
}

TEST_F(FrmUpdateHintTest, ANotificationHasNoBannerNorBoxAndLeavesTheUpdateIdAlone)
{
    TFrmUpdateHint form;
    // Taken before the window is shown, because notification mode moves and narrows the browser;
    // the width check below measures against this.
    const QRect designBrowser = form.CppWebBrowser1->geometry();
    const int result = RunModal(
        form, [&] { return form.ShowNotification(u"系统将于今晚维护\n请提前保存"); },
        [&] {
            EXPECT_EQ(form.windowTitle().toStdString(), "Quorlex通知");
            EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_FALSE(form.Image_JP->isVisible());
            EXPECT_FALSE(form.Image_Eng->isVisible());
            EXPECT_FALSE(form.CheckBox1->isVisible());
            EXPECT_TRUE(form.Label1->isVisible());
            EXPECT_EQ(RenderedText(form).toStdString(), "系统将于今晚维护\n请提前保存");
            form.Button1->click();
        });
    EXPECT_EQ(result, Platform::mrCancel);
    EXPECT_EQ(form.Mode(), TFrmUpdateHint::kModeNotification);
    EXPECT_EQ(form.UpdateId(), 0);
    EXPECT_EQ(AppConfig::GetGeneralConfig().GetUpdateId(), kStoredUpdateId);

    EXPECT_EQ(form.size(), QSize(438, 310));
    const QRect browser = form.CppWebBrowser1->geometry();
    EXPECT_EQ(browser.top(), 20);
    // The browser gives up 50 pixels of its designed width in this mode.
    EXPECT_EQ(browser.width(), designBrowser.width() - 50);
    // Top to bottom without overlap, all inside the window.
    const QRect label = form.Label1->geometry();
    const QRect button = form.Button1->geometry();
    // QRect's bottom is the last row inside the rectangle, so the strict comparison lets
    // neighbours touch but not share a row.
    EXPECT_LT(browser.bottom(), label.top());
    EXPECT_LT(label.bottom(), button.top());
    EXPECT_TRUE(form.rect().contains(browser.united(label).united(button)));
}

TEST_F(FrmUpdateHintTest, TheNotificationCaptionComesAfterTheFormIsTranslated)
{
    // Two texts compete for the caption: "Update notice" from the form's section and "Notice" from
    // the string table. Finding "Notice" at the end shows that translating the form did not
    // overwrite the notification's own caption.
    WriteFile("Language/QuorlexENG.ini", "[FrmUpdateHint]\n76000=Update notice\n76003=Close\n"
                                         "[String]\n50001=Notice\n");
    AppConfig::GetGeneralConfig().SetLanguage(Language::LANG_ENG);
    Language::AppLanguage language;
    // Declared after language, so it is destroyed first, while the object it refers to still
    // exists.
    const ScopedAppLanguage scope(language);

    TFrmUpdateHint form;
    RunModal(
        form, [&] { return form.ShowNotification(u"x"); },
        [&] {
            EXPECT_EQ(form.windowTitle().toStdString(), "Notice");
            EXPECT_EQ(form.Button1->text().toStdString(), "Close");
            form.Button1Click();
        });
}

TEST_F(FrmUpdateHintTest, TheHintPageHasOneLinePerNewlineAndNothingThatRuns)
{
    RecordingBrowser browser;
    TFrmUpdateHint::WriteHintPage(browser, u"第一行\n<b>第二行</b>");
    // Compared in full, so the order counts too: the mark, the opening span, the text with its
    // newline turned into a br element, the closing span. The b element passes through unchanged.
    EXPECT_EQ(Page(), std::string(kBom) + "<span style='font-size:10pt;'>第一行<br><b>第二行</b></span>");
    ASSERT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(browser.urls[0], "file://" + PathOf(kPagePath));

    for (const std::string& hostile : HtmlSafety::HostileCorpus()) {
        SCOPED_TRACE(hostile);
        TFrmUpdateHint::WriteHintPage(browser, Platform::Utf8ToUtf16("before\n" + hostile + "\nafter"));
        const std::string page = Page();
        EXPECT_TRUE(HtmlSafety::IsSafe(page)) << HtmlSafety::Problem(page);
        // An empty page might pass the check above as well, so the ordinary text ahead of each
        // corpus entry must have survived with its line break. Nothing is demanded of the text
        // behind the entry.
        EXPECT_NE(page.find("before<br>"), std::string::npos);
    }
}

} // namespace
