#include "ui/common/components.h"

#include <algorithm>

#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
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

void LimitMemoLength(QPlainTextEdit& memo, int maxLength)
{
    QTextDocument* document = memo.document();
    QObject::connect(document, &QTextDocument::contentsChange, &memo,
                     [document, maxLength](int position, int, int added) {
                         // The document counts one paragraph separator beyond the text, and a
                         // replaced document reports that separator among the added characters.
                         const int length = document->characterCount() - 1;
                         const int excess = length - maxLength;
                         if (excess <= 0 || added <= 0)
                             return;
                         const int insertedEnd = std::min(position + added, length);
                         int cut = std::max(position, insertedEnd - excess);
                         // Never keep the first half of a surrogate pair.
                         if (cut > 0 && document->characterAt(cut - 1).isHighSurrogate())
                             --cut;
                         QTextCursor cursor(document);
                         cursor.setPosition(cut);
                         cursor.setPosition(insertedEnd, QTextCursor::KeepAnchor);
                         cursor.removeSelectedText();
                     });
}

void FocusIfPossible(QWidget* widget)
{
    if (widget->isEnabled() && widget->isVisibleTo(widget->window()))
        widget->setFocus();
}

} // namespace Kelmaride::Ui
