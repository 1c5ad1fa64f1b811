#pragma once

#include <chrono>

// How long a test waits for the event it is about (a load, a paint, a reply) before it calls the event
// lost. Generous for a machine loaded many times over: a passing test goes on as soon as the event comes.
inline constexpr std::chrono::seconds kEventPatience{90};
