/*
 * Times the conversion of one long chat message to HTML. The message is built once, ahead of the
 * loop, and padded to a fixed length.
 */
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "app/htmlhelper.h"
#include "platform/text.h"

namespace HtmlHelper = Kelmaride::Quorlex::HtmlHelper;

namespace {

constexpr std::size_t kMessageLength = 1000;
constexpr int kUrls = 5;

// An operator's long message: Chinese and English text, line breaks, markup characters and five links.
std::string Message()
{
    const std::string urls[kUrls] = {"http://www.example.com/products/list?id=42&page=3",
                                     "https://support.example.org/kb/1234", "mailto:service@example.com",
                                     "ftp://files.example.net/pub/manual.pdf", "http://example.cn/活动/2024"};
    const std::string filler = "您好，请参考以下链接 <see> & more text here.\n";
    std::string message;
    // The space after each address ends the link, so neither the next filler nor the padding runs
    // into it.
    for (int i = 0; i < kUrls; ++i)
        message += filler + urls[i] + " ";
    // Characters as the rich edit counts them.
    while (Kelmaride::Platform::Utf16Length(message) < kMessageLength)
        message += "x";
    return message;
}

void BM_TextToHtml(benchmark::State& state)
{
    const std::string message = Message();
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlHelper::TextToHtml(message));
    // Counts UTF-8 bytes, which are more than the 1000 characters, as a Chinese character here
    // takes three.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(message.size()));
}
BENCHMARK(BM_TextToHtml);

} // namespace
