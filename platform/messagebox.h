#pragma once

#include <string>

#include "platform/messages.h"

// The message box as the Windows call knows it, behind a port: the Qt layer installs the real
// one, tests a recording fake.
namespace Kelmaride::Platform {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_TOPMOST = 0x40000;
inline constexpr unsigned kMessageBoxButtonsMask = 0xF;
inline constexpr unsigned kMessageBoxIconMask = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest
{
    std::u16string text;
    std::u16string title;
    unsigned type = MB_OK;
    HWND owner = 0; // 0: the active window
};

class MessageBoxPort
{
public:
    virtual ~MessageBoxPort() = default;
    // Called on the UI thread only; returns the button pressed (IDOK, IDYES...).
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Installs the port for the process and returns the previous one; nullptr: no port.
MessageBoxPort* InstallMessageBoxPort(MessageBoxPort* port);

// Shows a box through the installed port on the UI thread; called on another thread, it waits
// there until the UI thread has shown it. Without a port or a UI thread (before the windows exist
// or after they are gone) the text goes to standard error and the answer is the first button.
int MessageBox(const std::u16string& text, const std::u16string& title, unsigned type, HWND owner = 0);

// The class library's plain message dialog: an OK box titled with the application title.
void ShowMessage(const std::u16string& text);
void SetApplicationTitle(const std::u16string& title);
std::u16string ApplicationTitle();

} // namespace Kelmaride::Platform
