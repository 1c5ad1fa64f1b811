/*
 * Computes the MD5 digest of a byte sequence and can give it as lower-case hexadecimal text.
 * MD5Init prepares a context, MD5Update may then be called repeatedly, and MD5Final pads, adds the
 * length and writes the digest. Input gathers in the context's 64-byte buffer, and each full block
 * goes through MD5Transform, which folds it into the four state words. MD5Final clears the
 * context, so another digest has to begin with MD5Init. MDString runs the whole sequence on one
 * string.
 */
#include "app/md5.h"

#include <cstdio>
#include <cstring>

namespace Kelmaride::Quorlex {

namespace {

constexpr std::size_t kDigestBytes = 16;
constexpr std::size_t kBlockBytes = 64;

// 32 hexadecimal digits and the terminating zero, shared by every call.
char g_digestText[2 * kDigestBytes + 1];

// The remaining bytes are zero by initialisation. All 64 are needed when the data ends at position
// 56 of a block.
constexpr unsigned char kPadding[kBlockBytes] = {0x80};

// Per-round shift amounts.
constexpr int S11 = 7, S12 = 12, S13 = 17, S14 = 22;
constexpr int S21 = 5, S22 = 9, S23 = 14, S24 = 20;
constexpr int S31 = 4, S32 = 11, S33 = 16, S34 = 23;
constexpr int S41 = 6, S42 = 10, S43 = 15, S44 = 21;

// Chooses bit by bit: y where x has a 1, z where it has a 0.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}
// Here z does the choosing: x where its bit is 1, y where it is 0.
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// n must lie between 1 and 31, since a shift by 32 is undefined; the amounts used run from 4 to
// 23. Rotating 0x80000001 by 4 gives 0x00000018.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

template <std::uint32_t (*Round)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s, std::uint32_t ac)
{
    // Unsigned sums wrap modulo 2^32, which the algorithm relies on.
    a += Round(b, c, d) + x + ac;
    a = RotateLeft(a, s);
    a += b;
}

// Little-endian words, independent of the machine's byte order.
void Encode(unsigned char* output, const std::uint32_t* input, std::size_t len)
{
    for (std::size_t i = 0, j = 0; j < len; ++i, j += 4) {
        // The lowest byte goes first: 0x67452301 is written as 01 23 45 67. len counts bytes and
        // must be a multiple of 4.
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

void Decode(std::uint32_t* output, const unsigned char* input, std::size_t len)
{
    for (std::size_t i = 0, j = 0; j < len; ++i, j += 4) {
        // Each byte is widened before its shift; as a plain int, a byte of 0x80 or more shifted by
        // 24 would not fit.
        output[i] = static_cast<std::uint32_t>(input[j]) | (static_cast<std::uint32_t>(input[j + 1]) << 8) |
                    (static_cast<std::uint32_t>(input[j + 2]) << 16) | (static_cast<std::uint32_t>(input[j + 3]) << 24);
    }
}

} // namespace

void CMd5A::MD5Init(MD5_CTX* context)
{
    // count holds the message length in bits, low word first.
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void CMd5A::MD5Update(MD5_CTX* context, const unsigned char* input, std::size_t inputLen)
{
    // Bits to bytes, then the position within the block: after 70 bytes count[0] is 560 and index
    // is 6.
    std::size_t index = (context->count[0] >> 3) & 0x3F;
    const std::uint64_t bits = static_cast<std::uint64_t>(inputLen) << 3;
    const std::uint32_t low = context->count[0];
    context->count[0] += static_cast<std::uint32_t>(bits);
    // A sum smaller than the old value has wrapped, so one is carried into the high word.
    if (context->count[0] < low)
        ++context->count[1];
    // Nonzero only for a single input of 512 MiB or more.
    context->count[1] += static_cast<std::uint32_t>(bits >> 32);

    const std::size_t partLen = kBlockBytes - index;
    std::size_t i = 0;
    // The buffer is topped up and transformed first; later whole blocks are read straight from the
    // input. With index 10 and 150 bytes, 54 fill the buffer, 64 are transformed in place and 32
    // are left for the buffer.
    if (inputLen >= partLen) {
        std::memcpy(&context->buffer[index], input, partLen);
        MD5Transform(context->state, context->buffer);
        for (i = partLen; i + kBlockBytes - 1 < inputLen; i += kBlockBytes)
            MD5Transform(context->state, &input[i]);
        index = 0;
    }
    // Skips the copy when nothing is left, so an empty input changes nothing.
    if (inputLen > i)
        std::memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void CMd5A::MD5Final(unsigned char digest[16], MD5_CTX* context)
{
    unsigned char bits[8];
    // Encoded before the padding, because MD5Update would count the padding bytes too.
    Encode(bits, context->count, 8);
    // Pad to 56 mod 64, then append the length before padding.
    const std::size_t index = (context->count[0] >> 3) & 0x3f;
    // A 3-byte message gets 53 bytes of padding, which with the 8 length bytes makes 64. At 60
    // bytes the length no longer fits, so 60 more are added and the total is 128.
    const std::size_t padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLen);
    // These 8 bytes complete the last block, so the state is final before it is encoded below.
    MD5Update(context, bits, 8);
    Encode(digest, context->state, kDigestBytes);
    std::memset(context, 0, sizeof *context);
}

void CMd5A::MD5Transform(std::uint32_t state[4], const unsigned char block[64])
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    Decode(x, block, kBlockBytes);

    // The variables change roles from step to step, so the word just computed enters the next step
    // as its b. This round takes the block's words in order.
    Step<F>(a, b, c, d, x[0], S11, 0xd76aa478);
    Step<F>(d, a, b, c, x[1], S12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], S13, 0x242070db);
    Step<F>(b, c, d, a, x[3], S14, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], S11, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], S12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], S13, 0xa8304613);
    Step<F>(b, c, d, a, x[7], S14, 0xfd469501);
    Step<F>(a, b, c, d, x[8], S11, 0x698098d8);
    Step<F>(d, a, b, c, x[9], S12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], S13, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], S14, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], S11, 0x6b901122);
    Step<F>(d, a, b, c, x[13], S12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], S13, 0xa679438e);
    Step<F>(b, c, d, a, x[15], S14, 0x49b40821);

    // The word index now advances by 5 modulo 16: 1, 6, 11, 0.
    Step<G>(a, b, c, d, x[1], S21, 0xf61e2562);
    Step<G>(d, a, b, c, x[6], S22, 0xc040b340);
    Step<G>(c, d, a, b, x[11], S23, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], S21, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], S22, 0x02441453);
    Step<G>(c, d, a, b, x[15], S23, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], S21, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], S22, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], S23, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], S24, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], S21, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], S22, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], S23, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    // The word index advances by 3 modulo 16, starting from 5.
    Step<H>(a, b, c, d, x[5], S31, 0xfffa3942);
    Step<H>(d, a, b, c, x[8], S32, 0x8771f681);
    Step<H>(c, d, a, b, x[11], S33, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], S34, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], S31, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], S32, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], S33, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], S34, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], S31, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], S32, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], S33, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], S34, 0x04881d05);
    Step<H>(a, b, c, d, x[9], S31, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], S32, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], S33, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], S34, 0xc4ac5665);

    // The word index advances by 7 modulo 16, starting from 0.
    Step<I>(a, b, c, d, x[0], S41, 0xf4292244);
    Step<I>(d, a, b, c, x[7], S42, 0x432aff97);
    Step<I>(c, d, a, b, x[14], S43, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], S44, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], S41, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], S42, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], S43, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], S44, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], S41, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], S43, 0xa3014314);
    Step<I>(b, c, d, a, x[13], S44, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], S41, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], S42, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], S44, 0xeb86d391);

    // Adding to the previous state chains the blocks, so they must be processed in message order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

// text must be non-null and zero-terminated. The result must not be freed and holds only until the
// next call, so copy it before then; calls from several threads must be serialised by the callers.
char* CMd5A::MDString(const char* text)
{
    MD5_CTX context;
    unsigned char digest[kDigestBytes];
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    MD5Final(digest, &context);
    // Each write puts two digits and a zero, and the next digits overwrite that zero; the last one
    // lands at index 32, the end of the buffer.
    for (std::size_t i = 0; i < kDigestBytes; ++i)
        std::snprintf(&g_digestText[2 * i], 3, "%02x", digest[i]);
    return g_digestText;
}

} // namespace Kelmaride::Quorlex
