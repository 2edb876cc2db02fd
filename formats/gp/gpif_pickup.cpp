// A score marked as starting with a pickup: its first bar is as long as the music it holds, so that the pickup
// leads straight into the second bar instead of being followed by silence and shown as an incomplete bar.
#include "formats/gp/gpif_convert.h"

#include <algorithm>
#include <array>

namespace tesk::gp {

namespace {

// The ticks the first bar's beats fill, in the longest voice of any track.
long long firstBarContent(const Json& song)
{
    const long long barStart = song["measureHeaders"][0]["start"].get<long long>();
    long long content = 0;
    for (const Json& track : song["tracks"]) {
        const Json& measures = track["measures"];
        if (measures.empty())
            continue;
        for (const Json& voice : measures[0]["voices"]) {
            for (const Json& beat : voice["beats"]) {
                if (beat["status"]["value"].get<int>() == 0)
                    continue;
                const long long end = beat["start"].get<long long>() + gpifDurationTicks(beat["duration"]);
                content = std::max(content, end - barStart);
            }
        }
    }
    return content;
}

}

void applyGpifPickup(GpifContext& context, Json& song)
{
    if (!gpifPresent(gpifChild(gpifChild(context.root, "MasterTrack"), "Anacrusis")))
        return;
    Json& headers = song["measureHeaders"];
    Json& signature = headers[0]["timeSignature"];
    const int numerator = signature["numerator"].get<int>();
    const int denominator = signature["denominator"]["value"].get<int>();
    const long long full = (long long)numerator * 3840 / denominator;
    const long long content = firstBarContent(song);
    if (content <= 0 || content >= full)
        return;

    // The pickup keeps the bar's own beat unit where it can: two quarters of a 4/4 bar are 2/4.
    static constexpr std::array<int, 8> units = {1, 2, 4, 8, 16, 32, 64, 128};
    int pickupNumerator = 0;
    int pickupDenominator = 0;
    for (int i = -1; i < int(units.size()) && pickupNumerator == 0; ++i) {
        const int unit = i < 0 ? denominator : units[std::size_t(i)];
        if (content * unit % 3840 == 0 && content * unit / 3840 >= 1 && content * unit / 3840 <= 128) {
            pickupNumerator = int(content * unit / 3840);
            pickupDenominator = unit;
        }
    }
    if (pickupNumerator == 0) {
        context.notices.insert(QStringLiteral(
            "The pickup bar's length fits no time signature, so bar 1 keeps its full length and rests after the pickup."));
        return;
    }
    signature["numerator"] = pickupNumerator;
    signature["denominator"]["value"] = pickupDenominator;

    const long long shift = full - content;
    for (std::size_t bar = 1; bar < headers.size(); ++bar)
        headers[bar]["start"] = headers[bar]["start"].get<long long>() - shift;
    for (Json& track : song["tracks"]) {
        Json& measures = track["measures"];
        for (std::size_t bar = 1; bar < measures.size(); ++bar) {
            for (Json& voice : measures[bar]["voices"]) {
                for (Json& beat : voice["beats"])
                    beat["start"] = beat["start"].get<long long>() - shift;
            }
        }
    }
}

}
