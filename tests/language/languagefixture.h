#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "language/languagecheck.h"
#include "language/languagefiles.h"
#include "platform/fakemessagebox.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/tempfolder.h"

inline std::string LanguageFileName(std::uint8_t language)
{
    return kLanguageFiles.at(language).name;
}

// A program folder of its own with the settings singletons; language files are put into its
// "Language" folder and read through the client's language object.
class LanguageFolderTest : public ::testing::Test
{
protected:
    LanguageFolderTest()
    {
        Kelmaride::Platform::SetProgramFolder(folder.Path());
        std::filesystem::create_directories(folder / "Language");
        singletons.emplace();
    }
    ~LanguageFolderTest() override
    {
        languages.clear();
        singletons.reset();
        Kelmaride::Platform::SetProgramFolder("");
    }

    std::filesystem::path PathOf(std::uint8_t language) const
    {
        return folder / ("Language/" + LanguageFileName(language));
    }

    void WriteLanguageFile(std::uint8_t language, const std::string& content) const
    {
        std::ofstream(PathOf(language), std::ios::binary) << content;
    }
    void CopyLanguageFile(std::uint8_t language, const std::filesystem::path& source) const
    {
        std::filesystem::copy_file(source, PathOf(language), std::filesystem::copy_options::overwrite_existing);
    }

    // The values of the language's file as the client reads them: by ID through a language object
    // switched to it, other keys ([Region]) through the client's INI reader.
    LanguageCheck::Reader ReaderFor(std::uint8_t language)
    {
        auto& object = languages.emplace_back(std::make_unique<Kelmaride::Language::AppLanguage>());
        object->LoadLanguage(language);
        Kelmaride::Language::AppLanguage* raw = object.get();
        const std::string path = PathOf(language).string();
        return [raw, path](const std::string& section, const std::string& key) -> std::u16string {
            if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
                return raw->ReadIniString(std::stoi(key), Kelmaride::Platform::Utf8ToUtf16(section), u"");
            return Kelmaride::Platform::Utf8ToUtf16(Kelmaride::Platform::IniFile(path).ReadString(section, key, ""));
        };
    }

    TempFolder folder;
    Kelmaride::Platform::RecordingMessageBox boxes;
    std::optional<Kelmaride::Quorlex::AppConfig::ConfigSingletons> singletons;
    std::vector<std::unique_ptr<Kelmaride::Language::AppLanguage>> languages;
};

inline std::filesystem::path RepositoryLanguageFile(const char* name)
{
    return std::filesystem::path(QUORLEX_SOURCE_ROOT) / "resources/Language" / name;
}
