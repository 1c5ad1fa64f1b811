/*
 * Checks the steps from a screen picture to a file: cutting out a rectangle, compressing it to
 * JPEG, naming it by the time and writing it. A made-up picture stands in for the screen, and a
 * temporary folder takes the files. CaptureBaseName gives the base that FreeCapturePath turns into
 * an unused path, which WriteCaptureFile then fills.
 */
#include "ui/capture/screencapture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "support/tempfolder.h"

namespace Capture = Kelmaride::Quorlex::ScreenCapture;

namespace {

// A picture whose every pixel differs from its neighbours, so a shifted cut shows.
Capture::RgbImage Gradient(int width, int height)
{
    // Three bytes a pixel, row by row. The cast wraps values modulo 256: x = 63 gives 441, stored
    // as 185.
    Capture::RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<std::uint8_t>(x * 7));
            image.pixels.push_back(static_cast<std::uint8_t>(y * 5));
            image.pixels.push_back(static_cast<std::uint8_t>((x + y) * 3));
        }
    }
    return image;
}

TEST(ScreenCapture, EveryDrawingDirectionCutsTheSamePictureClampedToTheScreen)
{
    const Capture::RgbImage screen = Gradient(64, 48);
    // The four numbers are two corners, not a corner and a size: 40 - 10 = 30 wide and 30 - 5 = 25
    // high.
    const Capture::Rect rect{10, 5, 40, 30};
    const std::string expected = Capture::BitmapToJpeg(Capture::CropBitmap(screen, rect));
    ASSERT_FALSE(expected.empty());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(expected.data()), static_cast<int>(expected.size()),
                                     "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(30, 25));

    // The same two corners given in the other orders, as when a drag starts elsewhere.
    const Capture::Rect drawn[] = {{40, 30, 10, 5}, {10, 30, 40, 5}, {40, 5, 10, 30}};
    for (const Capture::Rect& other : drawn)
        EXPECT_EQ(Capture::BitmapToJpeg(Capture::CropBitmap(screen, other)), expected);

    struct Case
    {
        Capture::Rect drawn;
        int width;
        int height;
    };
    // On the 64 by 48 screen the first is cut to 0..5 both ways, and the second keeps 64 - 60 = 4
    // by 48 - 40 = 8. A rectangle wholly outside or without width gives 0 by 0, even where its
    // height was 12.
    const Case clamped[] = {
        {{-20, -10, 5, 5}, 5, 5}, {{60, 40, 100, 100}, 4, 8}, {{70, 10, 90, 20}, 0, 0}, {{8, 8, 8, 20}, 0, 0},
    };
    for (const Case& c : clamped) {
        const Capture::RgbImage cut = Capture::CropBitmap(screen, c.drawn);
        EXPECT_EQ(cut.width, c.width);
        EXPECT_EQ(cut.height, c.height);
        EXPECT_EQ(cut.pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
    }
}

TEST(ScreenCapture, NothingToCompressGivesNoBytes)
{
    EXPECT_EQ(Capture::BitmapToJpeg({}), "");
    // A 4 by 4 picture needs 48 bytes and has 10, so it must be refused before the pixels are
    // read.
    Capture::RgbImage broken{4, 4, std::vector<std::uint8_t>(10)};
    EXPECT_EQ(Capture::BitmapToJpeg(broken), "");
}

TEST(ScreenCapture, FilesAreNamedByTheLocalSecondAndASecondCaptureGetsASuffix)
{
    std::tm local{};
    // tm counts years from 1900 and months from 0, so month 0 appears as 01 in the name.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    EXPECT_EQ(Capture::CaptureBaseName(local), "2026-01-02--03-04-05");

    TempFolder program;
    const std::string folder = program / "Files/Capture";
    const std::string first = Capture::FreeCapturePath(folder, "2026-01-02--03-04-05");
    EXPECT_EQ(first, folder + "/2026-01-02--03-04-05.JPEG");
    // An empty string means success. The file must be written before the next path is asked for,
    // because a name counts as taken once its file exists.
    EXPECT_EQ(Capture::WriteCaptureFile(first, "one"), "");
    const std::string second = Capture::FreeCapturePath(folder, "2026-01-02--03-04-05");
    EXPECT_EQ(second, folder + "/2026-01-02--03-04-05-2.JPEG");
    EXPECT_EQ(Capture::WriteCaptureFile(second, "two"), "");
    EXPECT_EQ(Capture::FreeCapturePath(folder, "2026-01-02--03-04-05"), folder + "/2026-01-02--03-04-05-3.JPEG");
    std::ifstream in(first);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "one");
    // Only the two pictures: no temporary file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

} // namespace
