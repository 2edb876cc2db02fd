#pragma once
// The commit of whole tracks: the tracks a command changed, at most one of them inserted, swapped into the live
// score member by member, so that the other tracks are neither compared, copied nor compiled again, and an undo
// swaps the very same members back.
#include "editing/edit_host.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <map>
#include <string>

namespace tesk::editing {

// What a track command changed: the edited track objects at their positions after the edit, one of them
// inserted at `inserted` (-1: none), and song members other than the tracks given their new values. With an
// insertion every track's "number" becomes its position + 1.
struct TrackEdit {
    std::map<int, Json> tracks{};
    int inserted = -1;
    std::map<std::string, Json> songMembers{};
};

// Records the edit as one undo step and installs it. A position outside the score, an insertion past 256 tracks
// or a song member the compiled score reads (title, artist, tempo, bars) is refused with "The edited tracks do
// not fit the score."; a track the score refuses throws its refusal; both before anything changed. An edit
// that changes nothing records nothing.
void commitTracks(EditHost& host, const QString& label, TrackEdit edit, const Selection& after);

// Commits an edited song of the live document: through commitTracks when the count of tracks is the same and
// only tracks and members the compiled score does not read differ, else as a whole document.
void commitSong(EditHost& host, const QString& label, Json song, const Selection& after);

}
