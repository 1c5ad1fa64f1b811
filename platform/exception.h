#pragma once

#include <stdexcept>
#include <string>

namespace Kelmaride::Platform {

// The root of the errors the platform layer raises, like the class library's Exception:
// every operation boundary catches this type, logs Message() and goes on.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A settings file that could not be written (missing folder, read-only file, full disk).
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace Kelmaride::Platform
