/*
 * Shows a text as an HTML page in one modal dialog, laid out either as an update notice with a
 * banner or as a smaller notification. The constructor builds the notice layout; ShowUpdateHint or
 * ShowNotification then writes the page, adjusts what differs and enters the modal loop. mode_ and
 * updateId_ have to be set before that loop, because the show event reads the one and closing
 * reads the other. Closing runs through done, which stores the checkbox's choice before the dialog
 * ends.
 */
#include "ui/update/frm_updatehint.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/cppwebbrowserhelper.h"
#include "app/generalconfig.h"
#include "app/htmlsanitizer.h"
#include "app/paramstring.h"
#include "platform/modalresult.h"
#include "platform/qt/cppwebbrowser.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kBannerWidth = 484;
constexpr int kBannerHeight = 65;
constexpr int kMargin = 10;
constexpr int kGap = 6;
constexpr int kBrowserTop = kBannerHeight + kMargin;
constexpr int kBrowserWidth = kBannerWidth - 2 * kMargin;
constexpr int kBrowserHeight = 190;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kFormWidth = kBannerWidth;
// 75 + 190 + 10 + 25 + 10 = 310. Only one margin lies between the browser and the button row, so
// this layout has no room for Label1, which ShowUpdateHint hides.
constexpr int kFormHeight = kBrowserTop + kBrowserHeight + kMargin + kButtonHeight + kMargin;
// A notification has no banner: the browser moves up and narrows, the window shrinks.
constexpr int kNotificationBrowserTop = 20;
constexpr int kNotificationNarrowing = 50;
constexpr int kNotificationWidth = 438;
constexpr int kNotificationHeight = 310;

constexpr Qt::WindowFlags kDesignFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kDialogBorderFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QString Text(int id, const char16_t* builtIn)
{
    return QString::fromStdU16String(Language::UserText(id, builtIn));
}

using Ui::Named;

// The product's banner, drawn here so the window needs no image files.
QLabel* NewBanner(QWidget* parent, const char* name, const QString& subtitle)
{
    // A new QPixmap holds undefined pixels; the gradient below covers its whole area.
    QPixmap picture(kBannerWidth, kBannerHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, kBannerWidth, kBannerHeight);
    gradient.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    gradient.setColorAt(1, QColor(0x6c, 0xb2, 0xeb));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(18, 0, kBannerWidth - 36, kBannerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Quorlex"));
    font.setPixelSize(15);
    font.setBold(false);
    painter.setFont(font);
    // Title and subtitle share one rectangle, inset by 18 on both sides, and are kept apart only
    // by their alignment: a long subtitle would run into the title.
    painter.drawText(QRect(18, 0, kBannerWidth - 36, kBannerHeight), Qt::AlignVCenter | Qt::AlignRight, subtitle);
    // Painting has to end before the label takes the pixmap.
    painter.end();

    auto* banner = Ui::NewLabel(parent, name);
    banner->setPixmap(picture);
    banner->setGeometry(0, 0, kBannerWidth, kBannerHeight);
    return banner;
}

} // namespace

TFrmUpdateHint::TFrmUpdateHint(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "FrmUpdateHint", 76000);
    setWindowTitle(QStringLiteral("Quorlex系统更新消息"));
    setWindowFlags(kDesignFlags);
    setFixedSize(kFormWidth, kFormHeight);

    // Both banners lie in the same place; ShowUpdateHint shows the one for the interface language,
    // ShowNotification neither.
    Image_JP = NewBanner(this, "Image_JP", QStringLiteral("システム更新のお知らせ"));
    Image_Eng = NewBanner(this, "Image_Eng", QStringLiteral("System update"));

    CppWebBrowser1 =
        Named(new Platform::TCppWebBrowser(this, Platform::BrowserContent::LocalClientPages), "CppWebBrowser1");
    CppWebBrowser1->setGeometry(kMargin, kBrowserTop, kBrowserWidth, kBrowserHeight);

    Label1 = Ui::NewLabel(this, "Label1", 76001, QStringLiteral("通知已写入客服对话内容框，可以到客服对话面板查看"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("下次登录不再显示此信息"), this), "CheckBox1", 76002);
    Button1 = Named(new QPushButton(QStringLiteral("关闭"), this), "Button1", 76003);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    PlaceBottomRow();
}

TFrmUpdateHint::~TFrmUpdateHint()
{
    // Before Qt takes the dialog's children down: the engine may still reach the view while its page goes.
    Platform::DestroyBrowsersIn(*this);
}

// Works from the current window size and browser geometry, so it has to run again after either
// changes. In a notification the window is 310 high and the button starts at 275; the browser ends
// at 210, so Label1 starts at 216 and gets 275 - 6 - 216 = 53 pixels.
void TFrmUpdateHint::PlaceBottomRow()
{
    const int buttonTop = height() - kMargin - kButtonHeight;
    Button1->setGeometry(width() - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    CheckBox1->setGeometry(kMargin, buttonTop, width() - 3 * kMargin - kButtonWidth, kButtonHeight);
    const QRect browser = CppWebBrowser1->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the 1.
    const int labelTop = browser.bottom() + 1 + kGap;
    Label1->setGeometry(browser.left(), labelTop, browser.width(), buttonTop - kGap - labelTop);
}

int TFrmUpdateHint::ShowUpdateHint(std::int32_t updateId, const std::u16string& text)
{
    const bool japanese = Language::InterfaceLanguage() == Language::LANG_JPN;
    Image_JP->setVisible(japanese);
    Image_Eng->setVisible(!japanese);
    updateId_ = updateId;
    WriteHintPage(*CppWebBrowser1, text);
    mode_ = kModeUpdateHint;
    Label1->hide();
    // Replaces the constructor's flags and so drops the minimise button. Qt hides a visible window
    // when its flags change, so this comes before exec().
    setWindowFlags(kDialogBorderFlags | Qt::WindowStaysOnTopHint);
    return ShowModal();
}

int TFrmUpdateHint::ShowNotification(const std::u16string& text)
{
    WriteHintPage(*CppWebBrowser1, text);
    mode_ = kModeNotification;
    Image_JP->hide();
    Image_Eng->hide();
    const QRect browser = CppWebBrowser1->geometry();
    // Computed from the present geometry, so it suits one call per window: the width goes from 464
    // to 414, and a second call would take off another 50.
    CppWebBrowser1->setGeometry(browser.left(), kNotificationBrowserTop, browser.width() - kNotificationNarrowing,
                                browser.height());
    setFixedSize(kNotificationWidth, kNotificationHeight);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    CheckBox1->hide();
    // Needs the new window size and browser geometry set above.
    PlaceBottomRow();
    return ShowModal();
}

void TFrmUpdateHint::WriteHintPage(Platform::BrowserPort& browser, const std::u16string& text)
{
    const std::u16string lines = Language::ParamString::ReplaceAll(text, u"\n", u"<br>");
    // Line breaks are turned into markup before sanitising and pass through it with the text; the
    // span is added afterwards, so the sanitiser never sees it. "a\nb" goes in as "a<br>b".
    const std::u16string page = u"<span style='font-size:10pt;'>" + HtmlSanitizer::Sanitize(lines) + u"</span>";
    CppWebBrowserHelper::ShowHtml(browser, kHintPageFile, page);
}

int TFrmUpdateHint::ShowModal()
{
    return exec();
}

void TFrmUpdateHint::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmUpdateHint::FormShow()
{
    Language::TranslateToAppLanguage(this);
    // Has to follow the translation, which handles the whole form and could otherwise replace this
    // title.
    if (mode_ == kModeNotification)
        setWindowTitle(Text(50001, u"Quorlex通知"));
}

void TFrmUpdateHint::FormClose()
{
    // A notification hides the checkbox, which starts unchecked, so closing one normally leaves
    // the stored id alone.
    if (CheckBox1->isChecked())
        AppConfig::GetGeneralConfig().SetUpdateId(updateId_);
}

void TFrmUpdateHint::Button1Click()
{
    done(Platform::mrCancel);
}

void TFrmUpdateHint::reject()
{
    // QDialog's own reject would end with QDialog::Rejected instead of mrCancel.
    done(Platform::mrCancel);
}

void TFrmUpdateHint::done(int result)
{
    // Runs while the dialog is still open, before exec() returns to the caller.
    FormClose();
    QDialog::done(result);
}

} // namespace Kelmaride::Quorlex
