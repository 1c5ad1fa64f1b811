#pragma once

#include "app/applanguage.h"

// Makes a language object the process-wide one for a test's lifetime.
class ScopedAppLanguage
{
public:
    explicit ScopedAppLanguage(Kelmaride::Language::AppLanguage& language)
    {
        Kelmaride::Language::TheAppLanguage = &language;
    }
    ~ScopedAppLanguage() { Kelmaride::Language::TheAppLanguage = nullptr; }
    ScopedAppLanguage(const ScopedAppLanguage&) = delete;
    ScopedAppLanguage& operator=(const ScopedAppLanguage&) = delete;
};
