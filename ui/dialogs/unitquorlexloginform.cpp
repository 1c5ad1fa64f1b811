#include "ui/dialogs/unitquorlexloginform.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "app/applanguage.h"
#include "platform/modalresult.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

TQuorlexLoginForm::TQuorlexLoginForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("QuorlexLoginForm");
    setProperty("tag", 77000);
    setWindowTitle(QStringLiteral("Quorlex"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Button_Cancel");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttons);
}

void TQuorlexLoginForm::showEvent(QShowEvent* event)
{
    if (Language::TheAppLanguage)
        Language::TranslateForm(*Language::TheAppLanguage, this, u"QuorlexLoginForm");
    QDialog::showEvent(event);
}

int TQuorlexLoginForm::ShowModal()
{
    return exec() == QDialog::Accepted ? Platform::mrOk : Platform::mrCancel;
}

} // namespace Kelmaride::Quorlex
