/*
 * Shows capture instructions in a fixed-size panel whose send and cancel buttons hand their clicks
 * to callbacks set by the owner. Each show runs FormShow, which refreshes the texts, picks the
 * instruction label for the interface language, hides the send button and puts the panel at the
 * top left of the primary screen. Mouse events on the labels and buttons pass through eventFilter,
 * which starts or stops Timer1. When that timer fires, Timer1Timer moves the panel to the edge
 * that side_ names and flips side_ for the next time.
 */
#include "ui/capture/unitscreencapturetipform.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kTipWidth = 300;
constexpr int kTipHeight = 170;
// The instructions, in the language of each picture: Simplified Chinese, English, Japanese, Traditional.
constexpr const char16_t* kPictureTexts[] = {
    u"截屏\n按住鼠标左键拖动选择区域，\n松开后点击“发送”。\nEsc 或“退出”取消。",
    u"Screen capture\nDrag with the left button to select,\nthen click Send.\nPress Esc or click Cancel to cancel.",
    u"スクリーンショット\n左ボタンでドラッグして範囲を選択し、\n「送信」をクリックしてください。\n"
    u"Escキーか「終了」でキャンセルします。",
    u"截圖\n按住滑鼠左鍵拖曳選擇區域，\n放開後按一下「傳送」。\n按 Esc 或按一下「結束」取消。",
};
// Same order as kPictureTexts: one index picks the name, the text and the page of the stack.
constexpr const char* kPictureNames[] = {"Image_CHS", "Image_ENG", "Image_JPN", "Image_CHS_TW"};
// The picture of each interface language (0 Simplified Chinese, 1 English, 2 Japanese, 3 Traditional).
constexpr int kPictureOfLanguage[] = {0, 1, 2, 3};
// The buttons do what the capture window's send and cancel do, and are named as those are.
constexpr char16_t kCaptureSection[] = u"ScreenCaptureForm";
constexpr int kSendId = 80003;
constexpr char16_t kSend[] = u"发送";
constexpr int kCancelId = 80002;
constexpr char16_t kCancel[] = u"退出";

// Falls back to the built-in text while there is no language object, so the panel can be built
// before one exists.
QString CaptureText(int id, const char16_t* builtIn)
{
    Language::AppLanguage* language = Language::TheAppLanguage;
    return QString::fromStdU16String(language != nullptr ? language->ReadIniString(id, kCaptureSection, builtIn)
                                                         : builtIn);
}

} // namespace

TScreenCaptureTipForm::TScreenCaptureTipForm(QWidget* owner)
    // Past the window manager as the capture window, and shown after it, so it stays above it.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
{
    Ui::SetComponent(this, "ScreenCaptureTipForm", 81000);
    setFixedSize(kTipWidth, kTipHeight);
    auto* pictures = new QWidget(this);
    auto* stack = new QStackedLayout(pictures);
    for (std::size_t i = 0; i < Images.size(); ++i) {
        Images[i] = Ui::NewLabel(pictures, kPictureNames[i], 0, QString::fromUtf16(kPictureTexts[i]));
        Images[i]->setAlignment(Qt::AlignCenter);
        Images[i]->setStyleSheet(QStringLiteral("background:#fff8d0; color:#503000; border:1px solid #c0a040;"));
        // Without tracking, Qt reports moves only while a mouse button is held. The labels cover
        // the panel, so the filter has to sit on them to notice the pointer.
        Images[i]->setMouseTracking(true);
        Images[i]->installEventFilter(this);
        stack->addWidget(Images[i]);
    }
    // The three instruction labels carry the texts the language file translates; the pictures show them.
    for (const auto& [name, tag] : {std::pair{"Label1", 81001}, std::pair{"Label2", 81002}, std::pair{"Label3", 81003}})
        Ui::NewLabel(this, name, tag)->hide();
    BitBtn1 =
        Ui::Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), CaptureText(kSendId, kSend), this),
                  "BitBtn1");
    BitBtn2 = Ui::Named(
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), CaptureText(kCancelId, kCancel), this),
        "BitBtn2");
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pictures, 1);
    layout->addLayout(buttons);

    Timer1 = Ui::Named(new QTimer(this), "Timer1");
    Timer1->setInterval(kStepAsideDelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TScreenCaptureTipForm::Timer1Timer);
    // The callback is looked up at the click, so it may be set after construction; with none set
    // the click does nothing.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (onSend_)
            onSend_();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (onCancel_)
            onCancel_();
    });
}

void TScreenCaptureTipForm::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TScreenCaptureTipForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    // Set after the form's translation, so that the capture window's wording has the last word on
    // both buttons.
    BitBtn1->setText(CaptureText(kSendId, kSend));
    BitBtn2->setText(CaptureText(kCancelId, kCancel));
    const int language = Language::InterfaceLanguage();
    // A language outside 0 to 3 gets the first picture: 2 shows Image_JPN, while -1 or 4 shows
    // Image_CHS.
    const int picture = language >= 0 && language < 4 ? kPictureOfLanguage[language] : 0;
    static_cast<QStackedLayout*>(Images[0]->parentWidget()->layout())->setCurrentIndex(picture);
    // Every show hides the send button again, so ShowSendButton(true) has to come after the show
    // to last.
    ShowSendButton(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

void TScreenCaptureTipForm::ShowSendButton(bool shown)
{
    BitBtn1->setVisible(shown);
}

bool TScreenCaptureTipForm::SendButtonShown() const
{
    // Asks about the button's own state: true even while the panel itself is hidden, when
    // isVisible would say false.
    return BitBtn1->isVisibleTo(this);
}

void TScreenCaptureTipForm::Timer1Timer()
{
    Timer1->stop();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->availableGeometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1. On a desktop from 0
    // with width 1920, right() is 1919 and the 300 pixel panel moves to x = 1620. The height on
    // the screen stays.
    move(side_ == 0 ? desktop.right() + 1 - width() : desktop.left(), y());
    side_ = 1 - side_;
}

bool TScreenCaptureTipForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // Over a button the pending move is dropped, or the panel would slip away from under a
        // click.
        if (watched == BitBtn1 || watched == BitBtn2)
            Timer1->stop();
        else if (!Timer1->isActive())
            Timer1->start();
    }
    // The event is only watched, not consumed, so the buttons still get their hover and clicks.
    return QWidget::eventFilter(watched, event);
}

} // namespace Kelmaride::Quorlex
