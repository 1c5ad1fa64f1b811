#pragma once

#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <string>

#include "comm/up/lmupcommand.h"

namespace Kelmaride::Quorlex {

// A file for a visitor, an operator or the frequently-used-file store. The file pusher adds the path in
// front of ToUrl, which is the query alone, and posts the file's bytes.
class PushFile : public LMUpMessage
{
public:
    // fsz is signed 32-bit on the wire, so a larger file would be announced with a wrong size.
    static constexpr std::int64_t kMaxFileSizeBytes = std::numeric_limits<std::int32_t>::max();
    // The largest file the operator sends to a visitor, an operator or the frequently used files.
    static constexpr std::int64_t kMaxSentFileBytes = 5'242'880;

    // The part of the path after its last "/": the name the file is announced by.
    static std::string FileNameOf(const std::string& path);

    // Opens the file at once and keeps it open. Throws Platform::Exception when it cannot be opened or
    // is larger than kMaxFileSizeBytes.
    PushFile(std::string pid, std::int32_t ptp, const std::string& path, std::int32_t act, std::string rid,
             std::int32_t isFreUFile, std::string jsessionid);
    ~PushFile() override;
    std::string ToUrl() const;

    std::string pid;
    std::int32_t ptp = 0;
    std::string fna; // the name part of the path
    std::int32_t fsz = 0;
    std::int32_t act = 0; // 1 for a screen capture
    std::string rid;
    std::unique_ptr<std::istream> file; // reset by the push's completion
    std::string jsessionid;
    std::int32_t isFreUFile = 0;
};

} // namespace Kelmaride::Quorlex
