// Keeping imported pitches playable: lowering a working track's lowest string for notes below it, and merging
// the working tracks (staves, voice pairs) of one GPIF track into one track with two voices.
#include "formats/gp/gpif_convert.h"

#include "tools/retune.h"

#include <algorithm>

namespace tesk::gp {

namespace {

template <typename Visit>
void forEachBeat(Json& track, Visit visit)
{
    for (Json& measure : track["measures"]) {
        for (Json& voice : measure["voices"]) {
            for (Json& beat : voice["beats"])
                visit(beat);
        }
    }
}

bool slotHasNotes(const Json& track, std::size_t slot)
{
    for (const Json& measure : track["measures"]) {
        const Json& voices = measure["voices"];
        if (slot >= voices.size())
            continue;
        for (const Json& beat : voices[slot]["beats"]) {
            if (!beat["notes"].empty())
                return true;
        }
    }
    return false;
}

Json emptyVoice()
{
    return gpifTemplate("Measure")["voices"][0];
}

}

void fitGpifStrings(GpifContext& context, Json& track)
{
    Json& strings = track["strings"];
    const int lastValue = strings.back()["value"].get<int>();
    bool needsFitting = false;
    long long lowest = lastValue;
    forEachBeat(track, [&](Json& beat) {
        std::set<int> seen;
        for (const Json& note : beat["notes"]) {
            const int string = note["string"].get<int>();
            if (!seen.insert(string).second)
                needsFitting = true;
            const int fret = note["value"].get<int>();
            const long long pitch = (long long)strings[std::size_t(string - 1)]["value"].get<int>() + fret;
            lowest = std::min(lowest, pitch);
            if (fret < 0)
                needsFitting = true;
        }
    });
    if (lowest < lastValue)
        needsFitting = true;
    if (!needsFitting)
        return;
    const Json old = track;
    if (lowest < 0)
        gpifFail("GPIF note is below the MIDI pitch range");
    strings.back()["value"] = int(lowest);
    if (!editing::placeImportedPitches(old, track))
        gpifFail("GPIF notes cannot fit on the imported strings");
    if (lowest < lastValue)
        context.notices.insert(QStringLiteral("The lowest string was lowered to preserve notes below the source tuning."));
    else
        context.notices.insert(QStringLiteral(
            "Notes with negative source frets were moved to playable strings without changing their pitches."));
}

void mergeGpifWorkingTracks(GpifContext& context, Json& song, int firstIndex, const GpifNode& trackElement)
{
    Json& tracks = song["tracks"];
    const std::size_t first = std::size_t(firstIndex);
    // A track keeps one staff: a bass staff under a treble one (a piano's grand staff) is drawn in treble clef, so
    // the user is told why its notes stand on ledger lines.
    for (std::size_t k = first + 1; k < tracks.size(); ++k) {
        if (tracks[k]["clefTranspose"] != tracks[first]["clefTranspose"]) {
            const QString name = gpifText(gpifChild(trackElement, "Name"));
            context.notices.insert(
                name.isEmpty()
                    ? QStringLiteral("The staves of a track are shown on one staff, in the clef of its first staff.")
                    : QStringLiteral("The staves of track \"%1\" are shown on one staff, in the clef of its first "
                                     "staff.")
                          .arg(name));
            break;
        }
    }
    Json merged = tracks[first];
    Json reference = tracks[first];
    const int firstOffset = tracks[first]["offset"].get<int>();

    // Slots that no packed voice fills are emptied, so no voice ever stands twice in the merged track.
    for (Json& measure : merged["measures"]) {
        for (Json& voice : measure["voices"])
            voice = emptyVoice();
    }

    int packed = 0;
    for (std::size_t k = first; k < tracks.size(); ++k) {
        const Json& working = tracks[k];
        int shift = 0;
        if (k > first) {
            Json& referenceStrings = reference["strings"];
            shift = int(referenceStrings.size());
            for (const Json& string : working["strings"]) {
                Json added = string;
                added["number"] = int(referenceStrings.size()) + 1;
                added["value"] = string["value"].get<int>() + working["offset"].get<int>() - firstOffset;
                referenceStrings.push_back(std::move(added));
            }
        }
        for (std::size_t slot = 0; slot < 2; ++slot) {
            if (!slotHasNotes(working, slot))
                continue;
            if (packed == 2)
                gpifFail("This GPIF instrument requires more than two independent voices");
            const Json& workingMeasures = working["measures"];
            for (std::size_t m = 0; m < workingMeasures.size(); ++m) {
                Json voice = workingMeasures[m]["voices"][slot];
                for (Json& beat : voice["beats"]) {
                    for (Json& note : beat["notes"])
                        note["string"] = note["string"].get<int>() + shift;
                }
                merged["measures"][m]["voices"][std::size_t(packed)] = std::move(voice);
            }
            ++packed;
        }
    }

    Json& mergedStrings = merged["strings"];
    const int mergedOffset = merged["offset"].get<int>();
    for (std::size_t k = first; k < tracks.size(); ++k) {
        const Json& workingStrings = tracks[k]["strings"];
        const std::size_t d = mergedStrings.size();
        const std::size_t w = workingStrings.size();
        const int workingOffset = tracks[k]["offset"].get<int>();
        for (std::size_t i = 0; i < d && i < w; ++i) {
            Json& target = mergedStrings[d - 1 - i]["value"];
            const int candidate = workingStrings[w - 1 - i]["value"].get<int>() + workingOffset - mergedOffset;
            target = std::min(target.get<int>(), candidate);
        }
    }

    if (!editing::placeImportedPitches(reference, merged))
        gpifFail("The combined GPIF staves cannot fit on this track's strings");
    merged["name"] = gpifText(gpifChild(trackElement, "Name")).toStdString();
    tracks.erase(tracks.begin() + std::ptrdiff_t(first), tracks.end());
    tracks.push_back(std::move(merged));
}

}
