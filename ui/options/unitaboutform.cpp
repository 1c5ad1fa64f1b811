/*
 * Builds its labels once in the constructor and brings them up to date each time the dialog is
 * shown. Control runs from exec() through showEvent to FormShow, which translates the texts, puts
 * the version back and picks one of two banners by interface language. Image2Click stands apart
 * from that path: it opens the web site address from the server settings and shows a notice if
 * that fails.
 */
#include "ui/options/unitaboutform.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/generalconfig.h"
#include "app/serverconfig.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/qt/shellopen.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kBannerHeight = 62;
// ShellOpen's result is read the way ShellExecute's is on Windows: 32 or less means failure, so 33
// already counts as opened.
constexpr int kShellFailedAtMost = 32;

} // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "AboutForm", 61000);
    setWindowTitle(QStringLiteral("关于Quorlex网站在线客服系统"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Both banners are made alike and both go into the layout; FormShow leaves just one of them
    // visible, so they share one place at the top.
    const auto banner = [this](const char* name, const QString& text) {
        auto* image = Ui::NewLabel(this, name, 0, text);
        image->setFixedHeight(kBannerHeight);
        image->setAlignment(Qt::AlignCenter);
        image->setStyleSheet(QStringLiteral("background:#3a6ea5; color:white; font-size:20pt; font-weight:bold;"));
        return image;
    };
    Image_JP = banner("Image_JP", QStringLiteral("Quorlex"));
    Image_Eng = banner("Image_Eng", QStringLiteral("Quorlex Live Chat"));
    Label_Version = Ui::NewLabel(this, "Label_Version", 61005);
    auto* link = Ui::NewLabel(this, "Label1", 61001);
    link->setCursor(Qt::PointingHandCursor);
    link->hide();
    auto* ok = Ui::Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 61006);
    ok->setDefault(true);
    auto* grid = new QGridLayout;
    grid->addWidget(Ui::NewLabel(this, "Label2", 61002, QStringLiteral("版    本:")), 0, 0);
    grid->addWidget(Label_Version, 0, 1);
    grid->addWidget(Ui::NewLabel(this, "Label3", 61003, QStringLiteral("版权所有:")), 1, 0);
    grid->addWidget(Ui::NewLabel(this, "Label4", 61004,
                                  QString::fromStdU16String(Language::UserText(50451, u"Quorlex 开发团队"))),
                    1, 1);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(Image_JP);
    layout->addWidget(Image_Eng);
    layout->addLayout(grid);
    connect(ok, &QPushButton::clicked, this, [this] { done(Platform::mrOk); });
    ShowVersion();
}

// The version of the program file. Its label has a Tag, so the translation would put the language
// file's value (or, outside Simplified Chinese, nothing) in its place: it is shown again after it.
void TAboutForm::ShowVersion()
{
    Label_Version->setText(QString::fromStdString(AppConfig::GetGeneralConfig().GetFileVersion()));
}

// Blocks until the dialog is ended: the OK button gives mrOk, while Esc and the window's close
// button go through QDialog's reject().
int TAboutForm::ShowModal()
{
    return exec();
}

// FormShow runs before the base handler, so texts and banner are set before QDialog finishes
// showing the window.
void TAboutForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TAboutForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    ShowVersion();
    // Japanese gets Image_JP and any other interface language gets Image_Eng, so exactly one
    // banner is visible.
    const bool japanese = Language::InterfaceLanguage() == Language::LANG_JPN;
    Image_JP->setVisible(japanese);
    Image_Eng->setVisible(!japanese);
}

void TAboutForm::Image2Click()
{
    if (Platform::ShellOpen(AppConfig::GetServerConfig().GetWebSiteUrl()) <= kShellFailedAtMost)
        ShowMessageBox(Language::UserText(50008, u"无法打开指定的页面！"), u"", Platform::MB_OK | Platform::MB_ICONQUESTION);
}

} // namespace Kelmaride::Quorlex
