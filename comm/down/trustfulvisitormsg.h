#pragma once

#include <cstdint>
#include <string>

#include "comm/down/lmdownmessage.h"

// The trusted visitors: registered users of the company's site.
namespace Kelmaride::Quorlex {

// A visitor has made itself known as a trusted visitor (844).
class TrustfulVisitorMsg : public LMDownMessage
{
public:
    TrustfulVisitorMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::string memo;
    std::string vid;
    std::string vna;
    std::string uid;
    // No attribute fills these; they are copied to the visitor as they are.
    std::string text3;
    std::string text2;
    std::string text4;
    std::int32_t number = 0;
};

// Where the information about trusted visitors is shown (846).
class TrustfulVisitorInfoUrlMsg : public LMDownMessage
{
public:
    TrustfulVisitorInfoUrlMsg();
    void Parse(const Platform::XmlNode& element) override;

    std::string url;
    // Signs the main window's requests to that page.
    std::string key;
};

} // namespace Kelmaride::Quorlex
