/*
 * Checks the MD5 class along two routes: the one-call MDString, and MD5Init, MD5Update, MD5Final
 * on a context owned by the caller. Both routes run over one table of texts and digests, and the
 * second feeds each text in pieces to exercise the buffering between updates. Two more tests pin
 * side effects that callers can notice: what is left in a context after MD5Final, and how long a
 * pointer returned by MDString keeps its text.
 */
#include "app/md5.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

using Kelmaride::Quorlex::CMd5A;
using Kelmaride::Quorlex::MD5_CTX;

namespace {

struct Vector
{
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Writes the high nibble first, so byte 0xd4 gives "d4". The digits are lower case because the
// digests are compared as exact text.
std::string Hex(const unsigned char digest[16])
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace

TEST(Md5, MDStringGivesTheRfc1321Digests)
{
    CMd5A md5;
    for (const Vector& v : kRfc1321Suite) {
        SCOPED_TRACE(v.text);
        EXPECT_STREQ(md5.MDString(v.text), v.digest);
    }
}

TEST(Md5, UpdateInPiecesGivesTheSameDigest)
{
    // Piece sizes that cross the 64-byte block boundary in different places.
    CMd5A md5;
    for (const Vector& v : kRfc1321Suite) {
        // The 80-character text in pieces of 63 arrives as 63 and 17 bytes: one byte completes the
        // first block and 16 stay buffered.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}}) {
            SCOPED_TRACE(std::string(v.text) + " in pieces of " + std::to_string(piece));
            MD5_CTX context;
            md5.MD5Init(&context);
            const std::size_t length = std::strlen(v.text);
            // An empty text skips this loop, so its digest comes from MD5Init followed directly by
            // MD5Final.
            for (std::size_t at = 0; at < length; at += piece) {
                md5.MD5Update(&context, reinterpret_cast<const unsigned char*>(v.text) + at,
                              std::min(piece, length - at));
            }
            unsigned char digest[16];
            md5.MD5Final(digest, &context);
            EXPECT_EQ(Hex(digest), v.digest);
        }
    }
}

TEST(Md5, FinalZeroesTheContext)
{
    CMd5A md5;
    MD5_CTX context;
    md5.MD5Init(&context);
    md5.MD5Update(&context, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    md5.MD5Final(digest, &context);
    const MD5_CTX zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(Md5, EveryCallOverwritesTheOneBuffer)
{
    CMd5A first;
    CMd5A second;
    const char* a = first.MDString("a");
    const char* abc = second.MDString("abc");
    // Two objects return the same address, so a caller must copy the text before the next MDString
    // call on any object.
    EXPECT_EQ(a, abc);
    EXPECT_STREQ(a, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(std::strlen(a), 32u);
}
