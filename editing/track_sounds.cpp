// The sound of each track compiled once from the document, and a cut bar played in its place.
#include "editing/track_sounds.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/defaults.h"
#include "model/element_counter.h"
#include "playback/swung_pairs.h"
#include "playback/track_sound.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tesk::editing {

namespace {

// Whether the effect object holds nothing but the model's defaults, the named members apart.
bool onlyDefaults(const Json* effect, const char* kind, std::initializer_list<const char*> free)
{
    if (effect == nullptr || effect->is_null())
        return true;
    if (!effect->is_object())
        return false;
    const Json& model = defaults().at(kind);
    for (auto item = effect->begin(); item != effect->end(); ++item) {
        const std::string& key = item.key();
        if (std::any_of(free.begin(), free.end(), [&key](const char* name) { return key == name; }))
            continue;
        const auto found = model.find(key);
        if (found == model.end() || *found != item.value())
            return false;
    }
    return true;
}

// A beat a tie plays on as it was struck: a rest, or notes struck or tied over their whole beat with nothing that
// shapes how they begin, end or lead on.
bool plainBeat(const Json& beat)
{
    const std::int64_t status = beatStatus(beat);
    if (status == restBeatStatus || status == emptyBeatStatus)
        return true;
    if (!onlyDefaults(memberOf(beat, "effect"), "BeatEffect", {"$type", "chord", "mixTableChange", "vibrato"}))
        return false;
    const Json* notes = memberOf(beat, "notes");
    if (notes == nullptr || !notes->is_array())
        return true;
    return std::all_of(notes->begin(), notes->end(), [](const Json& note) {
        const std::int64_t type = enumOr(note, "type", 0);
        return (type == normalNoteType || type == tiedNoteType) && numberOr(note, "durationPercent", 1.0) == 1.0
               && onlyDefaults(memberOf(note, "effect"), "NoteEffect",
                               {"$type", "vibrato", "accentuatedNote", "heavyAccentuatedNote", "ghostNote",
                                "leftHandFinger", "rightHandFinger"});
    });
}

// Whether every beat of the measure's voices that `after` no longer holds as it was is a plain one.
bool touchedBeatsArePlain(const Json& before, const Json& after)
{
    for (int voice = 0; voice < 2; ++voice) {
        const Json* was = voiceBeats(before, voice);
        const Json* now = voiceBeats(after, voice);
        if (was == nullptr || !was->is_array())
            continue;
        for (const Json& beat : *was) {
            const bool kept =
                now != nullptr && now->is_array() && std::find(now->begin(), now->end(), beat) != now->end();
            if (!kept && !plainBeat(beat))
                return false;
        }
    }
    return true;
}

// For each bar line of the track (each bar's start, then the track's end), whether no note sounds across it.
std::vector<bool> quietBarLines(const Track& track, const std::vector<NoteSpan>& notes)
{
    std::vector<std::int64_t> lines;
    lines.reserve(track.measures.size());
    for (const Measure& bar : track.measures)
        lines.push_back(bar.start);
    // Notes crossing each line, counted by where they start and stop crossing.
    std::vector<int> crossing(lines.size() + 1, 0);
    for (const NoteSpan& span : notes) {
        const auto first = std::upper_bound(lines.begin(), lines.end(), span.start) - lines.begin();
        const auto past = std::lower_bound(lines.begin(), lines.end(), span.end) - lines.begin();
        if (first < past) {
            ++crossing[static_cast<std::size_t>(first)];
            --crossing[static_cast<std::size_t>(past)];
        }
    }
    std::vector<bool> quiet(lines.size() + 1, true);
    int across = 0;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        across += crossing[line];
        quiet[line] = across == 0;
    }
    return quiet;
}

bool anyLetRing(const Track& track)
{
    for (const Measure& bar : track.measures)
        for (const Beat& beat : bar.beats)
            if (std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.letRing; }))
                return true;
    return false;
}

}

bool plainlySoundsTheSame(const Json& before, const Json& after, const Json& header, bool trackRings)
{
    return !trackRings && enumOr(header, "tripletFeel", 0) == 0 && touchedBeatsArePlain(before, after);
}

TrackSounds::TrackSounds(const Json& document)
    : document_(document)
{
}

TrackSounds::Sound& TrackSounds::soundOf(int track)
{
    auto [found, added] = tracks_.try_emplace(track);
    Sound& sound = found->second;
    if (!added)
        return sound;
    try {
        const Json& source = tracksOf(document_).at(static_cast<std::size_t>(track));
        const Json& headers = headersOf(document_);
        ElementCounter counts;
        sound.swung = compileTrack(source, headers, static_cast<int>(headers.size()), counts);
        for (Measure& bar : sound.swung.measures)
            swingBar(bar);
        const Json* settings = memberOf(source, "settings");
        sound.autoLetRing = settings != nullptr && settings->is_object() && flagOr(*settings, "autoLetRing", false);
        sound.notes = trackSound(sound.swung, sound.autoLetRing);
        sound.rings = sound.autoLetRing || anyLetRing(sound.swung);
        sound.quiet = quietBarLines(sound.swung, sound.notes);
        sound.stretch = sound.swung;
        sound.stretch.measures.clear();
        sound.compiled = true;
    } catch (const std::exception&) {
        sound.compiled = false;
    }
    return sound;
}

bool TrackSounds::compileBar(const Sound& sound, const Json& measure, Measure& bar) const
{
    try {
        const Json& headers = headersOf(document_);
        bar = compileMeasure(measure, headers, sound.swung.stringCount, static_cast<int>(headers.size()));
    } catch (const std::exception&) {
        return false;
    }
    swingBar(bar);
    return true;
}

bool TrackSounds::keeps(int track, int bar, const Json& measure)
{
    Sound& sound = soundOf(track);
    if (!sound.compiled || bar < 0 || static_cast<std::size_t>(bar) >= sound.swung.measures.size())
        return false;
    Measure cut;
    if (!compileBar(sound, measure, cut))
        return false;
    // Playing the whole track through for every cut would make an edit that places many changes take time that
    // grows with the square of the score's length; a cut of plain notes needs no hearing.
    const auto at = static_cast<std::size_t>(bar);
    const Json& now = tracksOf(document_).at(static_cast<std::size_t>(track)).at("measures").at(at);
    if (plainlySoundsTheSame(now, measure, headersOf(document_).at(at), sound.rings))
        return true;
    return soundsTheSame(sound, bar, cut);
}

bool TrackSounds::soundsTheSame(Sound& sound, int bar, Measure& cut)
{
    std::vector<Measure>& bars = sound.swung.measures;
    const auto count = static_cast<int>(bars.size());
    // From a quiet bar line before the bar before the cut one to a quiet one after the bar after it: notes before
    // the first line and after the last cannot hear the cut, and the bars between hold every note that could.
    int first = std::max(0, bar - 1);
    while (first > 0 && !sound.quiet[static_cast<std::size_t>(first)])
        --first;
    int past = std::min(count, bar + 2);
    while (past < count && !sound.quiet[static_cast<std::size_t>(past)])
        ++past;
    if (first > 0 || past < count) {
        Track& stretch = sound.stretch;
        if (sound.heardBars != std::pair{first, past}) {
            stretch.measures.assign(bars.begin() + first, bars.begin() + past);
            sound.heard = trackSound(stretch, sound.autoLetRing);
            sound.heardBars = {first, past};
        }
        Measure& stands = stretch.measures[static_cast<std::size_t>(bar - first)];
        std::swap(stands, cut);
        const std::vector<NoteSpan> played = trackSound(stretch, sound.autoLetRing);
        std::swap(stands, cut);
        // A note ringing to the stretch's end might ring on past it in the whole track: only the whole track tells.
        const std::int64_t end = std::int64_t(bars[static_cast<std::size_t>(past - 1)].start)
                                 + bars[static_cast<std::size_t>(past - 1)].length;
        const auto ringsToTheEnd = [end](const NoteSpan& span) { return span.notatedEnd >= 0 && span.end >= end; };
        if (past == count
            || (std::none_of(played.begin(), played.end(), ringsToTheEnd)
                && std::none_of(sound.heard.begin(), sound.heard.end(), ringsToTheEnd)))
            return played == sound.heard;
    }
    Measure& stands = bars[static_cast<std::size_t>(bar)];
    std::swap(stands, cut);
    const bool same = trackSound(sound.swung, sound.autoLetRing) == sound.notes;
    std::swap(stands, cut);
    return same;
}

void TrackSounds::replace(int track, int bar, const Json& measure)
{
    Sound& sound = soundOf(track);
    if (!sound.compiled || bar < 0 || static_cast<std::size_t>(bar) >= sound.swung.measures.size())
        return;
    Measure cut;
    if (compileBar(sound, measure, cut))
        sound.swung.measures[static_cast<std::size_t>(bar)] = std::move(cut);
    else
        sound.compiled = false;
    sound.heardBars = {-1, -1};
}

}
