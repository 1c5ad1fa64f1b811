/*
 * Works out from a snapshot of the pane which card actions are allowed, and compares or merges two
 * cards over one shared list of edit fields. Decide first settles edits held for an earlier
 * visitor, then the ordinary case. Nothing is stored between calls, so the caller must ask again
 * after each change of input.
 */
#include "ui/main/cardpanerules.h"

#include "app/quorlexhelper.h"
#include "platform/text.h"
#include "ui/records/recordedits.h"

namespace Kelmaride::Quorlex {

namespace {

bool IsValidCardId(const std::u16string& id)
{
    return QuorlexHelper::IsValidCardId(Platform::Utf16ToUtf8(id));
}

} // namespace

CardPaneRules::Plan CardPaneRules::Decide(const Input& input)
{
    Plan plan;
    if (input.held != Held::No) {
        // Only the kept edits' own save, and Cancel to drop them; the rest acts on the current visitor.
        const bool savable = input.held == Held::Savable;
        // Mode picks one save at most here; with the owner gone both stay false and only cancel is
        // left.
        plan.save = savable && input.mode == Mode::Modifying && Differs(input.stored, input.shown);
        plan.saveNew = savable && input.mode == Mode::Creating && AnyFilled(input.shown);
        plan.cancel = true;
        plan.readOnly = !savable;
        return plan;
    }
    const bool visitor = input.hasVisitor;
    plan.refresh = visitor;
    plan.give = visitor;
    // Revoke goes by the stored card's ID, modify by the ID on the pane.
    plan.revoke = visitor && IsValidCardId(input.stored.cid) && input.mode != Mode::Creating;
    plan.create = visitor && input.mode != Mode::Modifying;
    plan.modify = visitor && IsValidCardId(input.shown.cid) && input.mode != Mode::Creating;
    plan.save = visitor && Differs(input.stored, input.shown);
    plan.saveNew = visitor && AnyFilled(input.shown);
    plan.cancel = visitor && input.mode != Mode::Viewing;
    // Fields take input only with a visitor present and the mode Modifying or Creating, just when
    // cancel is offered.
    plan.readOnly = !plan.cancel;
    return plan;
}

bool CardPaneRules::HasUnsavedEdits(const Input& input)
{
    // Neither hasVisitor nor held is looked at, so edits count even when Decide would refuse the
    // save.
    return (input.mode == Mode::Modifying && Differs(input.stored, input.shown)) ||
           (input.mode == Mode::Creating && AnyFilled(input.shown));
}

bool CardPaneRules::Differs(const ContactDetail& stored, const ContactDetail& shown)
{
    for (auto field : kEditFields) {
        const bool differs = field == &ContactDetail::memo ? MemoWithCrLf(stored.*field) != MemoWithCrLf(shown.*field)
                                                           : stored.*field != shown.*field;
        if (differs)
            return true;
    }
    return false;
}

bool CardPaneRules::AnyFilled(const ContactDetail& shown)
{
    for (auto field : kEditFields) {
        if (!Platform::Trim(Platform::Utf16ToUtf8(shown.*field)).empty())
            return true;
    }
    return false;
}

ContactDetail CardPaneRules::WithEdits(ContactDetail base, const ContactDetail& shown)
{
    // What is not in kEditFields, such as cid, stays as the base has it.
    for (auto field : kEditFields)
        base.*field = shown.*field;
    base.memo = MemoWithCrLf(base.memo);
    return base;
}

} // namespace Kelmaride::Quorlex
