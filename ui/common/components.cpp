#include "ui/common/components.h"

#include <QObject>
#include <QVariant>

namespace Kelmaride::Ui {

int ComponentTag(const QObject* component)
{
    // An absent property is an invalid variant, whose toInt() is 0.
    return component->property(kTagProperty).toInt();
}

void SetComponent(QObject* component, const char* name, int tag)
{
    component->setObjectName(QString::fromUtf8(name));
    component->setProperty(kTagProperty, tag);
}

} // namespace Kelmaride::Ui
