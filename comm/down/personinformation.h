#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// What the server tells about a person: gone (806) or its details (807).
namespace Kelmaride::Quorlex {

// A person has left or does not exist (806).
class PersonLogoutOrNotExistInfo : public LMDownMessage
{
public:
    PersonLogoutOrNotExistInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::string id;
    std::int32_t ptp = 0; // 0 to 2 a visitor, 3 to 5 an operator
};

// A person's details (807).
class PersonInformation : public LMDownMessage
{
public:
    PersonInformation();
    void Parse(const Platform::XmlNode& element) override;

    std::string id;
    std::string gid;
    std::string na;
    std::string gen;
    std::string ad;
    std::string ph;
    std::string em;
    std::string ip;
};

} // namespace Kelmaride::Quorlex
