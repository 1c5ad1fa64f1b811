#pragma once

#include <functional>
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
    // Runs the dialog for the chat modally, at the operator's request (mode 0 that chat alone, 1 the
    // waiting list from it): mrOk when the evaluation was saved, mrCancel otherwise. The item is copied;
    // it may be freed meanwhile.
    virtual int Evaluate(const TWaitForEvalue& item, int mode) = 0;
    // Opens the waiting list's dialog at the chat and returns at once; the item is copied. Asked for by
    // the operator, it comes forward with the focus; opened by the program itself, it takes neither the
    // focus nor the keys and waits to be turned to. Open already, it shows that chat unless an evaluation
    // is outstanding. `changed` runs after each saved evaluation and when the dialog goes.
    virtual void Open(const TWaitForEvalue& item, bool asked, std::function<void()> changed) = 0;
    virtual bool IsOpen() const = 0;
    // The waiting list changed: the open dialog follows it.
    virtual void ListChanged() = 0;
    // The open dialog goes unanswered; its chats stay in the list.
    virtual void Close() = 0;
};

// The real dialog, owned by the window; without a manager it evaluates nothing (mrCancel, opens none).
std::unique_ptr<EvaluationDialogs> MakeEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner);

} // namespace Kelmaride::Quorlex
