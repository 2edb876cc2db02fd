// Every edit that gives a tempo change a beat of its own at its time (removing the track that carries it, clearing
// that track's bar, the tempo a paste gives back, the .gp5 save's "Give Each a Beat") meets a note with an effect
// sounding then. The note is cut into tied pieces where they play it as it was written, and otherwise the change
// keeps its time inside the note's beat (or, in a save, moves to that beat's start): the edited score's MIDI
// export, as python3-mido reads it, plays every note as the score did before the edit.
#include "editing/track_sounds.h"

#include "document_fixture.h"
#include "editing/bar_structure.h"
#include "editing/beat_start.h"
#include "editing/clipboard/bar_clipboard.h"
#include "editing/off_beat_changes.h"
#include "editing/rhythmic_parts.h"
#include "editing/song_wide_changes.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/between_beats.h"
#include "model/element_counter.h"
#include "model/score.h"
#include "model/ticks.h"
#include "playback/swung_pairs.h"
#include "playback/track_sound.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

constexpr std::int64_t barStart = 960;
constexpr int tempoTrack = 0;
constexpr int guitar = 1;

// Where the note with the effect stands in its 4/4 bar and where the tempo change cuts it, in ticks from the bar's
// start. The note is B string fret 5 (E4, 64), the next note fret 7 (F#4, 66), and bar 2 holds a whole note on the
// open B string.
struct Place {
    const char* name;
    std::vector<Json> voice;  // the note is the beat at `note`, the next note the beat after it
    std::size_t note;
    std::int64_t noteStart;
    std::int64_t cut;  // from the note's start
};

const std::array<Place, 5> places{{
    {"on beat 3, in a half note from beat 2",
     {rest(duration(4)), beat(duration(2), {note(2, 5)}), beat(duration(4), {note(2, 7)})}, 1, 960, 960},
    {"an eighth after beat 1, in a half note", {beat(duration(2), {note(2, 5)}), beat(duration(4), {note(2, 7)}),
                                                rest(duration(4))},
     0, 0, 480},
    {"in the middle of a triplet quarter",
     {beat(duration(4, false, 3, 2), {note(2, 5)}), beat(duration(4, false, 3, 2), {note(2, 7)}),
      rest(duration(4, false, 3, 2)), rest(duration(2))},
     0, 0, 320},
    {"on beat 2 of a dotted quarter",
     {beat(duration(4, true), {note(2, 5)}), beat(duration(8), {note(2, 7)}), rest(duration(2))}, 0, 0, 960},
    {"a sixteenth after beat 3, in the first eighth of a pair",
     {rest(duration(2)), beat(duration(8), {note(2, 5)}), beat(duration(8), {note(2, 7)}), rest(duration(4))}, 1,
     1920, 240},
}};

// How the edit gives the change its time: the note is cut there into tied pieces, or the change stays between
// beats (a save then moves it to the start of the note's beat).
enum class Kept { Tied, Between };
constexpr Kept T = Kept::Tied;
constexpr Kept B = Kept::Between;

struct EffectCase {
    const char* name;
    std::function<void(Json& beat, Json& header)> write;  // on the note's beat and the bar's header
    std::array<Kept, 5> kept;                               // at each place
};

Json enumOf(const char* name, int value)
{
    return Json{{"$enum", name}, {"value", value}};
}

Json slides(int type)
{
    return Json::array({enumOf("SlideType", type)});
}

Json curve()
{
    Json bend = kind("BendEffect");
    bend["type"] = enumOf("BendType", 1);
    bend["value"] = 100;
    for (const auto& [position, value] : {std::pair{0, 0}, {6, 4}, {12, 4}}) {
        Json point = kind("BendPoint");
        point["position"] = position;
        point["value"] = value;
        bend["points"].push_back(point);
    }
    return bend;
}

Json graceNote(bool onBeat)
{
    Json grace = kind("GraceEffect");
    grace["fret"] = 3;
    grace["duration"] = 16;
    grace["isOnBeat"] = onBeat;
    return grace;
}

std::function<void(Json&, Json&)> noteEffect(const char* key, Json value)
{
    return [key, value](Json& beat, Json&) { beat["notes"][0]["effect"][key] = value; };
}

std::function<void(Json&, Json&)> beatEffect(const char* key, Json value)
{
    return [key, value](Json& beat, Json&) { beat["effect"][key] = value; };
}

// Every effect of a note and of a beat the model has, and triplet feel. Marks that only show (accents, fingering,
// a chord diagram) and effects that sound on through a tie (vibrato, let ring, harmonics, trills, tremolo picking)
// are cut anywhere; so are the marks of the attack that playback stretches over the whole tied note (bends, the
// whammy bar, slides into and out of it, a fade-in) and a hammer-on or slide to the next note, which the last
// piece leads on. What shortens a note (staccato, palm mute, a shorter sound, a dead note) cannot be held by a tie
// at its length, and a grace note or a strum needs the room of the whole beat where a short first piece lacks it;
// a swung eighth cut in two no longer pairs.
const std::vector<EffectCase>& effectCases()
{
    static const std::vector<EffectCase> cases{
        {"nothing", [](Json&, Json&) {}, {T, T, T, T, T}},
        {"accent", noteEffect("accentuatedNote", true), {T, T, T, T, T}},
        {"heavy accent", noteEffect("heavyAccentuatedNote", true), {T, T, T, T, T}},
        {"ghost note", noteEffect("ghostNote", true), {T, T, T, T, T}},
        {"bend", noteEffect("bend", curve()), {T, T, T, T, T}},
        {"grace note before the beat", noteEffect("grace", graceNote(false)), {T, T, B, T, B}},
        {"grace note on the beat", noteEffect("grace", graceNote(true)), {T, T, B, T, B}},
        {"hammer-on", noteEffect("hammer", true), {T, T, T, T, T}},
        {"natural harmonic", noteEffect("harmonic", kind("NaturalHarmonic")), {T, T, T, T, T}},
        {"left-hand finger", noteEffect("leftHandFinger", enumOf("Fingering", 2)), {T, T, T, T, T}},
        {"right-hand finger", noteEffect("rightHandFinger", enumOf("Fingering", 1)), {T, T, T, T, T}},
        {"let ring", noteEffect("letRing", true), {T, T, T, T, T}},
        {"palm mute", noteEffect("palmMute", true), {B, B, B, B, B}},
        {"shift slide", noteEffect("slides", slides(1)), {T, T, T, T, T}},
        {"legato slide", noteEffect("slides", slides(2)), {T, T, T, T, T}},
        {"slide out downwards", noteEffect("slides", slides(3)), {T, T, T, T, T}},
        {"slide out upwards", noteEffect("slides", slides(4)), {T, T, T, T, T}},
        {"slide in from below", noteEffect("slides", slides(-1)), {T, T, T, T, T}},
        {"slide in from above", noteEffect("slides", slides(-2)), {T, T, T, T, T}},
        {"staccato", noteEffect("staccato", true), {B, B, B, B, B}},
        {"tremolo picking", noteEffect("tremoloPicking",
                                       [] {
                                           Json picking = kind("TremoloPickingEffect");
                                           picking["duration"]["value"] = 16;
                                           return picking;
                                       }()),
         {T, T, T, T, T}},
        {"trill", noteEffect("trill",
                             [] {
                                 Json trill = kind("TrillEffect");
                                 trill["fret"] = 7;
                                 trill["duration"]["value"] = 16;
                                 return trill;
                             }()),
         {T, T, T, T, T}},
        {"vibrato", noteEffect("vibrato", true), {T, T, T, T, T}},
        {"dead note", [](Json& beat, Json&) { beat["notes"][0]["type"]["value"] = 3; }, {B, B, B, B, B}},
        {"half its sound", [](Json& beat, Json&) { beat["notes"][0]["durationPercent"] = 0.5; }, {B, B, B, B, B}},
        {"strum down over two strings",
         [](Json& beat, Json&) {
             beat["notes"].push_back(note(3, 4));
             beat["effect"]["stroke"] =
                 Json{{"$type", "BeatStroke"}, {"direction", enumOf("BeatStrokeDirection", 2)}, {"value", 16}};
         },
         {T, T, T, T, B}},
        {"rasgueado", beatEffect("hasRasgueado", true), {T, T, T, T, T}},
        {"pick stroke", beatEffect("pickStroke", enumOf("BeatStrokeDirection", 1)), {T, T, T, T, T}},
        {"slap", beatEffect("slapEffect", enumOf("SlapEffect", 2)), {T, T, T, T, T}},
        {"chord diagram", beatEffect("chord", kind("Chord")), {T, T, T, T, T}},
        {"fade-in", beatEffect("fadeIn", true), {T, T, T, T, T}},
        {"whammy bar", beatEffect("tremoloBar", curve()), {T, T, T, T, T}},
        {"wide vibrato", beatEffect("vibrato", true), {T, T, T, T, T}},
        {"text", [](Json& beat, Json&) { beat["text"] = "Intro"; }, {T, T, T, T, T}},
        {"triplet feel in eighths", [](Json&, Json& header) { header["tripletFeel"]["value"] = 1; },
         {T, T, T, B, B}},
    };
    return cases;
}

std::vector<Json> restsOf(std::int64_t ticks)
{
    std::vector<Json> parts;
    EXPECT_TRUE(tesk::editing::rhythmicParts(static_cast<int>(ticks), parts));
    std::vector<Json> beats;
    for (const Json& part : parts)
        beats.push_back(rest(part));
    return beats;
}

// Track 1 "Tempo" holds only rests, and at `tick` a change to 90; track 2 "Guitar" holds the place's bar with the
// effect written on its note, then a whole note.
Json scoreWith(const Place& place, const EffectCase& effect, std::int64_t tick)
{
    ScoreBuilder builder;
    builder.track();
    builder.song()["tracks"][0]["name"] = "Tempo";
    builder.song()["tracks"][1]["name"] = "Guitar";
    builder.song()["tracks"][1]["strings"] = builder.song()["tracks"][0]["strings"];  // E A D G B E
    builder.song()["tracks"][1]["channel"]["channel"] = 2;
    builder.song()["tracks"][1]["channel"]["effectChannel"] = 3;
    builder.bar();
    std::vector<Json> rests = restsOf(tick - barStart);
    const std::size_t changed = rests.size();
    for (const Json& more : restsOf(barStart + 3840 - tick))
        rests.push_back(more);
    rests[changed]["effect"]["mixTableChange"] = tempoChange(90);
    for (const Json& each : rests)
        builder.onTrack(tempoTrack).beat(each);
    std::vector<Json> voice = place.voice;
    effect.write(voice[place.note], builder.lastHeader());
    for (const Json& each : voice)
        builder.onTrack(guitar).beat(each);
    builder.bar().onTrack(tempoTrack).beat(rest(duration(1))).onTrack(guitar).beat(beat(duration(1), {note(2, 0)}));
    return builder.take();
}

Json beatsOfGuitar(const Json& document, int track)
{
    return document["song"]["tracks"][std::size_t(track)]["measures"][0]["voices"][0]["beats"];
}

// Where the change to 90 is in the document afterwards: "tied" on a beat of the guitar's first bar that starts at
// its time, "between" on the note's beat and heard `cut` ticks into it, "rest" on a rest of the tempo track, "moved"
// on the note's beat at its start.
std::string whereTheChangeIs(const Json& document, int track, const Place& place)
{
    const Json beats = beatsOfGuitar(document, track);
    for (std::size_t b = 0; b < beats.size(); ++b) {
        const Json& change = beats[b]["effect"]["mixTableChange"];
        if (!change.is_object())
            continue;
        const std::int64_t start = beats[b]["start"].get<std::int64_t>() - barStart;
        const std::int64_t offset = change.value("_gpifOffset", 0);
        if (start == place.noteStart + place.cut && offset == 0)
            return "tied";
        if (start == place.noteStart && offset == place.cut)
            return "between";
        if (start == place.noteStart && offset == 0)
            return "moved";
        return "somewhere else";
    }
    if (track != tempoTrack && document["song"]["tracks"].size() > 1)
        for (const Json& rest : beatsOfGuitar(document, tempoTrack))
            if (rest["effect"]["mixTableChange"].is_object())
                return "rest";
    return "nowhere";
}

void exportTo(const Json& document, const QString& path)
{
    exportEveryTrack(tesk::Score(Json(document)), path);
}

// What each file plays, as mido reads it: per track name its notes (onset, length after the note-off that ends it,
// key, velocity), pitch bends and controllers (tick, and what they send), and the tempo changes (tick, bpm).
constexpr const char* midoPlayed = R"(
import sys, json, mido
result = {}
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    tracks = {}
    tempos = []
    for track in midi.tracks:
        tick = 0
        sounding = {}
        notes, bends, controls = [], [], []
        name = None
        for message in track:
            tick += message.time
            if message.type == 'track_name':
                name = message.name
            elif message.type == 'set_tempo':
                tempos.append([tick, round(mido.tempo2bpm(message.tempo), 3)])
            elif message.type == 'note_on' and message.velocity > 0:
                sounding.setdefault((message.channel, message.note), []).append((tick, message.velocity))
            elif message.type in ('note_on', 'note_off'):
                started = sounding.get((message.channel, message.note), [])
                if started:
                    on, velocity = started.pop(0)
                    notes.append([on, tick - on, message.note, velocity])
            elif message.type == 'pitchwheel':
                bends.append([tick, message.pitch])
            elif message.type == 'control_change':
                controls.append([tick, message.control, message.value])
            elif message.type == 'program_change':
                controls.append([tick, -1, message.program])
        if name is not None:
            tracks[name] = {'notes': sorted(notes), 'bends': sorted(bends), 'controls': sorted(controls)}
    result[path] = {'tracks': tracks, 'tempos': sorted(tempos)}
print(json.dumps(result))
)";

// The tempo changes of a played file with the one at `from` moved to `to`, where it takes the place of the
// tempo the bar had.
Json temposMovedBy(const Json& tempos, std::int64_t from, std::int64_t to)
{
    Json moved = Json::array();
    for (const Json& tempo : tempos)
        if (tempo[0].get<std::int64_t>() == from)
            moved.push_back(Json::array({to, tempo[1]}));
    for (const Json& tempo : tempos)
        if (tempo[0].get<std::int64_t>() != from && tempo[0].get<std::int64_t>() != to)
            moved.push_back(tempo);
    std::sort(moved.begin(), moved.end());
    return moved;
}

struct EditRun {
    std::string name;      // effect, place and edit
    std::string effect;
    QString before;        // the file the two-track score plays, before any edit
    QString after;         // and the edited one
    std::int64_t movedFrom = -1;  // a save that moved the change: the tick it was heard at and where it is now
    std::int64_t movedTo = -1;
};

// The edits, each on the score as it stands before it and the tempo change heard at `tick`; each returns where
// the change went ("tied", "between", "rest", "moved").
struct Edit {
    const char* name;
    // The score before the edit, from the two-track score.
    std::function<Json(const Json& twoTracks, const Place& place)> before;
    std::function<std::string(Json& document, const Place& place, std::int64_t tick, const QString& scratch)> apply;
    // Where a change that no cut can give its time ends up.
    const char* between;
};

// The guitar alone, the tempo track gone with its change.
Json guitarAlone(const Json& twoTracks)
{
    Json document = twoTracks;
    for (Json& rest : document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"])
        rest["effect"]["mixTableChange"] = nullptr;
    EXPECT_TRUE(tesk::editing::removeTrack(document, tempoTrack).has_value());
    return document;
}

const std::array<Edit, 4> edits{{
    {"removing the tempo track", [](const Json& twoTracks, const Place&) { return twoTracks; },
     [](Json& document, const Place& place, std::int64_t, const QString&) {
         std::set<int> lost;
         EXPECT_TRUE(tesk::editing::removeTrack(document, tempoTrack, &lost).has_value());
         EXPECT_TRUE(lost.empty());
         return whereTheChangeIs(document, 0, place);
     },
     "between"},
    {"clearing the tempo track's bar", [](const Json& twoTracks, const Place&) { return twoTracks; },
     [](Json& document, const Place& place, std::int64_t, const QString&) {
         EXPECT_TRUE(tesk::editing::clearBars(document, tempoTrack, false, 0, 0).empty());
         return whereTheChangeIs(document, guitar, place);
     },
     "rest"},
    {"a tempo given back where pasted bars end",
     [](const Json& twoTracks, const Place&) { return guitarAlone(twoTracks); },
     [](Json& document, const Place& place, std::int64_t tick, const QString&) {
         EXPECT_TRUE(tesk::editing::placeSongWideChange(document, tick, tempoChange(90), tesk::HandingEdit::Paste));
         return whereTheChangeIs(document, 0, place);
     },
     "between"},
    {"the .gp5 save giving each change a beat, read back",
     [](const Json& twoTracks, const Place& place) {
         // As a version 6-8 file places it: on the note's beat, heard between beats.
         Json document = guitarAlone(twoTracks);
         Json change = tempoChange(90);
         change["_gpifOffset"] = place.cut;
         measureOf(document, 0, 0)["voices"][0]["beats"][place.note]["effect"]["mixTableChange"] = change;
         return document;
     },
     [](Json& document, const Place& place, std::int64_t, const QString& scratch) {
         EXPECT_EQ(tesk::editing::offBeatChanges(document).size(), 1u);
         const tesk::editing::OffBeatOutcome outcome =
             tesk::editing::placeOffBeatChanges(document, tesk::editing::OffBeatPlacement::OwnBeats);
         EXPECT_TRUE(outcome.leftOut.empty());
         const std::string where = whereTheChangeIs(document, 0, place);
         EXPECT_EQ(outcome.fates, std::vector<tesk::editing::OffBeatFate>{
                                      where == "tied" ? tesk::editing::OffBeatFate::KeepsItsTime
                                                      : tesk::editing::OffBeatFate::Moves})
             << "as the question says beforehand";
         tesk::gp::saveFile(document, scratch, QString(), nullptr);
         document = tesk::Score(tesk::gp::readFile(scratch)).document;
         return where;
     },
     "moved"},
}};

TEST(KeepingSound, ANoteCutForAChangesTimePlaysAsWrittenWithEveryEffectThroughEveryEdit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<EditRun> runs;
    std::map<std::string, QString> removedOnBeat3;  // the first place with the tempo track removed, by effect
    int file = 0;
    const auto path = [&] { return folder.filePath(QStringLiteral("%1.mid").arg(file++)); };
    for (const EffectCase& effect : effectCases())
        for (std::size_t p = 0; p < places.size(); ++p) {
            const Place& place = places[p];
            const std::int64_t tick = barStart + place.noteStart + place.cut;
            const Json twoTracks = scoreWith(place, effect, tick);
            const QString original = path();
            exportTo(twoTracks, original);
            for (const Edit& edit : edits) {
                const std::string name = std::string(effect.name) + ", " + place.name + ", " + edit.name;
                SCOPED_TRACE(name);
                Json document = edit.before(twoTracks, place);
                EditRun run{name, effect.name, original, path()};
                const std::string where =
                    edit.apply(document, place, tick, folder.filePath(QStringLiteral("%1.gp5").arg(file++)));
                EXPECT_EQ(where, effect.kept[p] == Kept::Tied ? "tied" : edit.between);
                if (where == "moved") {
                    run.movedFrom = place.noteStart + place.cut;
                    run.movedTo = place.noteStart;
                }
                exportTo(document, run.after);
                if (p == 0 && &edit == &edits.front())
                    removedOnBeat3[effect.name] = run.after;
                runs.push_back(run);
            }
        }

    QStringList files;
    for (const EditRun& run : runs)
        files << run.before << run.after;
    files.removeDuplicates();
    const Json played = runMidoScript(QString::fromUtf8(midoPlayed), files.takeFirst(), files);
    const long long perQuarter = 960;
    for (const EditRun& run : runs) {
        SCOPED_TRACE(run.name);
        const Json& before = played.at(run.before.toStdString());
        const Json& after = played.at(run.after.toStdString());
        ASSERT_TRUE(before["tracks"].contains("Guitar"));
        EXPECT_FALSE(before["tracks"]["Guitar"]["notes"].empty());
        EXPECT_EQ(after["tracks"]["Guitar"], before["tracks"]["Guitar"]);
        const Json tempos = run.movedFrom < 0 ? before["tempos"]
                                              : temposMovedBy(before["tempos"], run.movedFrom * perQuarter / 960,
                                                              run.movedTo * perQuarter / 960);
        EXPECT_EQ(after["tempos"], tempos);
    }

    // The half note on beat 2 (E4, from tick 960 of the file, a quarter being 960) with the tempo track removed,
    // as a musician reads the score: onset, length, key, velocity of each note of the guitar, and the tempo 90
    // from beat 3 (tick 1920).
    const std::map<std::string, std::vector<std::array<int, 4>>> heard{
        {"nothing", {{960, 1920, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        {"ghost note", {{960, 1920, 64, 59}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        {"staccato", {{960, 960, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        {"palm mute", {{960, 1440, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        {"dead note", {{960, 96, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        {"hammer-on", {{960, 1921, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        // Slid legato into F#4, which is not struck again: one note from beat 2 to the end of beat 4.
        {"legato slide", {{960, 2880, 64, 95}, {3840, 3840, 59, 95}}},
        // A sixteenth grace note on fret 3 (D4) just before the beat.
        {"grace note before the beat", {{720, 240, 62, 95}, {960, 1920, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
        // Strummed down: the G string's fret 4 (B3) first, the B string 80 ticks later, both ending together.
        {"strum down over two strings",
         {{960, 1920, 59, 95}, {1040, 1840, 64, 95}, {2880, 960, 66, 95}, {3840, 3840, 59, 95}}},
    };
    for (const auto& [effect, notes] : heard) {
        SCOPED_TRACE(effect);
        ASSERT_EQ(removedOnBeat3.count(effect), 1u);
        const Json& after = played.at(removedOnBeat3.at(effect).toStdString());
        Json expected = Json::array();
        for (const std::array<int, 4>& each : notes)
            expected.push_back(Json::array({each[0], each[1], each[2], each[3]}));
        EXPECT_EQ(after["tracks"]["Guitar"]["notes"], expected);
        EXPECT_EQ(after["tempos"], Json::parse("[[0, 120.0], [1920, 90.0]]"));
    }
}

// A short voice, the guitar's only one, ends before beat 3 where the tempo track, about to be removed, changes to 90.
// Rests filling the voice up to the change would stop a note ringing on over them and would pair an eighth with a
// rest that triplet feel then swings; the change then stays after the voice's last beat, heard at its time.
struct ShortVoiceCase {
    const char* name;
    std::vector<Json> voice;
    bool swung;
    std::string after;   // the guitar's first voice afterwards
    int changedBeat;     // the beat holding the change to 90
    int offset;          // and how long after that beat's start it is heard
};

TEST(KeepingSound, AShortVoiceIsFilledWithRestsOnlyWhereNothingRingsOnOrSwingsIntoThem)
{
    Json ringing = note(2, 5);
    ringing["effect"]["letRing"] = true;
    const ShortVoiceCase cases[] = {
        {"a quarter note", {beat(duration(4), {note(2, 5)})}, false, "4(2:5) r4 r2", 2, 0},
        {"a quarter note that rings", {beat(duration(4), {ringing})}, false, "4(2:5)", 0, 1920},
        {"an eighth on beat 2 with triplet feel", {rest(duration(4)), beat(duration(8), {note(2, 5)})}, true,
         "r4 8(2:5)", 1, 960},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (const ShortVoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EffectCase plain{"", [&c](Json&, Json& header) {
                                   if (c.swung)
                                       header["tripletFeel"]["value"] = 1;
                               },
                               {}};
        const Place place{"", c.voice, 0, 0, 0};
        Json document = scoreWith(place, plain, barStart + 1920);
        const QString before = folder.filePath(QStringLiteral("%1-before.mid").arg(files.size()));
        const QString after = folder.filePath(QStringLiteral("%1-after.mid").arg(files.size()));
        exportTo(document, before);
        std::set<int> lost;
        ASSERT_TRUE(tesk::editing::removeTrack(document, tempoTrack, &lost).has_value());
        EXPECT_TRUE(lost.empty());
        EXPECT_EQ(beatsText(measureOf(document, 0, 0), 0), c.after);
        const Json& changed = measureOf(document, 0, 0)["voices"][0]["beats"][std::size_t(c.changedBeat)];
        ASSERT_TRUE(changed["effect"]["mixTableChange"].is_object());
        EXPECT_EQ(changed["effect"]["mixTableChange"].value("_gpifOffset", 0), c.offset);
        exportTo(document, after);
        files << before << after;
    }
    const Json played = runMidoScript(QString::fromUtf8(midoPlayed), files.first(), files.mid(1));
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        SCOPED_TRACE(cases[i / 2].name);
        const Json& before = played.at(files[i].toStdString());
        const Json& after = played.at(files[i + 1].toStdString());
        EXPECT_EQ(after["tracks"]["Guitar"], before["tracks"]["Guitar"]);
        EXPECT_EQ(after["tempos"], Json::parse("[[0, 120.0], [1920, 90.0]]"));
    }
}

// Rests filling a short voice stop a note that rings on into them, even one struck bars before: a cut that writes
// them is heard against every bar that ringing note sounds over, however far back it was struck.
TEST(KeepingSound, RestsThatWouldStopANoteRingingOnFromBarsBeforeAreHeard)
{
    for (const bool ringing : {true, false}) {
        SCOPED_TRACE(ringing ? "let ring on the first note" : "no let ring");
        Json rung = note(1, 5);
        rung["effect"]["letRing"] = ringing;
        ScoreBuilder builder;
        builder.bar().beat(beat(duration(1), {rung}));
        builder.bar().beat(beat(duration(1), {note(3, 2)}));
        builder.bar().beat(beat(duration(1), {note(3, 4)}));
        builder.bar().beat(beat(duration(4), {note(3, 5)}));
        builder.bar().beat(beat(duration(1), {note(1, 7)}));
        const Json document = builder.take();
        // Bar 4's voice ends on beat 2, where the A of bar 1 still rings until bar 5 plays its string again.
        Json cut = document["song"]["tracks"][0]["measures"][3];
        const tesk::editing::BarSpan span = tesk::editing::barSpan(document["song"]["measureHeaders"][3]);
        ASSERT_GE(tesk::editing::startBeatAt(cut, 0, span, span.start + 1920), 0);
        EXPECT_EQ(beatsText(cut, 0), "4(3:5) r4 r2");
        tesk::editing::TrackSounds sounds(document);
        EXPECT_EQ(sounds.keeps(0, 3, cut), !ringing);
    }
}

Json volumeChange(int value)
{
    Json change = kind("MixTableChange");
    change["volume"] = kind("MixTableItem");
    change["volume"]["value"] = value;
    return change;
}

Json graceWith(int transition, bool dead)
{
    Json grace = graceNote(false);
    grace["transition"] = enumOf("GraceEffectTransition", transition);
    grace["isDead"] = dead;
    return grace;
}

// A note that no cut keeps as it plays stands on a beat whose own change sets a tempo, or the guitar's volume, at
// its start, and the tempo track, removed, changes to 90 inside that beat: the 90 keeps its time beside the beat's
// own change, nothing is asked, and the guitar, its controllers and the tempos play as they did before the removal.
TEST(KeepingSound, AChangeHandedOnInsideABeatWithAChangeOfItsOwnKeepsItsTimeAndEveryNote)
{
    const struct {
        const char* name;
        std::function<void(Json& beat, Json& header)> write;
        std::size_t place;  // in `places`
    } effects[] = {
        {"staccato", noteEffect("staccato", true), 0},
        {"palm mute", noteEffect("palmMute", true), 0},
        {"dead note", [](Json& beat, Json&) { beat["notes"][0]["type"]["value"] = 3; }, 0},
        {"half its sound", [](Json& beat, Json&) { beat["notes"][0]["durationPercent"] = 0.5; }, 0},
        {"slide in from below and shift slide", noteEffect("slides", Json::array({enumOf("SlideType", -1),
                                                                                   enumOf("SlideType", 1)})),
         0},
        {"grace note before the beat", noteEffect("grace", graceNote(false)), 2},
        {"grace note on the beat", noteEffect("grace", graceNote(true)), 2},
        {"sliding grace note", noteEffect("grace", graceWith(1, false)), 2},
        {"bending grace note", noteEffect("grace", graceWith(2, false)), 2},
        {"hammered grace note", noteEffect("grace", graceWith(3, false)), 2},
        {"dead grace note", noteEffect("grace", graceWith(0, true)), 2},
        {"strum down over two strings",
         [](Json& beat, Json&) {
             beat["notes"].push_back(note(3, 4));
             beat["effect"]["stroke"] =
                 Json{{"$type", "BeatStroke"}, {"direction", enumOf("BeatStrokeDirection", 2)}, {"value", 16}};
         },
         4},
        {"triplet feel in eighths", [](Json&, Json& header) { header["tripletFeel"]["value"] = 1; }, 4},
    };
    const struct {
        const char* name;
        Json change;
    } owns[] = {{"a tempo of 150", tempoChange(150)}, {"the guitar's volume at 10", volumeChange(10)}};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    std::vector<std::string> names;
    for (const auto& effect : effects)
        for (const auto& own : owns) {
            const std::string name = std::string(effect.name) + ", " + own.name;
            SCOPED_TRACE(name);
            const Place& place = places[effect.place];
            const EffectCase written{effect.name, effect.write, {}};
            Json document = scoreWith(place, written, barStart + place.noteStart + place.cut);
            Json& held = measureOf(document, guitar, 0)["voices"][0]["beats"][place.note];
            held["effect"]["mixTableChange"] = own.change;
            const QString before = folder.filePath(QStringLiteral("%1-before.mid").arg(names.size()));
            const QString after = folder.filePath(QStringLiteral("%1-after.mid").arg(names.size()));
            exportTo(document, before);
            std::set<int> lost;
            ASSERT_TRUE(tesk::editing::removeTrack(document, tempoTrack, &lost).has_value());
            EXPECT_TRUE(lost.empty()) << "nothing is dropped, so nothing is asked";
            // The beat's own change stays as it was, at its start; the 90 is heard at its time, handed on by the
            // removal: inside the note's beat, or on a piece of it where the cut plays as the note did.
            const Json& beats = measureOf(document, 0, 0).at("voices").at(0).at("beats");
            const Json& kept = beats.at(place.note).at("effect").at("mixTableChange");
            EXPECT_EQ(kept.value("_gpifOffset", 0), 0);
            for (const char* key : {"tempo", "volume"})
                EXPECT_EQ(kept.at(key), own.change.at(key)) << key;
            std::vector<std::int64_t> heardAt;
            for (const Json& each : beats) {
                const Json& change = each.at("effect").at("mixTableChange");
                if (!change.is_object())
                    continue;
                const auto at = [&each](const Json& holder) {
                    return each.at("start").get<std::int64_t>() + holder.value("_gpifOffset", 0);
                };
                if (change.at("tempo").is_object() && change.at("tempo").at("value") == 90)
                    heardAt.push_back(at(change));
                for (const Json& later : change.value("_gpifLaterTempos", Json::array())) {
                    EXPECT_EQ(tesk::handingEdit(later), tesk::HandingEdit::TrackRemoval);
                    if (later.at("tempo").at("value") == 90)
                        heardAt.push_back(at(later));
                }
            }
            EXPECT_EQ(heardAt, std::vector<std::int64_t>{barStart + place.noteStart + place.cut});
            exportTo(document, after);
            files << before << after;
            names.push_back(name);
        }
    const Json played = runMidoScript(QString::fromUtf8(midoPlayed), files.first(), files.mid(1));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Json& before = played.at(files[qsizetype(2 * i)].toStdString());
        const Json& after = played.at(files[qsizetype(2 * i + 1)].toStdString());
        ASSERT_TRUE(before["tracks"].contains("Guitar"));
        EXPECT_EQ(after["tracks"]["Guitar"], before["tracks"]["Guitar"]);
        EXPECT_EQ(after["tempos"], before["tempos"]);
    }
    // As a musician reads the first: a staccato half note on beat 2 (E4, sounding a quarter), F#4 on beat 4, B3 in
    // bar 2; 150 from beat 2 (tick 960 of the file), 90 from beat 3.
    const Json& staccato = played.at(files[1].toStdString());
    EXPECT_EQ(staccato["tempos"], Json::parse("[[0, 120.0], [960, 150.0], [1920, 90.0]]"));
    EXPECT_EQ(staccato["tracks"]["Guitar"]["notes"],
              Json::parse("[[960, 960, 64, 95], [2880, 960, 66, 95], [3840, 3840, 59, 95]]"));
}

}

namespace {

// A corpus track compiled and swung as playback plays it, and its sound.
struct HeardTrack {
    tesk::Track swung;
    bool autoLetRing = false;
    bool rings = false;
    std::vector<tesk::NoteSpan> sound;
};

HeardTrack heardTrack(const Json& track, const Json& headers)
{
    HeardTrack heard;
    tesk::ElementCounter counts;
    heard.swung = tesk::compileTrack(track, headers, int(headers.size()), counts);
    for (tesk::Measure& bar : heard.swung.measures)
        tesk::swingBar(bar);
    heard.autoLetRing = track.value("settings", Json::object()).value("autoLetRing", false);
    heard.rings = heard.autoLetRing;
    for (const tesk::Measure& bar : heard.swung.measures)
        for (const tesk::Beat& beat : bar.beats)
            for (const tesk::Note& note : beat.notes)
                heard.rings = heard.rings || note.letRing;
    heard.sound = tesk::trackSound(heard.swung, heard.autoLetRing);
    return heard;
}

// Whether the whole track, the cut measure in place of the bar, plays as it did.
bool wholeTrackSoundsTheSame(HeardTrack& heard, std::size_t bar, const Json& cut, const Json& headers)
{
    tesk::Measure compiled = tesk::compileMeasure(cut, headers, heard.swung.stringCount, int(headers.size()));
    tesk::swingBar(compiled);
    std::swap(heard.swung.measures[bar], compiled);
    const bool same = tesk::trackSound(heard.swung, heard.autoLetRing) == heard.sound;
    std::swap(heard.swung.measures[bar], compiled);
    return same;
}

// A cut of a corpus score: the document, its track and bar, and the measure cut.
struct CorpusCut {
    const std::string& file;
    const Json& document;
    std::size_t track = 0;
    std::size_t bar = 0;
    const Json& cut;

    const Json& headers() const { return document["song"]["measureHeaders"]; }
    const Json& measure() const { return document["song"]["tracks"][track]["measures"][bar]; }
};

// Every track of every corpus score cut in the middle of each beat of some of its bars and halfway from its voices'
// ends to the bar's, where a beat can be made so: `visit` (the cut, the track as heard) tells whether the cut
// counts; `cutsPerTrack` counted ones are visited at most, in `barsPerTrack` bars spread over the track.
void forEachCorpusCut(int cutsPerTrack, std::size_t barsPerTrack,
                      const std::function<bool(const CorpusCut&, HeardTrack&)>& visit)
{
    const std::vector<std::string> files = corpusScoreFiles();
    ASSERT_FALSE(files.empty()) << "the score corpus is missing at " << corpusFolder().toStdString();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Json document;
        try {
            document = tesk::Score(tesk::gp::readFile(corpusFolder() + "/" + QString::fromStdString(file))).document;
        } catch (const std::exception&) {
            continue; // the two refused files
        }
        const Json& headers = document["song"]["measureHeaders"];
        const Json& tracks = document["song"]["tracks"];
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            HeardTrack heard = heardTrack(tracks[t], headers);
            int cuts = 0;
            const std::size_t bars = heard.swung.measures.size();
            for (std::size_t bar = 0; bar < bars && cuts < cutsPerTrack;
                 bar += std::max<std::size_t>(1, bars / barsPerTrack)) {
                const Json& measure = tracks[t]["measures"][bar];
                const tesk::editing::BarSpan span = tesk::editing::barSpan(headers[bar]);
                for (int voice = 0; voice < 2 && cuts < cutsPerTrack; ++voice) {
                    std::vector<std::int64_t> ticks;
                    std::int64_t end = span.start;
                    for (const Json& beat : measure["voices"][voice]["beats"]) {
                        if (beat["status"]["value"] == 0)
                            continue;
                        const std::int64_t length = tesk::editing::durationTicks(beat["duration"]);
                        ticks.push_back(end + length / 2);
                        end += length;
                    }
                    ticks.push_back(end + (span.start + span.length - end) / 2);
                    for (const std::int64_t tick : ticks) {
                        const auto way = tesk::editing::beatStartWay(measure, voice, span, tick);
                        if (!way || *way == tesk::editing::BeatStartWay::Present)
                            continue;
                        Json cut = measure;
                        ASSERT_GE(tesk::editing::startBeatAt(cut, voice, span, tick), 0);
                        SCOPED_TRACE("track " + std::to_string(t + 1) + ", bar " + std::to_string(bar + 1)
                                     + ", voice " + std::to_string(voice + 1) + ", tick " + std::to_string(tick));
                        if (visit(CorpusCut{file, document, t, bar, cut}, heard) && ++cuts == cutsPerTrack)
                            break;
                    }
                }
            }
        }
    }
}

}

// A cut that needs no hearing (plainlySoundsTheSame) plays exactly as the bar did: every corpus track, cut in the
// middle of beats of some of its bars and filled with rests after its voices' ends, where the quick answer is yes,
// is played through and compared, note for note, with the track as it was.
TEST(KeepingSound, ACutTakenForPlainSoundsAsItWasInEveryCorpusScore)
{
    int heard = 0;
    forEachCorpusCut(12, 8, [&](const CorpusCut& cut, HeardTrack& track) {
        if (!tesk::editing::plainlySoundsTheSame(cut.measure(), cut.cut, cut.headers()[cut.bar], track.rings))
            return false;
        EXPECT_TRUE(wholeTrackSoundsTheSame(track, cut.bar, cut.cut, cut.headers()));
        ++heard;
        return true;
    });
    EXPECT_GT(heard, 1000) << "too few plain cuts were heard to tell";
}

// Every other cut is heard over the bars around it that it can change, between bar lines no note sounds across,
// instead of over the whole track: the answer is the whole track's for every such cut of every corpus track.
TEST(KeepingSound, ACutHeardOverTheBarsAroundItIsJudgedAsTheWholeTrackJudgesItInEveryCorpusScore)
{
    int same = 0;
    int changed = 0;
    std::string heardFile;
    std::optional<tesk::editing::TrackSounds> sounds;
    forEachCorpusCut(200, 200, [&](const CorpusCut& cut, HeardTrack& track) {
        if (tesk::editing::plainlySoundsTheSame(cut.measure(), cut.cut, cut.headers()[cut.bar], track.rings))
            return false;
        if (heardFile != cut.file) {
            sounds.emplace(cut.document);
            heardFile = cut.file;
        }
        const bool whole = wholeTrackSoundsTheSame(track, cut.bar, cut.cut, cut.headers());
        EXPECT_EQ(sounds->keeps(int(cut.track), int(cut.bar), cut.cut), whole);
        ++(whole ? same : changed);
        return true;
    });
    EXPECT_GT(same, 200) << "too few cuts that keep the sound were heard to tell";
    EXPECT_GT(changed, 200) << "too few cuts that change it were heard to tell";
}
