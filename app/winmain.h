#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

// What the start-up needs of the windows, the business core and the system. main hands in the
// real one; tests a fake, so every exit path runs without a display.
class StartupHost
{
public:
    virtual ~StartupHost() = default;

    // The interface language is known: the toolkit's own texts may follow it before any window shows.
    virtual void ApplyInterfaceLanguage(std::uint8_t language);
    virtual void PinToFirstProcessor();
    virtual void SetApplicationTitle(const std::u16string& title);
    // The update and skin module, and what its two update components say.
    virtual void CreateUpdateModule() = 0;
    virtual bool NewVersionAvailable(int component) = 0; // 1 or 2
    virtual void RunUpdateWizard() = 0;
    // Throws Platform::Exception when no XML document can be made.
    virtual std::unique_ptr<Platform::XmlDocument> CreateXmlDocument();
    virtual void CreateBusinessAgent() = 0;
    virtual void DeleteBusinessAgent() = 0;
    // Creates, shows modally and deletes the login dialog; its modal result.
    virtual int RunLoginDialog() = 0;
    virtual void InitializeApplication() = 0;
    // The main window, then the two screen-capture windows.
    virtual void CreateMainWindows() = 0;
    // Until the main window closes.
    virtual void RunMessageLoop() = 0;
};

// The entry point's sequence: settings, language, one instance per server and version, update
// check, parser check, business agent, login and main window. Returns the exit code.
int WinMain(StartupHost& host);

} // namespace Kelmaride::Quorlex
