/*
 * Checks how skin text becomes named colours and a style sheet, how TSkinData takes a skin from a
 * file or a store, and which widgets and windows get the look. Parsing is tested on plain strings,
 * while the fixture writes skin files to a program folder and reads colours off painted widgets.
 * Loading and switching on are separate steps: LoadFromFile chooses the colours, and SetActive
 * then applies or removes them.
 */
#include "ui/update/skindata.h"

#include <string>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "ui/common/components.h"
#include "ui/update/unitwebupdatemodule.h"

namespace Quorlex = Kelmaride::Quorlex;
using Quorlex::Skin;
using Quorlex::TSkinData;

namespace {

// Untidy on purpose: a byte order mark, a comment, blanks inside the section brackets, keys in
// mixed case and a colour given by name. The Panel under [Other] must be ignored in favour of the
// PANEL under [ Colors ], and there is no Border.
constexpr char kSkin[] = "\xEF\xBB\xBF; a test skin\r\n[Other]\r\nPanel=#000000\r\n[ Colors ]\r\n"
                         "window=#101010\r\nWindowText=#f0f0f0\r\nButton=#202020\r\nButtonText=#e0e0e0\r\n"
                         "Base=#303030\r\nText=#d0d0d0\r\nHighlight=#2050a0\r\nHighlightedText=white\r\n"
                         "PANEL=#12AB34\r\n";
// Has a panel colour unlike kSkin's, so a test can tell which of the two is loaded.
constexpr char kOtherSkin[] = "[Colors]\nWindow=#FFFFFF\nWindowText=#000000\nButton=#EEEEEE\nButtonText=#000000\n"
                              "Base=#FFFFFF\nText=#000000\nHighlight=#0000FF\nHighlightedText=#FFFFFF\n"
                              "Panel=#ABCDEF\nBorder=#888888\n";

TEST(SkinTest, NamedColoursBecomeAStyleSheetForSkinnedWidgetsOnly)
{
    const auto skin = Skin::Parse(kSkin);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->panel, QColor("#12ab34"));
    EXPECT_EQ(skin->highlightedText, QColor(Qt::white));
    // Without a Border entry the colour is derived from Button: darker(135) divides the brightness
    // by 1.35, which takes 32 (hex 20) to just under 24.
    EXPECT_EQ(skin->border, QColor("#202020").darker(135));

    const QString sheet = skin->StyleSheet();
    EXPECT_TRUE(sheet.contains(
        "QPushButton[skinned=\"true\"], QToolButton[skinned=\"true\"] { background-color: #202020; color: #e0e0e0;"));
    EXPECT_TRUE(sheet.contains(".QFrame[skinned=\"true\"], QStatusBar[skinned=\"true\"], QToolBar[skinned=\"true\"] { "
                               "background-color: #12ab34;"));
    // A percent sign left in the sheet would mean a placeholder that received no colour.
    EXPECT_FALSE(sheet.contains('%'));
    // Every rule is limited to skinned widgets.
    for (const QString& rule : sheet.split('\n', Qt::SkipEmptyParts)) {
        // Takes the selector list before the brace, which relies on one rule per line. Each
        // selector in a list needs the attribute, since a single bare one would reach unskinned
        // widgets.
        for (const QString& selector : rule.section('{', 0, 0).split(','))
            EXPECT_TRUE(selector.contains("[skinned=\"true\"]")) << rule.toStdString();
    }
}

TEST(SkinTest, AFileMissingAColourOrSmugglingStyleIsNoSkin)
{
    // In turn: no text, too few colours, a colour outside any section, and a text with the same
    // nine colour keys as kSkin, whose Window value would close its rule and open another in the
    // style sheet.
    for (const char* text :
         {"", "[Colors]\nWindow=#FFFFFF\n", "Window=#FFFFFF\n",
          "[Colors]\nWindow=#FFF; } * { image: url(x)\nWindowText=#000\nButton=#EEE\n"
          "ButtonText=#000\nBase=#FFF\nText=#000\nHighlight=#00F\nHighlightedText=#FFF\nPanel=#ABC\n"}) {
        EXPECT_FALSE(Skin::Parse(text)) << text;
    }
    // This text loads as a skin elsewhere in these tests and the padding reads as a comment, so
    // only the size is left as a reason to refuse it.
    QByteArray huge(kOtherSkin);
    huge.append(QByteArray(Skin::kMaxBytes, ';'));
    EXPECT_FALSE(Skin::Parse(huge));
}

// A program folder with skin files, and widgets to look at.
class SkinDataTest : public AppConfigTest
{
protected:
    SkinDataTest()
    {
        Start();
        WriteFile("Skins/Good.skn", kSkin);
        WriteFile("Skins/Upper.SKN", kOtherSkin);
        WriteFile("Skins/Bad.skn", "[Colors]\nWindow=#123456\n");
        // Valid skin text under another extension, so a refusal can come only from the name.
        WriteFile("Skins/Good.txt", kOtherSkin);
    }

    QString Path(const char* relative) const { return QString::fromStdString(PathOf(relative)); }

    // The colour that a panel shows in its middle.
    static QColor Painted(QWidget& widget)
    {
        // The middle is read so that a border drawn along the edge does not count.
        return widget.grab().toImage().pixelColor(widget.width() / 2, widget.height() / 2);
    }
};

TEST_F(SkinDataTest, ABadFileKeepsTheSkinAndTheExtensionIsReadWithoutCase)
{
    TSkinData skin;
    EXPECT_EQ(skin.PanelColor(), QApplication::palette().color(QPalette::Window));
    ASSERT_TRUE(skin.LoadFromFile(Path("Skins/Good.skn")));
    EXPECT_EQ(skin.PanelColor(), QColor("#12ab34"));

    // Too few colours, no such file, a wrong extension and a folder. The earlier skin has to
    // survive each refusal.
    for (const char* refused : {"Skins/Bad.skn", "Skins/Missing.skn", "Skins/Good.txt", "Skins"}) {
        EXPECT_FALSE(skin.LoadFromFile(Path(refused))) << refused;
        EXPECT_EQ(skin.PanelColor(), QColor("#12ab34")) << refused;
    }
    EXPECT_TRUE(skin.LoadFromFile(Path("Skins/Upper.SKN")));
    EXPECT_EQ(skin.PanelColor(), QColor("#abcdef"));

    Quorlex::TSkinStore store;
    // Index 0 finds the entry named SkinItem0. Index 1 has none, so that load fails and the
    // colours from index 0 stay.
    store.Add("SkinItem0", kSkin);
    EXPECT_TRUE(skin.LoadFromStore(store, 0));
    EXPECT_FALSE(skin.LoadFromStore(store, 1));
    EXPECT_EQ(skin.PanelColor(), QColor("#12ab34"));
}

TEST_F(SkinDataTest, Tag99ControlsAndTheirContentKeepThePlainLook)
{
    QWidget window;
    window.resize(200, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* skinned = new QFrame;
    auto* plain = new QFrame;
    auto* insidePlain = new QFrame(plain);
    (new QVBoxLayout(plain))->addWidget(insidePlain);
    // Only plain carries the tag. insidePlain has none of its own, so its unskinned look below
    // must come from its parent.
    Kelmaride::Ui::SetComponent(plain, "Panel_Plain", TSkinData::kUnskinnedTag);
    layout->addWidget(skinned);
    layout->addWidget(plain);
    // Created before the skin is on: marked when it comes on.
    window.show();

    TSkinData skin;
    ASSERT_TRUE(skin.LoadFromFile(Path("Skins/Good.skn")));
    skin.SetActive(true);
    // Created while the skin is on: marked when polished.
    auto* late = new QFrame;
    layout->addWidget(late);
    // Lets the new frame be laid out and polished before its pixels are read.
    QApplication::processEvents();

    const QColor panel("#12ab34");
    EXPECT_EQ(Painted(*skinned), panel);
    EXPECT_EQ(Painted(*late), panel);
    EXPECT_NE(Painted(*plain), panel);
    EXPECT_NE(Painted(*insidePlain), panel);

    skin.SetActive(false);
    EXPECT_NE(Painted(*skinned), panel);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinDataTest, TheModuleSkinsNoticeBoxesButNotOtherStandardDialogsOrTheWizard)
{
    Quorlex::TWebUpdateModule module;
    EXPECT_TRUE(module.SkinData1->Active());
    EXPECT_EQ(module.PanelColor(), module.SkinData1->CurrentSkin()->panel);

    const auto decision = [&](const QWidget& window) {
        // Preset to true, so a false answer must have been written by the handler.
        bool skin = true;
        module.SkinData1FormSkin(&window, skin);
        return skin;
    };
    // The two boxes differ in their titles alone, so the title is what decides.
    QMessageBox notice(QMessageBox::Information, QString::fromUtf8("Quorlex通知"), "text");
    QMessageBox other(QMessageBox::Information, "Open", "text");
    QWidget form;
    EXPECT_TRUE(decision(notice));
    EXPECT_FALSE(decision(other));
    EXPECT_FALSE(decision(*module.WebUpdateWizard1));
    EXPECT_TRUE(decision(form));
    EXPECT_FALSE(module.SkinData1->IsSkinned(module.WebUpdateWizard1->Button_Start));

    // While the start-up lock is on, a window is not drawn in the middle of its skinning.
    module.SkinData1BeforeSkinForm(&form);
    EXPECT_FALSE(form.updatesEnabled());
    module.SkinData1AfterSkinForm(&form);
    EXPECT_TRUE(form.updatesEnabled());
    // With the lock off, painting stays on throughout, and no closing call is needed to restore
    // it.
    module.LockWhileSkinning = false;
    module.SkinData1BeforeSkinForm(&form);
    EXPECT_TRUE(form.updatesEnabled());
}

} // namespace
