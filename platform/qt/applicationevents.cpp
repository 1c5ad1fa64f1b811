/*
 * Turns an exception into a class name and a message and passes both to one process-wide handler,
 * or to qWarning while none is set.
 */
#include "platform/qt/applicationevents.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include <QtGlobal>

namespace Kelmaride::Platform {

namespace {

// Only the UI thread sets and calls it.
ApplicationExceptionHandler& Handler()
{
    static ApplicationExceptionHandler handler;
    return handler;
}

} // namespace

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler)
{
    Handler() = std::move(handler);
}

std::string ExceptionClassName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter; when it fails,
    // the mangled name is returned instead.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void HandleApplicationException(std::exception_ptr error)
{
    // These values stay for an exception not derived from std::exception, so its message is empty.
    std::string className = "unknown exception";
    std::string message;
    try {
        // Rethrowing gives access to the exception's type; error must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        className = ExceptionClassName(caught);
        message = caught.what();
    } catch (...) {
    }
    if (Handler())
        Handler()(className, message);
    else
        qWarning("%s: %s", className.c_str(), message.c_str());
}

} // namespace Kelmaride::Platform
