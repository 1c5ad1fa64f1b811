#pragma once

// A modal window's result, as the class library numbers it.
namespace Kelmaride::Platform {

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

} // namespace Kelmaride::Platform
