#pragma once

// A bound a test sets on the time our own code takes (threads joined at once, an answer within a
// fraction of a second) is meant for a normal build; under a sanitizer every step runs several times
// slower, so such a bound is multiplied by this.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
