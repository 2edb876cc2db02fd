/*
 * Pins the JSON defaults the score model starts from and the helpers around them. defaults()
 * parses the embedded text once and hands out one shared object, keyed by kind; a table of
 * expected fields is compared with it in both directions. Later tests cover reading and writing
 * enum members, building a rest beat, and the blank score, first as a JSON document and then
 * compiled into tesk::Score. Tests that change a default work on a copy, because the object is
 * shared. Several checks compare dumps, which depend on the sorted key order that the last test
 * fixes.
 */
#include "model/defaults.h"

#include "model/score.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using tesk::Json;
using tesk::editing::defaults;

// One expected member of one kind. An @ reference is resolved through defaults() itself, so such a
// row only proves that the member equals the other kind's default; the values are pinned by that
// kind's own rows. Members that differ from their kind's default are written out:
// PageSetup.pageSize is 210 by 297 while Point holds zeros, and the equalizers list 3 or 10 knobs
// while RSEEqualizer's own list is empty.
struct FieldDefault {
    const char* kind;
    const char* field;
    // JSON text, or "@Kind" for that kind's default object, or "@Kind*N" for an array of N of them.
    const char* expected;
};

// Every field of every kind with its default, in the order of the embedded text.
const FieldDefault fieldDefaults[] = {
    {"Song", "versionTuple", R"(null)"},
    {"Song", "clipboard", R"(null)"},
    {"Song", "title", R"("")"},
    {"Song", "subtitle", R"("")"},
    {"Song", "artist", R"("")"},
    {"Song", "album", R"("")"},
    {"Song", "words", R"("")"},
    {"Song", "music", R"("")"},
    {"Song", "copyright", R"("")"},
    {"Song", "tab", R"("")"},
    {"Song", "instructions", R"("")"},
    {"Song", "notice", R"([])"},
    {"Song", "lyrics", R"(@Lyrics)"},
    {"Song", "pageSetup", R"(@PageSetup)"},
    {"Song", "tempoName", R"("")"},
    {"Song", "tempo", R"(120)"},
    {"Song", "hideTempo", R"(false)"},
    {"Song", "key", R"({"$enum": "KeySignature", "value": [0, 0]})"},
    {"Song", "measureHeaders", R"([])"},
    {"Song", "tracks", R"([])"},
    {"Song", "masterEffect", R"(@RSEMasterEffect)"},
    {"Track", "number", R"(1)"},
    {"Track", "fretCount", R"(24)"},
    {"Track", "offset", R"(0)"},
    {"Track", "isPercussionTrack", R"(false)"},
    {"Track", "is12StringedRivareTrack", R"(false)"},
    {"Track", "isBanjoTrack", R"(false)"},
    {"Track", "isVisible", R"(true)"},
    {"Track", "isSolo", R"(false)"},
    {"Track", "isMute", R"(false)"},
    {"Track", "indicateTuning", R"(false)"},
    {"Track", "name", R"("Track 1")"},
    {"Track", "measures", R"([])"},
    {"Track", "strings", R"([])"},
    {"Track", "port", R"(1)"},
    {"Track", "channel", R"(@MidiChannel)"},
    {"Track", "color", R"({"$type": "Color", "r": 255, "g": 0, "b": 0})"},
    {"Track", "settings", R"(@TrackSettings)"},
    {"Track", "useRSE", R"(false)"},
    {"Track", "rse", R"(@TrackRSE)"},
    {"Track", "clefTranspose", R"(null)"},
    {"Track", "clefTransposeSecondary", R"(null)"},
    {"MeasureHeader", "number", R"(1)"},
    {"MeasureHeader", "start", R"(960)"},
    {"MeasureHeader", "hasDoubleBar", R"(false)"},
    {"MeasureHeader", "keySignature", R"({"$enum": "KeySignature", "value": [0, 0]})"},
    {"MeasureHeader", "timeSignature", R"(@TimeSignature)"},
    {"MeasureHeader", "marker", R"(null)"},
    {"MeasureHeader", "isRepeatOpen", R"(false)"},
    {"MeasureHeader", "repeatAlternative", R"(0)"},
    {"MeasureHeader", "repeatClose", R"(-1)"},
    {"MeasureHeader", "tripletFeel", R"({"$enum": "TripletFeel", "value": 0})"},
    {"MeasureHeader", "direction", R"(null)"},
    {"MeasureHeader", "fromDirection", R"(null)"},
    {"Measure", "voices", R"(@Voice*2)"},
    {"Measure", "lineBreak", R"({"$enum": "LineBreak", "value": 0})"},
    {"Measure", "headerIndex", R"(0)"},
    {"Voice", "beats", R"([])"},
    {"Voice", "direction", R"({"$enum": "VoiceDirection", "value": 0})"},
    {"Beat", "notes", R"([])"},
    {"Beat", "duration", R"(@Duration)"},
    {"Beat", "text", R"(null)"},
    {"Beat", "start", R"(null)"},
    {"Beat", "effect", R"(@BeatEffect)"},
    {"Beat", "octave", R"({"$enum": "Octave", "value": 0})"},
    {"Beat", "display", R"(@BeatDisplay)"},
    {"Beat", "status", R"({"$enum": "BeatStatus", "value": 0})"},
    {"Note", "value", R"(0)"},
    {"Note", "velocity", R"(95)"},
    {"Note", "string", R"(0)"},
    {"Note", "effect", R"(@NoteEffect)"},
    {"Note", "durationPercent", R"(1.0)"},
    {"Note", "swapAccidentals", R"(false)"},
    {"Note", "type", R"({"$enum": "NoteType", "value": 0})"},
    {"RivareString", "number", R"(1)"},
    {"RivareString", "value", R"(64)"},
    {"Duration", "value", R"(4)"},
    {"Duration", "isDotted", R"(false)"},
    {"Duration", "tuplet", R"(@Tuplet)"},
    {"Tuplet", "enters", R"(1)"},
    {"Tuplet", "times", R"(1)"},
    {"TimeSignature", "numerator", R"(4)"},
    {"TimeSignature", "denominator", R"(@Duration)"},
    {"TimeSignature", "beams", R"([2, 2, 2, 2])"},
    {"Lyrics", "trackChoice", R"(0)"},
    {"Lyrics", "lines", R"(@LyricLine*5)"},
    {"LyricLine", "startingMeasure", R"(1)"},
    {"LyricLine", "lyrics", R"("")"},
    {"PageSetup", "pageSize", R"({"$type": "Point", "x": 210, "y": 297})"},
    {"PageSetup", "pageMargin", R"({"$type": "Padding", "right": 10, "top": 15, "left": 10, "bottom": 10})"},
    {"PageSetup", "scoreSizeProportion", R"(1.0)"},
    {"PageSetup", "headerAndFooter", R"({"$enum": "HeaderFooterElements", "value": 511})"},
    {"PageSetup", "title", R"("%title%")"},
    {"PageSetup", "subtitle", R"("%subtitle%")"},
    {"PageSetup", "artist", R"("%artist%")"},
    {"PageSetup", "album", R"("%album%")"},
    {"PageSetup", "words", R"("Words by %words%")"},
    {"PageSetup", "music", R"("Music by %music%")"},
    {"PageSetup", "wordsAndMusic", R"("Words & Music by %WORDSMUSIC%")"},
    {"PageSetup", "copyright", R"("Copyright %copyright%\nAll Rights Reserved - International Copyright Secured")"},
    {"PageSetup", "pageNumber", R"("Page %N%/%P%")"},
    {"Point", "x", R"(0)"},
    {"Point", "y", R"(0)"},
    {"Padding", "right", R"(0)"},
    {"Padding", "top", R"(0)"},
    {"Padding", "left", R"(0)"},
    {"Padding", "bottom", R"(0)"},
    {"Marker", "title", R"("Section")"},
    {"Marker", "color", R"({"$type": "Color", "r": 255, "g": 0, "b": 0})"},
    {"DirectionSign", "name", R"("")"},
    {"RepeatGroup", "measureHeaders", R"([])"},
    {"RepeatGroup", "closings", R"([])"},
    {"RepeatGroup", "openings", R"([])"},
    {"RepeatGroup", "isClosed", R"(false)"},
    {"Clipboard", "startMeasure", R"(1)"},
    {"Clipboard", "stopMeasure", R"(1)"},
    {"Clipboard", "startTrack", R"(1)"},
    {"Clipboard", "stopTrack", R"(1)"},
    {"Clipboard", "startBeat", R"(1)"},
    {"Clipboard", "stopBeat", R"(1)"},
    {"Clipboard", "subBarCopy", R"(false)"},
    {"MidiChannel", "channel", R"(0)"},
    {"MidiChannel", "effectChannel", R"(1)"},
    {"MidiChannel", "instrument", R"(25)"},
    {"MidiChannel", "volume", R"(104)"},
    {"MidiChannel", "balance", R"(64)"},
    {"MidiChannel", "chorus", R"(0)"},
    {"MidiChannel", "reverb", R"(0)"},
    {"MidiChannel", "phaser", R"(0)"},
    {"MidiChannel", "tremolo", R"(0)"},
    {"MidiChannel", "bank", R"(0)"},
    {"TrackSettings", "tablature", R"(true)"},
    {"TrackSettings", "notation", R"(true)"},
    {"TrackSettings", "diagramsAreBelow", R"(true)"},
    {"TrackSettings", "showRhythm", R"(false)"},
    {"TrackSettings", "forceHorizontal", R"(false)"},
    {"TrackSettings", "forceChannels", R"(false)"},
    {"TrackSettings", "diagramList", R"(true)"},
    {"TrackSettings", "diagramsInScore", R"(false)"},
    {"TrackSettings", "autoLetRing", R"(false)"},
    {"TrackSettings", "autoBrush", R"(false)"},
    {"TrackSettings", "extendRhythmic", R"(false)"},
    {"TrackRSE", "instrument", R"(@RSEInstrument)"},
    {"TrackRSE", "equalizer", R"({"$type": "RSEEqualizer", "knobs": [0.0, 0.0, 0.0], "gain": 0.0})"},
    {"TrackRSE", "humanize", R"(0)"},
    {"TrackRSE", "autoAccentuation", R"({"$enum": "Accentuation", "value": 0})"},
    {"RSEInstrument", "instrument", R"(-1)"},
    {"RSEInstrument", "unknown", R"(-1)"},
    {"RSEInstrument", "soundBank", R"(-1)"},
    {"RSEInstrument", "effectNumber", R"(-1)"},
    {"RSEInstrument", "effectCategory", R"("")"},
    {"RSEInstrument", "effect", R"("")"},
    {"RSEEqualizer", "knobs", R"([])"},
    {"RSEEqualizer", "gain", R"(0.0)"},
    {"RSEMasterEffect", "volume", R"(0)"},
    {"RSEMasterEffect", "reverb", R"(0)"},
    {"RSEMasterEffect", "equalizer", R"({"$type": "RSEEqualizer", "knobs": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0], "gain": 0.0})"},
    {"BeatEffect", "stroke", R"(@BeatStroke)"},
    {"BeatEffect", "hasRasgueado", R"(false)"},
    {"BeatEffect", "pickStroke", R"({"$enum": "BeatStrokeDirection", "value": 0})"},
    {"BeatEffect", "chord", R"(null)"},
    {"BeatEffect", "fadeIn", R"(false)"},
    {"BeatEffect", "tremoloBar", R"(null)"},
    {"BeatEffect", "mixTableChange", R"(null)"},
    {"BeatEffect", "slapEffect", R"({"$enum": "SlapEffect", "value": 0})"},
    {"BeatEffect", "vibrato", R"(false)"},
    {"BeatStroke", "direction", R"({"$enum": "BeatStrokeDirection", "value": 0})"},
    {"BeatStroke", "value", R"(0)"},
    {"BeatDisplay", "breakBeam", R"(false)"},
    {"BeatDisplay", "forceBeam", R"(false)"},
    {"BeatDisplay", "beamDirection", R"({"$enum": "VoiceDirection", "value": 0})"},
    {"BeatDisplay", "tupletBracket", R"({"$enum": "TupletBracket", "value": 0})"},
    {"BeatDisplay", "breakSecondary", R"(0)"},
    {"BeatDisplay", "breakSecondaryTuplet", R"(false)"},
    {"BeatDisplay", "forceBracket", R"(false)"},
    {"MixTableChange", "instrument", R"(null)"},
    {"MixTableChange", "rse", R"(@RSEInstrument)"},
    {"MixTableChange", "volume", R"(null)"},
    {"MixTableChange", "balance", R"(null)"},
    {"MixTableChange", "chorus", R"(null)"},
    {"MixTableChange", "reverb", R"(null)"},
    {"MixTableChange", "phaser", R"(null)"},
    {"MixTableChange", "tremolo", R"(null)"},
    {"MixTableChange", "tempoName", R"("")"},
    {"MixTableChange", "tempo", R"(null)"},
    {"MixTableChange", "hideTempo", R"(true)"},
    {"MixTableChange", "wah", R"(null)"},
    {"MixTableChange", "useRSE", R"(false)"},
    {"MixTableItem", "value", R"(0)"},
    {"MixTableItem", "duration", R"(0)"},
    {"MixTableItem", "allTracks", R"(false)"},
    {"WahEffect", "value", R"(-1)"},
    {"WahEffect", "display", R"(false)"},
    {"BendEffect", "type", R"({"$enum": "BendType", "value": 0})"},
    {"BendEffect", "value", R"(0)"},
    {"BendEffect", "points", R"([])"},
    {"BendPoint", "position", R"(0)"},
    {"BendPoint", "value", R"(0)"},
    {"BendPoint", "vibrato", R"(false)"},
    {"Chord", "length", R"(6)"},
    {"Chord", "sharp", R"(null)"},
    {"Chord", "root", R"(null)"},
    {"Chord", "type", R"(null)"},
    {"Chord", "extension", R"(null)"},
    {"Chord", "bass", R"(null)"},
    {"Chord", "tonality", R"(null)"},
    {"Chord", "add", R"(null)"},
    {"Chord", "name", R"("")"},
    {"Chord", "fifth", R"(null)"},
    {"Chord", "ninth", R"(null)"},
    {"Chord", "eleventh", R"(null)"},
    {"Chord", "firstFret", R"(null)"},
    {"Chord", "strings", R"([-1, -1, -1, -1, -1, -1])"},
    {"Chord", "barres", R"([])"},
    {"Chord", "omissions", R"([])"},
    {"Chord", "fingerings", R"([])"},
    {"Chord", "show", R"(null)"},
    {"Chord", "newFormat", R"(null)"},
    {"Barre", "fret", R"(0)"},
    {"Barre", "start", R"(0)"},
    {"Barre", "end", R"(0)"},
    {"PitchClass", "just", R"(0)"},
    {"PitchClass", "accidental", R"(0)"},
    {"PitchClass", "value", R"(0)"},
    {"PitchClass", "intonation", R"("sharp")"},
    {"NoteEffect", "accentuatedNote", R"(false)"},
    {"NoteEffect", "bend", R"(null)"},
    {"NoteEffect", "ghostNote", R"(false)"},
    {"NoteEffect", "grace", R"(null)"},
    {"NoteEffect", "hammer", R"(false)"},
    {"NoteEffect", "harmonic", R"(null)"},
    {"NoteEffect", "heavyAccentuatedNote", R"(false)"},
    {"NoteEffect", "leftHandFinger", R"({"$enum": "Fingering", "value": -1})"},
    {"NoteEffect", "letRing", R"(false)"},
    {"NoteEffect", "palmMute", R"(false)"},
    {"NoteEffect", "rightHandFinger", R"({"$enum": "Fingering", "value": -1})"},
    {"NoteEffect", "slides", R"([])"},
    {"NoteEffect", "staccato", R"(false)"},
    {"NoteEffect", "tremoloPicking", R"(null)"},
    {"NoteEffect", "trill", R"(null)"},
    {"NoteEffect", "vibrato", R"(false)"},
    {"GraceEffect", "duration", R"(32)"},
    {"GraceEffect", "fret", R"(0)"},
    {"GraceEffect", "isDead", R"(false)"},
    {"GraceEffect", "isOnBeat", R"(false)"},
    {"GraceEffect", "transition", R"({"$enum": "GraceEffectTransition", "value": 0})"},
    {"GraceEffect", "velocity", R"(95)"},
    {"TrillEffect", "fret", R"(0)"},
    {"TrillEffect", "duration", R"(@Duration)"},
    {"TremoloPickingEffect", "duration", R"(@Duration)"},
    {"NaturalHarmonic", "type", R"(1)"},
    {"ArtificialHarmonic", "type", R"(2)"},
    {"ArtificialHarmonic", "pitch", R"(null)"},
    {"ArtificialHarmonic", "octave", R"(null)"},
    {"TappedHarmonic", "type", R"(3)"},
    {"TappedHarmonic", "fret", R"(null)"},
    {"PinchHarmonic", "type", R"(4)"},
    {"SemiHarmonic", "type", R"(5)"},
};

// Turns a row's expected text into the value it stands for. "@Voice*2" has its star at index 6, so
// the name is the 5 characters after the @, "Voice", and the count is 2: the result is an array of
// two copies of the Voice default. "@Duration" has no star and gives that default itself.
Json expectedValue(const std::string& text)
{
    if (text.empty() || text[0] != '@')
        return Json::parse(text);
    const auto star = text.find('*');
    // With no star, the length npos takes the rest of the text. at() throws for a kind that does
    // not exist, so a misspelt reference cannot pass.
    const Json& kindDefault = defaults().at(text.substr(1, star == std::string::npos ? std::string::npos : star - 1));
    if (star == std::string::npos)
        return kindDefault;
    // Parentheses pick the constructor that repeats a value. Braces would make a two-element array
    // of the count and the object.
    return Json(std::stoul(text.substr(star + 1)), kindDefault);
}

TEST(ModelDefaults, EveryKindHoldsExactlyItsFieldsWithTheirDefaults)
{
    // Filled from the rows, then compared with the fields found in defaults(). The first loop
    // catches a row without a matching field, the second a field without a row, so a field added
    // to the embedded text needs a new row.
    std::map<std::string, std::set<std::string>> fieldsByKind;
    for (const FieldDefault& row : fieldDefaults) {
        SCOPED_TRACE(std::string(row.kind) + "." + row.field);
        fieldsByKind[row.kind].insert(row.field);
        const Json& kindDefault = defaults().at(row.kind);
        // ASSERT stops the test here, since the at() below would throw on a missing field.
        ASSERT_TRUE(kindDefault.contains(row.field));
        // Dumps compare integer against double strictly: 1 and 1.0 differ.
        EXPECT_EQ(kindDefault.at(row.field).dump(), expectedValue(row.expected).dump());
    }

    // The first count is of kinds in the embedded text, the second of kinds with rows. Both come
    // before the loop, because fieldsByKind[kind] adds an empty set for a kind it lacks and would
    // change the second count.
    EXPECT_EQ(defaults().size(), 46u);
    EXPECT_EQ(fieldsByKind.size(), 46u);
    for (const auto& [kind, kindDefault] : defaults().items()) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(kindDefault.at("$type"), kind);
        std::set<std::string> fields;
        // "$type" repeats the kind's name and has no row, so it is checked above and left out of
        // the field set.
        for (const auto& member : kindDefault.items())
            if (member.key() != "$type")
                fields.insert(member.key());
        EXPECT_EQ(fields, fieldsByKind[kind]);
    }
}

TEST(ModelDefaults, TextIsCompactAndParsedOnce)
{
    // Byte length of the whole text: an edit that changes the length must change this number too,
    // even if the rows above still match.
    EXPECT_EQ(std::strlen(tesk::gp::modelDefaults), 10492u);
    // Compact: no whitespace outside strings, so a compact dump has the same length.
    EXPECT_EQ(defaults().dump().size(), std::strlen(tesk::gp::modelDefaults));
    // Equal addresses show that the second call returns the object of the first, not a new parse.
    EXPECT_EQ(&defaults(), &defaults());
    // The table writes this line break as a JSON escape in raw text; once parsed it is one newline
    // character, as in this C++ literal.
    EXPECT_EQ(defaults().at("PageSetup").at("copyright"),
              "Copyright %copyright%\nAll Rights Reserved - International Copyright Secured");
}

TEST(ModelDefaults, FirstUseFromSeveralThreadsBuildsOneObject)
{
    // Each test runs in its own process under ctest, so these threads race for the first parse.
    std::vector<const Json*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that keeps its size, so the writes need
    // no lock.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &defaults();
            EXPECT_EQ(tesk::editing::blankScore().at("song").at("tracks").size(), 1u);
        });
    // Joining first makes the threads' writes visible here and keeps the main thread's own
    // defaults() call out of the race.
    for (auto& thread : threads)
        thread.join();
    for (const Json* object : seen)
        EXPECT_EQ(object, &defaults());
}

// Looking up a kind with at() reports a wrong name as an exception instead of yielding a null
// value that would fail somewhere later.
TEST(ModelDefaults, MissingKindThrowsTheLibraryError)
{
    EXPECT_THROW(defaults().at("Guitar"), Json::out_of_range);
}

TEST(EnumValue, ReadsValueAsTheLibraryConvertsNumbers)
{
    // enumValue needs only "value": the boolean case has no "$enum" and still gives 1. Numbers
    // convert as in a C++ cast, so 2.9 becomes 2, cut toward zero and not rounded.
    const struct {
        const char* name;
        const char* object;
        int expected;
    } cases[] = {
        {"integer", R"({"$enum": "Octave", "value": 3})", 3},
        {"double truncates", R"({"$enum": "Octave", "value": 2.9})", 2},
        {"negative", R"({"$enum": "Fingering", "value": -1})", -1},
        {"boolean", R"({"value": true})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tesk::editing::enumValue(Json::parse(c.object)), c.expected);
    }
}

TEST(EnumValue, MissingOrMistypedValueThrowsTheLibraryError)
{
    EXPECT_THROW(tesk::editing::enumValue(Json::parse(R"({"$enum": "Octave"})")), Json::out_of_range);
    // A try block takes the place of EXPECT_THROW because the message is checked as well. The text
    // "3" is refused, not converted to a number. Only part of the message is searched for, so the
    // library may put an error id in front, but a change to this wording would fail the test.
    try {
        tesk::editing::enumValue(Json::parse(R"({"value": "3"})"));
        FAIL() << "a string value was accepted";
    } catch (const Json::type_error& error) {
        EXPECT_NE(std::string(error.what()).find("type must be number, but is string"), std::string::npos);
    }
}

TEST(SetEnum, ChangesOnlyTheValueOfAnObjectAndBuildsAnyOtherMember)
{
    // An existing object is edited in place: it keeps "$enum": "Old" and its extra member, and the
    // name TripletFeel passed in goes unused. A null, missing or number member is replaced by a
    // new enum object, and there the passed name is written.
    const struct {
        const char* name;
        const char* object;
        const char* expected;
    } cases[] = {
        {"object keeps its other members", R"({"feel": {"$enum": "Old", "value": 4, "extra": 1}})",
         R"({"feel": {"$enum": "Old", "value": 2, "extra": 1}})"},
        {"null member", R"({"feel": null})", R"({"feel": {"$enum": "TripletFeel", "value": 2}})"},
        {"missing member", R"({"other": 1})", R"({"other": 1, "feel": {"$enum": "TripletFeel", "value": 2}})"},
        {"number member", R"({"feel": 7})", R"({"feel": {"$enum": "TripletFeel", "value": 2}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json object = Json::parse(c.object);
        tesk::editing::setEnum(object, "feel", "TripletFeel", 2);
        EXPECT_EQ(object, Json::parse(c.expected));
        // The library compares 2 and 2.0 as equal, so the integer type needs a check of its own.
        EXPECT_TRUE(object.at("feel").at("value").is_number_integer());
    }
    EXPECT_EQ(tesk::editing::makeEnum("KeySignature", -3), Json::parse(R"({"$enum": "KeySignature", "value": -3})"));
}

TEST(RestBeat, IsARestOfTheGivenDurationWithoutNotesOrStart)
{
    // A copy, so the edits below do not reach the shared defaults.
    Json dottedEighth = defaults().at("Duration");
    dottedEighth["value"] = 8;
    dottedEighth["isDotted"] = true;

    const Json beat = tesk::editing::restBeat(dottedEighth);

    EXPECT_EQ(beat.at("$type"), "Beat");
    // A beat's default status is 0, so restBeat has to set this one itself.
    EXPECT_EQ(tesk::editing::enumValue(beat.at("status")), 2);
    EXPECT_EQ(beat.at("duration"), dottedEighth);
    EXPECT_EQ(beat.at("notes"), Json::array());
    EXPECT_TRUE(beat.at("start").is_null());
    // With duration and status taken out of both sides, what remains must equal the Beat default.
    // This covers "$type" and also a field added to Beat later, without naming it here.
    Json others = beat;
    others.erase("duration");
    others.erase("status");
    Json beatDefault = defaults().at("Beat");
    beatDefault.erase("duration");
    beatDefault.erase("status");
    EXPECT_EQ(others, beatDefault);
}

TEST(BlankScore, HoldsOneSixStringTrackAndOneEmptyBar)
{
    const Json document = tesk::editing::blankScore();

    std::set<std::string> keys;
    for (const auto& member : document.items())
        keys.insert(member.key());
    // Comparing the whole set also fails on an extra top-level key, not just on a missing one.
    EXPECT_EQ(keys, (std::set<std::string>{"schema", "schemaVersion", "song", "sourceVersion"}));
    EXPECT_EQ(document.at("schema"), "tesk.score");
    EXPECT_EQ(document.at("schemaVersion"), 2);
    EXPECT_EQ(document.at("sourceVersion"), "FICHIER RIVARE PRO v5.10");

    const Json& song = document.at("song");
    EXPECT_EQ(song.at("title"), "Untitled");
    EXPECT_EQ(song.at("artist"), "");
    EXPECT_EQ(song.at("tempo"), 120);
    EXPECT_EQ(song.at("versionTuple"), Json::array({5, 1, 0}));
    EXPECT_EQ(song.at("masterEffect").at("volume"), 100);
    // Read after blankScore() has run: the score's 100 must go into a copy, while the shared
    // default stays 0.
    EXPECT_EQ(defaults().at("Song").at("masterEffect").at("volume"), 0);
    const Json& headerAndFooter = song.at("pageSetup").at("headerAndFooter");
    // 511 and 511.0 would compare equal, so the type is checked separately.
    EXPECT_TRUE(headerAndFooter.is_number_integer());
    EXPECT_EQ(headerAndFooter, 511);

    ASSERT_EQ(song.at("measureHeaders").size(), 1u);
    // The only bar header is the untouched default: number 1, start 960, 4/4 time.
    EXPECT_EQ(song.at("measureHeaders")[0], defaults().at("MeasureHeader"));

    ASSERT_EQ(song.at("tracks").size(), 1u);
    const Json& track = song.at("tracks")[0];
    EXPECT_EQ(track.at("name"), "Rivare");
    // These values differ from the Track defaults, where the instrument is 25 and both clef
    // members are null.
    EXPECT_EQ(track.at("channel").at("instrument"), 30);
    EXPECT_EQ(track.at("clefTranspose"), 0);
    EXPECT_EQ(track.at("clefTransposeSecondary"), 0);
    // Compared as one dump, so the order of the strings, from number 1 at 64 down to number 6 at
    // 40, counts as well as their values.
    EXPECT_EQ(track.at("strings").dump(),
              R"([{"$type":"RivareString","number":1,"value":64},{"$type":"RivareString","number":2,"value":59},)"
              R"({"$type":"RivareString","number":3,"value":55},{"$type":"RivareString","number":4,"value":50},)"
              R"({"$type":"RivareString","number":5,"value":45},{"$type":"RivareString","number":6,"value":40}])");
    ASSERT_EQ(track.at("measures").size(), 1u);
    EXPECT_EQ(track.at("measures")[0], defaults().at("Measure"));
}

TEST(BlankScore, CompilesIntoOneEmptyBarOfOneTrack)
{
    const tesk::Score score(tesk::editing::blankScore());

    EXPECT_EQ(score.title, "Untitled");
    EXPECT_EQ(score.artist, "");
    EXPECT_EQ(score.tempo, 120);
    EXPECT_EQ(score.barCount, 1);
    ASSERT_EQ(score.tracks.size(), 1u);
    const tesk::Track& track = score.tracks[0];
    EXPECT_EQ(track.stringCount, 6);
    // Index 0 is string number 1, so the tuning follows the order of the JSON strings.
    EXPECT_EQ(track.tuning, (std::vector<int>{64, 59, 55, 50, 45, 40}));
    ASSERT_EQ(track.measures.size(), 1u);
    const tesk::Measure& bar = track.measures[0];
    EXPECT_EQ(bar.start, 960);
    // A 4/4 bar of 3840 has 960 for each quarter. The bar's start, also 960, is the default
    // header's start value; the first bar does not begin at 0.
    EXPECT_EQ(bar.length, 3840);
    EXPECT_EQ(bar.numerator, 4);
    EXPECT_EQ(bar.denominator, 4);
    // The default Measure has two voices with no beats in them, and they add none to the compiled
    // bar.
    EXPECT_TRUE(bar.beats.empty());
    // The Score keeps its document, and after compiling these header values must still be the ones
    // it was given.
    const Json& header = score.document.at("song").at("measureHeaders")[0];
    EXPECT_EQ(header.at("start"), 960);
    EXPECT_EQ(header.at("timeSignature").at("numerator"), 4);
    EXPECT_EQ(header.at("timeSignature").at("denominator").at("value"), 4);
}

TEST(ScoreDocument, DumpListsMembersInSortedKeyOrder)
{
    // Members are added out of order, and the dump still lists them by key: "$" sorts before the
    // letters, and the inner object is sorted as well. The dump comparisons above rely on this; a
    // Json type that keeps insertion order would make them depend on how each object was built.
    Json object;
    object["zeta"] = 1;
    object["alpha"] = Json{{"y", 2}, {"b", 3}};
    object["$type"] = "Song";
    EXPECT_EQ(object.dump(), R"({"$type":"Song","alpha":{"b":3,"y":2},"zeta":1})");
}

}
