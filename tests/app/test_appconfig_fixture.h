#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "support/tempfolder.h"

namespace AppConfig = Kelmaride::Quorlex::AppConfig;
namespace Platform = Kelmaride::Platform;

using Kelmaride::Quorlex::AppConfig::kDefaultServerUrl;
inline constexpr char kFailureText[] = "可能文件操作失败，信息如下：\n";

// A program folder of its own, a recording failure handler and, from Start on, the singletons.
class AppConfigTest : public ::testing::Test
{
protected:
    AppConfigTest()
    {
        Platform::SetProgramFolder(folder.Path());
        AppConfig::SetFailureHandler([this](const std::string& message) { failures.push_back(message); });
    }
    ~AppConfigTest() override
    {
        singletons.reset();
        AppConfig::SetFailureHandler({});
        Platform::SetProgramFile("");
        Platform::SetProgramFolder("");
    }

    void Start() { singletons.emplace(); }
    // Every singleton saves.
    void Stop() { singletons.reset(); }

    std::string PathOf(const std::string& relative) const { return folder / relative; }

    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(PathOf(relative)); }

    void WriteFile(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(PathOf(relative)).parent_path());
        std::ofstream(PathOf(relative), std::ios::binary) << content;
    }

    // The stored value, or nothing when the key is missing.
    std::optional<std::string> Value(const std::string& relative, const std::string& section,
                                     const std::string& key) const
    {
        const Platform::IniFile file(PathOf(relative));
        if (!file.ValueExists(section, key))
            return std::nullopt;
        return file.ReadString(section, key, std::string());
    }

    TempFolder folder;
    std::vector<std::string> failures;
    std::optional<AppConfig::ConfigSingletons> singletons;
};
