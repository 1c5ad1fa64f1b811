#pragma once

#include <QTextEdit>

class QMimeData;

namespace Kelmaride::Quorlex {

// The message input box: whatever way text arrives (Ctrl+V, Shift+Insert, the context menu,
// drag and drop), only its plain text goes in, in the character format at the insertion point.
class TrichEdit1 : public QTextEdit
{
    Q_OBJECT

public:
    explicit TrichEdit1(QWidget* owner = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace Kelmaride::Quorlex
