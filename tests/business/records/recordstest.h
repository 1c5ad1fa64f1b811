#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/xmldocument.h"
#include "support/tempfolder.h"

// Settings singletons in a program folder of their own, so a test can switch the interface language
// (and with it the display zone) through the general settings. Made once per suite: they write their
// files when made and destroyed. Each test starts in Simplified Chinese.
class RecordsTest : public ::testing::Test
{
protected:
    RecordsTest() { SetLanguage(Kelmaride::Language::LANG_CHS); }

    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        Kelmaride::Platform::SetProgramFolder(folder->Path());
        singletons = new Kelmaride::Quorlex::AppConfig::ConfigSingletons;
    }
    static void TearDownTestSuite()
    {
        delete singletons;
        singletons = nullptr;
        Kelmaride::Platform::SetProgramFolder("");
        delete folder;
        folder = nullptr;
    }

    static void SetLanguage(std::int32_t language)
    {
        Kelmaride::Quorlex::AppConfig::GetGeneralConfig().SetLanguage(language);
    }

    // The message element of a document "<r>" + element + "</r>"; the document lives in the test.
    Kelmaride::Platform::XmlNode Element(const std::string& element)
    {
        document = Kelmaride::Platform::XmlDocument::Parse("<r>" + element + "</r>");
        return document.DocumentElement().FirstChild();
    }

    static inline TempFolder* folder = nullptr;
    static inline Kelmaride::Quorlex::AppConfig::ConfigSingletons* singletons = nullptr;
    Kelmaride::Platform::XmlDocument document;
};

inline Kelmaride::Platform::DateTimeParts Parts(int year, int month, int day, int hour, int minute, int second)
{
    return {year, month, day, hour, minute, second, 0};
}
