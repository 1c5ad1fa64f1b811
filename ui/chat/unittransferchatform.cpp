/*
 * Runs the dialog in which an operator picks a colleague and gives a reason for handing over a
 * chat. The constructor builds the widgets once; each show that is not the window system's
 * retranslates them, refills the list from the agent's operators and empties the reason. Both
 * buttons end the dialog through done(), and the getters read the widgets directly. OK depends on
 * a filled list and on chatEnded_, which is never reset.
 */
#include "ui/chat/unittransferchatform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/noticelabel.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr int kReasonLines = 5;
constexpr int kOperatorListWidthPx = 240;

using Ui::Named;

// Hidden operators are offered to administrators only. Any status not named here keeps an operator
// off the list, so a new one must be added to be offered.
bool Listed(const Operator& op, bool iAmAdmin)
{
    switch (op.status) {
    case OPERATOR_STATUS_ONLINE:
    case OPERATOR_STATUS_BUSY:
    case OPERATOR_STATUS_AWAY:
        return true;
    case OPERATOR_STATUS_HIDDEN:
        return iAmAdmin;
    default:
        return false;
    }
}

} // namespace

TTransferChatForm::TTransferChatForm(QWidget* owner) : TTransferChatForm(*TheBusinessAgent, owner) {}

// The agent is kept by reference and read again at each fill, so it must outlive the form.
TTransferChatForm::TTransferChatForm(BusinessAgent& agent, QWidget* owner) : QDialog(owner), agent_(agent)
{
    Ui::SetComponent(this, "TransferChatForm", 84000);
    setWindowTitle(QStringLiteral("传送对话"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Label_Visitor = Ui::NewWrappingLabel(this, "Label_Visitor", kOperatorListWidthPx);
    Label2 = Ui::NewLabel(this, "Label2", 84001, QStringLiteral("传送给:"));
    ComboBox_Operators = Named(new QComboBox(this), "ComboBox_Operators");
    ComboBox_Operators->setMinimumWidth(kOperatorListWidthPx);
    Ui::KeepComboNarrow(*ComboBox_Operators);
    Label2->setBuddy(ComboBox_Operators);
    Label3 = Ui::NewLabel(this, "Label3", 84002, QStringLiteral("理  由:"));
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Five lines of text plus the frame and the document margin on both sides: at a line spacing
    // of 16, a frame of 1 and a margin of 4 that is 80 + 2 + 8 = 90 pixels.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * kReasonLines + 2 * Memo1->frameWidth() +
                          static_cast<int>(2 * Memo1->document()->documentMargin()));
    Label3->setBuddy(Memo1);
    Ui::LimitMemoLength(*Memo1, kMaxTransferReasonLength);

    Label_ChatEnded = Ui::NewNoticeLabel(this, "Label_ChatEnded");
    Label_ChatEnded->hide();

    Button3 = Named(new QPushButton(QStringLiteral("确定"), this), "Button3", 84003);
    Button3->setDefault(true);
    Button4 = Named(new QPushButton(QStringLiteral("取消"), this), "Button4", 84004);

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(ComboBox_Operators, 0, 1);
    fields->addWidget(Label3, 1, 0, Qt::AlignTop);
    fields->addWidget(Memo1, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    // The dialog follows its layout's size hint, so it grows by itself when ChatEnded() shows the
    // hidden notice.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label_Visitor);
    layout->addLayout(fields);
    layout->addWidget(Label_ChatEnded);
    layout->addLayout(buttons);

    connect(Button3, &QPushButton::clicked, this, [this] { done(Platform::mrOk); });
    connect(Button4, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
}

void TTransferChatForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): the list and a typed reason stay.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TTransferChatForm::reject()
{
    // The base version would pass QDialog::Rejected; this gives the same result as the Cancel
    // button.
    done(Platform::mrCancel);
}

void TTransferChatForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    FillOperators();
    Memo1->clear();
}

void TTransferChatForm::FillOperators()
{
    ComboBox_Operators->clear();
    const Operator* me = agent_.GetMyOperator();
    // Without an own operator the user counts as no administrator, and hidden colleagues stay out.
    const bool iAmAdmin = me != nullptr && me->type == OPERATOR_TYPE_ADMIN;
    // Items keep the server ID, not the operator: an operator may leave the map while the dialog runs.
    for (const auto& [serverId, op] : agent_.GetOperators()) {
        if (op.get() == me || !Listed(*op, iAmAdmin))
            continue;
        ComboBox_Operators->addItem(QString::fromStdU16String(op->name), QString::fromStdString(serverId));
    }
    const bool anyone = ComboBox_Operators->count() > 0;
    ComboBox_Operators->setCurrentIndex(anyone ? 0 : -1);
    // With nobody to hand the chat to, only cancelling is left.
    Button3->setEnabled(anyone && !chatEnded_);
}

void TTransferChatForm::SetVisitorName(const std::u16string& name)
{
    Label_Visitor->setText(QString::fromStdU16String(
        Language::AppLanguage::GetStringFormat(Language::UserText(50643, u"传送与访客(0)的对话"), name)));
}

void TTransferChatForm::ChatEnded()
{
    // Set for good: a refill on a later show reads it and leaves OK disabled even with operators
    // listed.
    chatEnded_ = true;
    Label_ChatEnded->setText(QString::fromStdU16String(ChatEndedText()));
    Label_ChatEnded->show();
    Button3->setEnabled(false);
}

std::u16string TTransferChatForm::ChatEndedText()
{
    return Language::UserText(50520, u"与该访客的对话已经结束，无法再传送。");
}

std::string TTransferChatForm::GetOperatorId() const
{
    const int index = ComboBox_Operators->currentIndex();
    // An empty combo box has index -1, for which there is no item data to read.
    return index < 0 ? std::string() : ComboBox_Operators->itemData(index).toString().toStdString();
}

std::string TTransferChatForm::GetReason() const
{
    // The memo's limit counts UTF-16 units but this string is UTF-8: 100 common Chinese characters
    // come to 300 bytes. A reason of blanks only comes back empty.
    return Platform::Trim(Memo1->toPlainText().toStdString());
}

} // namespace Kelmaride::Quorlex
