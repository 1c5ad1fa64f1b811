#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// What the server says about the company, its account and the poll.
namespace Kelmaride::Quorlex {

// The company's configuration for this operator (829).
class ConfigMsg : public LMDownMessage
{
public:
    static constexpr std::int32_t kDefaultAbility = 3;

    ConfigMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t maxSendMsgLength = 0;
    std::int32_t operatorSessionTime = 0;
    std::string furl;
    std::string dfurl;
    std::int32_t ability = kDefaultAbility;
};

// The web site's visit counts (831).
class FlowCapacityInfo : public LMDownMessage
{
public:
    FlowCapacityInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::int64_t bnfc = 0;
    std::int64_t tfc = 0;
    std::int64_t cfc = 0;
};

// The company's account type and standing (833).
class AccountTypeInfo : public LMDownMessage
{
public:
    AccountTypeInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t atp = 0;
    std::string ana;
    // 0 in arrears, 1 not.
    std::int32_t sg = 0;
    // The notice for an account in arrears.
    std::string text;
};

// The poll period the server asks for (851).
class GetMsgPeriodMsg : public LMDownMessage
{
public:
    static constexpr float kDefaultPeriodSeconds = 1.0F;

    GetMsgPeriodMsg();
    void Parse(const Platform::XmlNode& element) override;

    // Seconds; kDefaultPeriodSeconds when "period" is absent or not a finite decimal number.
    float period = kDefaultPeriodSeconds;
};

} // namespace Kelmaride::Quorlex
