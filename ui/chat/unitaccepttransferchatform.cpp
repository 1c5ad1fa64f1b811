/*
 * Builds and runs the dialog that answers an offered chat. The caller fills in the requester's
 * reason, runs the dialog and reads the getters, which take their values straight from the
 * widgets. Switching the radio buttons swaps the accept and refuse panels, and a show that is not
 * spontaneous translates the form and empties the refusal reason. OfferWithdrawn can arrive while
 * the dialog is open and blocks the only way to mrOk.
 */
#include "ui/chat/unitaccepttransferchatform.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "ui/chat/unittransferchatform.h"
#include "ui/common/components.h"
#include "ui/common/noticelabel.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kFormWidthPx = 340;
constexpr int kTransferReasonLines = 4;
constexpr int kRefuseReasonLines = 3;

using Ui::Named;

// Makes a memo exactly the given number of text lines high by adding the frame and the document
// margin on both sides. With a line spacing of 16, a frame of 1 and a margin of 4, four lines give
// 64 + 2 + 8 = 74 pixels.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int lines)
{
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 2 * memo->frameWidth() +
                         static_cast<int>(2 * memo->document()->documentMargin()));
    return memo;
}

} // namespace

TAcceptTransferChatForm::TAcceptTransferChatForm(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "AcceptTransferChatForm", 62000);
    setWindowTitle(QStringLiteral("响应传送"));
    // A title bar without a system menu or close box: the answer is given by the buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = Ui::NewLabel(this, "Label1", 62003, QStringLiteral("对方请求理由:"));
    Memo_TransferReason = NewMemo(this, "Memo_TransferReason", kTransferReasonLines);
    Memo_TransferReason->setReadOnly(true);
    Label1->setBuddy(Memo_TransferReason);

    RadioButton_Accept = Named(new QRadioButton(QStringLiteral("接受"), this), "RadioButton_Accept", 62004);
    // Checked before the toggled signals are connected, so RadioButton_AcceptClick does not run
    // for it; the refuse panel is therefore hidden by hand below.
    RadioButton_Accept->setChecked(true);
    RadioButton_Refuse = Named(new QRadioButton(QStringLiteral("拒绝"), this), "RadioButton_Refuse", 62005);

    // The two option panels take turns in one place, which keeps the size of the larger.
    auto* options = new QWidget(this);
    ScrollBox_Accept = Named(new QWidget(options), "ScrollBox_Accept");
    CheckBox_IsViewMsg =
        Named(new QCheckBox(QStringLiteral("查看已有对话记录"), ScrollBox_Accept), "CheckBox_IsViewMsg", 62001);
    CheckBox_IsViewMsg->setChecked(true);
    auto* acceptLayout = new QVBoxLayout(ScrollBox_Accept);
    acceptLayout->setContentsMargins(0, 0, 0, 0);
    acceptLayout->addWidget(CheckBox_IsViewMsg);
    acceptLayout->addStretch();

    ScrollBox_Refuse = Named(new QWidget(options), "ScrollBox_Refuse");
    Label2 = Ui::NewLabel(ScrollBox_Refuse, "Label2", 62002, QStringLiteral("拒绝理由:"));
    Memo_RefuseReason = NewMemo(ScrollBox_Refuse, "Memo_RefuseReason", kRefuseReasonLines);
    Label2->setBuddy(Memo_RefuseReason);
    Ui::LimitMemoLength(*Memo_RefuseReason, kMaxTransferReasonLength);
    auto* refuseLayout = new QVBoxLayout(ScrollBox_Refuse);
    refuseLayout->setContentsMargins(0, 0, 0, 0);
    refuseLayout->addWidget(Label2);
    refuseLayout->addWidget(Memo_RefuseReason);
    ScrollBox_Refuse->hide();

    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(ScrollBox_Accept, 0, 0);
    optionsLayout->addWidget(ScrollBox_Refuse, 0, 0);
    // A hidden widget takes no room in a layout, so the larger height is reserved here. Without it
    // the dialog, which follows its layout's size, would jump whenever the answer is switched.
    options->setMinimumHeight(std::max(ScrollBox_Accept->sizeHint().height(), ScrollBox_Refuse->sizeHint().height()));

    Label_OfferWithdrawn = Ui::NewNoticeLabel(this, "Label_OfferWithdrawn");
    Label_OfferWithdrawn->hide();

    Button1 = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 62006);
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 62007);

    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioButton_Accept);
    radios->addWidget(RadioButton_Refuse);
    radios->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    // The window keeps to the layout's size hint, so it grows by itself when the withdrawn notice
    // appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(Memo_TransferReason);
    layout->addLayout(radios);
    layout->addWidget(options);
    layout->addWidget(Label_OfferWithdrawn);
    layout->addLayout(buttons);
    Memo_TransferReason->setFixedWidth(kFormWidthPx);

    // toggled fires for both buttons at each switch, hence the test for the one that became
    // checked. Unlike clicked, it also follows a setChecked from code.
    connect(RadioButton_Accept, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton_AcceptClick();
    });
    connect(RadioButton_Refuse, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton_RefuseClick();
    });
    // Ends with the mr codes rather than through accept(), whose result would be
    // QDialog::Accepted.
    connect(Button1, &QPushButton::clicked, this, [this] { done(Platform::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
}

void TAcceptTransferChatForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): a typed reason stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// QDialog's own reject would end with QDialog::Rejected; this way Escape gives the same result as
// the Cancel button.
void TAcceptTransferChatForm::reject()
{
    done(Platform::mrCancel);
}

// Only the refusal reason is reset. The requester's reason, the chosen answer and the tick stay,
// so SetTransferReason may be called before the show.
void TAcceptTransferChatForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    Memo_RefuseReason->clear();
}

// Nothing sets the flag back or enables Button1 again, so the form stays withdrawn from here on,
// even over a later show.
void TAcceptTransferChatForm::OfferWithdrawn()
{
    offerWithdrawn_ = true;
    Label_OfferWithdrawn->setText(QString::fromStdU16String(OfferWithdrawnText()));
    Label_OfferWithdrawn->show();
    // Button1 alone ends the dialog with mrOk, so disabling it leaves just the ways that cancel.
    Button1->setEnabled(false);
}

// Static, so a caller can give the same message without a dialog.
std::u16string TAcceptTransferChatForm::OfferWithdrawnText()
{
    return Language::UserText(50530, u"该对话传送请求已被撤回，无法再响应。");
}

void TAcceptTransferChatForm::SetTransferReason(const std::string& text)
{
    // Set as plain text, so markup in the reason is displayed literally instead of being rendered.
    Memo_TransferReason->setPlainText(QString::fromStdString(text));
}

// The two radio buttons share a parent and so exclude each other: false means the refusal is
// chosen.
bool TAcceptTransferChatForm::IsAccept() const
{
    return RadioButton_Accept->isChecked();
}

// Reports the tick even when the refusal is chosen and its panel is hidden, so check IsAccept
// first.
bool TAcceptTransferChatForm::IsViewMsg() const
{
    return CheckBox_IsViewMsg->isChecked();
}

// A reason of nothing but spaces comes back empty. The text is returned whichever answer is
// chosen, including one typed before switching back to accept.
std::string TAcceptTransferChatForm::GetRefuseReason() const
{
    return Platform::Trim(Memo_RefuseReason->toPlainText().toStdString());
}

void TAcceptTransferChatForm::RadioButton_AcceptClick()
{
    // Matters when the method is called directly: the change fires toggled, which enters this
    // method once more, and there setChecked changes nothing, so it ends.
    RadioButton_Accept->setChecked(true);
    ScrollBox_Accept->show();
    ScrollBox_Refuse->hide();
}

void TAcceptTransferChatForm::RadioButton_RefuseClick()
{
    RadioButton_Refuse->setChecked(true);
    ScrollBox_Accept->hide();
    ScrollBox_Refuse->show();
}

} // namespace Kelmaride::Quorlex
