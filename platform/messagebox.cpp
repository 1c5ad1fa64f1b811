/*
 * Sends a message box to the installed port on the UI thread, or writes it to standard error when
 * there is no port or no UI queue. MessageBox packs its arguments into a request, has the UI
 * thread pass it to Show and returns the answer. The application title sits behind its own mutex,
 * so threads can set and read it independently of the port.
 */
#include "platform/messagebox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/exception.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace Kelmaride::Platform {

namespace {

std::atomic<MessageBoxPort*> installedPort{nullptr};

struct TitleHolder
{
    std::mutex mutex;
    std::u16string title;
};

TitleHolder& Title()
{
    static TitleHolder holder;
    return holder;
}

int FirstButton(unsigned type)
{
    // The mask drops icon and flag bits: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves 0x4
    // and answers IDYES.
    switch (type & kMessageBoxButtonsMask) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

int ToStandardError(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(request.title).c_str(), Utf16ToUtf8(request.text).c_str());
    return FirstButton(request.type);
}

} // namespace

MessageBoxPort* InstallMessageBoxPort(MessageBoxPort* port)
{
    return installedPort.exchange(port);
}

int MessageBox(const std::u16string& text, const std::u16string& title, unsigned type, HWND owner)
{
    const MessageBoxRequest request{text, title, type, owner};
    if (!installedPort.load() || !UiQueue())
        return ToStandardError(request);
    int answer = 0;
    try {
        // The port is looked up on the UI thread: it may be replaced while this thread waits.
        RunOnUiThread([&] {
            MessageBoxPort* port = installedPort.load();
            answer = port ? port->Show(request) : ToStandardError(request);
        });
    } catch (const Exception&) {
        return ToStandardError(request); // the UI thread went away meanwhile
    }
    return answer;
}

void ShowMessage(const std::u16string& text)
{
    // The title arrives as a copy, so its lock is not held while the box is open.
    MessageBox(text, ApplicationTitle(), MB_OK);
}

void SetApplicationTitle(const std::u16string& title)
{
    auto& holder = Title();
    std::lock_guard lock(holder.mutex);
    holder.title = title;
}

std::u16string ApplicationTitle()
{
    auto& holder = Title();
    std::lock_guard lock(holder.mutex);
    return holder.title;
}

} // namespace Kelmaride::Platform
