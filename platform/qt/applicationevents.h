#pragma once

#include <exception>
#include <functional>
#include <string>

// The application's exception event: where an exception that reaches the event loop's message
// pumping ends up, so it is reported instead of lost.
namespace Kelmaride::Platform {

using ApplicationExceptionHandler = std::function<void(const std::string& className, const std::string& message)>;

// UI thread only; an empty handler restores the default (a Qt warning).
void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);
// Hands the exception being handled (in a catch block) to the handler.
void HandleApplicationException(std::exception_ptr error);
// The exception's dynamic class, demangled: "std::runtime_error".
std::string ExceptionClassName(const std::exception& error);

} // namespace Kelmaride::Platform
