#include "input_page_fixture.h"
#include "same_layout.h"

#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/measure.h"
#include "model/timeline.h"
#include "model/tie_chain.h"
#include "view/effect_lines.h"
#include "tests/common/corpus_folder.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;

// What an edit path does to replace one compiled measure in place: the caches learn of the change while the
// slot still holds the old record, then the new one is moved in and the page laid out.
void replaceMeasure(ScorePage& page, tesk::Score& score, int track, int bar, tesk::Measure replacement)
{
    tesk::Measure& slot = score.tracks[static_cast<std::size_t>(track)].measures[static_cast<std::size_t>(bar)];
    page.dropMeasureCaches(track, slot, replacement);
    slot = std::move(replacement);
    page.invalidateBar(track, bar);
}

// Four bars of quarters on string 3 (G3), bar 1 ending on `last` and bar 2 opening with `tie` instead.
tesk::Track tiedIntoBar2(const tesk::Note& last, const tesk::Note& tie)
{
    TrackBuilder builder;
    for (int b = 0; b < 4; ++b) {
        builder.bar().last().headerIndex = b;
        if (b == 0)
            builder.beats(3, played(4, {tab(3, 0)})).beat(played(4, {last}));
        else if (b == 1)
            builder.beat(played(4, {tie})).beats(3, played(4, {tab(3, 0)}));
        else
            builder.beats(4, played(4, {tab(3, 0)}));
    }
    return builder.build();
}

class IncrementalMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        guiApplication();
        std::vector<tesk::Track> tracks;
        for (int t = 0; t < 3; ++t)
            tracks.push_back(quarterBars(6));
        score = std::make_shared<tesk::Score>(scoreWithTracks(std::move(tracks)));
        page.musicFontFamily = musicFamily();
        page.setScore(score);
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");
    }

    bool anyStale() const
    {
        return page.mixChangesStale || page.lyricsStale || page.automationStale || page.timingStale;
    }

    tesk::Measure copyOf(int track, int bar) const
    {
        return score->tracks[static_cast<std::size_t>(track)].measures[static_cast<std::size_t>(bar)];
    }

    std::shared_ptr<tesk::Score> score;
    ScorePage page;
};

TEST_F(IncrementalMarks, AFretChangeMarksOneBarAndNothingStale)
{
    ASSERT_FALSE(anyStale());
    tesk::Measure edited = copyOf(0, 2);
    edited.headerIndex = 2;
    edited.beats[1].notes[0].fret = 9;
    const tesk::Measure old = copyOf(0, 2);
    page.dropMeasureCaches(0, old, edited);
    EXPECT_FALSE(anyStale());
    ASSERT_EQ(page.trackSpacing.valid.size(), 6u);
    for (std::size_t b = 0; b < 6; ++b)
        EXPECT_EQ(page.trackSpacing.valid[b], b == 2 ? 0 : 1) << "bar " << b;
}

TEST_F(IncrementalMarks, AChangedLastNoteMarksOnlyTheBarsWhoseTiesTurn)
{
    // Six bars of quarters on string 3 (G3); bar 1's last beat adds open E4 on string 1, which no later beat plays
    // and no rest ends. In the second case bar 2 opens with it tied, held on from bar 1.
    struct Case {
        const char* name;
        bool tiedInBar2;
        std::vector<int> marked; // 0-based bars respaced and repainted
    };
    const Case cases[] = {
        {"nothing ties to it: the edited bar alone", false, {0}},
        {"bar 2's tie no longer holds it: struck there", true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBuilder builder;
        for (int b = 0; b < 6; ++b) {
            builder.bar().last().headerIndex = b;
            if (b == 0)
                builder.beats(3, played(4, {tab(3, 0)})).beat(played(4, {tab(3, 0), tab(1, 0)}));
            else if (b == 1 && c.tiedInBar2)
                builder.beat(played(4, {tab(3, 0), tied(tab(1, 0))})).beats(3, played(4, {tab(3, 0)}));
            else
                builder.beats(4, played(4, {tab(3, 0)}));
        }
        *score = scoreOf({builder.build()});
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");

        // E4 becomes F sharp 4: the string's chain differs in every later bar.
        tesk::Measure& slot = score->tracks[0].measures[0];
        tesk::Measure edited = slot;
        edited.beats[3].notes[1].fret = 2;
        page.dropMeasureCaches(0, slot, edited);
        ASSERT_EQ(page.decorationCache.count(0), 1u) << "the decorations follow the edit";
        EXPECT_EQ(page.decorationCache.at(0).struckTies.size(), c.tiedInBar2 ? 1u : 0u);
        std::vector<int> marked;
        for (std::size_t b = 0; b < page.trackSpacing.valid.size(); ++b)
            if (page.trackSpacing.valid[b] == 0)
                marked.push_back(static_cast<int>(b));
        EXPECT_EQ(marked, c.marked);
    }
}

// Bar 2 opens with E4 (string 1) tied on from bar 1's last beat and trilled to fret 2, where bar 1's E4 does not
// trill: the trill starts at the tie, whose sign shows there. Given the same trill, bar 1's note trills on into
// the tie, whose sign goes: bar 2 is repainted with the edited bar.
TEST_F(IncrementalMarks, ATrillGivenTheNoteATieHoldsRepaintsTheTieWhoseSignGoes)
{
    const auto trilled = [](tesk::Note note) {
        note.trillFret = 2;
        return note;
    };
    *score = scoreOf({tiedIntoBar2(tab(1, 0), trilled(tied(tab(1, 0))))});
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    const tesk::Note* tie = &score->tracks[0].measures[1].beats[0].notes[0];
    ASSERT_EQ(page.decorationCache.count(0), 1u);
    EXPECT_EQ(page.decorationCache.at(0).tieTrills.starts, tesk::StruckTies{tie});

    tesk::Measure& slot = score->tracks[0].measures[0];
    tesk::Measure edited = slot;
    edited.beats[3].notes[0] = trilled(edited.beats[3].notes[0]);
    page.dropMeasureCaches(0, slot, edited);
    EXPECT_TRUE(page.decorationCache.at(0).tieTrills.starts.empty()) << "the trill goes on from the held note";
    std::vector<int> marked;
    for (std::size_t b = 0; b < page.trackSpacing.valid.size(); ++b)
        if (page.trackSpacing.valid[b] == 0)
            marked.push_back(static_cast<int>(b));
    EXPECT_EQ(marked, (std::vector<int>{0, 1}));
}

// Bar 2 opens with E4 (string 1) tied on from bar 1's last beat, which vibrates. The vibrating note moved to
// another fret, the tie is struck again as a note of its own without vibrato, and the line no longer runs over it;
// moved back, the tie holds it on and the line goes on over it again. The vibrato carried into bar 2 is the same
// either way: the tie turning alone decides it, and bar 2 is redrawn.
TEST_F(IncrementalMarks, AVibratingNoteMovedToAnotherFretEndsItsLineBeforeTheTieItNoLongerHolds)
{
    struct Case {
        const char* name;
        int fretBefore;
        int fretAfter;
        std::uint16_t tieFlagAfter;
    };
    const Case cases[] = {
        {"held, then struck", 0, 2, 0},
        {"struck, then held", 2, 0, tesk::engraving::noteVibratoFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::Note vibrating = tab(1, c.fretBefore);
        vibrating.vibrato = true;
        *score = scoreOf({tiedIntoBar2(vibrating, tied(tab(1, 0)))});
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");
        const tesk::Beat* tieBeat = &score->tracks[0].measures[1].beats[0];
        ASSERT_EQ(page.decorationCache.count(0), 1u);
        EXPECT_EQ(page.decorationCache.at(0).vibratoFlags.at(tieBeat),
                  c.tieFlagAfter == 0 ? tesk::engraving::noteVibratoFlag : 0);

        tesk::Measure& slot = score->tracks[0].measures[0];
        tesk::Measure edited = slot;
        edited.beats[3].notes[0].fret = c.fretAfter;
        page.dropMeasureCaches(0, slot, edited);
        ASSERT_EQ(page.decorationCache.count(0), 1u) << "the decorations follow the edit";
        EXPECT_EQ(page.decorationCache.at(0).vibratoFlags.at(tieBeat), c.tieFlagAfter);
        ASSERT_GE(page.trackSpacing.valid.size(), 2u);
        EXPECT_EQ(page.trackSpacing.valid[1], 0) << "bar 2 is redrawn";
        slot = std::move(edited);
        const tesk::Track& track = score->tracks[0];
        EXPECT_EQ(page.decorationCache.at(0).vibratoFlags,
                  tesk::engraving::vibratoContinuation(track, tesk::struckTies(track)))
            << "the flags of a fresh build";
    }
}

// Bar 2 opens with E4 tied on from bar 1's last beat, which trills: the tie, which writes no trill, carries the
// trill's line on. Bar 1's trill taken off, the line over the tie goes, and with it the room bar 2 kept for it.
TEST_F(IncrementalMarks, ATrillTakenOffTheNoteATieHoldsRepaintsTheTieItsLineRanOver)
{
    tesk::Note trilled = tab(1, 0);
    trilled.trillFret = 2;
    *score = scoreOf({tiedIntoBar2(trilled, tied(tab(1, 0)))});
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    const tesk::Measure* second = &score->tracks[0].measures[1];
    ASSERT_EQ(page.decorationCache.count(0), 1u);
    EXPECT_EQ(page.decorationCache.at(0).tieTrills.carried, tesk::StruckTies{&second->beats[0].notes[0]});
    ASSERT_EQ(page.extentsCache.count(second), 1u);

    tesk::Measure& slot = score->tracks[0].measures[0];
    tesk::Measure edited = slot;
    edited.beats[3].notes[0].trillFret = -1;
    page.dropMeasureCaches(0, slot, edited);
    EXPECT_TRUE(page.decorationCache.at(0).tieTrills.carried.empty()) << "nothing trills on through the tie";
    EXPECT_EQ(page.extentsCache.count(second), 0u) << "bar 2's room is worked out again";
    std::vector<int> marked;
    for (std::size_t b = 0; b < page.trackSpacing.valid.size(); ++b)
        if (page.trackSpacing.valid[b] == 0)
            marked.push_back(static_cast<int>(b));
    EXPECT_EQ(marked, (std::vector<int>{0, 1}));
}

// Bar 1's whole note trills and is held by ties over bars 2 and 3, which stand on the next system: the trill is one
// line at one height over all three bars. A bend given to the trilled note, or to the last tie, lifts the line over
// them all, and taken off lets it down again: every bar the line runs over takes its room and is drawn anew, as a
// page laid out from scratch draws it.
TEST_F(IncrementalMarks, ABendUnderATrillsLineRedoesEveryBarTheLineRunsOver)
{
    tesk::Note trilled = tab(1, 5);
    trilled.trillFret = 7;
    TrackBuilder builder;
    builder.bar().last().headerIndex = 0;
    builder.beat(played(1, {trilled}));
    builder.last().lineBreak = 1;
    for (int b = 1; b < 3; ++b) {
        builder.bar().last().headerIndex = b;
        builder.beat(played(1, {tied(tab(1, 5))}));
    }
    for (int b = 3; b < 6; ++b) {
        builder.bar().last().headerIndex = b;
        builder.beats(4, played(4, {tab(3, 0)}));
    }
    *score = scoreOf({builder.build()});
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    ASSERT_NE(page.barRows.at(0), page.barRows.at(1)) << "the ties stand on the next system";

    struct Case {
        const char* name;
        int bar;
        int quarterTones;
    };
    const Case cases[] = {
        {"a bend given to the trilled note", 0, 6},
        {"the trilled note's bend taken off", 0, 0},
        {"a bend given to the last tie", 2, 10},
        {"the last tie's bend taken off", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::Measure& slot = score->tracks[0].measures[static_cast<std::size_t>(c.bar)];
        tesk::Measure edited = slot;
        edited.beats[0].notes[0].bend.clear();
        if (c.quarterTones > 0)
            edited.beats[0].notes[0].bend = {{0, 0, false}, {6, c.quarterTones, false}, {12, c.quarterTones, false}};
        page.dropMeasureCaches(0, slot, edited);
        std::vector<int> marked;
        for (std::size_t b = 0; b < page.trackSpacing.valid.size(); ++b)
            if (page.trackSpacing.valid[b] == 0)
                marked.push_back(static_cast<int>(b));
        EXPECT_EQ(marked, (std::vector<int>{0, 1, 2}));
        slot = std::move(edited);
        page.invalidateBar(0, c.bar);
        expectLaidOutAfresh(page, c.name);
    }
}

// A dynamic changes how loud notes are, not where anything stands: the window installs the bar without laying the
// page out. Bar 2 carries "Am7" and "rit." over its first two beats and a full bend on its third; after the
// dynamic, or its undo, the page still draws both texts and the bend's "full" where a fresh paint draws them.
TEST_F(IncrementalMarks, AnEditThatLaysNothingOutIsPaintedAsAFreshPageIs)
{
    tesk::Note bent = tab(3, 7);
    bent.bend = {{0, 0, false}, {6, 4, false}, {12, 4, false}};
    TrackBuilder builder;
    for (int b = 0; b < 4; ++b) {
        builder.bar().last().headerIndex = b;
        if (b != 1) {
            builder.beats(4, played(4, {tab(3, 0)}));
            continue;
        }
        tesk::Beat chord = played(4, {tab(2, 1), tab(3, 2)});
        chord.text = "Am7";
        tesk::Beat slowing = played(4, {tab(3, 2)});
        slowing.text = "rit.";
        builder.beat(chord).beat(slowing).beat(played(4, {bent})).beat(played(4, {tab(3, 0)}));
    }
    *score = scoreOf({builder.build()});
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");

    const struct Case {
        const char* name;
        int velocity;
    } cases[] = {{"ff on every note of bar 2", 111}, {"the dynamic undone", 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintedMarks(page);  // the paint before the edit, whose row labels the edit must not leave behind
        tesk::Measure& slot = score->tracks[0].measures[1];
        tesk::Measure edited = slot;
        for (tesk::Beat& beat : edited.beats)
            for (tesk::Note& note : beat.notes)
                note.velocity = c.velocity;
        page.dropMeasureCaches(0, slot, edited);
        slot = std::move(edited);
        ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(page, c.name));
    }
}

TEST_F(IncrementalMarks, EditsSetTheStaleFlagsTheirChangeRequires)
{
    struct Case {
        const char* name;
        int track;
        void (*edit)(tesk::Measure&);
        bool mix, timing, lyrics;
    };
    const Case cases[] = {
        {"a mix-table change", 1, [](tesk::Measure& m) { m.beats[0].mixTableChange = Json{{"tempo", 90}}; }, true,
         false, false},
        {"a repeat opened in track 0", 0, [](tesk::Measure& m) { m.isRepeatOpen = true; }, false, true, false},
        {"a repeat opened in track 2", 2, [](tesk::Measure& m) { m.isRepeatOpen = true; }, false, false, false},
        {"a triplet feel", 2, [](tesk::Measure& m) { m.tripletFeel = 1; }, false, true, false},
        {"a grace note before the first beat", 1,
         [](tesk::Measure& m) { m.beats[0].notes[0].grace = tesk::GraceEffect{0, 95, 32, 0, false, false}; }, false,
         true, false},
        {"a tie under the lyrics", 0, [](tesk::Measure& m) { m.beats[1].notes[0].type = 2; }, false, false, true},
        {"a tie away from the lyrics", 1, [](tesk::Measure& m) { m.beats[1].notes[0].type = 2; }, false, false, false},
    };
    score->document["song"]["lyrics"]["trackChoice"] = 1;
    for (const Case& c : cases) {
        page.relayout(false);
        ASSERT_FALSE(anyStale()) << c.name;
        tesk::Measure edited = copyOf(c.track, 3);
        c.edit(edited);
        page.dropMeasureCaches(c.track, copyOf(c.track, 3), edited);
        EXPECT_EQ(page.mixChangesStale, c.mix) << c.name;
        EXPECT_EQ(page.automationStale, c.mix) << c.name;
        EXPECT_EQ(page.timingStale, c.timing) << c.name;
        EXPECT_EQ(page.lyricsStale, c.lyrics) << c.name;
    }
}

TEST_F(IncrementalMarks, AnEditInATrackNotShownLaysOutFromScratch)
{
    page.trackSpacingCaches[7] = SpacingCache{}; // only a relayout from scratch drops this
    page.invalidateBar(0, 1);
    EXPECT_EQ(page.trackSpacingCaches.count(7), 1u);
    page.invalidateBar(2, 1);
    EXPECT_EQ(page.trackSpacingCaches.count(7), 0u);
}

TEST_F(IncrementalMarks, TheAppendCursorFollowsTheInputRhythmOnlyWhereItStands)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(2, {tab(1, 0)}));
    builder.bar(4, 4);
    *score = scoreOf({builder.build()});
    page.relayout(false);

    page.cursorBar = 0;
    page.setCursorVoice(0, 960 + 1920);
    page.updateAppendCursor();
    EXPECT_EQ(page.appendBar, 0);
    EXPECT_EQ(page.appendTick, 960 + 1920);
    page.insertDuration = 480;
    page.updateAppendCursor();
    EXPECT_EQ(page.appendDuration, 480) << "the bar was laid out again for the eighth";

    page.cursorBar = 1;
    page.setCursorVoice(0, 960 + 3840);
    page.updateAppendCursor();
    EXPECT_EQ(page.appendBar, -1);
    page.insertDuration = 960;
    page.trackSpacingCaches[7] = SpacingCache{};
    page.updateAppendCursor();
    EXPECT_EQ(page.appendDuration, 480) << "no append cursor at the very start of an empty bar: no relayout";
    EXPECT_EQ(page.trackSpacingCaches.count(7), 1u);

    page.cursorBar = 0;
    page.setCursorVoice(0, 960 + 1920);
    page.printLayout = true;
    EXPECT_EQ(page.appendCursorBar(), -1) << "print pages have no append cursor";
}

// ---- Incremental relayout against a relayout from scratch on a real score.

// One random edit of a bar's JSON: a fret, a duration (beats restamped), a beat removed or copied six times, a
// note's vibrato or tie switched. False when the bar offers nothing to edit.
bool editMeasure(Json& measure, std::int64_t barStart, std::mt19937& random)
{
    Json& beats = measure.at("voices").at(0).at("beats");
    if (beats.empty())
        return false;
    const std::size_t b = std::uniform_int_distribution<std::size_t>(0, beats.size() - 1)(random);
    Json& beat = beats[b];
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 5:
        // Copies of the beat crowd the bar, which then needs far more room.
        for (int copy = 0; copy < 6; ++copy)
            beats.insert(beats.begin() + static_cast<std::ptrdiff_t>(b), Json(beat));
        break;
    case 3:
    case 4: {
        Json& notes = beat.at("notes");
        if (notes.empty())
            return false;
        Json& note = notes[std::uniform_int_distribution<std::size_t>(0, notes.size() - 1)(random)];
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            Json& vibrato = note.at("effect").at("vibrato");
            vibrato = !vibrato.get<bool>();
        } else {
            Json& type = note.at("type").at("value");
            type = type.get<int>() == 2 ? 1 : 2;
        }
        return true;
    }
    case 0: {
        Json& notes = beat.at("notes");
        if (notes.empty())
            return false;
        notes[std::uniform_int_distribution<std::size_t>(0, notes.size() - 1)(random)]["value"] =
            std::uniform_int_distribution<int>(0, 19)(random);
        return true;
    }
    case 1: {
        static constexpr int values[] = {1, 2, 4, 8, 16};
        beat.at("duration")["value"] = values[std::uniform_int_distribution<int>(0, 4)(random)];
        break;
    }
    default:
        beats.erase(b);
        break;
    }
    tesk::editing::stampBeatStarts(measure, barStart);
    return true;
}

// The decorations an incremental relayout kept must be those a fresh page builds.
void expectSameDecorations(const ScorePage& incremental, const ScorePage& fresh, const std::string& step)
{
    for (const auto& [track, built] : fresh.decorationCache) {
        const auto kept = incremental.decorationCache.find(track);
        if (kept == incremental.decorationCache.end())
            continue;
        ASSERT_EQ(kept->second.vibratoFlags, built.vibratoFlags) << step << ": track " << track;
        ASSERT_EQ(kept->second.vibratoCarries, built.vibratoCarries) << step << ": track " << track;
        ASSERT_EQ(kept->second.endingMasks, built.endingMasks) << step << ": track " << track;
        ASSERT_EQ(kept->second.struckTies, built.struckTies) << step << ": track " << track;
        ASSERT_EQ(kept->second.tieCarries, built.tieCarries) << step << ": track " << track;
    }
}

// How often the edits changed the layout's shape: a test that never moved a bar proves little.
struct LayoutChanges {
    int barsMoved = 0;   // edits after which some bar stands in another row
    int rowCounts = 0;   // edits that changed the number of rows
    int pageCounts = 0;  // edits that changed the number of pages
};

LayoutChanges randomEdits(const std::shared_ptr<tesk::Score>& score, bool multitrack, int edits)
{
    LayoutChanges changes;
    const QString family = musicFamily();
    ScorePage page;
    page.musicFontFamily = family;
    page.multitrack = multitrack;
    page.setScore(score);
    page.relayout(false);
    EXPECT_EQ(page.layoutError, "");

    std::mt19937 random(20261212);
    const int tracks = static_cast<int>(score->tracks.size());
    int done = 0;
    for (int attempt = 0; done < edits && attempt < edits * 10; ++attempt) {
        // Mostly the shown track; now and then another, which the single-track page lays out from scratch.
        const bool other = std::uniform_int_distribution<int>(0, 9)(random) == 0;
        const int track = other ? std::uniform_int_distribution<int>(0, tracks - 1)(random) : page.currentTrack;
        const tesk::Track& compiled = score->tracks[static_cast<std::size_t>(track)];
        const int bar = std::uniform_int_distribution<int>(0, static_cast<int>(compiled.measures.size()) - 1)(random);
        Json& song = score->document.at("song");
        Json& measure = song.at("tracks").at(track).at("measures").at(bar);
        const Json saved = measure;
        tesk::Measure replacement;
        try {
            if (!editMeasure(measure, compiled.measures[static_cast<std::size_t>(bar)].start, random))
                continue;
            replacement = tesk::compileMeasure(measure, song.at("measureHeaders"), compiled.stringCount,
                                               static_cast<int>(song.at("measureHeaders").size()));
        } catch (const std::exception&) {
            measure = saved; // an edit the model refuses is not one the window could commit
            continue;
        }
        const std::vector<int> rowsBefore = page.barRows;
        const std::size_t rowCount = page.rows.size();
        const std::size_t pageCount = page.pages.size();
        replaceMeasure(page, *score, track, bar, std::move(replacement));
        ++done;
        changes.barsMoved += page.barRows != rowsBefore ? 1 : 0;
        changes.rowCounts += page.rows.size() != rowCount ? 1 : 0;
        changes.pageCounts += page.pages.size() != pageCount ? 1 : 0;

        ScorePage fresh;
        fresh.musicFontFamily = family;
        fresh.multitrack = multitrack;
        fresh.setScore(score);
        fresh.currentTrack = page.currentTrack;
        fresh.relayout(false);
        const std::string step =
            "edit " + std::to_string(done) + " of track " + std::to_string(track) + " bar " + std::to_string(bar);
        expectSameLayout(page, fresh, step);
        expectSameDecorations(page, fresh, step);
        if (::testing::Test::HasFatalFailure())
            return changes;
    }
    EXPECT_EQ(done, edits);
    return changes;
}

QString realScore()
{
    const QString folder = corpusFolder() + "/gp5";
    for (const char* name : {"full-song.gp5", "serenade.gp5"})
        if (QFileInfo(folder + "/" + name).isFile())
            return folder + "/" + name;
    const QStringList files = QDir(folder).entryList({"*.gp5"}, QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : folder + "/" + files.front();
}

TEST(IncrementalRelayout, EqualsAFullRelayoutAfterEachOf200RandomEdits)
{
    guiApplication();
    const QString path = realScore();
    ASSERT_FALSE(path.isEmpty()) << "No gp5 corpus under " << corpusFolder().toStdString() << " (set TESK_CORPUS)";
    SCOPED_TRACE(path.toStdString());
    const LayoutChanges changes = randomEdits(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), false, 200);
    EXPECT_GT(changes.barsMoved, 0);
    EXPECT_GT(changes.rowCounts, 0);
}

// A long generated score, many pages of one-beat-per-quarter bars: edits there reflow systems and pages.
TEST(IncrementalRelayout, EqualsAFullRelayoutOnAGeneratedScore)
{
    guiApplication();
    const auto score = std::make_shared<tesk::Score>(
        tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(1200, 2))));
    const LayoutChanges changes = randomEdits(score, false, 150);
    EXPECT_GT(changes.barsMoved, 0);
    EXPECT_GT(changes.pageCounts, 0);
}

TEST(IncrementalRelayout, EqualsAFullRelayoutInMultitrackDisplay)
{
    guiApplication();
    const QString path = realScore();
    ASSERT_FALSE(path.isEmpty()) << "No gp5 corpus under " << corpusFolder().toStdString() << " (set TESK_CORPUS)";
    SCOPED_TRACE(path.toStdString());
    const LayoutChanges changes = randomEdits(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true, 60);
    EXPECT_GT(changes.barsMoved, 0);
}

}
