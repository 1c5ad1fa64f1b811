#include "ui/common/richedit1.h"

#include <algorithm>
#include <string_view>

#include <QByteArray>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "app/htmlplaintext.h"

namespace Kelmaride::Quorlex {

TrichEdit1::TrichEdit1(QWidget* owner) : QTextEdit(owner)
{
    setAcceptRichText(false);
    // Connected before anyone else, so every later listener of textChanged sees the text as cut.
    connect(this, &QTextEdit::textChanged, this, &TrichEdit1::CutToMaxLength);
    // The document is replaced by setDocument only, which the box never does.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { changeEnd_ = position + added; });
}

void TrichEdit1::SetMaxLength(int units)
{
    maxLength_ = units;
    CutToMaxLength();
}

void TrichEdit1::CutToMaxLength()
{
    // The document counts one paragraph separator more than its plain text.
    if (maxLength_ <= 0)
        return;
    const int length = document()->characterCount() - 1;
    const int excess = length - maxLength_;
    if (excess <= 0)
        return;
    const int end = std::clamp(changeEnd_, excess, length);
    int begin = end - excess;
    // Never half a surrogate pair.
    if (begin > 0 && document()->characterAt(begin).isLowSurrogate())
        --begin;
    {
        const QSignalBlocker quiet(this);
        QTextCursor cursor(document());
        cursor.setPosition(begin);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    emit TextCut();
}

QVariant TrichEdit1::loadResource(int, const QUrl&)
{
    // Empty data, not an empty answer: on an empty answer the document opens the named file itself.
    return QVariant(QByteArray());
}

bool TrichEdit1::canInsertFromMimeData(const QMimeData* source) const
{
    // Asked at every move of a drag: HTML is not read here, only when it is dropped.
    return source != nullptr && ((source->hasText() && !source->text().isEmpty()) || source->hasHtml());
}

void TrichEdit1::insertFromMimeData(const QMimeData* source)
{
    // No text (an image, files, an empty clipboard): the selection stays as it is.
    const QString text = PastedPlainText(source);
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Taken after the selection is gone, so the text continues the format it is typed into.
    const QTextCharFormat format = cursor.charFormat();
    cursor.insertText(text, format);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString PastedPlainText(const QMimeData* source)
{
    if (source == nullptr)
        return {};
    if (source->hasText()) {
        QString text = source->text();
        // Never half a character.
        if (text.size() > kMaxPastedCharacters)
            text.truncate(kMaxPastedCharacters - (text.at(kMaxPastedCharacters - 1).isHighSurrogate() ? 1 : 0));
        if (!text.isEmpty())
            return text;
    }
    if (!source->hasHtml())
        return {};
    // Our own reading in one pass, bounded as the text is: a document built from the markup costs far
    // more than its length when elements nest deep or stay open.
    const QString html = source->html();
    return QString::fromStdU16String(HtmlPlainText::Read(
        std::u16string_view(reinterpret_cast<const char16_t*>(html.utf16()), static_cast<std::size_t>(html.size())),
        kMaxPastedCharacters));
}

void AppendPlainText(QTextEdit& box, const QString& text)
{
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    if (!box.document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    box.setTextCursor(cursor);
}

} // namespace Kelmaride::Quorlex
