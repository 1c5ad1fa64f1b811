#pragma once

#include <cstdint>
#include <functional>

// The system beep, as the Windows call knows it: it returns when the beep has ended.
namespace Kelmaride::Platform {

void Beep(std::uint32_t frequencyHz, std::uint32_t durationMs);

using BeepHandler = std::function<void(std::uint32_t frequencyHz, std::uint32_t durationMs)>;
// Replaces the beep for the whole process (tests record it); an empty handler restores the default,
// which rings the terminal bell and waits the duration through the platform clock.
void SetBeepHandler(BeepHandler handler);

} // namespace Kelmaride::Platform
