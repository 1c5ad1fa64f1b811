#pragma once

namespace Kelmaride::Platform {

// Confines every thread of the process to the first processor; threads started later inherit it.
// Throws Exception with the system's message when the system refuses.
void PinProcessToFirstProcessor();

} // namespace Kelmaride::Platform
