#include "ui/common/components.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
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
                     [document, maxLength](int position, int removed, int added) {
                         // The window's setPlainText replaces the document with undo switched off.
                         if (!document->isUndoRedoEnabled())
                             return;
                         // The document counts one paragraph separator beyond the text, and a
                         // replaced document reports that separator among the added characters.
                         const int length = document->characterCount() - 1;
                         const int excess = length - std::max(maxLength, length - added + removed);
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

namespace {

// Cuts what typing or pasting adds beyond the limit, from the end of the insertion (the cursor). Text
// the window sets leaves the edit unmodified and passes whole; its length is then the bound.
class TypingLimit final : public QValidator
{
public:
    TypingLimit(QLineEdit& edit, int maxLength) : QValidator(&edit), edit_(edit), maxLength_(maxLength), allowed_(maxLength)
    {
        QObject::connect(&edit, &QLineEdit::textChanged, this,
                         [this] { allowed_ = std::max(maxLength_, static_cast<int>(edit_.text().size())); });
    }

    State validate(QString& input, int& position) const override
    {
        const int excess = static_cast<int>(input.size()) - allowed_;
        if (excess <= 0 || !edit_.isModified())
            return Acceptable;
        int cut = std::max(0, position - excess);
        // Never keep the first half of a surrogate pair.
        if (cut > 0 && input.at(cut - 1).isHighSurrogate())
            --cut;
        input.remove(cut, position - cut);
        position = cut;
        return Acceptable;
    }

private:
    QLineEdit& edit_;
    const int maxLength_;
    int allowed_;
};

} // namespace

void LimitEditLength(QLineEdit& edit, int maxLength)
{
    edit.setValidator(new TypingLimit(edit, maxLength));
}

void FocusIfPossible(QWidget* widget)
{
    if (widget->isEnabled() && widget->isVisibleTo(widget->window()))
        widget->setFocus();
}

} // namespace Kelmaride::Ui
