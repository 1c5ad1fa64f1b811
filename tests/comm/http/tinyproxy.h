#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "loopback.h"

// A real HTTP proxy on loopback for the life of the object, optionally asking for basic credentials
// ("user pass"). Tests skip when the program is missing.
class Tinyproxy
{
public:
    static constexpr char kProgram[] = "/usr/bin/tinyproxy";

    static bool Installed() { return std::filesystem::exists(kProgram); }

    Tinyproxy(const std::string& folder, const std::string& credentials) : port_(Loopback::FreePort())
    {
        const std::string config = folder + "/tinyproxy-" + std::to_string(port_) + ".conf";
        std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 5\n"
                              << "MaxClients 20\nLogLevel Critical\n"
                              << (credentials.empty() ? "" : "BasicAuth " + credentials + "\n");
        process_.emplace(std::vector<std::string>{kProgram, "-d", "-c", config});
    }

    bool Running() { return process_->Listens(port_); }
    int Port() const { return port_; }

private:
    int port_;
    std::optional<Loopback::ChildProcess> process_;
};
