/*
 * Turns the score and one PanelPoint into what the keyboard, the fretboard, the drum pads and the
 * piano roll show. Each refresh looks up the point's track first and leaves its widget untouched
 * when the index is out of range. The notes are computed from the Track object, while mute, solo
 * and fret count are read from the score's JSON document, so the same track index has to fit both.
 * Nothing is kept between calls.
 */
#include "panels/panel_sync.h"

#include <algorithm>

#include "editing/json_read.h"
#include "model/score.h"
#include "panels/fretboard.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"

namespace tesk::panels {

namespace {

using editing::memberOf;

// Gives a pointer into the document, so it must not be held across a change to it. Null when the
// song or its track array is missing, or when the index is negative or past the end.
const Json* trackJson(const Json& document, int track)
{
    const Json* song = document.is_object() ? memberOf(document, "song") : nullptr;
    const Json* tracks = song != nullptr ? memberOf(*song, "tracks") : nullptr;
    if (tracks == nullptr || !tracks->is_array() || track < 0 || static_cast<std::size_t>(track) >= tracks->size())
        return nullptr;
    return &(*tracks)[static_cast<std::size_t>(track)];
}

bool trackFlag(const Json& track, const char* key)
{
    return editing::flagOr(track, key, false);
}

// The caller gets null for an index outside the score's tracks and has to test it; the pointer
// belongs to the score.
const Track* shownTrack(const Score& score, int track)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return nullptr;
    return &score.tracks[static_cast<std::size_t>(track)];
}

}

bool trackAudible(const Json& document, int track, bool playing)
{
    if (!playing)
        return true;
    const Json* current = trackJson(document, track);
    // Mute is tested before solo, so a track that is both muted and soloed is silent during
    // playback.
    if (current == nullptr || trackFlag(*current, "isMute"))
        return false;
    if (trackFlag(*current, "isSolo"))
        return true;
    // Both lookups can be dereferenced unchecked because trackJson has just found the song and its
    // track array. If track 1 alone is soloed, track 0 gets here, the search meets the solo flag
    // and the answer is false.
    const Json* tracks = memberOf(*memberOf(document, "song"), "tracks");
    return std::none_of(tracks->begin(), tracks->end(), [](const Json& other) { return trackFlag(other, "isSolo"); });
}

int trackFretCount(const Json& document, int track)
{
    const Json* current = trackJson(document, track);
    if (current == nullptr)
        return 24;
    // The clamp runs on 64 bits before the cast, so a stored 5000000000 becomes 1000 and does not
    // wrap in the int.
    return static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(*current, "fretCount", 24), -1, 1000));
}

std::set<int> litDrumNotes(const Score& score, const PanelPoint& point)
{
    const Track* track = shownTrack(score, point.track);
    if (track == nullptr || !track->isPercussionTrack || !trackAudible(score.document, point.track, point.playing))
        return {};
    // Asks for the beat mode with no scale and no transposition whatever the point says, so the
    // pads do not change with the panels' display mode.
    return keyboard::displayedNotes(*track, point.tick, keyboard::modeBeat, 0, 0, point.playing, 0, {}).current;
}

void refreshKeyboard(PianoKeyboard& keyboard, const Score& score, const PanelPoint& point,
                     const keyboard::ScaleTable& scales)
{
    const Track* track = shownTrack(score, point.track);
    if (track == nullptr)
        return;
    keyboard::Shown shown = keyboard::displayedNotes(*track, point.tick, point.mode, point.scaleRoot,
                                                     point.scaleIndex, point.playing, point.transposition, scales);
    // Silence takes away the current notes alone; the highlighted ones stay visible.
    if (!trackAudible(score.document, point.track, point.playing))
        shown.current.clear();
    keyboard.setPlayableNotes(
        keyboard::playableNotes(*track, trackFretCount(score.document, point.track), point.transposition));
    keyboard.setNotes(shown.current, shown.highlighted);
    keyboard.setNoteNames(
        keyboard::noteNames(*track, point.tick, point.mode, point.scaleRoot, point.scaleIndex, scales));
}

void refreshFretboard(FretboardPanel& panel, const Score& score, const PanelPoint& point,
                      const keyboard::ScaleTable& scales)
{
    const Track* track = shownTrack(score, point.track);
    if (track == nullptr)
        return;
    panel.showMode(point.mode);
    panel.fretboard->setTrack(*track, trackFretCount(score.document, point.track));
    // Copies the fretboard's height to the panel, so it has to come after setTrack, which gives
    // the fretboard its track and fret count.
    panel.fitHeight();
    const bool audible = trackAudible(score.document, point.track, point.playing);
    // Audibility is handed to the note computation here, where the keyboard and piano roll clear
    // the current notes afterwards.
    panel.fretboard->updateNotes(keyboard::fretboardNotes(*track, point.tick, point.mode, point.scaleRoot,
                                                          point.scaleIndex, point.playing, audible, scales),
                                 point.transposition);
}

void refreshPianoRoll(PianoRollView& pianoRoll, const Score& score, const PanelPoint& point,
                      const StripeChoice& stripes, const keyboard::ScaleTable& scales)
{
    const Track* track = shownTrack(score, point.track);
    if (track == nullptr)
        return;
    PianoRollCanvas::Stripes wanted;
    // The mask stays 0, meaning no scale pitch classes, in every other mode and on a percussion
    // track.
    wanted.scaleMask = point.mode == keyboard::modeBeatAndScale && !track->isPercussionTrack
                           ? keyboard::scaleMask(point.scaleRoot, point.scaleIndex, scales)
                           : 0;
    wanted.keyStripeOpacity = std::clamp(stripes.keyStripeOpacity, 0, 100);
    wanted.scaleStripeOpacity = std::clamp(stripes.scaleStripeOpacity, 0, 100);
    wanted.keyStripeColor = stripes.keyStripeColor;
    wanted.scaleStripeColor = stripes.scaleStripeColor;
    PianoRollCanvas* canvas = pianoRoll.canvas();
    // Assigning and repainting only on a difference keeps a refresh during playback from redrawing
    // the canvas each time. The changed callback is optional and is called once the new stripes
    // are in place.
    if (canvas != nullptr && !(canvas->stripes == wanted)) {
        canvas->stripes = wanted;
        canvas->update();
        if (canvas->changed)
            canvas->changed();
    }
    keyboard::Shown shown = keyboard::displayedNotes(*track, point.tick, point.mode, point.scaleRoot,
                                                     point.scaleIndex, point.playing, point.transposition, scales);
    if (!trackAudible(score.document, point.track, point.playing))
        shown.current.clear();
    // The set of current notes is moved out, as nothing reads it afterwards; the highlighted notes
    // are not used for the piano roll.
    pianoRoll.setHighlightedPitches(std::move(shown.current));
}

}
