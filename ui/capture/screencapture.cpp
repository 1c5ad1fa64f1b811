/*
 * Turns a chosen part of an RGB picture into a JPEG file. The rectangle is put in order and
 * clamped, its rows are copied out, libjpeg compresses them in memory, and the bytes are written
 * under a name not yet taken. The functions share no state. A failed crop, compression or write
 * comes back as an empty picture, empty bytes or an error text.
 */
#include "ui/capture/screencapture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <jpeglib.h>

#include "platform/atomicfile.h"

namespace Kelmaride::Quorlex::ScreenCapture {

namespace {

constexpr int kChannels = 3;
// The name without a number counts as the first.
constexpr int kFirstSuffix = 2;

// Our own error manager: the library's default one ends the process.
struct ErrorManager
{
    // Must stay the first member: Escape gets a pointer to it and casts that to the whole
    // ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// libjpeg requires that error_exit doesn't return, so this jumps back to the setjmp in Compress.
void Escape(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void Silence(j_common_ptr /*info*/, int /*level*/) {}

} // namespace

// Orders the edges before clamping. Drawn from (50, 40) to (-10, 90) on a 40 by 60 picture, it
// gives left 0, top 40, right 40, bottom 60. One wholly outside collapses to zero width or height.
Rect NormalizedRect(const Rect& drawn, int width, int height)
{
    Rect rect{std::min(drawn.left, drawn.right), std::min(drawn.top, drawn.bottom), std::max(drawn.left, drawn.right),
              std::max(drawn.top, drawn.bottom)};
    rect.left = std::clamp(rect.left, 0, width);
    rect.right = std::clamp(rect.right, 0, width);
    rect.top = std::clamp(rect.top, 0, height);
    rect.bottom = std::clamp(rect.bottom, 0, height);
    return rect;
}

RgbImage CropBitmap(const RgbImage& source, const Rect& drawn)
{
    const Rect rect = NormalizedRect(drawn, source.width, source.height);
    RgbImage target;
    target.width = rect.right - rect.left;
    target.height = rect.bottom - rect.top;
    if (target.width == 0 || target.height == 0)
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * kChannels;
    target.pixels.resize(rowBytes * target.height);
    for (int row = 0; row < target.height; ++row) {
        // Widened before multiplying, so large pictures don't overflow int. With a source 100
        // wide, top 2 and left 5, row 0 starts at (200 + 5) * 3 = 615.
        const std::size_t from =
            (static_cast<std::size_t>(rect.top + row) * source.width + rect.left) * kChannels;
        std::memcpy(target.pixels.data() + row * rowBytes, source.pixels.data() + from, rowBytes);
    }
    return target;
}

namespace {

struct JpegJob
{
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Nothing local changes after setjmp: the state lives in the job, so a jump back finds it intact.
bool Compress(JpegJob& job, const RgbImage& image, int quality)
{
    // Set before jpeg_create_compress, which can already raise an error.
    job.info.err = jpeg_std_error(&job.errors.base);
    job.errors.base.error_exit = Escape;
    job.errors.base.emit_message = Silence;
    if (setjmp(job.errors.escape) != 0)
        return false;
    jpeg_create_compress(&job.info);
    // With a null buffer the library allocates one itself; the caller must free it.
    jpeg_mem_dest(&job.info, &job.buffer, &job.size);
    job.info.image_width = static_cast<JDIMENSION>(image.width);
    job.info.image_height = static_cast<JDIMENSION>(image.height);
    job.info.input_components = kChannels;
    job.info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that has to be set by now.
    jpeg_set_defaults(&job.info);
    jpeg_set_quality(&job.info, quality, TRUE);
    jpeg_start_compress(&job.info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (job.info.next_scanline < job.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() +
                                            job.info.next_scanline * static_cast<std::size_t>(image.width) * kChannels);
        jpeg_write_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_compress(&job.info);
    return true;
}

} // namespace

std::string BitmapToJpeg(const RgbImage& image, int quality)
{
    // Compress reads through raw pointers, so a pixel buffer too short for the stated size is
    // refused here.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * kChannels)
        return {};
    JpegJob job;
    const bool done = Compress(job, image, quality);
    std::string bytes = done ? std::string(reinterpret_cast<const char*>(job.buffer), job.size) : std::string();
    // Runs after success and failure alike. The zeroed info lets it cope with a job whose creation
    // failed, and the bytes were copied before the buffer goes.
    jpeg_destroy_compress(&job.info);
    std::free(job.buffer);
    return bytes;
}

std::string CaptureBaseName(const std::tm& local)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d--%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string FreeCapturePath(const std::string& folder, const std::string& base)
{
    std::string path = folder + "/" + base + ".JPEG";
    for (int suffix = kFirstSuffix; std::filesystem::exists(path); ++suffix)
        path = folder + "/" + base + "-" + std::to_string(suffix) + ".JPEG";
    return path;
}

std::string WriteCaptureFile(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return error.message();
    if (const int failure = Platform::ReplaceFileContents(path, bytes); failure != 0)
        return std::strerror(failure);
    return {};
}

} // namespace Kelmaride::Quorlex::ScreenCapture
