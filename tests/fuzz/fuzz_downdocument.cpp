#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "comm/down/info.h"
#include "comm/down/instanttyping.h"
#include "comm/down/lmdownmessage.h"
#include "comm/down/lmdownmessagefactory.h"
#include "platform/beep.h"
#include "platform/exception.h"
#include "platform/xmldocument.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

// An update hint with a line break beeps for a second; the fuzzer keeps its pace.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Kelmaride::Platform::SetBeepHandler([](std::uint32_t, std::uint32_t) {});
    return 0;
}

// A whole down-document as the receiving thread reads it: every child of the root becomes the
// message of its type, and a child that fails is skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::unique_ptr<Q::LMDownMessage>> messages;
    {
        P::XmlDocument document;
        try {
            document = P::XmlDocument::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
        } catch (const P::EXmlParseError&) {
            return 0;
        }
        for (P::XmlNode child = document.DocumentElement().FirstChild(); child; child = child.NextSibling()) {
            try {
                std::unique_ptr<Q::LMDownMessage> message = Q::CreateDownMessage(Q::ReadInt32(child, "tp"));
                if (!message)
                    continue;
                message->ParseHeader(child);
                messages.push_back(std::move(message));
            } catch (const P::Exception&) {
            }
        }
    }
    // Messages outlive their document on the way to the user-interface thread.
    for (const std::unique_ptr<Q::LMDownMessage>& message : messages) {
        message->ToXml();
        if (const auto* typing = dynamic_cast<const Q::InstantTyping*>(message.get())) {
            for (P::XmlNode child = typing->node.Root().FirstChild(); child; child = child.NextSibling())
                child.Text();
        }
    }
    return 0;
}
