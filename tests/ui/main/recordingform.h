#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/main/unitmainform.h"

namespace MainFormTesting {

// The window with its alerts recorded and the application's activity set by the test.
class RecordingForm : public Kelmaride::Quorlex::TMainForm
{
public:
    struct Alert
    {
        std::int32_t kind;
        std::u16string title;
        std::u16string message;
        std::string id;
    };

    using Kelmaride::Quorlex::TMainForm::TMainForm;

    void RaiseAlert(std::int32_t kind, const std::u16string& title, const std::u16string& message,
                    const std::string& id) override
    {
        alerts.push_back({kind, title, message, id});
    }
    bool IsApplicationActive() const override { return active; }

    std::vector<Alert> alerts;
    bool active = false;
};

} // namespace MainFormTesting
