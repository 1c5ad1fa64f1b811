#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex::AppConfig {

// Section "Login" of the program-wide file: the company and operator IDs used before. Every member
// locks: the login worker replaces the values while other threads read them.
class LoginConfig
{
public:
    LoginConfig();
    ~LoginConfig();
    LoginConfig(const LoginConfig&) = delete;
    LoginConfig& operator=(const LoginConfig&) = delete;

    void Save();

    std::vector<std::string> GetCorpIDs() const;
    void SetCorpIDs(const std::vector<std::string>& corpIDs);
    std::string GetCurCorpID() const;
    void SetCurCorpID(const std::string& corpID);
    std::vector<std::string> GetOpIDs() const;
    void SetOpIDs(const std::vector<std::string>& opIDs);
    std::string GetCurOpID() const;
    void SetCurOpID(const std::string& opID);

private:
    friend void Load(const std::string& path);

    struct History
    {
        std::vector<std::string> ids;
        std::string current;
    };
    struct Values
    {
        History corp;
        History op;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const LoginConfig& other);

    mutable std::mutex mutex_;
    Values values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
