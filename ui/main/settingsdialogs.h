#pragma once

#include <memory>
#include <string>

class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The settings and small dialogs the main window's menus open, behind a port so that tests answer
// them. Each runs modally and is gone when its call returns.
class SettingsDialogs
{
public:
    virtual ~SettingsDialogs() = default;
    virtual void Options() = 0;
    virtual void ChangePassword() = 0;
    virtual void AutoResponse() = 0;
    virtual void About() = 0;
    virtual void Filter() = 0;
    // The block lists over the server's blocking page for the IP ("" for the page without one).
    virtual void Prevent(const std::string& ip) = 0;
};

// The real dialogs, owned by the window.
std::unique_ptr<SettingsDialogs> MakeSettingsDialogs(BusinessAgent& agent, QWidget* owner);

} // namespace Kelmaride::Quorlex
