/*
 * Opens real message boxes through QtMessageBoxPort and answers them from a timer. Show blocks
 * until the box is closed, so a BoxDriver has to be set up first; its timer fires inside the box's
 * own event loop, inspects the box and clicks a button. The tests cover the translation of type
 * flags and answers, the parent window, a call from a worker thread, and the time for which the
 * port is installed.
 */
#include "platform/qt/qtmessagebox.h"

#include <functional>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include "platform/fakemessagebox.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"

using namespace Kelmaride::Platform;

// Readable failures: gtest would print these as bytes.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kPatienceMs = 5000; // only a failing test waits this long
constexpr int kPollMs = 1;

// Acts on the box once it is up; a box nobody answered is rejected after the patience time.
class BoxDriver
{
public:
    // Must be created before the blocking call and on the UI thread, whose event loop runs the
    // timer. It serves one box only.
    explicit BoxDriver(std::function<void(QMessageBox&)> act)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, act] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Stopped before acting, so that a box is acted on once even if the action lets
                // further events through.
                poll_.stop();
                act(*box);
            }
        });
        poll_.start(kPollMs);
        // Rejecting the box makes the blocked call return, so the test fails instead of hanging.
        // With poll_ as context the shot is dropped when the driver goes, and cannot hit the box
        // of a later test.
        QTimer::singleShot(kPatienceMs, &poll_, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
    }

private:
    QTimer poll_;
};

// Installing a port returns the one before it, so the current port is found by swapping in null
// and putting it straight back. No port is installed in between, so no other thread may ask for a
// box meanwhile.
MessageBoxPort* CurrentPort()
{
    MessageBoxPort* current = InstallMessageBoxPort(nullptr);
    InstallMessageBoxPort(current);
    return current;
}

struct BoxCase
{
    unsigned type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    bool topmost;
    // The button the driver presses, and below it the ID that Show must return for it.
    QMessageBox::StandardButton click;
    int answer;
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << "type 0x" << std::hex << c.type;
}

class QtMessageBoxCaseTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(QtMessageBoxCaseTest, ShowsTheBoxAndAnswersTheButtonClicked)
{
    const BoxCase& c = GetParam();
    QtMessageBoxPort port;
    // Copies of what the box showed, taken while it is up, because it is examined only after Show
    // has returned. If no box came, shown stays false.
    struct
    {
        bool shown = false;
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool topmost = false;
    } seen;
    BoxDriver driver([&](QMessageBox& box) {
        seen = {true,
                box.windowTitle(),
                box.text(),
                box.textFormat(),
                box.standardButtons(),
                box.icon(),
                box.windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        // Without the expected button nothing is clicked, and the box stays until the patience
        // time rejects it.
        if (QAbstractButton* button = box.button(c.click))
            button->click();
    });

    // The text contains tags on purpose: they must appear as typed, hence the check for plain text
    // below.
    const int answer = port.Show({u"<b>Ünïcode</b>", u"Quorlex notice", c.type, 0});

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Quorlex notice"));
    EXPECT_EQ(seen.text, QStringLiteral("<b>Ünïcode</b>"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.topmost, c.topmost);
    EXPECT_EQ(answer, c.answer);
}

using B = QMessageBox;
// Buttons, icon and topmost are separate parts of the type and are combined freely. MB_YESNOCANCEL
// with MB_ICONWARNING and MB_TOPMOST must give three buttons, the warning icon and a window that
// stays on top, and a click on Yes must answer IDYES.
INSTANTIATE_TEST_SUITE_P(
    Types, QtMessageBoxCaseTest,
    ::testing::Values(BoxCase{MB_OK, B::Ok, B::NoIcon, false, B::Ok, IDOK},
                      BoxCase{MB_OK | MB_ICONINFORMATION, B::Ok, B::Information, false, B::Ok, IDOK},
                      BoxCase{MB_OKCANCEL | MB_ICONQUESTION, B::Ok | B::Cancel, B::Question, false, B::Cancel,
                              IDCANCEL},
                      BoxCase{MB_YESNO | MB_ICONERROR, B::Yes | B::No, B::Critical, false, B::No, IDNO},
                      BoxCase{MB_YESNOCANCEL | MB_ICONWARNING | MB_TOPMOST, B::Yes | B::No | B::Cancel, B::Warning,
                              true, B::Yes, IDYES},
                      BoxCase{MB_YESNOCANCEL, B::Yes | B::No | B::Cancel, B::NoIcon, false, B::Cancel, IDCANCEL}));

TEST(QtMessageBoxTest, IsModalToTheActiveWindow)
{
    QtMessageBoxPort port;
    QWidget window;
    window.show();
    // Activated explicitly and then verified, because the box's parent depends on which window is
    // active.
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    QWidget* parent = nullptr;
    BoxDriver driver([&](QMessageBox& box) {
        // Read while the box is up, as it can't be asked after Show returns.
        parent = box.parentWidget();
        box.button(QMessageBox::Ok)->click();
    });

    port.Show({u"text", u"title", MB_OK, 0});

    EXPECT_EQ(parent, &window);
}

// The receiving thread's way: the worker waits while the UI thread's loop shows the box.
TEST(QtMessageBoxTest, AnswersABoxAskedForOnAWorker)
{
    // The pump is built on this object, so it comes first and is destroyed after it.
    UiThread ui;
    QtUiPump pump(ui);
    QtMessageBoxPort port;
    QEventLoop loop;
    BoxDriver driver([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    int answer = 0;
    std::thread worker([&] {
        answer = MessageBox(u"text", u"title", MB_YESNO);
        // By name: a functor object made on this thread and run on the UI thread is a hand-off that
        // ThreadSanitizer cannot see through Qt's own locks.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The exit code 1 tells a timeout from the worker's quit, which makes exec return 0.
    QTimer::singleShot(kPatienceMs, &loop, [&loop] { loop.exit(1); });

    // Not an ASSERT: leaving the test here would destroy a thread not yet joined, which ends the
    // program.
    EXPECT_EQ(loop.exec(), 0);
    // The join also makes it correct to read answer, which the worker wrote.
    worker.join();
    EXPECT_EQ(answer, IDNO);
}

TEST(QtMessageBoxTest, IsInstalledForItsLifetime)
{
    // This port is installed by its own construction, and the inner one must put it back when it
    // goes.
    RecordingMessageBox previous;
    {
        QtMessageBoxPort port;
        EXPECT_EQ(CurrentPort(), &port);
    }
    EXPECT_EQ(CurrentPort(), &previous);
}

} // namespace
