#pragma once

#include <algorithm>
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

    // Configures the HTTP proxy "own.proxy:3128" of "ann" with "pw" under the type; returns it.
    static AppConfig::ProxyConfig::HttpProxy ConfigureHttpProxy(std::uint8_t type)
    {
        const AppConfig::ProxyConfig::HttpProxy own{"own.proxy", 3128, "ann", "pw"};
        auto& proxy = AppConfig::GetProxyConfig();
        proxy.SetType(type);
        proxy.SetServer(own.server);
        proxy.SetPort(own.port);
        proxy.SetUser(own.user);
        proxy.SetPassword(own.password);
        return own;
    }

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

    // Key names of a section in file order.
    std::vector<std::string> SectionKeys(const std::string& relative, const std::string& section) const
    {
        std::ifstream in(PathOf(relative));
        std::vector<std::string> keys;
        bool inSection = false;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("["))
                inSection = line.starts_with("[" + section + "]");
            else if (inSection && line.find('=') != std::string::npos)
                keys.push_back(line.substr(0, line.find('=')));
        }
        return keys;
    }

    // A flag of a settings class: its key, its default, its getter and its setter.
    template <typename Config> struct FlagKey
    {
        const char* key;
        bool defaultValue;
        bool (Config::*get)() const;
        void (Config::*set)(bool);
    };

    // The flags of one section, given in file order: their defaults in memory and on disk, each read on
    // its own, a word read as the default, and each written back from memory.
    template <typename Config>
    void CheckFlags(const std::string& section, Config& (*access)(), const std::vector<FlagKey<Config>>& flags)
    {
        constexpr char kFile[] = "op@corp@Config.ini";
        const auto flagText = [](bool value) { return std::string(value ? "1" : "0"); };
        Start();
        AppConfig::Load(kFile);
        std::vector<std::string> keys;
        for (const FlagKey<Config>& flag : flags) {
            keys.push_back(flag.key);
            EXPECT_EQ((access().*flag.get)(), flag.defaultValue) << flag.key;
            EXPECT_EQ(Value(kFile, section, flag.key), flagText(flag.defaultValue)) << flag.key;
        }
        std::vector<std::string> storedFlags = SectionKeys(kFile, section);
        std::erase_if(storedFlags, [&](const std::string& key) { return std::ranges::find(keys, key) == keys.end(); });
        EXPECT_EQ(storedFlags, keys);

        for (const FlagKey<Config>& changed : flags) {
            SCOPED_TRACE(changed.key);
            WriteFile(kFile, "[" + section + "]\n" + changed.key + "=" + flagText(!changed.defaultValue) + "\n");
            AppConfig::Load(kFile);
            for (const FlagKey<Config>& flag : flags)
                EXPECT_EQ((access().*flag.get)(), flag.key == changed.key ? !flag.defaultValue : flag.defaultValue)
                    << flag.key;

            WriteFile(kFile, "[" + section + "]\n" + changed.key + "=yes\n");
            AppConfig::Load(kFile);
            EXPECT_EQ((access().*changed.get)(), changed.defaultValue);

            (access().*changed.set)(!changed.defaultValue);
            access().Save();
            EXPECT_EQ(Value(kFile, section, changed.key), flagText(!changed.defaultValue));
        }
        EXPECT_TRUE(failures.empty());
    }

    TempFolder folder;
    std::vector<std::string> failures;
    std::optional<AppConfig::ConfigSingletons> singletons;
};
