// Notes of real-world scores copied from one bar and pasted, through the system clipboard, at another bar of a
// track of another tuning with "Keep Notes" chosen: every pasted beat sounds the pitches of the beat it came from,
// at the same place in the bar, and the paste is one undo step that gives the bytes back. Bars pasted onto another
// tuning keep their notes or their fingerings, bars opening with a tie save wherever they are pasted, and so does a
// score whose cut bars held the note of a tie after them.
#include "clipboard_fixture.h"
#include "edit_host_fixture.h"
#include "editing/clipboard/clipboard_command.h"
#include "editing/clipboard/bar_clipboard.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "common/error_text.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Eleven strings from 24 to 76 with 24 frets reach every pitch from 24 to 100 without a capo.
Json wideTuning() { return tuningOf({76, 69, 64, 59, 55, 50, 45, 40, 35, 30, 24}); }
constexpr int wideLowest = 24;
constexpr int wideHighest = 100;

std::vector<QString> corpusPaths()
{
    std::vector<QString> files;
    QDirIterator it(corpusFolder(), {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next());
    std::sort(files.begin(), files.end());
    return files;
}

// Open string plus the larger of fret and capo.
int soundingOf(const Json& note, const Json& strings, int capo)
{
    const int string = note.at("string");
    const int fret = note.at("value");
    return strings.at(static_cast<std::size_t>(string - 1)).at("value").get<int>() + std::max(fret, capo);
}

// For each voice, the sorted sounding pitches of every beat with notes, keyed by its start from `from`; beats
// from `from` to `to` only. A dead note sounds no pitch and is left out.
using Heard = std::vector<std::map<long long, std::vector<int>>>;
Heard heardIn(const Json& measure, const Json& track, long long from, long long to)
{
    Heard heard(2);
    const int capo = track.value("offset", 0);
    for (std::size_t voice = 0; voice < measure.at("voices").size() && voice < 2; ++voice)
        for (const Json& beat : measure["voices"][voice]["beats"]) {
            const long long start = beat.at("start").get<long long>();
            if (start < from || start > to || beat["notes"].empty())
                continue;
            std::vector<int> pitches;
            for (const Json& note : beat["notes"])
                if (note["type"]["value"] != 3)
                    pitches.push_back(soundingOf(note, track.at("strings"), capo));
            if (pitches.empty())
                continue;
            std::sort(pitches.begin(), pitches.end());
            heard[voice][start - from] = pitches;
        }
    return heard;
}

struct CorpusPick {
    int track = -1;
    int bar = -1;
};

// The first instrument track's first bar whose notes all fit the wide tuning and sound the pitch of their string
// and fret, when there is one: no harmonic, whose sound the paste keeps on another node, and no dead note, which
// sounds none (where it mutes a string the notes around it left, the placement may ask, which this test does not
// answer).
std::optional<CorpusPick> pickBar(const tesk::Score& score)
{
    const Json& tracks = score.document["song"]["tracks"];
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        if (score.tracks[t].isPercussionTrack)
            continue;
        for (int bar = 0; bar < score.barCount; ++bar) {
            const auto& compiled = score.tracks[t].measures[static_cast<std::size_t>(bar)];
            const Heard heard = heardIn(tracks[t]["measures"][static_cast<std::size_t>(bar)], tracks[t], compiled.start,
                                        compiled.start + compiled.length - 1);
            bool any = false;
            bool fits = true;
            for (const auto& each : compiled.beats)
                for (const auto& note : each.notes)
                    fits = fits && note.type != 3 && note.harmonicType == 0;
            for (const auto& voice : heard)
                for (const auto& [start, pitches] : voice) {
                    any = true;
                    fits = fits && pitches.front() >= wideLowest && pitches.back() <= wideHighest;
                }
            if (any && fits)
                return CorpusPick{static_cast<int>(t), bar};
        }
    }
    return std::nullopt;
}

TEST(ClipboardCorpus, NotesKeepTheirPitchInATrackOfAnotherTuning)
{
    const std::vector<QString> paths = corpusPaths();
    ASSERT_GE(paths.size(), 10u) << "no corpus scores in " << corpusFolder().toStdString() << "; set TESK_CORPUS";
    int pasted = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(QDir(corpusFolder()).relativeFilePath(path).toStdString());
        Json document;
        try {
            document = tesk::gp::readFile(path);
            tesk::Score check{Json(document)};
        } catch (const std::exception&) {
            continue;  // the reading tests cover the files the reader or the model refuses
        }
        RecordingHost source{Json(document)};
        const std::optional<CorpusPick> pick = pickBar(*source.score);
        if (!pick)
            continue;
        const auto& bar = source.score->tracks[static_cast<std::size_t>(pick->track)].measures[static_cast<std::size_t>(pick->bar)];
        ScorePage& from = source.page();
        tesk::editing::setPageCursor(from, {pick->track, pick->bar, 0, 0, 1});
        from.selectionActive = true;
        from.wholeBarSelection = false;
        from.selectionAnchor = {pick->bar, bar.start};
        from.selectionEnd = {pick->bar, bar.start + bar.length - 1};
        Json notes;
        Json bars;
        tesk::editing::ClipboardQuestions ask;
        int questions = 0;
        ask.keepNotes = [&questions] {
            ++questions;
            return std::optional<bool>(true);
        };
        ask.barRange = [](const tesk::editing::BarRangeRequest&) { return std::optional<tesk::editing::BarRangeAnswer>(); };
        tesk::editing::clipboardCommand(source, QStringLiteral("Edit_Copy"), notes, bars, ask);
        ASSERT_TRUE(notes.is_object());

        // Another score: the same one with the track retuned to eleven strings and no capo.
        Json retuned = document;
        Json& track = retuned["song"]["tracks"][static_cast<std::size_t>(pick->track)];
        track["strings"] = wideTuning();
        track["offset"] = 0;
        track["fretCount"] = 24;
        RecordingHost destination{std::move(retuned)};
        const int target = (pick->bar + 1) % destination.score->barCount;
        tesk::editing::setPageCursor(destination.page(), {pick->track, target, 0, 0, 1});
        const std::string before = destination.score->document.dump();
        Json emptyNotes;
        Json emptyBars;
        tesk::editing::clipboardCommand(destination, QStringLiteral("Edit_Paste"), emptyNotes, emptyBars, ask);
        ASSERT_EQ(questions, 1) << "the tunings differ";
        ASSERT_EQ(destination.stack.entries.size(), 1u);

        const auto& landed = destination.score->tracks[static_cast<std::size_t>(pick->track)].measures[static_cast<std::size_t>(target)];
        const Json& doc = destination.score->document["song"]["tracks"][static_cast<std::size_t>(pick->track)];
        const Heard heard = heardIn(doc["measures"][static_cast<std::size_t>(target)], doc, landed.start,
                                    landed.start + notes["length"].get<long long>() - 1);
        const Json& original = document["song"]["tracks"][static_cast<std::size_t>(pick->track)];
        const Heard copied = heardIn(original["measures"][static_cast<std::size_t>(pick->bar)], original, bar.start,
                                     bar.start + bar.length - 1);
        EXPECT_EQ(heard, copied);
        destination.stack.undo();
        EXPECT_EQ(destination.score->document.dump(), before);
        ++pasted;
    }
    EXPECT_GE(pasted, 10) << "too few corpus scores had a bar to paste";
}

using Pitches = std::vector<std::vector<int>>;  // each beat of a bar's first voice with notes: its pitches, sorted

std::vector<Pitches> pitchesOfBars(const Json& document, int track, int first, int last)
{
    const Json& source = document["song"]["tracks"][static_cast<std::size_t>(track)];
    std::vector<Pitches> bars;
    for (int bar = first; bar <= last; ++bar) {
        Pitches beats;
        for (const Json& beat : source["measures"][static_cast<std::size_t>(bar)]["voices"][0]["beats"]) {
            std::vector<int> pitches;
            for (const Json& note : beat["notes"])
                pitches.push_back(soundingOf(note, source.at("strings"), source.value("offset", 0)));
            std::sort(pitches.begin(), pitches.end());
            if (!pitches.empty())
                beats.push_back(pitches);
        }
        bars.push_back(beats);
    }
    return bars;
}

// Bars copied from one track and pasted over the same bars of a track of another tuning, as the score writes them:
// full-song.gp5's acoustic guitar in D standard onto the first track in E standard, serenade.gp5's lead in D
// standard onto the four-string bass. Keep Notes keeps every pitch, Keep Fingerings every string and fret.
TEST(ClipboardCorpus, BarsPastedOntoAnotherTuningKeepTheirNotesOrTheirFingerings)
{
    struct Case {
        const char* file;
        int from;   // track, from 0
        int to;
        int first;  // bars, from 1
        int last;
        bool keepNotes;
        std::vector<Pitches> pitches;
    } const cases[] = {
        {"gp5/full-song.gp5", 3, 0, 30, 31, true,
         {{{48}, {43}, {55, 60, 63}, {62}, {46}, {55}, {62}, {63}},
          {{48}, {43}, {55, 60, 63}, {62}, {43}, {55}, {62}, {60}}}},
        {"gp5/full-song.gp5", 3, 0, 30, 31, false,
         {{{50}, {45}, {57, 62, 65}, {64}, {48}, {57}, {64}, {65}},
          {{50}, {45}, {57, 62, 65}, {64}, {45}, {57}, {64}, {62}}}},
        {"gp5/serenade.gp5", 0, 2, 20, 22, false,
         {{{46}, {44}, {41}, {40}, {38}, {36}, {38}, {38}, {40}, {41}, {44}},
          {{46}, {44}, {41}, {40}, {38}, {36}, {38}, {40}, {36}},
          {{46}, {46}, {46}, {46}, {44}, {41}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.keepNotes ? " keeping the notes" : " keeping the fingerings"));
        Json document = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file));
        const Json payload = tesk::editing::copyBars(document, c.from, c.first - 1, c.last - 1, false);
        EXPECT_TRUE(tesk::editing::pasteChangesTuning(document, c.to, payload));
        tesk::editing::pasteBars(document, c.to, c.first - 1, 1, tesk::editing::BarPlacement::AtSelection, payload,
                                 c.keepNotes);
        EXPECT_EQ(pitchesOfBars(document, c.to, c.first - 1, c.last - 1), c.pitches);
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// Bars pasted with Keep Notes where some of their pitches lie beyond every string of the track within its frets:
// the paste asks about exactly the bars that hold them (without a question it is refused naming them), and where
// every pitch has a string each pasted beat sounds the pitches of the beat it came from.
TEST(ClipboardCorpus, BarsKeepingTheirNotesAskOnlyAboutTheBarsWhereNoStringHoldsANote)
{
    struct Case {
        const char* name;
        const char* file;
        int from;  // tracks, from 0
        int to;
        int first;  // bars, from 1
        int last;
        int capo;   // the destination's capo raised by this much after the copy
        int frets;  // the destination's frets, 0 for its own
        const char* bars;  // the bars the paste asks about, "" for none
    } const cases[] = {
        // Five-note chords whose A4 lies above the bass's reach, and five notes for four strings.
        {"canon.gp5's clean guitar onto the bass", "gp5/canon.gp5", 6, 7, 49, 49, 0, 0, "bar\u00a049"},
        // G4 lies a tone above the last fret of a bass tuned a tone down (41 + 24 = 65).
        {"serenade.gp5's lead onto the bass", "gp5/serenade.gp5", 0, 2, 20, 22, 0, 0, "bars\u00a020\u2013\u206022"},
        // The seventh string's C2 and B♭1 lie below the low D of the acoustic guitar; bar 6 goes no lower than D♯2.
        {"full-song.gp5's seven strings onto six", "gp5/full-song.gp5", 7, 3, 5, 6, 0, 0, "bar\u00a05"},
        // The bass's B♭1 and G1 lie below the guitar's low C.
        {"full-song.gp5's bass onto a guitar", "gp5/full-song.gp5", 6, 4, 30, 31, 0, 0, "bars\u00a030, 31"},
        // E♭4 needs fret 22 of the bass's highest string.
        {"full-song.gp5's acoustic guitar onto a twenty-fret bass", "gp5/full-song.gp5", 3, 6, 30, 31, 0, 20,
         "bars\u00a030, 31"},
        // The low F below the capo at fret 2 sounds on no string.
        {"multi-voice.gp's bars back onto their track with a capo", "gp/multi-voice.gp", 0, 0, 1, 2, 2, 0,
         "bars\u00a01, 2"},
        // Everything from G2 to E♭4 has a string on a guitar whose lowest string is C2.
        {"full-song.gp5's acoustic guitar onto the keyboards", "gp5/full-song.gp5", 3, 5, 30, 31, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json source = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file));
        const Json payload = tesk::editing::copyBars(source, c.from, c.first - 1, c.last - 1, false);
        Json document = source;
        Json& target = document["song"]["tracks"][static_cast<std::size_t>(c.to)];
        target["offset"] = target["offset"].get<int>() + c.capo;
        if (c.frets > 0)
            target["fretCount"] = c.frets;
        ASSERT_TRUE(tesk::editing::pasteChangesTuning(document, c.to, payload));
        const std::string refusal = messageOf([&] {
            tesk::editing::pasteBars(document, c.to, c.first - 1, 1, tesk::editing::BarPlacement::AtSelection,
                                     payload, true);
        });
        if (*c.bars != 0) {
            EXPECT_EQ(refusal, "Some pasted notes fit no string of their track within its frets, in "
                                   + std::string(c.bars) + ".");
            continue;
        }
        ASSERT_EQ(refusal, "");
        const tesk::Score was{Json(source)};
        const Json& copied = source["song"]["tracks"][static_cast<std::size_t>(c.from)];
        const Json& pasted = document["song"]["tracks"][static_cast<std::size_t>(c.to)];
        for (int bar = c.first - 1; bar < c.last; ++bar) {
            const auto& record = was.tracks[static_cast<std::size_t>(c.from)].measures[static_cast<std::size_t>(bar)];
            const long long end = record.start + record.length - 1;
            EXPECT_EQ(heardIn(pasted["measures"][static_cast<std::size_t>(bar)], pasted, record.start, end),
                      heardIn(copied["measures"][static_cast<std::size_t>(bar)], copied, record.start, end))
                << "bar " << bar + 1;
        }
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// Each direction sign of a score, by the bar (from 1) that carries it.
std::map<std::string, std::vector<int>> signBars(const Json& document)
{
    std::map<std::string, std::vector<int>> bars;
    int bar = 0;
    for (const Json& header : document["song"]["measureHeaders"]) {
        ++bar;
        for (const char* member : {"direction", "fromDirection"})
            if (header[member].is_object())
                bars[header[member]["name"].get<std::string>()].push_back(bar);
    }
    return bars;
}

// Bars carrying direction signs pasted, all tracks, over the first bars, before the bars they came from and at the
// end, then saved as .gp5: the save verifies and every sign stands on one bar, the score's own where it has it.
TEST(ClipboardCorpus, PastedBarsCarryingDirectionsTheScoreHasSaveAsGp5WithEachSignOnce)
{
    using tesk::editing::BarPlacement;
    using Signs = std::map<std::string, std::vector<int>>;
    // directions-symbols.gp: Segno on bar 3, Coda on 5, Da Capo after 7, Da Segno al Fine after 8, Fine on 10 and
    // Da Double Coda after 12 (each the last sign of its kind on its bar); bars 6 and 7 are copied.
    const Signs own = {{"Segno", {3}}, {"Coda", {5}}, {"Da Capo", {7}}, {"Da Segno al Fine", {8}}, {"Fine", {10}},
                       {"Da Double Coda", {12}}};
    const Signs shifted = {{"Segno", {3}}, {"Coda", {5}}, {"Da Capo", {9}}, {"Da Segno al Fine", {10}},
                           {"Fine", {12}}, {"Da Double Coda", {14}}};
    struct Case {
        const char* file;
        int first;  // from 1
        int last;
        int at;
        BarPlacement placement;
        Signs signs;  // afterwards; empty: only that each sign stands once
    } const cases[] = {
        {"gp/directions-symbols.gp", 6, 7, 1, BarPlacement::AtSelection, own},
        {"gp/directions-symbols.gp", 6, 7, 6, BarPlacement::BeforeSelection, shifted},
        {"gp/directions-symbols.gp", 6, 7, 1, BarPlacement::AtEnd, own},
        {"gp5/Directions.gp5", 10, 11, 1, BarPlacement::AtSelection, {}},
        {"gp5/Directions.gp5", 10, 11, 10, BarPlacement::BeforeSelection, {}},
        {"gp5/directions.gp5", 10, 11, 1, BarPlacement::AtEnd, {}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at bar " + std::to_string(c.at) + " placed "
                     + std::to_string(static_cast<int>(c.placement)));
        Json document = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file));
        const Json payload = tesk::editing::copyBars(document, 0, c.first - 1, c.last - 1, true);
        tesk::editing::pasteBars(document, 0, c.at - 1, 1, c.placement, payload);
        const QString saved = folder.filePath(QStringLiteral("pasted.gp5"));
        ASSERT_NO_THROW(tesk::gp::saveFile(document, saved, QString(), nullptr));
        const Signs read = signBars(tesk::gp::readFile(saved));
        if (!c.signs.empty()) {
            EXPECT_EQ(read, c.signs);
        }
        for (const auto& [name, bars] : read)
            EXPECT_EQ(bars.size(), 1u) << name;
    }
}

// Bars that open with a tie, pasted where nothing before them holds its note, save as .gp5 and read back as
// pasted: the tie is struck at its fret. Tie.gp5's bar 2 (its tie on fret 4 held bar 1's last note) over bar 4 and
// before bar 1; full-song.gp5's bars 93-95 and canon.gp5's bars 220-222, all tracks, before bars 20 and 30.
TEST(ClipboardCorpus, PastedBarsOpeningWithATieSaveAsGp5)
{
    struct Case {
        const char* file;
        bool allTracks;
        int first;  // from 1
        int last;
        int at;
        tesk::editing::BarPlacement placement;
    } const cases[] = {
        {"gp5/Tie.gp5", false, 2, 2, 4, tesk::editing::BarPlacement::AtSelection},
        {"gp5/Tie.gp5", false, 2, 2, 1, tesk::editing::BarPlacement::BeforeSelection},
        {"gp5/full-song.gp5", true, 93, 95, 20, tesk::editing::BarPlacement::BeforeSelection},
        {"gp5/canon.gp5", true, 220, 222, 30, tesk::editing::BarPlacement::BeforeSelection},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at bar " + std::to_string(c.at));
        Json document = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file));
        const Json payload = tesk::editing::copyBars(document, 0, c.first - 1, c.last - 1, c.allTracks);
        tesk::editing::pasteBars(document, 0, c.at - 1, 1, c.placement, payload);
        const QString saved = folder.filePath(QStringLiteral("pasted.gp5"));
        EXPECT_NO_THROW(tesk::gp::saveFile(document, saved, QString(), nullptr));
    }
    // Tie.gp5's pasted bar 4 opens on fret 4 struck, where the tie had continued fret 1.
    Json tie = tesk::gp::readFile(corpusFolder() + QStringLiteral("/gp5/Tie.gp5"));
    tesk::editing::pasteBars(tie, 0, 3, 1, tesk::editing::BarPlacement::AtSelection,
                             tesk::editing::copyBars(tie, 0, 1, 1, false));
    const Json& opening = measureOf(tie, 0, 3)["voices"][0]["beats"][0]["notes"][0];
    EXPECT_EQ(opening["value"], 4);
    EXPECT_EQ(opening["type"]["value"], 1);
}


// Bars cut before a bar that opens with a tie on a cut note: the tie is struck at its fret, as playback plays it,
// and the score saves as .gp5. full-song.gp5's bars 90-92 (the Pipe's tie on fret 3 of string 4 in bar 93 held
// bar 92's note) and nightwish.gp5's bars 46-48 (the voice's tie on fret 13 of string 2 in bar 49).
TEST(ClipboardCorpus, BarsCutBeforeATieSaveAsGp5)
{
    struct Case {
        const char* file;
        int first;  // from 1
        int last;
        int track;  // from 0
        int string;
        int fret;
        int struckBar = 0; // from 1, after the cut; 0 for the bar after the cut
    } const cases[] = {
        {"gp5/full-song.gp5", 90, 92, 8, 4, 3},
        {"gp5/nightwish.gp5", 46, 48, 0, 2, 13},
        // High Soundy Thing's fret 10 on string 2 in bar 222, written tied to bar 211's fret 10 across ten empty
        // bars, now follows bar 209's fret 7: it is played as a new note, as it was.
        {"gp5/canon.gp5", 210, 212, 2, 2, 10, 219},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Json document = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file));
        tesk::editing::cutBars(document, c.first - 1, c.last - 1);
        bool struck = false;
        const int bar = c.struckBar > 0 ? c.struckBar - 1 : c.first - 1;
        for (const Json& note : measureOf(document, c.track, bar)["voices"][0]["beats"][0]["notes"])
            struck = struck || (note["string"] == c.string && note["value"] == c.fret && note["type"]["value"] == 1);
        EXPECT_TRUE(struck);
        EXPECT_NO_THROW(tesk::gp::saveFile(document, folder.filePath(QStringLiteral("cut.gp5")), QString(), nullptr));
    }
}

}
