// Keeping imported pitches playable: lowering a working track's lowest string for notes below it, and merging
// the working tracks (staves, voice pairs) of one GPIF track into one track with two voices.
#include "formats/gp/gpif_convert.h"

#include "formats/gp/unsupported_content.h"
#include "model/bar_list.h"
#include "tools/retune.h"

#include <algorithm>

namespace tesk::gp {

namespace {

bool voiceHasNotes(const Json& voice)
{
    for (const Json& beat : voice["beats"]) {
        if (!beat["notes"].empty())
            return true;
    }
    return false;
}

bool slotHasNotes(const Json& track, std::size_t slot)
{
    for (const Json& measure : track["measures"]) {
        const Json& voices = measure["voices"];
        if (slot >= voices.size())
            continue;
        if (voiceHasNotes(voices[slot]))
            return true;
    }
    return false;
}

Json emptyVoice()
{
    return gpifTemplate("Measure")["voices"][0];
}

// A pitch as a guitarist names a string: "E2", "C\u266F4".
QString pitchName(int pitch)
{
    static const char* const names[] = {"C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A",
                                        "A\u266F", "B"};
    return QString::fromUtf8(names[pitch % 12]) + QString::number(pitch / 12 - 1);
}

}

void fitGpifStrings(GpifContext& context, Json& track)
{
    // The tuning stays as the file gives it, a re-entrant one (a ukulele's high fourth string) included. Only notes
    // the file places below the nut or two to a string get other strings, and a string is lowered only for notes
    // that sound below every open string.
    Json& strings = track["strings"];
    std::size_t lowestString = 0;
    for (std::size_t i = 1; i < strings.size(); ++i) {
        if (strings[i]["value"].get<int>() <= strings[lowestString]["value"].get<int>())
            lowestString = i;
    }
    const int lowestOpen = strings[lowestString]["value"].get<int>();
    std::set<int> misplacedBars;
    std::set<int> belowBars;
    long long lowest = lowestOpen;
    const Json& measures = track["measures"];
    for (std::size_t bar = 0; bar < measures.size(); ++bar) {
        for (const Json& voice : measures[bar]["voices"]) {
            for (const Json& beat : voice["beats"]) {
                std::set<int> seen;
                for (const Json& note : beat["notes"]) {
                    const int string = note["string"].get<int>();
                    const int fret = note["value"].get<int>();
                    const long long pitch = (long long)strings[std::size_t(string - 1)]["value"].get<int>() + fret;
                    const bool shared = !seen.insert(string).second;
                    if (pitch < lowestOpen) {
                        belowBars.insert(int(bar));
                        lowest = std::min(lowest, pitch);
                    } else if (shared || fret < 0) {
                        misplacedBars.insert(int(bar));
                    }
                }
            }
        }
    }
    if (misplacedBars.empty() && belowBars.empty())
        return;
    const Json old = track;
    if (lowest < 0)
        gpifFail("GPIF note is below the MIDI pitch range");
    strings[lowestString]["value"] = int(lowest);
    const QString label = gpifTrackLabel(context.trackNumber, context.trackName);
    if (!editing::placeImportedPitches(old, track))
        gpifUnsupported(QStringLiteral("Notes of %1 that sound together need more strings than it has, even with its "
                                       "lowest string lowered.")
                            .arg(label));
    if (lowest < lowestOpen) {
        const QString sentence = QStringLiteral("String %1 of %2 was lowered from %3 to %4 for notes below the tuning "
                                                "the file gives it")
                                     .arg(QString::number(lowestString + 1), label, pitchName(lowestOpen),
                                          pitchName(int(lowest)));
        for (const int bar : belowBars)
            gpifBarNotice(context, sentence, bar);
    }
    const QString moved = QStringLiteral("Notes of %1 that the file places below the nut or two to a string were moved "
                                         "to other strings, sounding as written")
                              .arg(label);
    for (const int bar : misplacedBars)
        gpifBarNotice(context, moved, bar);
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

    // The first two voices that hold notes fill the track's two voices. A further one goes, bar by bar, into a
    // voice that holds no notes in that bar; only bars where three voices play at once cannot be held.
    int packed = 0;
    std::set<int> crowded;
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
            const Json& workingMeasures = working["measures"];
            for (std::size_t m = 0; m < workingMeasures.size(); ++m) {
                const Json& source = workingMeasures[m]["voices"][slot];
                Json& voices = merged["measures"][m]["voices"];
                std::size_t target = std::size_t(packed);
                if (packed == 2) {
                    if (!voiceHasNotes(source))
                        continue;
                    if (!voiceHasNotes(voices[1]))
                        target = 1;
                    else if (!voiceHasNotes(voices[0]))
                        target = 0;
                    else {
                        crowded.insert(int(m));
                        continue;
                    }
                }
                Json voice = source;
                for (Json& beat : voice["beats"]) {
                    for (Json& note : beat["notes"])
                        note["string"] = note["string"].get<int>() + shift;
                }
                voices[target] = std::move(voice);
            }
            packed = std::min(packed + 1, 2);
        }
    }
    if (!crowded.empty())
        gpifUnsupported(QStringLiteral("More than two voices play at once on one staff in %1, %2; a staff in this "
                                       "program holds at most two.")
                            .arg(gpifTrackLabel(firstIndex + 1, gpifText(gpifChild(trackElement, "Name"))),
                                 barList(crowded)));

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
