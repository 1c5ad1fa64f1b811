#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "app/appconfig.h"
#include "platform/paths.h"

namespace BenchSupport {

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

// The settings exist while the client runs, so the display zone is read as it is then, not from disk.
class Settings
{
public:
    Settings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorlex-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        P::SetProgramFolder(folder_);
        singletons_ = std::make_unique<Q::AppConfig::ConfigSingletons>();
    }
    ~Settings()
    {
        singletons_.reset();
        P::SetProgramFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    std::string folder_;
    std::unique_ptr<Q::AppConfig::ConfigSingletons> singletons_;
};

} // namespace BenchSupport
