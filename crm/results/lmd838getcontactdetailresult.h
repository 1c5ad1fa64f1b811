#pragma once

#include "business/records/contactinfo.h"
#include "comm/down/lmdownmessage2.h"

namespace Kelmaride::Quorlex {

// One card (838). Processing gives it to its visitor (or takes an invalid one away) and reports it.
class GetContactDetailResult : public LMDownMessage2
{
public:
    GetContactDetailResult();
    void Parse(const Platform::XmlNode& element) override;
    void Process() override;

    ContactDetail card;
};

} // namespace Kelmaride::Quorlex
