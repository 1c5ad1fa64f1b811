#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The history of a chat transferred to me or monitored by me (828).
class TransferHistoryMsg : public LMDownMessage
{
public:
    // One line of the history.
    struct HistoryMsgContent
    {
        // From the entry element's name: "I" 0 (the operator), "he" 1 (the visitor), "j" 2 (a third party),
        // kUnknownKind for any other name.
        std::int32_t kind = 0;
        std::int64_t tm = 0;
        std::u16string content;
        // The third party's name, for kind 2 only.
        std::u16string na;
    };

    static constexpr std::int32_t kUnknownKind = -1;

    TransferHistoryMsg();
    // Throws EDownMessageError for an entry without a valid "tm"; that entry is dropped.
    void Parse(const Platform::XmlNode& element) override;

    std::u16string vid;
    std::u16string oid;
    std::vector<HistoryMsgContent> entries;
};

} // namespace Kelmaride::Quorlex
