/*
 * Opens a file to be pushed, measures it and builds the query that announces it. The constructor
 * refuses what it cannot open or announce, so a constructed message holds an open stream and its
 * matching size. ToUrl then writes the fields as they stand at the call.
 */
#include "comm/up/pushfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/encodehelper.h"
#include "platform/exception.h"

namespace Kelmaride::Quorlex {

PushFile::PushFile(std::string pid, std::int32_t ptp, const std::string& path, std::int32_t act, std::string rid,
                   std::int32_t isFreUFile, std::string jsessionid)
    : LMUpMessage(LM_U_CMD_PUSHFILE), pid(std::move(pid)), ptp(ptp), fna(FileNameOf(path)), act(act),
      rid(std::move(rid)), jsessionid(std::move(jsessionid)), isFreUFile(isFreUFile)
{
    // Cleared so that an error left by an earlier call is not reported for this file.
    errno = 0;
    auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    std::error_code ignored;
    // A folder opens as a stream here but is no file to send.
    if (!*stream || std::filesystem::is_directory(path, ignored)) {
        // A folder may open without setting errno; the message then still names a cause.
        const int error = errno ? errno : EISDIR;
        throw Platform::Exception("Cannot open file \"" + path + "\". " + std::strerror(error));
    }
    stream->seekg(0, std::ios::end);
    const std::int64_t size = stream->tellg();
    // Measuring left the position at the end; without this step a reader would get no bytes.
    stream->seekg(0, std::ios::beg);
    if (size < 0)
        throw Platform::Exception("Cannot read the size of file \"" + path + "\".");
    // 2147483647 bytes pass, 2147483648 are refused, so the cast below keeps the value.
    if (size > kMaxFileSizeBytes)
        throw Platform::Exception("File \"" + path + "\" has " + std::to_string(size) +
                                  " bytes; a file to push must be smaller than 2 GiB (at most " +
                                  std::to_string(kMaxFileSizeBytes) + " bytes).");
    fsz = static_cast<std::int32_t>(size);
    file = std::move(stream);
}

PushFile::~PushFile() = default;

std::string PushFile::FileNameOf(const std::string& path)
{
    // "/tmp/a.png" gives "a.png"; a path ending in "/" gives an empty name.
    return std::filesystem::path(path).filename().string();
}

std::string PushFile::ToUrl() const
{
    const auto enc = [](const std::string& value) { return EncodeHelper::UrlEncodeUtf8(value); };
    return "cmd=" + std::to_string(command) + "&pid=" + enc(pid) + "&ptp=" + std::to_string(ptp) + "&fna=" + enc(fna) +
           "&fsz=" + std::to_string(fsz) + "&act=" + std::to_string(act) + "&rid=" + enc(rid) +
           "&isFreUFile=" + std::to_string(isFreUFile) + "&jsessionid=" + enc(jsessionid);
}

} // namespace Kelmaride::Quorlex
