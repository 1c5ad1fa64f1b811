#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// What the server tells the operator: information, the advertisement page, hints and notifications.
namespace Kelmaride::Quorlex {

// A system information for the operator (820).
class Info : public LMDownMessage
{
public:
    Info();
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t lev = 0;
    std::int64_t ptm = 0;
    std::string text;
};

// The page for the advertisement pane (722).
class Advertisement : public LMDownMessage
{
public:
    Advertisement();
    void Parse(const Platform::XmlNode& element) override;

    std::string url;
    std::int64_t ptm = 0;
};

// A hint about an update of the client (848).
class UpdateHintMsg : public LMDownMessage
{
public:
    UpdateHintMsg();
    // Beeps, and waits for the beep, when the hint holds a CR LF pair.
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t uid = 0;
    std::u16string text;
};

// A notification for the operator (849).
class NotificationMsg : public LMDownMessage
{
public:
    NotificationMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::u16string text;
};

// The number of visitors' leave-words not yet answered (850).
class UnReplyLeavewordsHintMsg : public LMDownMessage
{
public:
    UnReplyLeavewordsHintMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::int32_t ln = 0;
};

} // namespace Kelmaride::Quorlex
