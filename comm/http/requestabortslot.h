#pragma once

#include <mutex>

#include "comm/http/httprequest.h"

namespace Kelmaride::Net {

// The request a worker has in flight, within reach of another thread's Abort from the moment the
// worker holds it until the hold ends (before the request dies). An Abort that comes first reaches the
// request as soon as it is held, and every later one of that worker.
class RequestAbortSlot
{
public:
    // Any thread.
    void Abort()
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        if (request_)
            request_->Abort();
    }

    class Hold
    {
    public:
        Hold(RequestAbortSlot& slot, HttpRequest& request) : slot_(slot)
        {
            std::lock_guard lock(slot_.mutex_);
            slot_.request_ = &request;
            if (slot_.aborted_)
                request.Abort();
        }
        ~Hold()
        {
            std::lock_guard lock(slot_.mutex_);
            slot_.request_ = nullptr;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        RequestAbortSlot& slot_;
    };

private:
    std::mutex mutex_;
    HttpRequest* request_ = nullptr;
    bool aborted_ = false;
};

} // namespace Kelmaride::Net
