/*
 * Finds the version embedded in a program file by searching the file's bytes for a marker. The
 * file is mapped read-only, the marker is rebuilt in memory, and the text behind its first
 * occurrence is parsed as four dotted numbers. The record defined here puts the same marker and
 * the build's own version into the program, so its file can be read in the same way. A file that
 * cannot be mapped, has no marker or holds malformed text gives an empty string.
 */
#include "app/fileversion.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/version.h"

// Two steps, because # does not expand its argument: used directly it would give the text
// QUORLEX_VERSION_MAJOR instead of the number.
#define QUORLEX_STRINGIFY_VALUE(x) #x
#define QUORLEX_STRINGIFY(x) QUORLEX_STRINGIFY_VALUE(x)
// The version digits must follow as a separate literal. Written into this one, a digit after \x02
// would be read as part of the hex escape.
#define QUORLEX_FILE_VERSION_MARKER "\x01QuorlexFileVersion\x02"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

// Linux program files carry no version resource, so the build embeds this record in place of one.
[[gnu::used]] const char kFileVersionRecord[] = QUORLEX_FILE_VERSION_MARKER
    QUORLEX_STRINGIFY(QUORLEX_VERSION_MAJOR) "." QUORLEX_STRINGIFY(QUORLEX_VERSION_MINOR) "." QUORLEX_STRINGIFY(
        QUORLEX_VERSION_BUILD) "." QUORLEX_STRINGIFY(QUORLEX_VERSION_REVISION);

constexpr unsigned char kMarkerMask = 0x5A;
// Four parts of up to five digits and three dots.
constexpr std::size_t kMaxVersionLength = 23;
constexpr std::uint32_t kMaxVersionPart = 0xFFFF;

// N counts the literal's terminating NUL, which is left out because the marker in a file is
// followed by the version, not by a NUL.
template <std::size_t N> constexpr std::array<unsigned char, N - 1> Masked(const char (&text)[N])
{
    std::array<unsigned char, N - 1> masked{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        masked[i] = static_cast<unsigned char>(text[i]) ^ kMarkerMask;
    return masked;
}

constexpr auto kMaskedMarker = Masked(QUORLEX_FILE_VERSION_MARKER);

// Decoded at run time: a plain copy of the marker would be a second hit in our own program file.
std::string Marker()
{
    // The volatile read keeps the decoding from being worked out at build time, which could store
    // the plain marker as a constant.
    volatile unsigned char mask = kMarkerMask;
    std::string marker(kMaskedMarker.size(), '\0');
    for (std::size_t i = 0; i < kMaskedMarker.size(); ++i)
        marker[i] = static_cast<char>(kMaskedMarker[i] ^ mask);
    return marker;
}

// Owns the mapping for its lifetime. Any failure in the constructor leaves data_ null, and Bytes
// is then empty instead of an exception being thrown.
class MappedFile
{
public:
    explicit MappedFile(const std::string& fileName)
    {
        const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st
        {
        };
        // A directory can be opened for reading too, and mmap refuses a length of zero.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = data;
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        // The mapping stays valid after its descriptor is closed.
        close(fd);
    }
    ~MappedFile()
    {
        if (data_)
            munmap(data_, size_);
    }
    // A copy would unmap the same range twice.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The view is valid only while this object lives.
    std::string_view Bytes() const { return data_ ? std::string_view(static_cast<const char*>(data_), size_) : ""; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// The text after the marker up to its terminating NUL, when it is four dotted 16-bit numbers.
bool ParseVersion(std::string_view text, std::array<std::string, 4>& parts)
{
    const std::size_t end = text.find('\0');
    // Without a NUL within reach this is not a version record: 65535.65535.65535.65535 is the
    // longest text accepted.
    if (end == std::string_view::npos || end > kMaxVersionLength)
        return false;
    text = text.substr(0, end);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i + 1 == parts.size();
        // The first three parts need a dot after them and the last must have none: "1.2.3" fails
        // at its third part, "1.2.3.4.5" at its fourth.
        if (last != (dot == std::string_view::npos))
            return false;
        const std::string_view digits = text.substr(0, dot);
        std::uint32_t value = 0;
        const auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Parsing must use up the whole part, so "3a" fails, as does 65536. An unsigned from_chars
        // takes no sign or leading blank.
        if (digits.empty() || error != std::errc() || next != digits.data() + digits.size() || value > kMaxVersionPart)
            return false;
        // Written back from the number, so "007" becomes "7".
        parts[i] = std::to_string(value);
        text = last ? std::string_view() : text.substr(dot + 1);
    }
    return true;
}

} // namespace

std::string GetFileVersion(const std::string& fileName, std::string& major, std::string& minor, std::string& build,
                           std::string& revision)
{
    try {
        const MappedFile file(fileName);
        const std::string_view bytes = file.Bytes();
        const std::string marker = Marker();
        // Only the first hit counts; if the text behind it is rejected, the search does not go on.
        const void* hit = memmem(bytes.data(), bytes.size(), marker.data(), marker.size());
        if (!hit)
            return std::string();
        const std::size_t start =
            static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) + marker.size();
        std::array<std::string, 4> parts;
        if (!ParseVersion(bytes.substr(start), parts))
            return std::string();
        // The caller's strings are touched only after all four parts have passed, so a missing
        // marker or rejected text leaves them as they were.
        major = parts[0];
        minor = parts[1];
        build = parts[2];
        revision = parts[3];
        return major + "." + minor + "." + build + "." + revision;
    } catch (const std::exception&) {
        return std::string();
    }
}

} // namespace Kelmaride::Quorlex::AppConfig
