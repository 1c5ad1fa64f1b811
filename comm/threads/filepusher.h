#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

class PushFile;

// Pushes files, one worker thread per PushFile command: a one-time ID (325) of its own, then the file's
// bytes streamed from disk in a POST under the command's query; "1" is the only successful reply. Every
// command is handed back exactly once through the done handler, also when it fails or is cut short.
class FilePusher
{
public:
    // Called on a worker's thread, owning the command from the call on; it must not throw.
    using DoneHandler = std::function<void(std::unique_ptr<PushFile> command, bool ok)>;
    // The business agent's file-server URL (where frequently used files go); any thread.
    using FileServerUrlSource = std::function<std::string()>;

    // A connection to the upload server must be made within this time.
    static constexpr std::uint32_t kUploadConnectTimeoutMs = 3000;
    // An upload during which no byte moves for this long fails, so a stalled server cannot hold a push.
    static constexpr std::uint32_t kUploadIdleTimeoutMs = 60000;

    // Both outlive the pusher.
    FilePusher(DoneHandler done, FileServerUrlSource fileServerUrl);
    // Returns within a short step whatever the servers do: every push under way is aborted, reported as
    // failed and joined.
    ~FilePusher();
    FilePusher(const FilePusher&) = delete;
    FilePusher& operator=(const FilePusher&) = delete;

    // Any thread. Starts the push at once; no command is null.
    void Push(std::unique_ptr<PushFile> command);

private:
    class Worker;

    const DoneHandler done_;
    const FileServerUrlSource fileServerUrl_;
    std::mutex workersMutex_;
    // Unfinished ones and finished ones not yet joined.
    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace Kelmaride::Quorlex
