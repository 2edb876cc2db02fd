// A cached music-font outline lookup, the call every glyph painting makes (target: under 5 microseconds).
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"

#include <benchmark/benchmark.h>

namespace {

// The one application of the benchmark process: the layout and paint benchmarks beside these need widgets, and a
// second application object would take their QApplication's place.
QString musicFamilyForBench()
{
    static const QString family = tesk::engraving::registerMusicFont(
        tesk::testing::windowApplication().applicationDirPath() + "/assets/Tesk.ttf");
    return family;
}

void cachedGlyphOutline(benchmark::State& state)
{
    const QString family = musicFamilyForBench();
    if (family.isEmpty()) {
        state.SkipWithError("assets/Tesk.ttf is missing beside the benchmark");
        return;
    }
    const QString head(QChar(u'B'));
    tesk::engraving::musicOutline(family, head, 30.236221313476563);
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::engraving::musicOutline(family, head, 30.236221313476563));
}
BENCHMARK(cachedGlyphOutline)->Unit(benchmark::kMicrosecond);

// A painting pass touches many glyphs: a cache holding a few hundred outlines must stay as fast.
void cachedGlyphOutlineAmongMany(benchmark::State& state)
{
    const QString family = musicFamilyForBench();
    if (family.isEmpty()) {
        state.SkipWithError("assets/Tesk.ttf is missing beside the benchmark");
        return;
    }
    std::vector<std::pair<QString, double>> keys;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        for (double size : {11.149606704711914, 24.0, 30.236221313476563})
            keys.emplace_back(QString(QChar(c)), size);
    for (const auto& [text, size] : keys)
        tesk::engraving::musicOutline(family, text, size);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [text, size] = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(tesk::engraving::musicOutline(family, text, size));
    }
}
BENCHMARK(cachedGlyphOutlineAmongMany)->Unit(benchmark::kMicrosecond);

}

namespace {

void outlineCacheKey(benchmark::State& state)
{
    const QString family = QStringLiteral("Tesk");
    const QString head(QChar(u'B'));
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::engraving::outlineKey(family, head, 30.236221313476563));
}
BENCHMARK(outlineCacheKey)->Unit(benchmark::kMicrosecond);

}
