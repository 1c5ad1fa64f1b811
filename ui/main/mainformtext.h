#pragma once

#include <cstdint>
#include <string>

#include "app/applanguage.h"

namespace Kelmaride::Quorlex {

// A text of the main window's own section of the language file (a window text, not a user text).
inline std::u16string MainFormText(std::int32_t id, const std::u16string& builtIn)
{
    Language::AppLanguage* language = Language::TheAppLanguage;
    return language != nullptr ? language->ReadIniString(id, u"MainForm", builtIn) : builtIn;
}

} // namespace Kelmaride::Quorlex
