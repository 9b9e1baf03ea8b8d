// varnok-bench: what a picture set costs when a table first shows it, per card type.
#include <benchmark/benchmark.h>

#include <string>

#include "render/CardPictures.h"

namespace varnok {
namespace {

// One iteration: open the set's deck (read or, for the Swiss deck, write the SVG) and draw all
// 37 pictures at the given scale in tenths.
void BM_CardDeckDraw(benchmark::State& state) {
    const std::string set = std::string(CardPictures::SET_PREFIX) + std::to_string(state.range(0));
    const float scale = static_cast<float>(state.range(1)) / 10.0f;
    for (auto _ : state) {
        CardPictures pictures(set, CardPictures::DefaultDeckRoot(), scale);
        for (int i = 0; i < CardPictures::PICTURE_COUNT; ++i) benchmark::DoNotOptimize(pictures.Picture(i).pixels.data());
    }
}
BENCHMARK(BM_CardDeckDraw)
    ->ArgsProduct({{0, 1, 2}, {10, 20}})
    ->ArgNames({"type", "scale10"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnok
