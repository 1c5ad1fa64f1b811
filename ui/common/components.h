#pragma once

#include <string>

#include <QString>

class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;

// The component conventions of the windows: a component is a child QObject of its form whose
// objectName is the component name and whose integer dynamic property "tag" is its Tag.
namespace Kelmaride::Ui {

inline constexpr char kTagProperty[] = "tag";

// The component's Tag; 0 when it has none.
int ComponentTag(const QObject* component);
void SetComponent(QObject* component, const char* name, int tag = 0);

// A named label that shows its text as it is (Qt::PlainText). Text from a visitor, the server or a
// file is never markup here: a rich-text label would load `<img src=...>` from disk.
QLabel* NewLabel(QWidget* parent, const char* name, int tag = 0, const QString& text = {});

// Keeps a memo at most maxLength UTF-16 code units long while the operator types or pastes: what goes
// beyond is cut from the end of the inserted text, never in the middle of a character. Text the window
// sets is shown whole; a longer text may shrink but not grow.
void LimitMemoLength(QPlainTextEdit& memo, int maxLength);
// The same for a one-line edit (a combo box's too): in place of QLineEdit::setMaxLength, which also
// cuts what the window sets.
void LimitEditLength(QLineEdit& edit, int maxLength);

// Gives the widget the keyboard focus when it can take it: enabled and shown in its window.
void FocusIfPossible(QWidget* widget);

// Text of the core (UTF-16) as Qt's.
inline QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// SetComponent in place, for building a form's widget tree in one expression.
template <typename T> T* Named(T* component, const char* name, int tag = 0)
{
    SetComponent(component, name, tag);
    return component;
}

} // namespace Kelmaride::Ui
