/*
 * Runs the options dialog with its four tab pages and moves its values in and out as one
 * OptionSettings. On show, FormShow reads the settings and ShowSettings spreads them over the
 * controls; OK gathers them with SettingsOnScreen, checks, applies and saves them, and closes. The
 * notification page edits rows_, a working copy of the alert list, and its handlers write each
 * change into the selected row at once. A proxy test runs beside this: its result comes back as a
 * message to handle_ and ends the state that SetTesting began.
 */
#include "ui/options/unitoptionform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/functions.h"
#include "app/hotkeyconfig2.h"
#include "app/loger.h"
#include "app/proxyconfig.h"
#include "app/quorlexbuilder.h"
#include "app/serverconfig.h"
#include "comm/threads/proxytester.h"
#include "comm/threads/threadmessages.h"
#include "platform/autostart.h"
#include "platform/messagebox.h"
#include "platform/modalresult.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"
#include "ui/login/proxypanel.h"
#include "ui/options/notice.h"
#include "ui/web/unitwebpageframe.h"

namespace Kelmaride::Quorlex {

namespace {

using Ui::Named;

constexpr int kMaxTextLength = 50;
constexpr int kMinAutoAwayMinutes = 1;
// Wider than the 30 minutes allowed, so a number such as 45 can be entered and is then answered
// with a notice on OK; a maximum of 30 would block the entry without a word.
constexpr int kMaxSpinMinutes = 10000;
constexpr int kCtrlKey = 17;
constexpr int kAltKey = 18;
constexpr char kMediaFolder[] = "Media";

QString Text(int id, const char16_t* builtIn)
{
    return QString::fromStdU16String(Language::UserText(id, builtIn));
}

// Entry i is the letter 'A' + i. SettingsOnScreen turns a combo index back into a letter by that
// sum, so the list has to stay complete and in order.
QStringList Letters()
{
    QStringList letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        letters << QString(QChar(letter));
    return letters;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, int tag, const QString& text)
{
    return Named(new QCheckBox(text, parent), name, tag);
}

} // namespace

// Builds pages and connections but loads no settings; those come with FormShow. hotKey may be
// null: the maximise-window key then shows no choice and OK leaves it alone.
TOptionForm::TOptionForm(QWidget* owner, HotKeyConfig2* hotKey) : QDialog(owner), hotKey_(hotKey)
{
    Ui::SetComponent(this, "OptionForm", 78000);
    setWindowTitle(QStringLiteral("选项"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // The proxy page.
    auto* proxyPage = Named(new QWidget, "TabSheet1", 78001);
    proxy_ = std::make_unique<ProxyPanel>(
        proxyPage, ProxyPanel::Tags{78121, 78002, 78003, 78004, 78005, 78006, 78007, 78008, 78009},
        ProxyPanel::Shape::OneColumn, kMaxTextLength);
    // Has to come before the panel and proxy control members are used: nothing else in this
    // constructor gives them a value, and both the layout loop and the connections below read
    // them.
    proxy_->NameIn(*this);
    auto* proxyLayout = new QVBoxLayout(proxyPage);
    for (QWidget* panel : {Panel_ProxyType, Panel_IE, Panel_Http})
        proxyLayout->addWidget(panel);
    proxyLayout->addStretch();

    // The notification page.
    auto* alertPage = Named(new QWidget, "TabSheet2", 78010);
    ListBox1 = Named(new QListWidget(alertPage), "ListBox1");
    CheckBox9 = NewCheck(alertPage, "CheckBox9", 78013, QString());
    ComboBox1 = Named(new QComboBox(alertPage), "ComboBox1", 78111);
    // The entries stand in the order of SoundChoice (None 0, BuiltIn 1, File 2), because the combo
    // index is converted to and from that enum directly.
    ComboBox1->addItems({QStringLiteral("无"), QStringLiteral("系统默认声音提示"), QStringLiteral("自定义声音(wav文件)提示")});
    Button4 = Named(new QPushButton(QStringLiteral("试听"), alertPage), "Button4", 78014);
    Panel1 = Named(new QWidget(alertPage), "Panel1", 78012);
    Edit1 = Named(new QLineEdit(Panel1), "Edit1");
    Edit1->setReadOnly(true);
    Button3 = Named(new QPushButton(QStringLiteral("浏览"), Panel1), "Button3");
    auto* fileRow = new QHBoxLayout(Panel1);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(Button3);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(Ui::NewLabel(alertPage, "Label1", 78011, QStringLiteral("声音提示:")));
    soundRow->addWidget(ComboBox1, 1);
    soundRow->addWidget(Button4);
    auto* alertLayout = new QVBoxLayout(alertPage);
    alertLayout->addWidget(ListBox1, 1);
    alertLayout->addWidget(CheckBox9);
    alertLayout->addLayout(soundRow);
    alertLayout->addWidget(Panel1);

    // The hot-key page.
    auto* keyPage = Named(new QWidget, "TabSheet3", 78015);
    RadioButton_QQ = Named(new QRadioButton(QStringLiteral("Ctrl+Enter发送"), keyPage), "RadioButton_QQ", 78019);
    RadioButton_MSN = Named(new QRadioButton(QStringLiteral("Enter发送"), keyPage), "RadioButton_MSN", 78020);
    CheckBox2 = NewCheck(keyPage, "CheckBox2", 78021, QStringLiteral("发送后切换到下一个对话"));
    ComboBox3 = Named(new QComboBox(keyPage), "ComboBox3");
    ComboBox3->addItems(Letters());
    ComboBox2 = Named(new QComboBox(keyPage), "ComboBox2");
    ComboBox2->addItems(Letters());
    ComboBox_Shift = Named(new QComboBox(keyPage), "ComboBox_Shift");
    ComboBox_Shift->addItems({QStringLiteral("CTRL"), QStringLiteral("ALT")});
    ComboBox_Key = Named(new QComboBox(keyPage), "ComboBox_Key");
    ComboBox_Key->addItems(Letters());
    // Hidden and in no layout, but not idle: ShowSettings and SettingsOnScreen use these two boxes
    // to hold the chat-switch key.
    ComboBox_Shift->hide();
    ComboBox_Key->hide();
    auto* keys = new QGridLayout(keyPage);
    keys->addWidget(Ui::NewLabel(keyPage, "Label2", 78017, QStringLiteral("发送快捷键 :")), 0, 0);
    keys->addWidget(RadioButton_QQ, 0, 1);
    keys->addWidget(RadioButton_MSN, 0, 2);
    keys->addWidget(CheckBox2, 1, 1, 1, 2);
    keys->addWidget(Ui::NewLabel(keyPage, "Label14", 78016, QStringLiteral("对话切换快捷键: ")), 2, 0);
    keys->addWidget(Ui::NewLabel(keyPage, "Label15", 0, QStringLiteral("CTRL + ALT +")), 2, 1);
    keys->addWidget(ComboBox3, 2, 2);
    keys->addWidget(Ui::NewLabel(keyPage, "Label13", 78018, QStringLiteral("最大化窗口快捷键: ")), 3, 0);
    keys->addWidget(Ui::NewLabel(keyPage, "Label16", 0, QStringLiteral("CTRL + ALT + ")), 3, 1);
    keys->addWidget(ComboBox2, 3, 2);
    keys->setRowStretch(4, 1);

    // The other settings.
    auto* otherPage = Named(new QWidget, "TabSheet4", 78022);
    CheckBox_AutoRun = NewCheck(otherPage, "CheckBox_AutoRun", 78024, QStringLiteral("当计算机启动时自动运行该程序"));
    // The row reads "[x] [5] minutes ...": its text follows the minutes, so the label carries the row's Tag.
    CheckBox_AutoAway = NewCheck(otherPage, "CheckBox_AutoAway", 0, QString());
    AdvSpinEdit_Time = Named(new QSpinBox(otherPage), "AdvSpinEdit_Time");
    AdvSpinEdit_Time->setRange(kMinAutoAwayMinutes, kMaxSpinMinutes);
    AdvSpinEdit_Time->setValue(5);
    CheckBox3 = NewCheck(otherPage, "CheckBox3", 78028, QStringLiteral("关闭评估下拉框提示"));
    CheckBox1 = NewCheck(otherPage, "CheckBox1", 78027, QStringLiteral("等待评估下拉框在有待评估消息时闪烁"));
    CheckBox4 = NewCheck(otherPage, "CheckBox4", 78029, QStringLiteral("可同时登录多个客户端"));
    CheckBox_ViewInstantTyping = NewCheck(otherPage, "CheckBox_ViewInstantTyping", 78124,
                                          QStringLiteral("对话接通后即时查看访客正在输入的内容"));
    CheckBox5 = NewCheck(otherPage, "CheckBox5", 78030, QStringLiteral("关闭常用语即时查询功能"));
    // Neither visible nor usable, but it carries closeSearchFaq from the settings back to them on
    // OK.
    CheckBox5->setEnabled(false);
    CheckBox5->hide();
    CheckBox_AutoBusy = NewCheck(otherPage, "CheckBox_AutoBusy", 78025, QString());
    CheckBox_AutoBusy->hide();
    auto* awayRow = new QHBoxLayout;
    awayRow->addWidget(CheckBox_AutoAway);
    awayRow->addWidget(AdvSpinEdit_Time);
    awayRow->addWidget(Ui::NewLabel(otherPage, "Label10", 78023, QStringLiteral("分钟无操作后我的状态变为离开")), 1);
    auto* other = new QVBoxLayout(otherPage);
    other->addWidget(CheckBox_AutoRun);
    other->addLayout(awayRow);
    for (QWidget* box : {CheckBox3, CheckBox1, CheckBox4, CheckBox_ViewInstantTyping})
        other->addWidget(box);
    other->addStretch();

    // addTab takes ownership of the pages, which were made without a parent. The proxy page has to
    // stay at index 0, as FormShow opens the dialog there and Button1Click goes there after a
    // refused port.
    PageControl1->addTab(proxyPage, QStringLiteral("代理设置"));
    PageControl1->addTab(alertPage, QStringLiteral("通知设置"));
    PageControl1->addTab(keyPage, QStringLiteral("快捷键设置"));
    PageControl1->addTab(otherPage, QStringLiteral("其它"));

    Button1 = Named(new QPushButton(QStringLiteral("确定"), this), "Button1", 78033);
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("取消"), this), "Button2", 78034);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(460, 380);

    connect(Button1, &QPushButton::clicked, this, &TOptionForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOptionForm::Button2Click);
    // The setters that ShowSettings uses do not emit activated, clicked or textEdited, so filling
    // the controls is not taken for an edit. currentRowChanged differs: it also fires for changes
    // made in code.
    connect(ComboBox_ProxyType, &QComboBox::activated, this, &TOptionForm::ComboBox_ProxyTypeChange);
    connect(Button_Setting, &QPushButton::clicked, this, &TOptionForm::Button_SettingClick);
    connect(Button_Test, &QPushButton::clicked, this, &TOptionForm::Button_TestClick);
    connect(ListBox1, &QListWidget::itemClicked, this, &TOptionForm::ListBox1Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(CheckBox9, &QCheckBox::clicked, this, &TOptionForm::CheckBox9Click);
    connect(ComboBox1, &QComboBox::activated, this, &TOptionForm::ComboBox1Change);
    connect(Edit1, &QLineEdit::textEdited, this, &TOptionForm::Edit1Change);
    connect(Button3, &QPushButton::clicked, this, &TOptionForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TOptionForm::Button4Click);
    connect(CheckBox_AutoAway, &QCheckBox::clicked, this, &TOptionForm::CheckBox_AutoAwayClick);
    connect(CheckBox3, &QCheckBox::clicked, this, &TOptionForm::CheckBox3Click);

    chooseWaveFile_ = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), folder, QStringLiteral("(*.WAV) (*.wav *.WAV)"));
    };
    // The handle has to exist before the tester gets it as its target. It hangs on the user
    // interface queue, so the result is handled there, where widgets may be touched.
    handle_ = Platform::CreateWindowHandle(*Platform::UiQueue(),
                                           [this](Platform::Message& message) { return WMAsyDelegate(message); });
    proxyTester_ = std::make_unique<ProxyTester>();
    proxyTester_->SetOnProxyTestDone(ProxyTester::PostingTo(handle_));
}

TOptionForm::~TOptionForm()
{
    // From here no test reports; one that reported already finds no window, and its record is freed.
    proxyTester_.reset();
    Platform::DestroyWindowHandle(handle_);
    // Takes back the wait cursor if the dialog is destroyed during a test; without a test it does
    // nothing.
    SetTesting(false);
}

// Gives mrCancel whatever ended the dialog, OK included, so the result does not tell a caller
// whether settings were changed.
int TOptionForm::ShowModal()
{
    exec();
    return Platform::mrCancel;
}

void TOptionForm::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring): what the operator changed stays.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// The settings go in after the translation, because ShowSettings sets texts of its own, such as
// the caption of CheckBox9, which the translation could replace.
void TOptionForm::FormShow()
{
    PageControl1->setCurrentIndex(0);
    Language::TranslateToAppLanguage(this);
    ShowSettings(OptionSettings::Read());
}

void TOptionForm::ShowSettings(const OptionSettings& s)
{
    proxy_->Fill(s.proxy);
    UpdateMenuItem(static_cast<int>(proxy_->ModeOfChosenType()));
    CheckBox_AutoRun->setChecked(s.autoRun);
    (s.ctrlEnterSends ? RadioButton_QQ : RadioButton_MSN)->setChecked(true);
    if (s.chatShift == kCtrlKey || s.chatShift == kAltKey)
        ComboBox_Shift->setCurrentIndex(s.chatShift == kCtrlKey ? 0 : 1);
    ComboBox_Key->setCurrentIndex(s.chatKeyIndex);
    CheckBox_AutoAway->setChecked(s.autoAway);
    AdvSpinEdit_Time->setValue(s.autoAwayMinutes);
    AdvSpinEdit_Time->setEnabled(s.autoAway);
    CheckBox_ViewInstantTyping->setChecked(s.viewInstantTyping);

    // Assigned before the list is rebuilt, since clearing and selecting fire currentRowChanged,
    // whose handler looks into rows_.
    rows_ = s.alerts;
    ListBox1->clear();
    for (const AlertItem& row : rows_) {
        for (const AlertRowCaption& caption : kAlertRows) {
            // The position in the list has to equal the index in rows_, which SelectedRow relies
            // on. That holds while each kind has exactly one entry in kAlertRows; a kind with none
            // would add no line and shift those after it.
            if (caption.kind == row.kind)
                ListBox1->addItem(Text(caption.textId, caption.caption));
        }
    }
    ListBox1->setCurrentRow(0);
    ListBox1Click();

    // An index of -1 shows no choice. It stands for a null hot-key object or a key that is not in
    // the list, and Button1Click then sets no hot key.
    ComboBox2->setCurrentIndex(hotKey_ != nullptr ? ComboBox2->findText(QString::fromStdString(hotKey_->GetKey())) : -1);
    ComboBox3->setCurrentIndex(s.chatRotationKey != 0 ? ComboBox3->findText(QString(QChar(s.chatRotationKey))) : -1);
    CheckBox1->setChecked(s.splashWaitEvalueBox);
    CheckBox3->setChecked(s.closeEvalueWnd);
    CheckBox1->setEnabled(!s.closeEvalueWnd);
    CheckBox2->setChecked(s.shiftAfterSendMsg);
    CheckBox4->setChecked(s.multi);
    CheckBox5->setChecked(s.closeSearchFaq);
}

// The counterpart of ShowSettings: a field added to one has to be added to the other, or OK would
// write the default from OptionSettings over the stored value.
OptionSettings TOptionForm::SettingsOnScreen() const
{
    OptionSettings s;
    s.proxy = proxy_->Typed();
    s.autoRun = CheckBox_AutoRun->isChecked();
    s.ctrlEnterSends = RadioButton_QQ->isChecked();
    if (ComboBox_Shift->currentIndex() >= 0)
        s.chatShift = ComboBox_Shift->currentIndex() == 0 ? kCtrlKey : kAltKey;
    s.chatKeyIndex = ComboBox_Key->currentIndex();
    s.autoAway = CheckBox_AutoAway->isChecked();
    s.autoAwayMinutes = AdvSpinEdit_Time->value();
    s.viewInstantTyping = CheckBox_ViewInstantTyping->isChecked();
    s.alerts = rows_;
    // Index 2 gives 'A' + 2 = 'C'; no choice (-1) gives 0, which stands for no key.
    s.chatRotationKey = ComboBox3->currentIndex() >= 0 ? static_cast<char>('A' + ComboBox3->currentIndex()) : 0;
    s.splashWaitEvalueBox = CheckBox1->isChecked();
    s.closeEvalueWnd = CheckBox3->isChecked();
    s.shiftAfterSendMsg = CheckBox2->isChecked();
    s.multi = CheckBox4->isChecked();
    s.closeSearchFaq = CheckBox5->isChecked();
    return s;
}

// Check comes first, so a refusal leaves the settings untouched and the dialog open. Apply then
// has to precede SaveAll, which would otherwise store the old values. An exception from the hot
// key and a failure text from the autostart are logged and do not stop the rest.
void TOptionForm::Button1Click()
{
    const OptionSettings settings = SettingsOnScreen();
    switch (settings.Check()) {
    case OptionSettings::Refusal::AutoAwayTime:
        SayNotice(50450, u"自动离开的时间只能在1-30分钟之间。");
        // After 45 was entered the box now holds 30, the highest value allowed, and the operator
        // has to press OK again.
        AdvSpinEdit_Time->setValue(OptionSettings::kMaxAutoAwayMinutes);
        return;
    case OptionSettings::Refusal::ProxyPort:
        PageControl1->setCurrentIndex(0);
        SayNotice(50089, u"无效的代理服务器端口！");
        return;
    case OptionSettings::Refusal::None: break;
    }
    settings.Apply();
    auto& log = QuorlexBuilder::GetInstance().GetLoger();
    if (hotKey_ != nullptr && ComboBox2->currentIndex() >= 0) {
        try {
            hotKey_->SetHotKey("", ComboBox2->currentText().toStdString());
        } catch (const std::exception& error) {
            log.Warn("TOptionForm::Button1Click", error.what());
        }
    }
    AppConfig::SaveAll();
    // The views' proxy is the whole application's: it follows the new settings at once.
    ApplyServerPageProxy();
    const std::string failure = Platform::ApplyAutostart(settings.autoRun, Platform::ProgramFile(),
                                                         Platform::AutostartProgramFolder());
    if (!failure.empty())
        log.Warn("TOptionForm::Button1Click", "autostart: " + failure);
    done(Platform::mrCancel);
}

void TOptionForm::Button2Click()
{
    done(Platform::mrCancel);
}

void TOptionForm::UpdateMenuItem(int mode)
{
    proxy_->Show(static_cast<ProxyPanel::Mode>(mode));
}

void TOptionForm::ComboBox_ProxyTypeChange()
{
    UpdateMenuItem(static_cast<int>(proxy_->ModeOfChosenType()));
}

void TOptionForm::Button_SettingClick()
{
    // The system's Internet connection settings exist on Windows only; without them nothing opens.
}

// A refusal means that no test was started, so the controls stay on. Otherwise the result comes as
// a posted message, handled after this method has returned, and so SetTesting(false) follows
// SetTesting(true).
void TOptionForm::Button_TestClick()
{
    if (const std::optional<ProxyRefusal> refusal = proxy_->StartTest(*proxyTester_))
        return SayNotice(refusal->textId, refusal->text);
    SetTesting(true);
}

// Takes only the proxy tester's completion record. dynamic_cast gives null for a null object or
// another type, so the one condition drops foreign messages too.
Platform::LRESULT TOptionForm::WMAsyDelegate(Platform::Message& message)
{
    const auto* record = dynamic_cast<const AsyDelegate*>(message.object.get());
    if (message.message != WM_ASYDELEGATE || record == nullptr || record->name != ProxyTester::kDoneHandlerName)
        return 0;
    if (const auto* args = dynamic_cast<const ProxyTestDoneEventArgs*>(record->args.get()))
        OnProxyTestDoneImpl(*args);
    return 0;
}

void TOptionForm::OnProxyTestDoneImpl(const ProxyTestDoneEventArgs& args)
{
    if (args.ok)
        SayNotice(50079, u"代理服务器工作正常！");
    else
        SayNotice(50080, u"无法通过代理服务器连接到Quorlex服务器！");
    SetTesting(false);
}

// OK is switched off with the proxy type and test button, so no settings are taken during a test;
// Button2 stays on. Returning early on an unchanged state pairs each override cursor with one
// restore, as the application keeps them on a stack.
void TOptionForm::SetTesting(bool testing)
{
    if (testing == testing_)
        return;
    testing_ = testing;
    for (QWidget* control :
         {static_cast<QWidget*>(ComboBox_ProxyType), static_cast<QWidget*>(Button_Test), static_cast<QWidget*>(Button1)})
        control->setEnabled(!testing);
    if (testing)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Gives a pointer into rows_, or null when nothing is selected (row -1). It holds only until rows_
// is next assigned, so callers use it at once and do not keep it.
AlertItem* TOptionForm::SelectedRow()
{
    const int row = ListBox1->currentRow();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
}

// The wording follows the check state, so this has to run after each change of CheckBox9, whether
// by the operator or from code.
void TOptionForm::ShowPopupCaption()
{
    CheckBox9->setText(CheckBox9->isChecked() ? Text(50093, u"弹出通知窗口（屏幕右下角会弹出提示框）")
                                              : Text(50094, u"弹出通知窗口（不会弹出消息提示框）"));
}

void TOptionForm::ListBox1Click()
{
    const AlertItem* row = SelectedRow();
    if (row == nullptr)
        return;
    CheckBox9->setChecked(row->popup);
    ShowPopupCaption();
    const int choice = SoundChoiceOf(row->sound);
    if (choice < 0)
        return;
    ComboBox1->setCurrentIndex(choice);
    Panel1->setVisible(choice == static_cast<int>(SoundChoice::File));
    Button4->setEnabled(choice != static_cast<int>(SoundChoice::None));
    // The path begins after the 13 characters of the prefix: "AudioType=2__C:/a.wav" puts
    // "C:/a.wav" into Edit1.
    if (choice == static_cast<int>(SoundChoice::File))
        Edit1->setText(QString::fromStdString(row->sound.substr(kSoundPrefixLength)));
}

void TOptionForm::CheckBox9Click()
{
    if (AlertItem* row = SelectedRow())
        row->popup = CheckBox9->isChecked();
    ShowPopupCaption();
}

void TOptionForm::ComboBox1Change()
{
    AlertItem* row = SelectedRow();
    if (row == nullptr)
        return;
    const auto choice = static_cast<SoundChoice>(std::max(0, ComboBox1->currentIndex()));
    row->sound = SoundLine(choice, row->kind, Edit1->text().toStdString());
    Panel1->setVisible(choice == SoundChoice::File);
    Button4->setEnabled(choice != SoundChoice::None);
    // A file choice leads straight on to the file dialog. The row already has a file line with the
    // path in Edit1, and that stays if the dialog is cancelled.
    if (choice == SoundChoice::File)
        Button3Click();
}

void TOptionForm::Edit1Change()
{
    if (AlertItem* row = SelectedRow())
        row->sound = SoundLine(SoundChoice::File, row->kind, Edit1->text().toStdString());
}

void TOptionForm::Button3Click()
{
    const QString chosen = chooseWaveFile_(QString::fromStdString(Platform::ResolvePath(kMediaFolder)));
    if (chosen.isEmpty())
        return;
    Edit1->setText(chosen);
    // setText does not emit textEdited, so the new path reaches the row through this call.
    Edit1Change();
}

// Plays what the row holds and does not read the controls, which works because each edit is
// written to the row at once.
void TOptionForm::Button4Click()
{
    if (const AlertItem* row = SelectedRow())
        PlayAlertSound(row->sound);
}

void TOptionForm::CheckBox_AutoAwayClick()
{
    AdvSpinEdit_Time->setEnabled(CheckBox_AutoAway->isChecked());
}

// Ticking CheckBox3 unticks and locks CheckBox1; unticking it ticks and frees CheckBox1 again.
// ShowSettings differs: it shows both stored values and applies just the lock.
void TOptionForm::CheckBox3Click()
{
    CheckBox1->setChecked(!CheckBox3->isChecked());
    CheckBox1->setEnabled(!CheckBox3->isChecked());
}

} // namespace Kelmaride::Quorlex
