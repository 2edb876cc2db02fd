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
#include <utility>

namespace tesk::editing {

// What a track command changed: the edited track objects at their positions after the edit, one of them
// inserted at `inserted` (-1: none), and song members other than the tracks given their new values. At most one
// change of the order goes with them: the insertion, the live track at `removed` taken out, or the live tracks
// at the two `exchanged` positions trading places. With any of them every track's "number" becomes its
// position + 1.
struct TrackEdit {
    std::map<int, Json> tracks{};
    int inserted = -1;
    std::map<std::string, Json> songMembers{};
    int removed = -1;
    std::pair<int, int> exchanged{-1, -1};
};

// Records the edit as one undo step and installs it. The step keeps only what the edit changes: the inserted or
// removed track, and of the other tracks the members that differ, or only the bars that differ where nothing else
// the compiled score reads changed. A position outside the score, two changes of the order, removing the only
// track, an insertion past 256 tracks or a song member the compiled score reads (title, artist, tempo, bars) is
// refused with "The edited tracks do not fit the score."; a track the score refuses throws its refusal; both
// before anything changed. An edit that changes nothing records nothing.
void commitTracks(EditHost& host, const QString& label, TrackEdit edit, const Selection& after);

// Commits an edited song whose tracks are the live ones after the edit's removal or exchange (no tracks given in
// it): each track that then differs from the one it came from, and each song member other than the tracks that
// differs, joins the edit, which is committed as commitTracks does. Anything else is refused as commitTracks
// refuses it.
void commitReorderedSong(EditHost& host, const QString& label, Json song, TrackEdit order, const Selection& after);

// Commits an edited song of the live document: through commitTracks when the count of tracks is the same and
// only tracks and members the compiled score does not read differ, else as a whole document.
void commitSong(EditHost& host, const QString& label, Json song, const Selection& after);

}
