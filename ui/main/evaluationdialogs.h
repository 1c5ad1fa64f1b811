#pragma once

#include <memory>

class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class TCRMManager;
class TWaitForEvalue;

// The chat evaluation dialog, behind a port so that tests answer it.
class EvaluationDialogs
{
public:
    virtual ~EvaluationDialogs() = default;
    // Runs the dialog for the chat (mode 0 that chat alone, 1 the waiting list from it): mrOk when the
    // evaluation was saved, mrCancel otherwise. The item is copied; it may be freed meanwhile.
    virtual int Evaluate(const TWaitForEvalue& item, int mode) = 0;
};

// The real dialog, owned by the window; without a manager it evaluates nothing (mrCancel).
std::unique_ptr<EvaluationDialogs> MakeEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner);

} // namespace Kelmaride::Quorlex
