/*
 * Shows a one-window dialog that moves from a welcome page to the result of an update check.
 * StartClick hands the check to the TWebUpdate set beforehand, and ShowResult later turns its
 * result into text and button states on the UI thread. The offer itself is not kept here: both
 * ShowResult and GetUpdateClick read it from the update component's Description().
 */
#include "ui/update/webupdatewizard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/shellopen.h"
#include "ui/common/components.h"
#include "ui/common/elidinglabel.h"
#include "ui/update/webupdate.h"

namespace Kelmaride::Quorlex {

namespace {

// The skin leaves this window alone.
constexpr int kUnskinnedTag = 99;
// ShellOpen's answer above this means opened.
constexpr int kShellOpenFailedMax = 32;
constexpr int kMinimumWidth = 420;
// The server's notes of a new version are cut past this many lines rather than grow past the screen.
constexpr int kMostInfoLines = 30;

QString Text(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

} // namespace

TWebUpdateWizard::TWebUpdateWizard(QWidget* owner)
    : QDialog(owner), Label_Info(Ui::NewWrappingLabel(this, "Label_Info", kMinimumWidth / 2)), Button_Start(new QPushButton(this)),
      Button_GetUpdate(new QPushButton(this)), Button_Exit(new QPushButton(this))
{
    Ui::SetComponent(this, "WebUpdateWizard1", kUnskinnedTag);
    Ui::SetComponent(Button_Start, "Button_Start");
    Ui::SetComponent(Button_GetUpdate, "Button_GetUpdate");
    Ui::SetComponent(Button_Exit, "Button_Exit");
    // Everything shown comes from the update server or the language file: never markup.
    Label_Info->setMaximumHeight(Label_Info->fontMetrics().lineSpacing() * kMostInfoLines);
    // Text taller than the label's maximum height loses its end, not its beginning.
    Label_Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumWidth(kMinimumWidth);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Start);
    buttons->addWidget(Button_GetUpdate);
    buttons->addWidget(Button_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_Info, 1);
    layout->addLayout(buttons);

    connect(Button_Start, &QPushButton::clicked, this, &TWebUpdateWizard::StartClick);
    connect(Button_GetUpdate, &QPushButton::clicked, this, &TWebUpdateWizard::GetUpdateClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Passing the member to itself is harmless; it fills the window with the default texts, so the
    // dialog is usable before a caller sets others.
    SetTexts(texts_);
}

// Also returns to the welcome page, so a result on display is replaced and Start is enabled again.
void TWebUpdateWizard::SetTexts(const WebUpdateWizardTexts& texts)
{
    texts_ = texts;
    setWindowTitle(Text(texts_.caption));
    Button_Start->setText(Text(texts_.startButton));
    Button_GetUpdate->setText(Text(texts_.getUpdate));
    Button_Exit->setText(Text(texts_.exitButton));
    ShowWelcome();
}

int TWebUpdateWizard::Execute()
{
    // The same dialog can be run repeatedly; without this it would reopen on the result of the
    // previous run.
    ShowWelcome();
    return exec();
}

void TWebUpdateWizard::ShowWelcome()
{
    Label_Info->setText(Text(texts_.welcome));
    Button_Start->setVisible(true);
    Button_Start->setEnabled(true);
    Button_GetUpdate->setVisible(false);
}

void TWebUpdateWizard::StartClick()
{
    if (update_ == nullptr)
        return;
    // A second click would make CheckAsync abort the running check and begin anew. ShowWelcome
    // enables the button again.
    Button_Start->setEnabled(false);
    // The check may outlive the window.
    update_->CheckAsync([self = QPointer<TWebUpdateWizard>(this)](UpdateCheckResult result) {
        if (self)
            self->ShowResult(result);
    });
}

void TWebUpdateWizard::ShowResult(UpdateCheckResult result)
{
    // One check per run: Start stays hidden until ShowWelcome brings it back.
    Button_Start->setVisible(false);
    const QString current = Text(texts_.currentVersion) + QString::fromStdString(ProgramVersion::Current().ToString());
    switch (result) {
    case UpdateCheckResult::CannotConnect:
        Label_Info->setText(Text(texts_.cannotConnect));
        return;
    case UpdateCheckResult::NoDescription:
        Label_Info->setText(Text(texts_.noUpdateOnServer));
        return;
    case UpdateCheckResult::NoNewVersion:
        Label_Info->setText(Text(texts_.noNewVersion) + "\n\n" + current);
        return;
    case UpdateCheckResult::NewVersion:
        break;
    }
    // NewVersion is returned only after the description has been stored, so the optional holds a
    // value here.
    const UpdateDescription& offer = *update_->Description();
    QString info = Text(texts_.newVersionFound) + "\n\n" + Text(texts_.newVersion) +
                   QString::fromStdString(offer.version.ToString()) + "\n" + current;
    // The heading appears only when there is news. Each entry takes a line of its own, such as "-
    // Faster start-up".
    if (!offer.whatsNew.empty()) {
        info += "\n\n" + Text(texts_.whatsNew);
        for (const std::string& line : offer.whatsNew)
            info += "\n- " + QString::fromStdString(line);
    }
    Label_Info->setText(info);
    Button_GetUpdate->setVisible(true);
    // An offer without a usable address still shows the button, but greyed out.
    Button_GetUpdate->setEnabled(!offer.url.empty());
}

void TWebUpdateWizard::GetUpdateClick()
{
    // The two branches differ in type, so the conditional yields a temporary optional holding a
    // copy; binding it to the const reference keeps it alive to the end of the function.
    const std::optional<UpdateDescription>& offer = update_ ? update_->Description() : std::nullopt;
    if (!offer || offer->url.empty())
        return;
    // On failure the dialog stays open with the button still enabled, so the operator can try
    // again.
    if (Platform::ShellOpen(offer->url) <= kShellOpenFailedMax) {
        Label_Info->setText(Text(texts_.failedDownload));
        return;
    }
    // Ends the modal run with Accepted, whereas Exit ends it with Rejected; Execute returns that
    // value.
    accept();
}

} // namespace Kelmaride::Quorlex
