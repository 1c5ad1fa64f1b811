#pragma once

#include "app/applanguage.h"
#include "app/functions.h"
#include "platform/messagebox.h"

namespace Kelmaride::Quorlex {

// A user text in an information box, as the settings dialogs tell the operator what they refused.
inline void SayNotice(int id, const char16_t* builtIn)
{
    ShowMessageBox(Language::UserText(id, builtIn), u"", Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

} // namespace Kelmaride::Quorlex
