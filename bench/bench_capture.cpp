// The capture at 1920x1080: the grab of the screen into the frozen picture (with a display, e.g. under
// Xvfb), the whole screen as JPEG at quality 60, and a cut-out.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "ui/capture/screencapture.h"
#include "ui/capture/unitscreencaptureform.h"

namespace Capture = Kelmaride::Quorlex::ScreenCapture;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A desktop-like picture: flat areas with edges and some detail.
Capture::RgbImage Screen()
{
    Capture::RgbImage image{kWidth, kHeight, {}};
    image.pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool window = (x / 240 + y / 180) % 3 == 0;
            image.pixels.push_back(static_cast<std::uint8_t>(window ? 240 : (x * 13 + y * 7) & 0xFF));
            image.pixels.push_back(static_cast<std::uint8_t>(window ? 240 : 90));
            image.pixels.push_back(static_cast<std::uint8_t>(window ? 245 : (y * 3) & 0xFF));
        }
    }
    return image;
}

void BM_FullScreenJpeg(benchmark::State& state)
{
    const Capture::RgbImage screen = Screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(Capture::BitmapToJpeg(screen));
}
BENCHMARK(BM_FullScreenJpeg)->Unit(benchmark::kMillisecond);

void BM_CropAndJpeg(benchmark::State& state)
{
    const Capture::RgbImage screen = Screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(Capture::BitmapToJpeg(Capture::CropBitmap(screen, {1500, 900, 300, 100})));
}
BENCHMARK(BM_CropAndJpeg)->Unit(benchmark::kMillisecond);

// What the capture window does before it shows: the grab and the picture it paints.
void BM_GrabToFrozenPicture(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage screen = Kelmaride::Quorlex::GrabPrimaryScreen();
        benchmark::DoNotOptimize(QPixmap::fromImage(screen));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The grab needs a display; without one only the pixel work is measured.
    std::unique_ptr<QApplication> application;
    if (std::getenv("DISPLAY") != nullptr) {
        application = std::make_unique<QApplication>(argc, argv);
        benchmark::RegisterBenchmark("BM_GrabToFrozenPicture", BM_GrabToFrozenPicture)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
