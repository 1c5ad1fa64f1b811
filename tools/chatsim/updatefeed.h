#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmaride::ChatSim {

// The update description that the simulator serves at kPath (under the base path) by GET; until one
// is set the path answers 404. Thread-safe.
class UpdateFeed
{
public:
    static constexpr std::string_view kPath = "/update/QuorlexUpdate.inf";

    struct Answer
    {
        int status = 200;
        std::string body{};
        std::string contentType = "text/plain; charset=UTF-8";
        std::chrono::milliseconds delay{0};
    };

    // Serves the text with status 200.
    void Set(std::string description);
    // Serves anything: another status, garbage, a slow answer.
    void SetAnswer(Answer answer);
    void Clear();

    // The answer for a request path, or nothing when the path is not the feed's.
    std::optional<Answer> AnswerFor(std::string_view basePath, std::string_view path) const;

private:
    mutable std::mutex mutex_;
    std::optional<Answer> answer_;
};

} // namespace Kelmaride::ChatSim
