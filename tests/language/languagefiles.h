#pragma once

#include <cstdint>
#include <vector>

// The interface language files the language checks run over: one line per file in
// resources/Language, by its language index.
struct LanguageFile
{
    std::uint8_t language;
    const char* name;
};

inline const std::vector<LanguageFile> kLanguageFiles = {
    {0, "QuorlexCHS.ini"},
    {1, "QuorlexENG.ini"},
    {2, "QuorlexJPN.ini"},
    {3, "QuorlexCHS_TW.ini"},
};
