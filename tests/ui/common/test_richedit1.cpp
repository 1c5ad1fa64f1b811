/*
 * Feeds a rich-text box through key, clipboard and drop events and checks that only plain text, in
 * the format at the cursor, ends up in it. The fixture fills the box with a red "ab", and loops
 * that change the text call Reset again, so expected strings start from those two characters.
 * Results are read back as plain text, as HTML or as the format of single characters. The later
 * tests cover the maximum length and show that HTML in the box or on its way in opens no file.
 */
#include "ui/common/richedit1.h"

#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include "support/tempfolder.h"

using Kelmaride::Quorlex::TrichEdit1;

namespace {

// sendEvent delivers the event before it returns, so a test can check the box right after the
// call, and the event may live on the stack.
void Press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
}

// An input box holding "ab" in red, with the cursor at its end.
class RichEdit1Test : public ::testing::Test
{
protected:
    RichEdit1Test() { Reset(); }
    // The clipboard belongs to the application and outlives the fixture, so it is emptied to keep
    // one test's data from the next.
    ~RichEdit1Test() override { QApplication::clipboard()->clear(); }

    // Leaves the maximum length as it was, so "ab" has to fit within whatever limit a test has
    // set.
    void Reset()
    {
        edit.clear();
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        QTextCursor cursor = edit.textCursor();
        cursor.insertText("ab", red);
        // textCursor() returns a copy; setting it back puts the box's own cursor behind "ab",
        // where the format is red.
        edit.setTextCursor(cursor);
    }

    // The clipboard takes ownership of data, so it must come from new and must not be deleted by
    // the caller.
    static void PutOnClipboard(QMimeData* data) { QApplication::clipboard()->setMimeData(data); }

    // The format of the character at position.
    QTextCharFormat FormatAt(int position)
    {
        // charFormat() describes the character before the cursor, hence the step of one:
        // FormatAt(0) puts the cursor at 1 and reads the first character.
        QTextCursor cursor(edit.document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    TrichEdit1 edit;
};

TEST_F(RichEdit1Test, EveryPasteRouteInsertsThePlainTextInTheFormatAtTheCursor)
{
    const std::vector<std::pair<const char*, std::function<void(TrichEdit1&)>>> routes{
        {"Ctrl+V", [](TrichEdit1& edit) { Press(edit, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](TrichEdit1& edit) { Press(edit, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"context menu", [](TrichEdit1& edit) { edit.paste(); }},
    };
    for (const auto& [name, paste] : routes) {
        SCOPED_TRACE(name);
        Reset();
        auto* data = new QMimeData;
        // The HTML says the same word as the plain text but adds bold, italic, blue, a large size
        // and a picture, so a trace of these shows that the markup was used.
        data->setHtml("<b><i><span style=\"color:#0000ff; font-size:30pt\">big</span></i></b><img src=\"x.png\">");
        data->setText("big");
        PutOnClipboard(data);

        paste(edit);

        EXPECT_EQ(edit.toPlainText(), "abbig");
        EXPECT_FALSE(edit.toHtml().contains("<img"));
        // "ab" fills positions 0 and 1, so the pasted "big" lies at 2, 3 and 4.
        for (int position = 2; position < 5; ++position) {
            const QTextCharFormat format = FormatAt(position);
            EXPECT_EQ(format.foreground().color(), QColor(Qt::red)) << position;
            EXPECT_FALSE(format.font().bold()) << position;
            EXPECT_FALSE(format.fontItalic()) << position;
        }
    }
}

TEST_F(RichEdit1Test, PastedTextReplacesTheSelection)
{
    QTextCursor cursor = edit.textCursor();
    // The first call moves both anchor and position to 0, the second only the position, which
    // selects "a"; the pasted "x" then gives "xb".
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    auto* data = new QMimeData;
    data->setHtml("<u>x</u>");
    data->setText("x");
    PutOnClipboard(data);

    Press(edit, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(edit.toPlainText(), "xb");
    EXPECT_FALSE(FormatAt(0).fontUnderline());
}

TEST_F(RichEdit1Test, AClipboardWithoutTextChangesNothing)
{
    // Functions rather than ready objects, because the clipboard takes ownership of each one it is
    // given.
    const std::vector<std::pair<const char*, std::function<QMimeData*()>>> clipboards{
        {"empty", [] { return new QMimeData; }},
        {"image",
         [] {
             auto* data = new QMimeData;
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::green);
             data->setImageData(image);
             return data;
         }},
        {"empty text",
         [] {
             auto* data = new QMimeData;
             data->setText("");
             return data;
         }},
    };
    for (const auto& [name, make] : clipboards) {
        SCOPED_TRACE(name);
        // A selection that a paste would replace.
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(0);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        // Comparing HTML instead of plain text also catches a change of format. The box is not
        // reset between cases, since none of them may change it.
        const QString before = edit.toHtml();
        PutOnClipboard(make());

        Press(edit, Qt::Key_V, Qt::ControlModifier);
        edit.paste();

        EXPECT_EQ(edit.toHtml(), before);
        EXPECT_EQ(edit.textCursor().selectedText(), "ab");
    }
}

// A drop takes what a paste takes: HTML alone gives its text with its line breaks, without markup.
TEST_F(RichEdit1Test, ADropOfHtmlAloneInsertsItsTextWithItsLineBreaks)
{
    // The drop point below is worked out from the viewport, so the box gets its size first.
    edit.resize(300, 100);
    edit.show();
    QMimeData data;
    data.setHtml("<p><b>one</b></p><div>two<br>three</div><img src=\"x.png\">");
    // Dropped below the text: it goes in at the end.
    const QPointF at(edit.viewport()->width() - 2, edit.viewport()->height() - 2);
    // The events only point to data, so it has to outlive both. They go to the viewport, which is
    // the widget that receives drags in a scroll area.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);

    EXPECT_TRUE(drop.isAccepted());
    // The first paragraph joins "ab" without a break; the end of that paragraph and the br each
    // give one line break, and the picture leaves nothing.
    EXPECT_EQ(edit.toPlainText().toStdString(), "abone\ntwo\nthree");
    EXPECT_FALSE(edit.toHtml().contains("<img"));
}

// HTML alone, pasted or dropped, gives its text without reading any file it names: a style sheet it
// imports would keep its blanks.
TEST_F(RichEdit1Test, HtmlAlonePastedOrDroppedReadsNoFileItNames)
{
    const TempFolder folder;
    const std::string sheet = folder / "pre.css";
    // The temporary stream closes at the end of the statement, so the sheet is complete on disk
    // before anything is pasted.
    std::ofstream(sheet) << "p { white-space: pre }";
    const QString html = QStringLiteral("<style>@import url(%1);</style><p>a    b</p>")
                             .arg(QUrl::fromLocalFile(QString::fromStdString(sheet)).toString());
    const std::vector<std::pair<const char*, std::function<void(TrichEdit1&, QMimeData&)>>> routes{
        {"Ctrl+V",
         [](TrichEdit1& box, QMimeData&) { Press(box, Qt::Key_V, Qt::ControlModifier); }},
        {"drop",
         [](TrichEdit1& box, QMimeData& data) {
             const QPointF at(box.viewport()->width() - 2, box.viewport()->height() - 2);
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box.viewport(), &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box.viewport(), &drop);
         }},
    };
    edit.resize(300, 100);
    edit.show();
    for (const auto& [name, paste] : routes) {
        SCOPED_TRACE(name);
        Reset();
        auto* data = new QMimeData;
        data->setHtml(html);
        PutOnClipboard(data);

        paste(edit, *data);

        // HTML folds the four blanks into one, so "ab" becomes "aba b"; with the sheet applied all
        // four would remain.
        EXPECT_EQ(edit.toPlainText().toStdString(), "aba b");
    }
}

// Beyond the limit, what was just inserted is cut, wherever it went; the text already there stays.
TEST_F(RichEdit1Test, TheMaximumLengthCutsWhatWasInserted)
{
    struct Case
    {
        const char* name;
        int cursor;
        QString inserted;
        QString expected;
    };
    // One character outside the basic plane, which a QString holds as two code units.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // With a limit of 4, "ab" leaves room for two units. "cdefg" is cut to "cd" on either side of
    // it; after "c" only one unit is free, so the pair is dropped whole.
    const Case cases[] = {
        {"at the end", 2, "cdefg", "abcd"},
        {"at the start", 0, "cdefg", "cdab"},
        {"a whole pair or none", 2, "c" + pair, "abc"},
    };
    std::vector<QString> heard;
    QObject::connect(&edit, &QTextEdit::textChanged, [&] { heard.push_back(edit.toPlainText()); });
    edit.SetMaxLength(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Reset changes the text too, so what was heard until here is dropped.
        heard.clear();
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(c.cursor);
        cursor.insertText(c.inserted);
        EXPECT_EQ(edit.toPlainText(), c.expected);
        // Exactly one entry means that listeners never saw the overlong text and got no second
        // signal for the cut.
        EXPECT_EQ(heard, std::vector<QString>{c.expected}) << "one change, already cut";
    }
    // A new limit also cuts text already in the box: "abc" from the last case becomes "a".
    edit.SetMaxLength(1);
    EXPECT_EQ(edit.toPlainText(), "a");
}

// A limit of zero or below, down to the least int a server can send, is no limit.
TEST_F(RichEdit1Test, ALimitOfZeroOrBelowCutsNothing)
{
    // The least int has no positive counterpart, so a limit that is negated or subtracted could
    // overflow there; its neighbour can still be negated.
    for (const int limit : {0, -1, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(limit);
        Reset();
        edit.SetMaxLength(limit);
        edit.textCursor().insertText("cdefg");
        EXPECT_EQ(edit.toPlainText(), "abcdefg");
    }
}

// Markup that names a picture draws a placeholder; the file is never opened.
TEST_F(RichEdit1Test, MarkupInTheBoxReadsNoFile)
{
    // The process id keeps test runs at the same time from sharing the file.
    const QString path =
        QDir::temp().filePath(QStringLiteral("richedit1-%1.png").arg(QCoreApplication::applicationPid()));
    // A document that had loaded this picture would be at least 400 high, which the height check
    // below would show.
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Without the file on disk the test would pass for the wrong reason, so a failed save ends it.
    ASSERT_TRUE(picture.save(path));
    edit.setHtml(QStringLiteral("<img src=\"%1\">").arg(path));
    const QVariant loaded = edit.document()->resource(QTextDocument::ImageResource, QUrl(path));
    QFile::remove(path);
    EXPECT_LT(edit.document()->size().height(), 400);
    // An empty variant gives a null image as well, so a resource that was not found also passes.
    EXPECT_TRUE(loaded.value<QImage>().isNull());
}

} // namespace
