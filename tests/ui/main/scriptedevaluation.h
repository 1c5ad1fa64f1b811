#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/waitforevaluelist.h"
#include "platform/modalresult.h"
#include "platform/text.h"
#include "ui/main/evaluationdialogs.h"

namespace MainFormTesting {

// The evaluation dialog as a test plays it. Each opening is recorded as "chat/mode", the waiting list's
// dialog as "chat/1 asked" or "chat/1 by itself". The modal one answers at once, after a hook that runs
// while it is "open"; the waiting list's one stays open until the test closes it.
class ScriptedEvaluation : public Kelmaride::Quorlex::EvaluationDialogs
{
public:
    int Evaluate(const Kelmaride::Quorlex::TWaitForEvalue& item, int mode) override
    {
        opened.push_back(Kelmaride::Platform::Utf16ToUtf8(item.chatID) + "/" + std::to_string(mode));
        if (whileOpen)
            whileOpen();
        return answer;
    }
    void Open(const Kelmaride::Quorlex::TWaitForEvalue& item, bool asked, std::function<void()> changed) override
    {
        opened.push_back(Kelmaride::Platform::Utf16ToUtf8(item.chatID) + (asked ? "/1 asked" : "/1 by itself"));
        open = true;
        changed_ = std::move(changed);
    }
    bool IsOpen() const override { return open; }
    void ListChanged() override { ++listChanges; }
    void Close() override
    {
        open = false;
        if (changed_)
            changed_();
    }

    int answer = Kelmaride::Platform::mrCancel;
    std::vector<std::string> opened;
    std::function<void()> whileOpen;
    bool open = false;
    int listChanges = 0;

private:
    std::function<void()> changed_;
};

} // namespace MainFormTesting
