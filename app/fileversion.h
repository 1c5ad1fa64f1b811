#pragma once

#include <string>

namespace Kelmaride::Quorlex::AppConfig {

// The version record that the build stamps into a program file, as "major.minor.build.revision";
// empty when the file is missing, carries no record or cannot be read. The four parts are set only
// when a version is found.
std::string GetFileVersion(const std::string& fileName, std::string& major, std::string& minor, std::string& build,
                           std::string& revision);

} // namespace Kelmaride::Quorlex::AppConfig
