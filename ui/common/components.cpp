#include "ui/common/components.h"

#include <QLabel>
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

QLabel* NewLabel(QWidget* parent, const char* name, int tag, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    SetComponent(label, name, tag);
    return label;
}

void FocusIfPossible(QWidget* widget)
{
    if (widget->isEnabled() && widget->isVisibleTo(widget->window()))
        widget->setFocus();
}

} // namespace Kelmaride::Ui
