/*
 * Collects note-ons into a GatheredChord, then turns the finished chord into a replacement for one
 * bar of the score. gatherNote fills the chord and fixes its anchor; buildChordEdit later takes
 * the notes, the overflow flag and that anchor, and works on a copy of the stored bar, so the
 * document passed in never changes. An early return leaves edited false, with a status text for a
 * rejection and none for a silent drop. The changed bar is compiled last, to learn whether the
 * anchor's voice is now full.
 */
#include "playback/input/midi_chord_entry.h"

#include <algorithm>

#include "model/defaults.h"
#include "model/measure.h"
#include "playback/input/midi_chord_place.h"

namespace tesk::midiEntry {

namespace {

QString rejectedText(const char* text)
{
    return QString::fromUtf8(text);
}

// A missing key and a value that is not stored as an integer, such as 2.5, both give the fallback.
int jsonIntOr(const tesk::Json& object, const char* key, int fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<int>() : fallback;
}

// Repeated notes go, the first of each kept; with automatic fingering the channel does not tell notes apart.
std::vector<MidiInputNote> withoutRepeats(const std::vector<MidiInputNote>& notes, bool byKeyOnly)
{
    std::vector<MidiInputNote> kept;
    for (const MidiInputNote& note : notes) {
        // Key 60 on channels 0 and 1 stays two notes while channels choose the strings, but
        // becomes one when byKeyOnly is set.
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const MidiInputNote& earlier) {
            return earlier.key == note.key && (byKeyOnly || earlier.channel == note.channel);
        });
        if (!seen)
            kept.push_back(note);
    }
    return kept;
}

}

bool gatherNote(GatheredChord& chord, std::uint32_t message, const std::function<Anchor()>& anchorNow)
{
    // For example, 0x00643C91 is a note-on on channel 1 with key 60 and velocity 100.
    const int status = int(message & 0xFF);
    const int key = int((message >> 8) & 0x7F);
    const int velocity = int((message >> 16) & 0x7F);
    // MIDI also writes a note-off as a note-on with velocity 0, so that form is refused here.
    if ((status & 0xF0) != 0x90 || velocity == 0)
        return false;
    // This must come before the chord changes: afterwards idle() is false, and the anchor stays
    // where the first note found it.
    if (chord.idle())
        chord.anchor = anchorNow();
    if (chord.notes.size() >= maxGatheredNotes || chord.overflow)
        chord.overflow = true;
    else
        chord.notes.push_back({key, velocity, status & 0x0F});
    return true;
}

int noteVelocity(int midiVelocity)
{
    // Integer division makes eight steps: 100 gives (100 - 7) / 16 = 5 and so 95, anything below
    // 23 gives 15, and 119 or more gives 127.
    return 15 + 16 * std::clamp((midiVelocity - 7) / 16, 0, 7);
}

ChordEdit buildChordEdit(const tesk::Json& document, int barCount, const Anchor& anchor,
                         std::vector<MidiInputNote> notes, bool overflow, StringAssignment assignment,
                         const tesk::Json& entryDuration)
{
    ChordEdit edit;
    const tesk::Json& song = document.at("song");
    const tesk::Json& track = song.at("tracks").at(std::size_t(anchor.track));
    const tesk::Json& strings = track.at("strings");
    const int n = int(strings.size());
    // 255 is the highest fret limit that place() accepts.
    const int maxFret = std::min(jsonIntOr(track, "fretCount", 24), 255);
    const int capo = jsonIntOr(track, "offset", 0);
    const bool percussion = track.value("isPercussionTrack", false);
    const bool automatic = assignment == StringAssignment::Automatic;

    if (overflow) {
        edit.status = rejectedText("MIDI chord rejected: too many simultaneous note-on messages.");
        return edit;
    }
    if (notes.empty() || n < 1)
        return edit;
    // Repeats go before the count is checked, so a key struck twice cannot push the chord over the
    // capacity.
    notes = withoutRepeats(notes, automatic);
    const int capacity = std::min(n, 16);
    if (int(notes.size()) > capacity) {
        edit.status = QStringLiteral("MIDI chord rejected: %1 notes exceed %2 available strings.")
                          .arg(notes.size())
                          .arg(capacity);
        return edit;
    }

    if (anchor.bar < 0 || anchor.voice < 0)
        return edit;
    const tesk::Json& stored = track.at("measures").at(std::size_t(anchor.bar));
    tesk::Json after = stored;
    tesk::Json& beats = after.at("voices").at(std::size_t(anchor.voice)).at("beats");
    if (anchor.beat < 0 || anchor.beat > int(beats.size()))
        return edit;
    // A cursor after the last beat gets a rest beat in the copy first, so the chord has a beat to
    // be merged into.
    if (anchor.beat == int(beats.size())) {
        tesk::Json appended = tesk::editing::restBeat(entryDuration);
        appended["start"] = anchor.tick;
        beats.push_back(std::move(appended));
    }
    tesk::Json& beat = beats.at(std::size_t(anchor.beat));

    // place() expects the highest pitch first, and percussion notes claim their strings in this
    // order too.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MidiInputNote& a, const MidiInputNote& b) { return a.key > b.key; });

    std::vector<bool> taken(std::size_t(n) + 1, false);
    std::vector<tesk::Json> chord;
    std::vector<int> keys;
    for (const MidiInputNote& played : notes) {
        // With six strings, channel 0 means string 1 or string 6 depending on the mode, while
        // channel 6 gives 7 or 0 and its note is skipped. Automatic starts from string 1, which
        // place() replaces later unless the track is percussion.
        int s = 1;
        if (assignment == StringAssignment::FirstChannelHighest)
            s = played.channel + 1;
        else if (assignment == StringAssignment::FirstChannelLowest)
            s = n - played.channel;
        if (s < 1 || s > n)
            continue;
        if (percussion) {
            // Percussion notes only need separate strings, so a taken string passes the note on to
            // the next higher number.
            while (s <= n && taken[std::size_t(s)])
                ++s;
            if (s > n)
                continue;
        }
        int value = played.key;
        if (!percussion) {
            // A pitch sounds as open string + max(fret, capo): below the capo no fret reaches it.
            value = played.key - strings.at(std::size_t(s - 1)).at("value").get<int>();
            // In automatic mode the value is still measured from string 1 and may be negative, so
            // it is not judged until place() has chosen the string.
            if (!automatic && (value < 0 || value < capo))
                continue;
        }
        tesk::Json note = tesk::editing::defaults().at("Note");
        note["type"]["value"] = 1;
        note["string"] = s;
        note["value"] = value;
        note["velocity"] = noteVelocity(played.velocity);
        chord.push_back(std::move(note));
        // keys stays parallel to chord, because fingering i is written back to chord[i]; a skipped
        // note enters neither.
        keys.push_back(played.key);
        taken[std::size_t(s)] = true;
    }
    if (chord.empty())
        return edit;

    tesk::Json& beatNotes = beat["notes"];
    if (!beatNotes.is_array())
        beatNotes = tesk::Json::array();
    if (!percussion) {
        if (automatic) {
            // Strings that already hold a note are only made more costly for place(), not
            // forbidden, so a chosen one has its note replaced in the merge below.
            std::vector<bool> occupied(std::size_t(n) + 1, false);
            for (const tesk::Json& existing : beatNotes) {
                const int string = jsonIntOr(existing, "string", 0);
                if (string >= 1 && string <= n)
                    occupied[std::size_t(string)] = true;
            }
            std::vector<int> tuning;
            for (const tesk::Json& string : strings)
                tuning.push_back(string.at("value").get<int>());
            std::vector<tesk::midiChord::Fingering> placed;
            if (!tesk::midiChord::place(keys, tuning, capo, std::max(maxFret, 0), occupied, placed)) {
                edit.status = rejectedText("MIDI chord cannot fit these pitches onto distinct strings.");
                return edit;
            }
            for (std::size_t i = 0; i < chord.size(); ++i) {
                chord[i]["string"] = placed[i].string;
                chord[i]["value"] = placed[i].fret;
            }
        }
        // One fret out of range rejects the whole chord. Percussion skips this check because its
        // value is the MIDI key, not a fret.
        for (const tesk::Json& note : chord) {
            const int value = note.at("value").get<int>();
            if (value < 0 || value > maxFret) {
                edit.status = rejectedText("MIDI note is outside the track's fret range.");
                return edit;
            }
        }
    }

    for (tesk::Json& note : chord) {
        const int string = note.at("string").get<int>();
        auto same = std::find_if(beatNotes.begin(), beatNotes.end(), [&](const tesk::Json& existing) {
            return jsonIntOr(existing, "string", 0) == string;
        });
        if (same != beatNotes.end())
            *same = std::move(note);
        else
            beatNotes.push_back(std::move(note));
    }
    // The beat's earlier notes count as well, so a chord within the capacity can still overfill
    // it. Returning here discards the changed copy.
    if (int(beatNotes.size()) > capacity) {
        edit.status = rejectedText("MIDI chord rejected: the destination beat is full.");
        return edit;
    }
    beat["status"]["value"] = 1;

    const tesk::Measure compiled = tesk::compileMeasure(after, song.at("measureHeaders"), n, barCount);
    int count = 0;
    std::int64_t filled = 0;
    for (const tesk::Beat& compiledBeat : compiled.beats) {
        if (compiledBeat.voice != anchor.voice)
            continue;
        ++count;
        // A beat with status 0 counts toward the position of the last beat but adds no time to the
        // bar.
        if (compiledBeat.status != 0)
            filled += compiledBeat.ticks;
    }
    edit.completesBar = anchor.beat + 1 >= count && filled >= compiled.length;
    edit.before = stored;
    edit.after = std::move(after);
    edit.edited = true;
    return edit;
}

}
