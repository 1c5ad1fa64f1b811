#include "ui/chat/frmenddialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char16_t kSection[] = u"EndDialog";
constexpr int kIconSizePx = 32;
constexpr int kQuestionWidthPx = 280;
// A question naming a visitor with a very long name is cut here rather than grow past the screen.
constexpr int kQuestionMostLines = 12;
constexpr int kButtonWidthPx = 90;
constexpr int kModeBelowZeroAnswer = -1;

using Ui::Named;

// A text of the dialog's own section; the built-in one while there is no language object.
QString SectionText(int id, const char16_t* builtIn)
{
    Language::AppLanguage* language = Language::TheAppLanguage;
    return QString::fromStdU16String(language != nullptr ? language->ReadIniString(id, kSection, builtIn) : builtIn);
}

QString UserText(int id, const char16_t* builtIn)
{
    return QString::fromStdU16String(Language::UserText(id, builtIn));
}

// The callers break lines with "\r" as the class library's labels did; a Qt label breaks at "\n".
QString LabelText(const std::string& text)
{
    QString label = QString::fromStdString(text);
    label.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    label.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, int tag, const QString& text)
{
    auto* button = Named(new QPushButton(text, parent), name, tag);
    button->setMinimumWidth(kButtonWidthPx);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TEndDialog::TEndDialog(QWidget* owner) : QDialog(owner)
{
    Ui::SetComponent(this, "EndDialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Image1 = Ui::NewLabel(this, "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSizePx, kIconSizePx));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Label1 = Ui::NewLabel(this, "Label1");
    Label1->setWordWrap(true);
    Label1->setFixedWidth(kQuestionWidthPx);
    Label1->setMaximumHeight(Label1->fontMetrics().lineSpacing() * kQuestionMostLines);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Button1 = NewButton(this, "Button1", 71002, QStringLiteral("立即评估"));
    Panel1 = Named(new QWidget(this), "Panel1");
    Button2 = NewButton(Panel1, "Button2", 0, QString());
    Button3 = NewButton(Panel1, "Button3", 71003, QStringLiteral("取消"));
    Button3->setDefault(true);
    auto* panelButtons = new QHBoxLayout(Panel1);
    panelButtons->setContentsMargins(0, 0, 0, 0);
    panelButtons->addWidget(Button2);
    panelButtons->addWidget(Button3);

    Panel4 = Named(new QWidget(this), "Panel4");
    CheckBox1 = Named(new QCheckBox(Panel4), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox1->hide();
    auto* checkRow = new QHBoxLayout(Panel4);
    checkRow->setContentsMargins(kIconSizePx, 0, 0, 0);
    checkRow->addWidget(CheckBox1);
    checkRow->addStretch();
    Panel4->hide();

    auto* question = new QHBoxLayout;
    question->addWidget(Image1, 0, Qt::AlignTop);
    question->addSpacing(8);
    question->addWidget(Label1, 1);
    // The stretches keep the shown buttons centred whichever of them are hidden.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Panel1);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    // The height follows the questionnaire panel, shown in one mode only.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(question);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addWidget(Panel4);

    connect(Button1, &QPushButton::clicked, this, &TEndDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TEndDialog::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TEndDialog::Button3Click);
}

int TEndDialog::Execute(const std::string& text, const std::string& caption, int mode, bool questionnairePushed)
{
    if (mode < 0)
        return kModeBelowZeroAnswer;
    const bool endChat = mode == kModeEndChat;
    if (endChat) {
        CheckBox1->show();
        Button2->setText(SectionText(71004, u"立即中止"));
        // A questionnaire goes to a visitor once per chat.
        CheckBox1->setEnabled(!questionnairePushed);
        if (questionnairePushed) {
            CheckBox1->setText(UserText(50033, u"您已推送过调查表了！"));
            CheckBox1->setChecked(false);
        } else {
            CheckBox1->setText(UserText(50032, u"关闭的同时推送调查表"));
            CheckBox1->setChecked(questionnaireRemembered_);
        }
    } else {
        Button2->setText(SectionText(71001, u"立即退出"));
        // The quit dialogs leave the box as designed; their close stores it as ticked.
        CheckBox1->hide();
        CheckBox1->setEnabled(true);
        CheckBox1->setChecked(true);
    }
    Panel4->setVisible(endChat);
    caption_ = Ui::TitleText(QString::fromStdString(caption));
    setWindowTitle(caption_);
    Label1->setText(LabelText(text));
    Button1->setVisible(mode == kModeQuitWithEvaluations);

    answer_ = kAnswerCancel;
    RunModal();
    if (endChat && answer_ == kAnswerNow && CheckBox1->isChecked())
        answer_ = kAnswerEvaluate;
    return answer_;
}

int TEndDialog::RunModal()
{
    return exec();
}

void TEndDialog::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system's (restoring); the form is already set up.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TEndDialog::FormShow()
{
    if (Language::TheAppLanguage == nullptr)
        return;
    Language::TranslateForm(*Language::TheAppLanguage, this, kSection);
    // The form has no Tag and hence no caption of its own in the language file: outside Simplified
    // Chinese the translation would leave it blank.
    setWindowTitle(caption_);
}

void TEndDialog::FormClose()
{
    questionnaireRemembered_ = CheckBox1->isChecked();
}

void TEndDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TEndDialog::Button1Click()
{
    answer_ = kAnswerEvaluate;
    done(Accepted);
}

void TEndDialog::Button2Click()
{
    answer_ = kAnswerNow;
    done(Accepted);
}

void TEndDialog::Button3Click()
{
    answer_ = kAnswerCancel;
    done(Rejected);
}

} // namespace Kelmaride::Quorlex
