#include "ui/common/richedit1.h"

#include <QMimeData>
#include <QTextCursor>

namespace Kelmaride::Quorlex {

TrichEdit1::TrichEdit1(QWidget* owner) : QTextEdit(owner) {}

bool TrichEdit1::canInsertFromMimeData(const QMimeData* source) const
{
    return source != nullptr && source->hasText() && !source->text().isEmpty();
}

void TrichEdit1::insertFromMimeData(const QMimeData* source)
{
    // No text (an image, files, an empty clipboard): the selection stays as it is.
    if (!canInsertFromMimeData(source))
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Taken after the selection is gone, so the text continues the format it is typed into.
    const QTextCharFormat format = cursor.charFormat();
    cursor.insertText(source->text(), format);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace Kelmaride::Quorlex
