#pragma once

#include <QTextEdit>

class QMimeData;

namespace Kelmaride::Quorlex {

// The message input box: whatever way text arrives (Ctrl+V, Shift+Insert, the context menu,
// drag and drop), only its plain text (PastedPlainText) goes in, in the character format at the
// insertion point.
class TrichEdit1 : public QTextEdit
{
    Q_OBJECT

public:
    explicit TrichEdit1(QWidget* owner = nullptr);

    // The most UTF-16 code units the box holds; 0 or less for no limit. Text that would go beyond it,
    // however it arrives, is cut from what was just inserted; listeners see one change, already cut.
    void SetMaxLength(int units);
    int MaxLength() const { return maxLength_; }

signals:
    // Text was cut at the limit (typed, pasted or dropped beyond it); emitted once the cut is done.
    void TextCut();

protected:
    // Whatever markup reaches the box, it never reads a file or a device for it.
    QVariant loadResource(int type, const QUrl& name) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void CutToMaxLength();

    int maxLength_ = 0;
    // Where the last change of the document ended.
    int changeEnd_ = 0;
};

// The most UTF-16 code units a paste or a drop takes, whatever the box's own limit.
inline constexpr int kMaxPastedCharacters = 1023999;

// The plain text a paste or a drop puts into an input box: the text the source holds, or, when it holds
// only HTML, the text that HTML shows, with its line breaks; never markup, pictures or what they name.
// Cut at kMaxPastedCharacters, never within a character: the HTML is read no further, in one pass.
// Empty when there is nothing to insert.
QString PastedPlainText(const QMimeData* source);

// Adds the text as a paragraph of its own at the end, as plain text: markup in it stays as typed.
void AppendPlainText(QTextEdit& box, const QString& text);

} // namespace Kelmaride::Quorlex
