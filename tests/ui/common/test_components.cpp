#include "ui/common/components.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

constexpr int kLimit = 5;

void Type(QWidget& widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &press);
    }
}

void Press(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// One limited control of either kind, driven as the operator and as the window would.
struct Limited
{
    const char* kind;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget&, const QString&)> set;
    std::function<QString(QWidget&)> text;
    std::function<void(QWidget&)> paste;
};

const Limited kControls[] = {
    {"line edit",
     [] {
         auto edit = std::make_unique<QLineEdit>();
         Kelmaride::Ui::LimitEditLength(*edit, kLimit);
         return std::unique_ptr<QWidget>(std::move(edit));
     },
     [](QWidget& w, const QString& t) { static_cast<QLineEdit&>(w).setText(t); },
     [](QWidget& w) { return static_cast<QLineEdit&>(w).text(); },
     [](QWidget& w) { static_cast<QLineEdit&>(w).paste(); }},
    {"memo",
     [] {
         auto memo = std::make_unique<QPlainTextEdit>();
         Kelmaride::Ui::LimitMemoLength(*memo, kLimit);
         return std::unique_ptr<QWidget>(std::move(memo));
     },
     [](QWidget& w, const QString& t) {
         auto& memo = static_cast<QPlainTextEdit&>(w);
         memo.setPlainText(t);
         memo.moveCursor(QTextCursor::End);
     },
     [](QWidget& w) { return static_cast<QPlainTextEdit&>(w).toPlainText(); },
     [](QWidget& w) { static_cast<QPlainTextEdit&>(w).paste(); }},
};

TEST(EditLimitTest, TypingStopsAtTheLimitWhileWhatTheWindowSetsStaysWhole)
{
    for (const Limited& c : kControls) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<QWidget> control = c.make();
        Type(*control, QStringLiteral("abcdefg"));
        EXPECT_EQ(c.text(*control), QStringLiteral("abcde"));

        // A stored value longer than the limit is shown as it is.
        c.set(*control, QStringLiteral("0123456789"));
        EXPECT_EQ(c.text(*control), QStringLiteral("0123456789"));
        // Typing adds nothing to it; deleting shrinks it, and it does not grow back.
        Type(*control, QStringLiteral("x"));
        EXPECT_EQ(c.text(*control), QStringLiteral("0123456789"));
        Press(*control, Qt::Key_Backspace);
        Type(*control, QStringLiteral("y"));
        EXPECT_EQ(c.text(*control), QStringLiteral("012345678"));

        // A paste is cut to what fits, never in the middle of a character.
        c.set(*control, QStringLiteral("abc"));
        QApplication::clipboard()->setText(QStringLiteral("d\U0001F600fgh"));
        c.paste(*control);
        EXPECT_EQ(c.text(*control), QStringLiteral("abcd"));
    }
}

} // namespace
