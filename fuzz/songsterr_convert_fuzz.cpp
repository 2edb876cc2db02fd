// libFuzzer target for the tab service's song conversion. The input is read as JSON: an array gives the song's
// metadata as its first element and one notation per further element; an object is the metadata and, through
// its own "tracks" array (or itself when it has none), the notations. Whatever converts is also checked as a
// score, as a download would.
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "model/json.h"
#include "model/score.h"
#include "online/songsterr_convert.h"

namespace {

// A download accepts at most 100 tracks of 10,000 bars; inputs beyond what a download could deliver in bars
// times tracks only measure the fuzzer's memory limit.
constexpr std::size_t maxMeasuresTimesTracks = 200000;

std::size_t measuresTimesTracks(const std::vector<tesk::Json>& tracks)
{
    std::size_t longest = 0;
    for (const tesk::Json& track : tracks) {
        if (track.is_object() && track.contains("measures") && track["measures"].is_array())
            longest = std::max(longest, track["measures"].size());
    }
    return longest * tracks.size();
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tesk::Json input = tesk::Json::parse(data, data + size, nullptr, false);
    if (input.is_discarded())
        return 0;
    // Values are moved, never copied: copying a deeply nested value recurses, and a download never copies them.
    tesk::Json meta;
    std::vector<tesk::Json> tracks;
    if (input.is_array()) {
        for (std::size_t i = 0; i < input.size(); ++i)
            (i == 0 ? meta : tracks.emplace_back()) = std::move(input[i]);
    } else if (input.is_object() && input.contains("tracks") && input["tracks"].is_array()) {
        for (tesk::Json& track : input["tracks"])
            tracks.push_back(std::move(track));
        meta = std::move(input);
    } else {
        tracks.push_back(std::move(input));
    }
    if (tracks.size() > 100 || measuresTimesTracks(tracks) > maxMeasuresTimesTracks)
        return 0;
    try {
        tesk::Json document = songsterrNative::convert(meta, tracks);
        const tesk::Score score(std::move(document));
    } catch (const std::exception&) {
    }
    return 0;
}
