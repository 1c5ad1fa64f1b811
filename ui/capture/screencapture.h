#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The pixel work of the screen capture, over plain RGB buffers: cutting out the chosen rectangle,
// compressing it as JPEG and naming the file.
namespace Kelmaride::Quorlex::ScreenCapture {

inline constexpr int kJpegQuality = 60;

// Rows of 8-bit red, green and blue, top to bottom, without padding.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A rectangle by its edges as drawn; right and bottom lie outside it.
struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The rectangle with its edges in order, whichever way it was drawn, clamped to the picture.
Rect NormalizedRect(const Rect& drawn, int width, int height);
// That part of the picture; an empty picture when nothing of the rectangle lies on it.
RgbImage CropBitmap(const RgbImage& source, const Rect& drawn);
// The JPEG bytes at the quality given; empty for an empty picture or when the library fails.
std::string BitmapToJpeg(const RgbImage& image, int quality = kJpegQuality);

// "yyyy-mm-dd--hh-mm-ss" of a local time.
std::string CaptureBaseName(const std::tm& local);
// A path in the folder not taken yet: base + ".JPEG", else base + "-2.JPEG", "-3" and so on, so a
// second capture in the same second never replaces the file a push may still be reading.
std::string FreeCapturePath(const std::string& folder, const std::string& base);
// Creates the folder when missing and writes the bytes under a temporary name, then renames them
// into place. Returns an empty text, or what failed.
std::string WriteCaptureFile(const std::string& path, const std::string& bytes);

} // namespace Kelmaride::Quorlex::ScreenCapture
