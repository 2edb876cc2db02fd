// Post-pass of an imported percussion track: at most six notes start together, each on its own line 1..6,
// the lowest sounds kept; notes sorted by line and empty beats made rests.
#include "formats/gp/gpif_convert.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace tesk::gp {

// Works through each measure in two passes. The first gathers pointers to the notes of all voices
// by start tick, so hits from different voices compete for the same six lines, and gives each note
// a line or a "_drop" mark. The second rebuilds the note lists without the marked notes. The lists
// must not change during the first pass, or the gathered pointers would dangle.
void normalizeDrumTrack(GpifContext& context, Json& track)
{
    for (Json& measure : track["measures"]) {
        std::map<int, std::vector<Json*>> groups;
        for (Json& voice : measure["voices"]) {
            for (Json& beat : voice["beats"]) {
                const int start = beat["start"].get<int>();
                for (Json& note : beat["notes"])
                    groups[start].push_back(&note);
            }
        }
        for (auto& [tick, notes] : groups) {
            // The order decides both who is dropped and who picks a line first.
            std::stable_sort(notes.begin(), notes.end(), [](const Json* a, const Json* b) {
                return (*a)["value"].get<int>() < (*b)["value"].get<int>();
            });
            bool used[7] = {};
            for (std::size_t i = 0; i < notes.size(); ++i) {
                Json& note = *notes[i];
                if (i >= 6) {
                    note["_drop"] = true;
                    context.notices.insert(QStringLiteral(
                        "Simultaneous drum hits beyond six were reduced by removing the highest-numbered sounds."));
                    continue;
                }
                const long long current = note["string"].get<long long>();
                int target = 0;
                for (int line = 1; line <= 6; ++line) {
                    if (!used[line] && (target == 0 || std::llabs(line - current) < std::llabs(target - current)))
                        target = line;
                }
                note["string"] = target;
                used[target] = true;
            }
        }
        for (Json& voice : measure["voices"]) {
            for (Json& beat : voice["beats"]) {
                Json kept = Json::array();
                for (Json& note : beat["notes"]) {
                    const auto drop = note.find("_drop");
                    if (drop == note.end() || !drop->get<bool>())
                        kept.push_back(std::move(note));
                }
                // The new lines can differ from the strings by which convertGpifBeat sorted the
                // notes.
                std::stable_sort(kept.begin(), kept.end(), [](const Json& a, const Json& b) {
                    return a["string"].get<int>() < b["string"].get<int>();
                });
                if (kept.empty())
                    beat["status"]["value"] = 2;
                beat["notes"] = std::move(kept);
            }
        }
    }
}

}
