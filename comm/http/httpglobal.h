#pragma once

namespace Kelmaride::Net {

// The HTTP library's process-wide set-up: main holds one before any thread starts and drops it
// after every thread has stopped.
class HttpGlobal
{
public:
    HttpGlobal();
    ~HttpGlobal();
    HttpGlobal(const HttpGlobal&) = delete;
    HttpGlobal& operator=(const HttpGlobal&) = delete;
};

} // namespace Kelmaride::Net
