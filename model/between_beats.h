#pragma once
// A mix-table change heard between beats: some ticks after the start of the beat that holds it ("_gpifOffset"),
// or as a further change inside that beat ("_gpifLaterTempos", each with its own offset), as a version 6-8 file
// may place one or an edit keeps one that it hands on from a removed or cleared track and that no beat could start
// at without changing how the notes sound. Such a change notes the edit that handed it on ("_handedOnBy"), so that
// what is later said of it is true; one without the note stands where its file placed it.
#include "model/json.h"

#include <optional>
#include <string>

namespace tesk {

enum class HandingEdit {
    TrackRemoval,  // a removed track's change, heard in another track's beat
    ClearBars,     // a cleared beat's change, heard in another track's beat
    Paste,         // the tempo pasted bars give back where they end
};

// Notes the edit on a change, or on one of the further changes a beat's change keeps.
void noteHandingEdit(Json& change, HandingEdit edit);

// The edit noted on it; none for a change its file placed so.
std::optional<HandingEdit> handingEdit(const Json& change);

// What a change sets, as the user names it in its Mix Table: "tempo 103", "volume 12 for all tracks", "pan -3",
// several joined by "and"; "a Mix Table change" where it sets none of these.
std::string mixChangeText(const Json& change);

// Puts the change on its beat: heard at the beat's start, without further changes or a note of where it came from.
void placeOnItsBeat(Json& change);

}
