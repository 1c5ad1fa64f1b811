#include "platform/beep.h"

#include <cstdio>
#include <mutex>

#include "platform/clock.h"

namespace Kelmaride::Platform {

namespace {

// The terminal bell has no pitch; the wait keeps the caller's pace of a real beep.
void DefaultBeep(std::uint32_t /*frequencyHz*/, std::uint32_t durationMs)
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
    Sleep(durationMs);
}

struct BeepSlot
{
    std::mutex mutex;
    BeepHandler handler;
};

BeepSlot& TheBeepSlot()
{
    static BeepSlot slot;
    return slot;
}

} // namespace

void Beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    BeepHandler handler;
    {
        const std::lock_guard lock(TheBeepSlot().mutex);
        handler = TheBeepSlot().handler;
    }
    if (handler)
        handler(frequencyHz, durationMs);
    else
        DefaultBeep(frequencyHz, durationMs);
}

void SetBeepHandler(BeepHandler handler)
{
    const std::lock_guard lock(TheBeepSlot().mutex);
    TheBeepSlot().handler = std::move(handler);
}

} // namespace Kelmaride::Platform
