#pragma once
// Bars and tracks added, removed and reordered in a score document: the shared document functions, and the bar
// and track commands that commit them.
#include "editing/edit_host.h"
#include "model/json.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace tesk::editing {

// The header of an empty bar: the time signature, key signature and triplet feel of the template bar's header, in
// the alternate endings of `ending` (a mask, 0 for none).
Json emptyBarHeader(const Json& templateHeader, int ending);

// The alternate endings (a mask, 0 for none) that bars inserted at `position` (before the bar there) join: those of
// the ending whose bracket runs over both the bar before and the bar after.
int endingOfInsertedBars(const Json& headers, int position);

// The measures at `position` that an empty bar inserted before them leaves with ties holding on from nothing,
// repaired (their ties made normal notes), by track; the tracks whose ties all hold are left out.
std::map<int, Json> tiesBrokenByInsertion(const Json& document, int position);

// Inserts an empty bar at position in every track, with the time signature, key signature and triplet feel of
// the template bar (a negative template takes the bar before the position, or the first). Inside an alternate
// ending's bracket the bar belongs to that ending, and a note tied across it is struck again. Lyrics lines follow
// their bars. With restamp the bar numbers, starts and beat starts are written again; without, the caller
// restamps. Throws "Score bar limit reached." at 100,000 bars and "Cannot insert a bar at this position." for a
// position or template outside the score, leaving the document unchanged.
void insertBar(Json& document, int position, int templateBar, bool restamp);

// Removes a bar from every track; lyrics lines after it move one bar earlier. With restamp, the tempo change and
// levels for all tracks it carried go to the start of the bar after it, and so does what it set last for each
// track's own instrument and levels, so that every later bar plays as it did.
// Throws "A score needs at least one bar. Use Clear to empty the last bar." for the only bar and "Cannot delete a
// bar at this position." for a bar outside the score, leaving the document unchanged.
void deleteBar(Json& document, int bar, bool restamp);

// Removes bars first to last (from 0) as one run, as deleting each in turn would: what they carried goes to the bar
// after them. Throws as deleteBar does, the first sentence for a run over every bar.
void deleteBars(Json& document, int first, int last, bool restamp);

// What bars first to last (from 0) hand on to the bar after them when they go: the song-wide changes they carried,
// the last of each kind; an empty object when no bar follows them or they carry none.
Json changesHandedOnByBars(const Json& document, int first, int last);

// Gives what removed bars handed on to the bar now at `bar` (stamped), at its start and ahead of every change
// there, so that one of its own still wins; a tempo only where the one heard there differs.
void handOnToBar(Json& document, int bar, Json changes);

// Removes a track, keeping the lyrics with their track (none when theirs goes) and renumbering the tracks; the
// song-wide mix-table changes the track carries (its tempo changes among them) go to the other tracks first, each
// at its time: on a beat where one starts then or can be made to without changing how their notes sound, else
// inside the beat sounding then. The track that becomes current, or none when the document has only that track or
// no such track; lostBars (when given) receives the bars (from 0) of the changes no other track could take at their
// time.
std::optional<int> removeTrack(Json& document, int track, std::set<int>* lostBars = nullptr);

// Swaps a track with its neighbour, the lyrics owner following; the track that becomes current, or none when
// there is no neighbour on that side.
std::optional<int> moveTrack(Json& document, int track, bool up);

// The "Bar_Insert", "Bar_InsertAfter" and "Bar_Delete" commands at the page cursor, "Bar_Delete" over every bar a
// range selection reaches; refusals throw their sentence, which the window shows.
void barCommand(EditHost& host, const QString& id);

// The "Track_Remove", "Track_MoveUp" and "Track_MoveDown" commands at the page cursor. A removal that would drop
// song-wide changes asks first, naming their bars.
void trackCommand(EditHost& host, const QString& id);

// The editing guard: no score, a load or save running, playback running or a playback position shown.
bool editingBlocked(EditHost& host);

}
