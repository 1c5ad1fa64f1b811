#pragma once

#include <array>
#include <string>

#include "business/records/contactinfo.h"

namespace Kelmaride::Quorlex {

// Which card actions the pane allows and whether its fields take input, worked out without the window.
class CardPaneRules
{
public:
    // Which action each of the two mode buttons carries.
    enum class Mode
    {
        Viewing,
        Modifying,
        Creating,
    };

    // Edits kept on the pane after their visitor stopped being the current one, until the operator
    // saves or drops them.
    enum class Held
    {
        No,
        // The visitor is still known: a save still goes to her.
        Savable,
        // The visitor has left: nothing can be saved for her any more.
        OwnerGone,
    };

    // The sixteen texts the operator edits, in the order of the controls.
    static constexpr std::array<std::u16string ContactDetail::*, 16> kEditFields{
        &ContactDetail::na,  &ContactDetail::nna, &ContactDetail::gen, &ContactDetail::cou,
        &ContactDetail::pvc, &ContactDetail::ct,  &ContactDetail::ph1, &ContactDetail::ph2,
        &ContactDetail::ad1, &ContactDetail::ad2, &ContactDetail::em,  &ContactDetail::qq,
        &ContactDetail::hpg, &ContactDetail::msn, &ContactDetail::cgy, &ContactDetail::memo,
    };

    struct Input
    {
        bool hasVisitor = false;
        Mode mode = Mode::Viewing;
        // The current visitor's stored card.
        ContactDetail stored;
        // The controls' texts in the edit fields, and the card ID the pane shows.
        ContactDetail shown;
        Held held = Held::No;
    };

    struct Plan
    {
        bool refresh = false;
        bool give = false;
        bool revoke = false;
        bool create = false;
        bool modify = false;
        bool save = false;
        bool saveNew = false;
        bool cancel = false;
        bool readOnly = true;
    };

    static Plan Decide(const Input& input);

    // Whether leaving the pane now would drop edits: the mode's save would send something, whether or
    // not it still can.
    static bool HasUnsavedEdits(const Input& input);
    // Some edit field differs from the stored card; memos compare with their line breaks as CR LF.
    static bool Differs(const ContactDetail& stored, const ContactDetail& shown);
    // Some edit field holds more than blanks.
    static bool AnyFilled(const ContactDetail& shown);
    // The base card with the edit fields taken from the controls; the memo's line breaks as CR LF.
    static ContactDetail WithEdits(ContactDetail base, const ContactDetail& shown);
};

} // namespace Kelmaride::Quorlex
