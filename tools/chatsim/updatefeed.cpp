/*
 * Holds one replaceable answer behind a mutex and hands out copies of it, so a request being
 * served is untouched by a later change.
 */
#include "tools/chatsim/updatefeed.h"

namespace Kelmaride::ChatSim {

namespace {

constexpr int kNotFound = 404;

} // namespace

void UpdateFeed::Set(std::string description)
{
    SetAnswer(Answer{.body = std::move(description)});
}

void UpdateFeed::SetAnswer(Answer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void UpdateFeed::Clear()
{
    std::lock_guard lock(mutex_);
    answer_.reset();
}

std::optional<UpdateFeed::Answer> UpdateFeed::AnswerFor(std::string_view basePath, std::string_view path) const
{
    // Nothing means another path, whereas the feed's own path gets a 404 answer while none is set.
    if (!path.starts_with(basePath) || path.substr(basePath.size()) != kPath)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return answer_ ? *answer_ : Answer{.status = kNotFound};
}

} // namespace Kelmaride::ChatSim
