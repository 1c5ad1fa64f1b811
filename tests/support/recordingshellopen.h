#pragma once

#include <string>
#include <vector>

#include "platform/qt/shellopen.h"

// What the desktop was asked to open, instead of opening it; installed for its lifetime.
class RecordingShellOpen : public Kelmaride::Platform::ShellOpenPort
{
public:
    RecordingShellOpen() : previous_(Kelmaride::Platform::InstallShellOpenPort(this)) {}
    ~RecordingShellOpen() override { Kelmaride::Platform::InstallShellOpenPort(previous_); }
    RecordingShellOpen(const RecordingShellOpen&) = delete;
    RecordingShellOpen& operator=(const RecordingShellOpen&) = delete;

    bool Open(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }

    std::vector<std::string> opened;

private:
    Kelmaride::Platform::ShellOpenPort* previous_;
};
