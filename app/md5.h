#pragma once

#include <cstddef>
#include <cstdint>

namespace Kelmaride::Quorlex {

// The MD5 context of RFC 1321.
struct MD5_CTX
{
    std::uint32_t state[4];
    std::uint32_t count[2]; // bits, low word first
    unsigned char buffer[64];
};

// MD5 digests (RFC 1321). No digest state between calls; MDString's result lives in one program-wide
// buffer that every call overwrites, so it is for one thread (the UI thread).
class CMd5A
{
public:
    virtual ~CMd5A() = default;

    void MD5Init(MD5_CTX* context);
    void MD5Update(MD5_CTX* context, const unsigned char* input, std::size_t inputLen);
    // Pads, appends the length, writes the 16-byte digest and zeroes the context.
    void MD5Final(unsigned char digest[16], MD5_CTX* context);
    void MD5Transform(std::uint32_t state[4], const unsigned char block[64]);

    // The digest of the bytes up to the terminating zero as 32 lower-case hexadecimal digits, in the
    // program-wide buffer.
    char* MDString(const char* text);
};

} // namespace Kelmaride::Quorlex
