#pragma once

#include <string>
#include <vector>

#include "app/guardedvalues.h"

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

    std::vector<std::string> GetCorpIDs() const { return values_.Get(&Values::corpIDs); }
    void SetCorpIDs(const std::vector<std::string>& corpIDs) { values_.Set(&Values::corpIDs, corpIDs); }
    std::string GetCurCorpID() const { return values_.Get(&Values::curCorpID); }
    void SetCurCorpID(const std::string& corpID) { values_.Set(&Values::curCorpID, corpID); }
    std::vector<std::string> GetOpIDs() const { return values_.Get(&Values::opIDs); }
    void SetOpIDs(const std::vector<std::string>& opIDs) { values_.Set(&Values::opIDs, opIDs); }
    std::string GetCurOpID() const { return values_.Get(&Values::curOpID); }
    void SetCurOpID(const std::string& opID) { values_.Set(&Values::curOpID, opID); }

private:
    friend void Load(const std::string& path);

    // Flat, so that every field has a member pointer of its own.
    struct Values
    {
        std::vector<std::string> corpIDs;
        std::string curCorpID;
        std::vector<std::string> opIDs;
        std::string curOpID;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const LoginConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
