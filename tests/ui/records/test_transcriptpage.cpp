// A chat transcript in a real view, laid out by chatsim's style sheet.
#include <chrono>
#include <filesystem>
#include <string>

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "ui/records/transcriptviewfixture.h"

namespace {

using namespace TranscriptTesting;

class TranscriptPageTest : public TranscriptViewTest
{
protected:
    // Where the view is, its lines, its pictures (source and width), its refreshes and its text.
    QString Shown()
    {
        return Evaluate(QStringLiteral(
            "location.protocol + '|' + document.getElementsByTagName('p').length + '|' + "
            "Array.from(document.images).map(function (i) { return i.getAttribute('src') + ':' + i.naturalWidth; })"
            ".join() + '|' + document.querySelectorAll('meta[http-equiv=\"refresh\" i]').length + '|' + "
            "(document.body ? document.body.innerText.replace(/\\s+/g, ' ').trim() : '')"));
    }
};

// A namespace that holds "<", a picture of this machine and a refresh a visitor sent: the transcript
// still shows, without the picture's file and without the refresh.
TEST_F(TranscriptPageTest, TheViewShowsTheTranscriptWithoutWhatCouldReadOrLeave)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = folder.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(path));
    const std::string file = QUrl::fromLocalFile(path).toString().toStdString();
    const struct
    {
        std::string transcript;
        QString shown;
    } cases[] = {
        {"<chat xmlns:q=\"urn:a&lt;b\"><m who=\"v\">你好<q:x>!</q:x></m></chat>",
         QStringLiteral("quorlex-page:|1||0|对话记录 访客你好!")},
        {"<chat><m who=\"v\">看<img src=\"" + file + "\"/></m><m who=\"o\"><b>好</b></m></chat>",
         QStringLiteral("quorlex-page:|2|null:0|0|对话记录 访客看 客服好")},
        {"<chat><m who=\"v\">走<meta http-equiv=\"refresh\" content=\"0;url=" + file + "\"/></m></chat>",
         QStringLiteral("quorlex-page:|1||0|对话记录 访客走")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transcript);
        Show(c.transcript);
        EXPECT_TRUE(PumpView([&] { return Shown() == c.shown; })) << Shown().toStdString();
        // A refresh or a picture's file would act only after the page is laid out.
        PumpView([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_EQ(Shown().toStdString(), c.shown.toStdString());
    }
}

// Lines as people write them (a div per Enter, pasted paragraphs, lists, tables, CJK, a message made of
// the record's own elements, code and addresses pasted as preformatted text), laid out by the server's
// style sheet: the first line shows each of its lines on its own and every word, and keeps the elements
// the sheet reads; preformatted blanks stay, and a text box's words stand apart from those beside it.
TEST_F(TranscriptPageTest, OrdinaryLinesShowEveryWordOnItsOwnLine)
{
    // The first line's rows of text (label aside, blanks at their ends trimmed) and its elements but the label.
    const QString script = QStringLiteral(
        "(function () { var p = document.getElementsByTagName('p');"
        " if (p.length != 2) return '';"
        " return p[0].innerText.replace(/^访客/, '').split('\\n').map(function (l) { return l.trim(); }).join('/')"
        "   + '|' + Array.from(p[0].querySelectorAll('*')).slice(1).map(function (e) {"
        "     return e.tagName.toLowerCase(); }).join() + '|' + p[1].innerText; })()");
    const struct
    {
        std::string line;
        QString shown;
    } cases[] = {
        {"Hello<div>World</div><div><br/></div><div>Again</div>",
         QStringLiteral("Hello/World//Again|br,br,br|客服end")},
        {"<p>First paragraph.</p>\n<p>Second one.</p>", QStringLiteral("First paragraph./Second one.|br|客服end")},
        {"Items:<ul>\n<li>one</li>\n<li>two <b>bold</b></li>\n</ul>Done",
         QStringLiteral("Items:/one/two bold/Done|br,br,b,br|客服end")},
        {"<ol><li>a<ul><li>a1</li></ul></li><li>b</li></ol>", QStringLiteral("a/a1/b|br,br|客服end")},
        {"<table><tr><th>名称</th><th>数量</th></tr><tr><td>手机</td><td>2</td></tr></table>",
         QStringLiteral("名称/数量/手机/2|br,br,br|客服end")},
        {"您好，<span style=\"color:red\">订单</span>已发出。<div>请注意查收。</div><div>こんにちは、よろしく。</div>",
         QStringLiteral("您好，订单已发出。/请注意查收。/こんにちは、よろしく。|span,br,br|客服end")},
        {"<from>Tom</from> <text>says <b>hi</b></text>", QStringLiteral("Tom says hi|from,text,b|客服end")},
        {"a <button>Buy</button> <textarea>note</textarea> <video>no video</video> <title>T</title>"
         "<script>document.title='x'</script><style>p{color:red}</style> b",
         QStringLiteral("a Buy/note/no video T b|br,br|客服end")},
        {"<pre>int a = 1;\nint  b = 2;</pre>", QStringLiteral("int a = 1;/int\u00a0\u00a0b = 2;|br|客服end")},
        {"Address:<listing>\n1 Main St\nSpringfield</listing><xmp>x &lt; y\n z</xmp>"
         "<plaintext>p\nq</plaintext><textarea>\nr\ns</textarea>",
         QStringLiteral("Address:/1 Main St/Springfield/x < y/z/p/q/r/s|br,br,br,br,br,br,br,br|客服end")},
        {"Name:<textarea>John\nSmith</textarea>Address", QStringLiteral("Name:/John/Smith/Address|br,br,br|客服end")},
        {"Order<textarea>4711</textarea>shipped", QStringLiteral("Order/4711/shipped|br,br|客服end")},
        {"Note:<textarea>t</textarea><br/>next", QStringLiteral("Note:/t/next|br,br|客服end")},
        {"<textarea>t</textarea><b></b><br/>next<textarea>u</textarea><i><br/></i>end",
         QStringLiteral("t/next/u/end|br,br,br|客服end")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Show("<chat><m who=\"v\">" + c.line + "</m><m who=\"o\">end</m></chat>");
        EXPECT_TRUE(PumpView([&] { return Evaluate(script) == c.shown; })) << Evaluate(script).toStdString();
    }
}

// The page's file cannot be written (a folder is in its way): the view goes blank instead of keeping
// the last chat's transcript beside the new chat.
TEST_F(TranscriptPageTest, APageThatCannotBeWrittenLeavesTheViewBlank)
{
    const struct
    {
        const char* blocked;
        std::string transcript;
    } cases[] = {{kXmlFile, "<chat><m who=\"v\">乙</m></chat>"}, {kHtmlFile, " "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        Show("<chat><m who=\"v\">甲</m></chat>");
        ASSERT_TRUE(PumpView([&] { return Shown().endsWith(QStringLiteral("访客甲")); })) << Shown().toStdString();
        const std::string blocked = Platform::ResolvePath(c.blocked);
        std::filesystem::remove_all(blocked);
        std::filesystem::create_directories(std::filesystem::path(blocked) / "in-the-way");
        Show(c.transcript);
        EXPECT_TRUE(PumpView([&] { return Shown() == QStringLiteral("about:|0||0|"); })) << Shown().toStdString();
        std::filesystem::remove_all(blocked);
    }
}

} // namespace
