/*
 * Exercises the options dialog end to end: a test stores settings, opens a form with FormShow,
 * sets widgets, runs the matching handler, and then checks what OK, Cancel or the proxy test left
 * behind. Results are read from the settings files, the AppConfig objects, Qt's application-wide
 * proxy, and the recorded message boxes and sounds. Most tests call the handlers directly, so a
 * widget has to be set before its handler runs. The fixture gives the program folder and the
 * start-up folder a known state, and a restart is played by Stop, Start and Load in that order.
 */
#include "ui/options/unitoptionform.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "comm/http/tinyproxy.h"
#include "support/patience.h"
#include "support/scopedenv.h"
#include "support/widgetclick.h"
#include "support/tempfolder.h"

#include "app/alertconfig.h"
#include "app/evalueconfig.h"
#include "app/generalconfig.h"
#include "app/hotkeyconfig2.h"
#include "app/proxyconfig.h"
#include "app/serverconfig.h"
#include "app/test_appconfig_fixture.h"
#include "platform/fakehotkey.h"
#include "platform/fakemessagebox.h"
#include "platform/fakesound.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/chatsim.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;

namespace {

using namespace std::chrono_literals;
// Relative to the fixture's program folder. The same name goes to WriteFile, PathOf, Value and
// AppConfig::Load, so they have to agree on it.
constexpr char kFile[] = "op@corp@Config.ini";

// A file that is missing or cannot be opened gives an empty string, not an error, so a comparison
// of two results cannot tell a missing file from an empty one. Binary mode keeps line ends as they
// are on disk.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The options dialog over a program folder of its own and a start-up folder of its own; message boxes,
// sounds and hot keys are recorded.
class OptionFormTest : public AppConfigTest
{
protected:
    // The members are constructed before this body runs, so XDG_CONFIG_HOME already names the
    // test's own folder when Start is called. The settings file has to be written before Load
    // reads it.
    OptionFormTest()
    {
        MakeFolder("data/chat");
        WriteFile(kFile, "[Alert]\nPopups.13=0\nAudios.13=AudioType=0__\nPopups.3=0\nAudios.3=AudioType=2__/w/a.wav\n");
        Start();
        AppConfig::Load(kFile);
        // Saved as well as set, so a test that leaves the port alone starts from 3128 both in
        // memory and on disk.
        AppConfig::GetProxyConfig().SetPort(3128);
        AppConfig::SaveAll();
    }

    // Gives the messages recorded since the last ForgetShown. The recorder keeps its whole list
    // and this skips the first part: with three messages recorded and forgotten at 2, only the
    // third comes back. The texts are turned into UTF-8 so that they compare with the literals in
    // this file.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        const auto shown = boxes.Shown();
        for (std::size_t at = forgotten; at < shown.size(); ++at)
            texts.push_back(Platform::Utf16ToUtf8(shown[at].text));
        return texts;
    }
    void ForgetShown() { forgotten = boxes.Shown().size(); }

    // Every settings file as written now.
    std::string Files() const
    {
        // The three texts are joined in a fixed order and serve only to be compared with an
        // earlier result, so a change in one of the files makes the whole differ.
        return ReadAll(PathOf(kFile)) + ReadAll(PathOf("Config.ini")) + ReadAll(PathOf("data/chat/Config.ini"));
    }

    // The row is made current first, so that the handler runs with the new row in place.
    void SelectRow(Quorlex::TOptionForm& form, int row)
    {
        form.ListBox1->setCurrentRow(row);
        form.ListBox1Click();
    }
    // Acts on the row selected last, so SelectRow comes before it. The choice is the number stored
    // after "AudioType=": 1 takes the row's built-in sound, and 2 asks the wave file chooser for a
    // path.
    void ChooseSound(Quorlex::TOptionForm& form, int choice)
    {
        form.ComboBox1->setCurrentIndex(choice);
        form.ComboBox1Change();
    }

    // The order of these members matters: xdgEnv reads the path of xdg while it is constructed,
    // and pump is built on ui. Destruction runs the other way round, so each is gone before what
    // it was built on.
    TempFolder xdg;
    ScopedEnv xdgEnv{"XDG_CONFIG_HOME", xdg.Path().c_str()};
    Platform::UiThread ui;
    Platform::QtUiPump pump{ui};
    Platform::RecordingMessageBox boxes;
    Platform::RecordingSound sounds;
    Platform::RecordingHotKey hotKeys;
    // Index of the first recorded message that Shown still returns; 0 means the whole record.
    std::size_t forgotten = 0;
};

TEST_F(OptionFormTest, OkStoresSeventeenAlertLinesWithTheAdvertisementForcedAndEachRowsOwnSound)
{
    Quorlex::TOptionForm form;
    form.FormShow();
    ASSERT_EQ(form.ListBox1->count(), 16);
    ASSERT_EQ(form.Rows().size(), 16u);
    EXPECT_EQ(form.Rows()[3].sound, "AudioType=2__/w/a.wav");
    EXPECT_FALSE(form.Rows()[3].popup);
    // These are the rows behind the hidden line, where a wrong offset would show as a neighbour's
    // sound name. Choosing 0 first makes choice 1 a real change of the box, whatever the row held
    // before.
    for (int row : {13, 14, 15}) {
        SelectRow(form, row);
        ChooseSound(form, 0);
        ChooseSound(form, 1);
    }
    // CheckBox9 belongs to the current row, so row 0 has to be selected before the box is cleared.
    SelectRow(form, 0);
    form.CheckBox9->setChecked(false);
    form.CheckBox9Click();
    form.Button1Click();

    EXPECT_TRUE(Shown().empty());
    std::vector<std::string> audios;
    std::vector<std::string> popups;
    for (int line = 0; line < 17; ++line) {
        // A line that was not written turns into "(none)" and fails the comparison below with a
        // readable text.
        audios.push_back(Value(kFile, "Alert", "Audios." + std::to_string(line)).value_or("(none)"));
        popups.push_back(Value(kFile, "Alert", "Popups." + std::to_string(line)).value_or("(none)"));
    }
    // The fixture stored this line as type 0 with popup 0; OK has to write the sound and the popup
    // back on.
    EXPECT_EQ(audios[13], "AudioType=1__OnAdvertisement");
    EXPECT_EQ(popups[13], "1");
    EXPECT_EQ(audios[14], "AudioType=1__OnSystemInfo");
    EXPECT_EQ(audios[15], "AudioType=1__OnOperatorStatusChanged");
    EXPECT_EQ(audios[16], "AudioType=1__OnOperatorSendMsgToMe");
    EXPECT_EQ(audios[3], "AudioType=2__/w/a.wav");
    EXPECT_EQ(popups[0], "0");
    EXPECT_EQ(popups[3], "0");
    // Neither the fixture's file nor this test touches row 4, so this is the default.
    EXPECT_EQ(popups[4], "1");
    // An empty entry among the joined lines would show as two line ends in a row.
    EXPECT_EQ(AppConfig::GetAlertConfig().GetAudios().find("\r\n\r\n"), std::string::npos);
}

// OK is all or nothing: one bad value must keep the good ones from being stored too. Each case
// starts from old.proxy, port 3128 and 5 minutes, and types new.proxy, so a partial store shows
// up.
TEST_F(OptionFormTest, ARefusedOkChangesNothingAndCancelWritesNothing)
{
    struct Case
    {
        const char* what;
        int minutes;
        // Index in ComboBox_ProxyType: 0 is the browser's proxy, 1 an HTTP proxy, 2 none.
        int proxyIndex;
        const char* port;
        std::vector<std::string> shown; // empty: accepted
        // Checked for refused and accepted cases alike; a refused one must still have 3128.
        std::int32_t storedPort;
        // Refused cases leave this empty, since they are compared with old.proxy instead.
        const char* storedServer; // when accepted
    };
    const std::vector<std::string> badPort{"无效的代理服务器端口！"};
    // Both limits are tried from either side: 30 minutes pass and 31 do not, ports 1 and 65535
    // pass, 0 and 65536 do not. The port is checked only for an HTTP proxy, so "31x" passes with
    // index 2, and the proxy typed there is dropped in favour of the stored one.
    const Case cases[] = {
        {"30 minutes", 30, 2, "3128", {}, 3128, "old.proxy"},
        {"31 minutes", 31, 2, "3128", {"自动离开的时间只能在1-30分钟之间。"}, 3128, ""},
        {"an HTTP port that is no number", 5, 1, "31x", badPort, 3128, ""},
        {"no proxy keeps the stored proxy", 6, 2, "31x", {}, 3128, "old.proxy"},
        {"an HTTP port", 5, 1, "8080", {}, 8080, "new.proxy"},
        {"port 0", 5, 1, "0", badPort, 3128, ""},
        {"port -1", 5, 1, "-1", badPort, 3128, ""},
        {"port 65536", 5, 1, "65536", badPort, 3128, ""},
        {"port 99999", 5, 1, "99999", badPort, 3128, ""},
        {"port 1", 5, 1, "1", {}, 1, "new.proxy"},
        {"port 65535", 5, 1, "65535", {}, 65535, "new.proxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted case changes the configuration that the next case would inherit, so the
        // starting values are set and saved again in every round.
        AppConfig::GetProxyConfig().SetPort(3128);
        AppConfig::GetProxyConfig().SetServer("old.proxy");
        AppConfig::GetGeneralConfig().SetAutoStatusTime(5);
        AppConfig::SaveAll();
        // Taken after SaveAll and before the form exists, so a later difference comes from the
        // dialog.
        const std::string before = Files();
        ForgetShown();

        Quorlex::TOptionForm form;
        form.FormShow();
        form.ComboBox_ProxyType->setCurrentIndex(c.proxyIndex);
        form.Edit_ProxyServer->setText("new.proxy");
        form.Edit_ProxyPort->setText(c.port);
        form.AdvSpinEdit_Time->setValue(c.minutes);
        form.Button1Click();

        EXPECT_EQ(Shown(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(AppConfig::GetProxyConfig().GetServer(), "old.proxy");
            EXPECT_EQ(Files(), before);
            if (c.minutes > 30) {
                // The refusal also pulls the time on screen back to the upper limit.
                EXPECT_EQ(form.AdvSpinEdit_Time->value(), 30);
            }
            // Cancel afterwards writes nothing either.
            form.Button2Click();
            EXPECT_EQ(Files(), before);
            EXPECT_EQ(AppConfig::GetProxyConfig().GetServer(), "old.proxy");
        } else {
            EXPECT_EQ(AppConfig::GetProxyConfig().GetServer(), c.storedServer);
            EXPECT_EQ(AppConfig::GetGeneralConfig().GetAutoStatusTime(), c.minutes);
            // Holds because each accepted case changes something stored: the time goes from 5 to
            // 30 or 6, or the server becomes new.proxy.
            EXPECT_NE(Files(), before);
        }
        EXPECT_EQ(AppConfig::GetProxyConfig().GetPort(), c.storedPort);
    }
}

// Button4 plays the sound of the current row. It is pressed three times here, for a built-in
// sound, a file and silence, and the last press must add nothing to the record.
TEST_F(OptionFormTest, SoundsArePreviewedAndChosenFilesComeFromTheMediaFolder)
{
    Quorlex::TOptionForm form;
    QString askedIn;
    QString answer = "/w/b.wav";
    // The chooser holds references, so clearing answer further down makes the next call behave
    // like a cancelled file dialog.
    form.SetWaveFileChooser([&](const QString& folder) {
        askedIn = folder;
        return answer;
    });
    form.FormShow();
    SelectRow(form, 13);
    ChooseSound(form, 1);
    form.Button4Click();
    ChooseSound(form, 2);
    EXPECT_TRUE(askedIn.endsWith("/Media")) << askedIn.toStdString();
    EXPECT_EQ(form.Rows()[13].sound, "AudioType=2__/w/b.wav");
    form.Button4Click();
    // A cancelled file dialog keeps whatever the box held.
    answer.clear();
    SelectRow(form, 12);
    ChooseSound(form, 2);
    // The path is the one chosen for row 13, still in the box when row 12 took choice 2.
    EXPECT_EQ(form.Rows()[12].sound, "AudioType=2__/w/b.wav");
    SelectRow(form, 11);
    ChooseSound(form, 0);
    form.Button4Click();
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"resource:OnSystemInfo", "file:/w/b.wav"}));
}

TEST_F(OptionFormTest, OkRegistersTheMaximiseKeyAndSetsTheStartUpEntry)
{
    // The form gets a pointer to this object, which lives on the stack and has to outlast both
    // forms.
    Quorlex::HotKeyConfig2 hotKey(7, "maxwindow");
    Quorlex::TOptionForm form(nullptr, &hotKey);
    form.FormShow();
    EXPECT_EQ(form.ComboBox2->currentText(), "L");
    // Nothing was stored for this box, so the tick is the default, and OK alone creates the
    // start-up entry.
    EXPECT_TRUE(form.CheckBox_AutoRun->isChecked());
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("M"));
    form.Button1Click();
    EXPECT_EQ(hotKey.GetKey(), "M");
    EXPECT_TRUE(std::filesystem::exists(xdg / "autostart/quorlex.desktop"));

    // A second form starts from what the first one stored. Clearing the box has to remove the
    // entry and store the setting, or the two would disagree at the next start.
    Quorlex::TOptionForm again(nullptr, &hotKey);
    again.FormShow();
    again.CheckBox_AutoRun->setChecked(false);
    again.Button1Click();
    EXPECT_FALSE(std::filesystem::exists(xdg / "autostart/quorlex.desktop"));
    EXPECT_FALSE(AppConfig::GetGeneralConfig().GetIsAutoRun());
}

// Both values are stored as true, a pair that a click on CheckBox3 would not leave, since ticking
// it clears CheckBox1. FormShow has to show the stored pair as it is; if it ran the click logic,
// merely opening the dialog and pressing OK would change a setting.
TEST_F(OptionFormTest, TheEvaluationBoxesFollowEachOtherOnlyWhenClicked)
{
    AppConfig::GetEvalueConfig().SetIsCloseEvalueWnd(true);
    AppConfig::GetEvalueConfig().SetSplashWaitEvalueBox(true);
    Quorlex::TOptionForm form;
    form.FormShow();
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.CheckBox1->isEnabled());
    form.CheckBox3->setChecked(false);
    form.CheckBox3Click();
    EXPECT_TRUE(form.CheckBox1->isEnabled());
    form.CheckBox3->setChecked(true);
    form.CheckBox3Click();
    EXPECT_FALSE(form.CheckBox1->isChecked());
}

TEST_F(OptionFormTest, AProxyTestAnswersTheDialogAndAClosedDialogGetsNoLateAnswer)
{
    // Nothing listens on the port: the test fails quickly.
    AppConfig::GetServerConfig().SetCurrentUrl("http://127.0.0.1:9");
    {
        // The form has a block of its own so that it is destroyed before the cursor is checked
        // below.
        Quorlex::TOptionForm form;
        form.FormShow();
        form.ComboBox_ProxyType->setCurrentIndex(1);
        form.Edit_ProxyServer->setText("127.0.0.1");
        form.Edit_ProxyPort->setText("9");
        form.Button_TestClick();
        // Button_TestClick returns while the test is still running. Until the answer comes, OK is
        // disabled and the application shows a wait cursor.
        EXPECT_TRUE(form.Testing());
        EXPECT_FALSE(form.Button1->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        // The loop has to keep processing events for the answer to reach the form; the deadline
        // turns a lost answer into a failure instead of a hang.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (form.Testing() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(form.Testing());
        EXPECT_TRUE(form.Button1->isEnabled());
        EXPECT_EQ(Shown(), (std::vector<std::string>{"无法通过代理服务器连接到Quorlex服务器！"}));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ForgetShown();
    {
        // This form is destroyed right after the click, without waiting for an answer.
        Quorlex::TOptionForm form;
        form.FormShow();
        form.Edit_ProxyServer->setText("127.0.0.1");
        form.Edit_ProxyPort->setText("9");
        form.Button_TestClick();
    }
    // The override cursor belongs to the application, not to the dialog, so one left behind would
    // stay after the dialog is gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Gives a late answer the chance to arrive before the check that no message was shown.
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(Shown().empty());
}

// The refusal comes before anything is started, so Testing is already false when the click
// returns. 99999 has five digits, as many as the edit takes, so the length limit cannot stand in
// for the range check.
TEST_F(OptionFormTest, AProxyTestRefusesAPortOutsideOneTo65535)
{
    for (const char* port : {"0", "-1", "65536", "99999"}) {
        SCOPED_TRACE(port);
        ForgetShown();
        Quorlex::TOptionForm form;
        form.FormShow();
        form.ComboBox_ProxyType->setCurrentIndex(1);
        form.Edit_ProxyServer->setText("127.0.0.1");
        form.Edit_ProxyPort->setText(port);
        form.Button_TestClick();
        EXPECT_FALSE(form.Testing());
        EXPECT_EQ(Shown(), (std::vector<std::string>{"无效的代理服务器端口！"}));
    }
}

// OK under the browser's proxy or none keeps the configured HTTP proxy, which the fields show again.
TEST_F(OptionFormTest, AnotherProxyTypeKeepsTheConfiguredHttpProxy)
{
    // A desktop proxy whose host and port both differ from the configured one, so values taken
    // from it by mistake would show in the checks.
    ScopedEnv desktopProxy{"http_proxy", "desk.proxy:8080"};
    for (const int otherIndex : {0, 2}) {
        SCOPED_TRACE(otherIndex);
        // Set again in each round, because the OK of the round before stored another type.
        ConfigureHttpProxy(AppConfig::PROXY_TYPE_HTTP);
        {
            Quorlex::TOptionForm form;
            form.FormShow();
            form.ComboBox_ProxyType->setCurrentIndex(otherIndex);
            form.ComboBox_ProxyTypeChange();
            form.Button1Click();
        }
        // Read from the file rather than from memory, to see what a restart would find.
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "Server"), "own.proxy");
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "Port"), "3128");
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "User"), "ann");
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "Password"), "pw");

        Quorlex::TOptionForm form;
        form.FormShow();
        EXPECT_EQ(form.ComboBox_ProxyType->currentIndex(), otherIndex);
        // Going back to the HTTP type must bring the configured proxy into the fields, although
        // the stored type is a different one.
        form.ComboBox_ProxyType->setCurrentIndex(1);
        form.ComboBox_ProxyTypeChange();
        EXPECT_EQ(form.Edit_ProxyServer->text(), "own.proxy");
        EXPECT_EQ(form.Edit_ProxyPort->text(), "3128");
        EXPECT_EQ(form.Edit_ProxyUser->text(), "ann");
        EXPECT_EQ(form.MaskEdit_ProxyPassword->text(), "pw");
    }
}

// Every value of the dialog, blanks at the edges and quotes included, comes back after a restart; the
// proxy host comes back as it was used, trimmed.
TEST_F(OptionFormTest, EveryValueReadsBackAsWrittenAfterARestart)
{
    Quorlex::OptionSettings written;
    {
        Quorlex::TOptionForm form;
        form.FormShow();
        form.ComboBox_ProxyType->setCurrentIndex(1);
        form.Edit_ProxyServer->setText(" proxy.example ");
        form.Edit_ProxyPort->setText("8080");
        form.Edit_ProxyUser->setText("\"ann\"");
        form.MaskEdit_ProxyPassword->setText(" secret ");
        // Boxes are flipped rather than set to a fixed state, so a value that was not stored comes
        // back as the old one and breaks the comparison at the end.
        form.CheckBox_AutoRun->setChecked(!form.CheckBox_AutoRun->isChecked());
        (form.RadioButton_QQ->isChecked() ? form.RadioButton_MSN : form.RadioButton_QQ)->setChecked(true);
        form.ComboBox_Shift->setCurrentIndex(1);
        // The hidden chat key is never read back, by design: it stays unset.
        form.CheckBox_AutoAway->setChecked(true);
        // Within the 1 to 30 minutes that OK accepts; a refusal would leave nothing stored to read
        // back.
        form.AdvSpinEdit_Time->setValue(17);
        form.CheckBox_ViewInstantTyping->setChecked(!form.CheckBox_ViewInstantTyping->isChecked());
        SelectRow(form, 3);
        // The row already has a sound file from the fixture, so the text replaces its path. The
        // quotes and the blank at the end are there because an ini file could easily lose them.
        form.Edit1->setText("/w/\"a\" b.wav ");
        form.Edit1Change();
        SelectRow(form, 0);
        form.CheckBox9->setChecked(!form.CheckBox9->isChecked());
        form.CheckBox9Click();
        form.ComboBox3->setCurrentIndex(7);
        form.CheckBox1->setChecked(!form.CheckBox1->isChecked());
        form.CheckBox2->setChecked(!form.CheckBox2->isChecked());
        form.CheckBox3->setChecked(!form.CheckBox3->isChecked());
        form.CheckBox4->setChecked(!form.CheckBox4->isChecked());
        form.CheckBox5->setChecked(!form.CheckBox5->isChecked());
        // Taken before OK, so it is what the operator saw and not what was stored.
        written = form.SettingsOnScreen();
        ASSERT_EQ(written.alerts[3].sound, "AudioType=2__/w/\"a\" b.wav ");
        form.Button1Click();
        ASSERT_TRUE(Shown().empty());
    }
    // The form is gone by now, and the configuration is loaded afresh, so the values below come
    // from the files.
    Stop();
    Start();
    AppConfig::Load(kFile);

    Quorlex::TOptionForm form;
    form.FormShow();
    const Quorlex::OptionSettings read = form.SettingsOnScreen();
    EXPECT_EQ(read.proxy.server, "proxy.example");
    EXPECT_EQ(read.proxy.user, "\"ann\"");
    EXPECT_EQ(read.proxy.password, " secret ");
    EXPECT_EQ(read.alerts[3].sound, written.alerts[3].sound);
    // Covers the fields without a check of their own; the single checks above say which value is
    // wrong when one of them fails.
    EXPECT_TRUE(read == written);
}

// The edits' limits stop typing; a stored proxy longer than they take goes back whole on OK.
TEST_F(OptionFormTest, OkKeepsAStoredProxyLongerThanTheEditsTakeAndTypingStopsAtTheLimit)
{
    // 6 + 60 + 8 = 74 characters. A QLineEdit cuts text set from code at its maximum length as
    // well, so a limit applied before the stored value is filled in would shorten it, and OK would
    // store the shortened host.
    const std::string longServer = "proxy-" + std::string(60, 'h') + ".example";
    const std::string longUser = std::string(70, 'u');
    auto& proxy = AppConfig::GetProxyConfig();
    proxy.SetType(AppConfig::PROXY_TYPE_HTTP);
    proxy.SetServer(longServer);
    proxy.SetPort(8080);
    proxy.SetUser(longUser);
    {
        Quorlex::TOptionForm form;
        form.FormShow();
        EXPECT_EQ(form.Edit_ProxyServer->text().toStdString(), longServer);
        form.Button1Click();
        ASSERT_TRUE(Shown().empty());
    }
    EXPECT_EQ(proxy.GetConfigured().server, longServer);
    EXPECT_EQ(proxy.GetConfigured().user, longUser);

    Quorlex::TOptionForm form;
    form.FormShow();
    // Typing adds to what is there: with 8080 left in the edit, only one more digit would fit.
    // From empty, the first five of the nine digits stay.
    form.Edit_ProxyPort->clear();
    QTest::keyClicks(form.Edit_ProxyPort, "123456789");
    EXPECT_EQ(form.Edit_ProxyPort->text(), QStringLiteral("12345"));
}

// A host typed with blanks of any script around it is trimmed once: the test tries it, OK stores it and
// hands it to the views, and it reads back after a restart as the test tried it.
TEST_F(OptionFormTest, AProxyHostTypedWithBlanksIsTestedStoredUsedAndReadBackTrimmed)
{
    if (!Tinyproxy::Installed())
        GTEST_SKIP() << Tinyproxy::kProgram << " is missing (Debian package tinyproxy)";
    // The proxy and the simulated server live through all rounds, so every host is tried against
    // the same running pair.
    Tinyproxy proxy(folder.Path(), "");
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    ChatSim::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    // An ASCII-only trim would pass just the first host. The others use the ideographic space, the
    // no-break space and the em space, and U+FEFF, which Unicode counts as a format character and
    // not as a space.
    const char16_t* const hosts[] = {u" 127.0.0.1 ", u"\u3000127.0.0.1\u3000", u"\u00A0127.0.0.1\uFEFF",
                                     u"\t127.0.0.1\u2003"};
    for (const char16_t* host : hosts) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(host));
        // Set in each round because the restart at the end of a round loads the configuration
        // again.
        AppConfig::GetServerConfig().SetCurrentUrl(sim.BaseUrl());
        ForgetShown();
        {
            Quorlex::TOptionForm form;
            form.FormShow();
            // The buttons are clicked here instead of their handlers being called, so the form has
            // to be on screen.
            form.show();
            form.ComboBox_ProxyType->setCurrentIndex(1);
            form.ComboBox_ProxyTypeChange();
            form.Edit_ProxyServer->setText(QString::fromStdU16String(host));
            form.Edit_ProxyPort->setText(QString::number(proxy.Port()));
            ClickWidget(form.Button_Test);
            const auto end = std::chrono::steady_clock::now() + kEventPatience;
            // Waits for the message as well as for the end of the test: Testing is also false
            // before a test has begun, so on its own it could end the wait too early.
            while ((form.Testing() || Shown().empty()) && std::chrono::steady_clock::now() < end)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(Shown(), (std::vector<std::string>{"代理服务器工作正常！"}));
            ClickWidget(form.Button1);
        }
        EXPECT_EQ(Value("data/chat/Config.ini", "Proxy", "Server"), "127.0.0.1");
        // OK has to hand on the trimmed host too, not just store it.
        EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), "127.0.0.1");
        Stop();
        Start();
        AppConfig::Load(kFile);
        Quorlex::TOptionForm again;
        again.FormShow();
        EXPECT_EQ(again.Edit_ProxyServer->text(), QStringLiteral("127.0.0.1"));
    }
    // The application-wide proxy outlives this test, and the proxy server it names does not, so it
    // is reset for the tests that follow.
    Platform::SetBrowserProxy({}, 0, {}, {});
}

TEST_F(OptionFormTest, OkHandsTheProxyTypeToTheViewsAtOnce)
{
    struct Case
    {
        int proxyIndex;
        QNetworkProxy::ProxyType expected;
    };
    // HTTP comes first, so the second round has to replace an HTTP proxy that is really in force.
    for (const Case c : {Case{1, QNetworkProxy::HttpProxy}, Case{2, QNetworkProxy::NoProxy}}) {
        SCOPED_TRACE(c.proxyIndex);
        Quorlex::TOptionForm form;
        form.FormShow();
        form.ComboBox_ProxyType->setCurrentIndex(c.proxyIndex);
        form.Edit_ProxyServer->setText("new.proxy");
        form.Edit_ProxyPort->setText("8080");
        form.Button1Click();
        // Read straight after OK, with no events processed in between, so a proxy handed over
        // later would fail here.
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        EXPECT_EQ(applied.type(), c.expected);
        if (c.expected == QNetworkProxy::HttpProxy) {
            EXPECT_EQ(applied.hostName(), "new.proxy");
            EXPECT_EQ(applied.port(), 8080);
        }
    }
    Platform::SetBrowserProxy({}, 0, {}, {});
}

} // namespace
