/*
 * Notes in a mix change which edit handed it on, reads that note back, words a change for messages
 * and strips what places it between beats. The note lives in the change's own JSON as a text, and
 * one name table serves both writing and reading. A missing or unknown note reads as no edit.
 */
#include "model/between_beats.h"

#include "model/checked_numbers.h"

#include <array>
#include <string_view>
#include <utility>

namespace tesk {

namespace {

constexpr const char* handedOnKey = "_handedOnBy";

// These texts are stored in the JSON, so after renaming one, notes written under the old name read
// as none. A new HandingEdit needs an entry here, or noteHandingEdit leaves the change without its
// note.
constexpr std::array<std::pair<HandingEdit, std::string_view>, 3> editNames{{
    {HandingEdit::TrackRemoval, "trackRemoval"},
    {HandingEdit::ClearBars, "clearBars"},
    {HandingEdit::Paste, "paste"},
}};

}

void noteHandingEdit(Json& change, HandingEdit edit)
{
    for (const auto& [each, name] : editNames)
        if (each == edit)
            change[handedOnKey] = std::string(name);
}

std::optional<HandingEdit> handingEdit(const Json& change)
{
    if (!change.is_object())
        return std::nullopt;
    const auto noted = change.find(handedOnKey);
    if (noted == change.end() || !noted->is_string())
        return std::nullopt;
    for (const auto& [edit, name] : editNames)
        if (noted->get_ref<const std::string&>() == name)
            return edit;
    return std::nullopt;
}

std::string mixChangeText(const Json& change)
{
    // In the order of the Mix Table's rows and then of the effect levels it keeps; the pan is shown around its
    // centre, as the dialog shows it.
    static constexpr std::array<std::pair<const char*, const char*>, 8> items{{{"tempo", "tempo"},
                                                                               {"instrument", "instrument"},
                                                                               {"volume", "volume"},
                                                                               {"balance", "pan"},
                                                                               {"chorus", "chorus"},
                                                                               {"reverb", "reverb"},
                                                                               {"phaser", "phaser"},
                                                                               {"tremolo", "tremolo"}}};
    std::string text;
    if (!change.is_object())
        return "a Mix Table change";
    for (const auto& [key, name] : items) {
        const auto item = change.find(key);
        if (item == change.end() || !item->is_object())
            continue;
        const auto value = item->find("value");
        // A missing or non-number value counts as 0, so the item is still named.
        std::int64_t number = value != item->end() && value->is_number() ? checked::integer(*value) : 0;
        // 8 is the stored centre: a balance of 5 reads as "pan -3".
        if (std::string_view(key) == "balance")
            number -= 8;
        const auto allTracks = item->find("allTracks");
        const bool everyTrack = allTracks != item->end() && allTracks->is_boolean() && allTracks->get<bool>();
        // A tempo of 103 and a volume of 12, both with allTracks set, give "tempo 103 and volume
        // 12 for all tracks"; the tempo itself never takes the suffix.
        text += (text.empty() ? "" : " and ") + std::string(name) + " " + std::to_string(number)
                + (everyTrack && std::string_view(key) != "tempo" ? " for all tracks" : "");
    }
    return text.empty() ? "a Mix Table change" : text;
}

void placeOnItsBeat(Json& change)
{
    if (!change.is_object())
        return;
    // The further changes are dropped, not moved to the beat. The note has to go too, or
    // handingEdit would still report an edit for a change that now stands on its beat.
    for (const char* key : {"_gpifOffset", "_gpifLaterTempos", handedOnKey})
        change.erase(key);
}

}
