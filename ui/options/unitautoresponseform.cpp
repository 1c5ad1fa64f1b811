/*
 * Edits three automatic behaviours of a chat: accepting a waiting visitor after some seconds,
 * sending a welcome text and replying after a silence. Each show copies the shared
 * AutoResponseConfigurator into the controls through FormShow, and OK copies all of them back in
 * Button1Click and saves. In between the edits live in the widgets alone, so Cancel drops them
 * without touching the configuration. The check box handlers do no more than switch the dependent
 * fields on or off.
 */
#include "ui/options/unitautoresponseform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/autoresponseconfigurator.h"
#include "platform/modalresult.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;
// Upper bounds of the two spin boxes in seconds: five minutes for accepting a chat, ten minutes
// for the reply.
constexpr int kMaxPickSeconds = 300;
constexpr int kMaxReplySeconds = 600;
constexpr int kMaxMemoLength = 500;

// The range starts at 1, and setValue pulls a stored value outside it to the nearest bound: with
// most = 300 a stored 0 shows as 1 and 400 as 300, and OK then saves the number shown.
QSpinBox* NewSeconds(QWidget* parent, const char* name, int most)
{
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(1, most);
    return spin;
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name)
{
    auto* memo = Named(new QPlainTextEdit(parent), name);
    Ui::LimitMemoLength(*memo, kMaxMemoLength);
    return memo;
}

} // namespace

TAutoResponseForm::TAutoResponseForm(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "AutoResponseForm", 64000);
    setWindowTitle(QStringLiteral("自动应答设置"));
    auto* pick = Named(new QGroupBox(QStringLiteral("自动接受设置"), this), "GroupBox1", 64003);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("当访客请求对话超过"), pick), "CheckBox1", 64005);
    AdvSpinEdit1 = NewSeconds(pick, "AdvSpinEdit1", kMaxPickSeconds);
    CheckBox2 = Named(new QCheckBox(QStringLiteral("对话开始后自动发送如下的欢迎信息:"), pick), "CheckBox2", 64006);
    Memo1 = NewMemo(pick, "Memo1");
    auto* pickGrid = new QGridLayout(pick);
    pickGrid->addWidget(CheckBox1, 0, 0);
    pickGrid->addWidget(AdvSpinEdit1, 0, 1);
    pickGrid->addWidget(Ui::NewLabel(pick, "Label1", 64004, QStringLiteral("秒后自动接受该对话(只在联机状态下有效)")), 0, 2);
    pickGrid->addWidget(CheckBox2, 1, 0, 1, 3);
    pickGrid->addWidget(Memo1, 2, 0, 1, 3);

    auto* reply = Named(new QGroupBox(QStringLiteral("自动回复设置"), this), "GroupBox2", 64008);
    CheckBox3 = Named(new QCheckBox(QStringLiteral("访客发送消息"), reply), "CheckBox3", 64011);
    AdvSpinEdit2 = NewSeconds(reply, "AdvSpinEdit2", kMaxReplySeconds);
    Memo2 = NewMemo(reply, "Memo2");
    auto* replyGrid = new QGridLayout(reply);
    replyGrid->addWidget(CheckBox3, 0, 0);
    replyGrid->addWidget(AdvSpinEdit2, 0, 1);
    auto* after = Ui::NewLabel(reply, "Label2", 64009, QStringLiteral("秒后自动回复一条消息给该访客(从访客的最后一条消息开始计时)"));
    after->setWordWrap(true);
    replyGrid->addWidget(after, 0, 2);
    replyGrid->addWidget(Ui::NewLabel(reply, "Label3", 64010, QStringLiteral("自动发送如下的回复信息:")), 1, 0, 1, 3);
    replyGrid->addWidget(Memo2, 2, 0, 1, 3);

    auto* ok = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 64001);
    auto* cancel = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 64002);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pick);
    layout->addWidget(reply);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TAutoResponseForm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Platform::mrCancel); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TAutoResponseForm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TAutoResponseForm::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TAutoResponseForm::CheckBox3Click);
}

int TAutoResponseForm::ShowModal()
{
    return exec();
}

// The fields are refilled from the configuration before the base class handles the show, so text
// left over from a cancelled edit is gone when the dialog opens again.
void TAutoResponseForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TAutoResponseForm::FormShow()
{
    Language::TranslateToAppLanguage(this);
    const AutoResponseConfigurator& config = AppConfig::GetAutoResponseConfigurator();
    CheckBox1->setChecked(config.autoPick);
    AdvSpinEdit1->setValue(config.autoPickTimeout);
    CheckBox2->setChecked(config.autoWelcome);
    Memo1->setPlainText(QString::fromStdString(config.welcome));
    CheckBox3->setChecked(config.autoMessage);
    AdvSpinEdit2->setValue(config.autoMessageTimeout);
    Memo2->setPlainText(QString::fromStdString(config.message));
    // setChecked does not emit clicked, so the handlers connected to that signal have to be called
    // here; without them a field could stay editable beside an unchecked box.
    CheckBox1Click();
    CheckBox2Click();
    CheckBox3Click();
}

// Takes every field, the disabled ones too: with the welcome box unchecked its text is still
// stored and comes back when the dialog is next shown. All members are set before Save, so that
// one call covers them.
void TAutoResponseForm::Button1Click()
{
    AutoResponseConfigurator& config = AppConfig::GetAutoResponseConfigurator();
    config.autoPick = CheckBox1->isChecked();
    config.autoPickTimeout = AdvSpinEdit1->value();
    config.autoWelcome = CheckBox2->isChecked();
    config.welcome = Memo1->toPlainText().toStdString();
    config.autoMessage = CheckBox3->isChecked();
    config.autoMessageTimeout = AdvSpinEdit2->value();
    config.message = Memo2->toPlainText().toStdString();
    config.Save();
    done(Platform::mrOk);
}

void TAutoResponseForm::CheckBox1Click()
{
    AdvSpinEdit1->setEnabled(CheckBox1->isChecked());
}

void TAutoResponseForm::CheckBox2Click()
{
    Memo1->setEnabled(CheckBox2->isChecked());
}

// One box governs both the delay and the text of the reply, so the two fields are switched
// together.
void TAutoResponseForm::CheckBox3Click()
{
    AdvSpinEdit2->setEnabled(CheckBox3->isChecked());
    Memo2->setEnabled(CheckBox3->isChecked());
}

} // namespace Kelmaride::Quorlex
