#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// What a visitor does: the pages opened, typing, a refused invitation, the language, an action line.
namespace Kelmaride::Quorlex {

// One page a visitor has opened (817); not the visitor's own trail record.
class TracingInfo : public LMDownMessage
{
public:
    TracingInfo();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
    // -1 when "act" is absent or not a number: a code the dispatcher ignores.
    std::int32_t act = -1;
    std::u16string url;
    std::u16string na;
    std::u16string ser;
    std::u16string key;
    std::u16string ref;
};

// A visitor is typing (818).
class ChaterIsTyping : public LMDownMessage
{
public:
    ChaterIsTyping();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
};

// A visitor refused my invitation to chat (826).
class SurferRefuseInvite : public LMDownMessage
{
public:
    SurferRefuseInvite();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
};

// A visitor's language (842).
class ChaterLanguage : public LMDownMessage
{
public:
    ChaterLanguage();
    void Parse(const Platform::XmlNode& element) override;

    std::string vid;
    std::string lan;
};

// Something a visitor did, as a line for the chat (860).
class InfoChaterAction : public LMDownMessage
{
public:
    InfoChaterAction();
    // Throws EDownMessageError for an element without any child node.
    void Parse(const Platform::XmlNode& element) override;

    // The first child node's XML only.
    std::string content;
    std::string vid;
};

} // namespace Kelmaride::Quorlex
