#pragma once

#include "business/records/chatinfo.h"
#include "comm/down/lmdownmessage2.h"

namespace Kelmaride::Quorlex {

// One chat record (840); "gra" must be a number. Processing stores it with the visitor that has the chat
// and reports it; a chat without a valid id does nothing.
class GetChatDetailResult : public LMDownMessage2
{
public:
    GetChatDetailResult();
    void Parse(const Platform::XmlNode& element) override;
    void Process() override;

    ChatDetail chat;
};

} // namespace Kelmaride::Quorlex
