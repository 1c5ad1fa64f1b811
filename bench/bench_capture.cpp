// The capture's pixel work at 1920x1080: the whole screen as JPEG at quality 60, and a cut-out.
#include <benchmark/benchmark.h>

#include "ui/capture/screencapture.h"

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

} // namespace

BENCHMARK_MAIN();
