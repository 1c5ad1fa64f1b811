/*
 * Creates two update components and a wizard as children of the module, so Qt deletes them with
 * it, and names all four.
 */
#include "ui/dialogs/unitwebupdatemodule.h"

namespace Kelmaride::Quorlex {

TWebUpdateModule::TWebUpdateModule(QObject* owner)
    : QObject(owner), WebUpdate1(new TWebUpdate(this)), WebUpdate2(new TWebUpdate(this)),
      WebUpdateWizard1(new TWebUpdateWizard(this))
{
    setObjectName("WebUpdateModule");
    WebUpdate1->setObjectName("WebUpdate1");
    WebUpdate2->setObjectName("WebUpdate2");
    WebUpdateWizard1->setObjectName("WebUpdateWizard1");
}

} // namespace Kelmaride::Quorlex
