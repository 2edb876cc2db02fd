/*
 * Works in two passes over the same tracks: the first writes the chosen values onto notes in whole
 * bars, the second puts back the beats of the range selection that start outside its ticks. The
 * second pass has to come last, since it undoes part of what the first wrote. Beats are matched by
 * index, so both songs must have the same tracks, bars, voices and beats.
 */
#include "tools/string_selection.h"

#include "tools/json_integer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tesk::editing {

namespace {

void setOnNote(Json& note, const StringSelection& selection)
{
    const std::int64_t string = jsonInteger(note.at("string"));
    // Strings count from 1, so with six values a note on string 7 or 0 is left as it is.
    if (string <= 0 || string > std::int64_t(selection.values.size()))
        return;
    const std::optional<Json>& value = selection.values[std::size_t(string - 1)];
    if (!value)
        return;
    if (selection.effectKey == "velocity") {
        note["velocity"] = *value;
        return;
    }
    // Velocity sits on the note itself, the flags in its effect object, which must exist before
    // the at() below.
    const auto effect = note.find("effect");
    if (effect == note.end() || effect->is_null())
        note["effect"] = Json::object();
    note.at("effect")[selection.effectKey] = *value;
}

}

void applyStringSelection(Json& result, const Json& song, const StringSelection& selection)
{
    Json& tracks = result.at("tracks");
    if (selection.lastBar >= selection.firstBar)
        for (const int track : selection.tracks) {
            Json& measures = tracks.at(std::size_t(track)).at("measures");
            // Bars 3 to 4 become indices 2 and 3, whereas the selection's bars below are already
            // 0-based.
            for (int bar = selection.firstBar - 1; bar <= selection.lastBar - 1; ++bar) {
                Json& voices = measures.at(std::size_t(bar)).at("voices");
                for (int voice = 0; voice < 2; ++voice) {
                    if (selection.voices != 0 && selection.voices != voice + 1)
                        continue;
                    for (Json& beat : voices.at(std::size_t(voice)).at("beats")) {
                        const auto notes = beat.find("notes");
                        if (notes == beat.end() || notes->is_null())
                            continue;
                        for (Json& note : *notes)
                            setOnNote(note, selection);
                    }
                }
            }
        }
    if (!selection.useSelection || selection.selectionLastBar < selection.selectionFirstBar)
        return;
    const Json& songTracks = song.at("tracks");
    for (const int track : selection.tracks)
        for (int bar = selection.selectionFirstBar; bar <= selection.selectionLastBar; ++bar)
            for (int voice = 0; voice < 2; ++voice) {
                Json& beats = tracks.at(std::size_t(track)).at("measures").at(std::size_t(bar)).at("voices")
                                  .at(std::size_t(voice)).at("beats");
                const Json& original = songTracks.at(std::size_t(track)).at("measures").at(std::size_t(bar))
                                           .at("voices").at(std::size_t(voice)).at("beats");
                // Goes by a beat's start alone: one starting exactly on the last tick keeps the
                // change, one starting before the first tick is restored whole, even if it sounds
                // into the range.
                for (std::size_t k = 0; k < beats.size(); ++k) {
                    const std::int64_t start = jsonInteger(beats[k].at("start"));
                    if (start < selection.selectionFirstTick || start > selection.selectionLastTick)
                        beats[k] = original.at(k);
                }
            }
}

}
