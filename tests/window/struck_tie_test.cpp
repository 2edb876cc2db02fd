// A tie that holds nothing -- after a rest, a gap or another note -- is struck again by playback and the MIDI export,
// and the page draws it as the note it strikes: its fret shown in the tablature and no tie arc into it in the
// notation. Checked on small scores written by hand and on a corpus score that holds such a tie, the sound read back
// from an exported file by python3-mido.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <string>
#include <vector>

#include "editing/bar_structure.h"
#include "editing/clipboard/bar_clipboard.h"
#include "export/ascii_tab.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/view/painted_score.h"
#include "view/effect_lines.h"
#include "view/glyph_shapes.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// (tick, key) of every note struck on the first channel of an exported file, as mido reads it; the first bar at 0.
std::vector<std::pair<long long, int>> struckKeys(const tesk::Score& score, const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("struck.mid"));
    exportEveryTrack(score, path);
    std::vector<std::pair<long long, int>> struck;
    const Json file = readWithMido(path);
    for (const Json& track : file["tracks"])
        for (const Json& message : midoMessages(track, "note_on"))
            if (message["channel"] == 0 && message["velocity"] > 0)
                struck.emplace_back(message["tick"].get<long long>(), message["note"].get<int>());
    std::sort(struck.begin(), struck.end());
    return struck;
}

// A one-track score of the beats of voice 1, bar by bar.
std::shared_ptr<const tesk::Score> scoreOfBars(const std::vector<std::vector<Json>>& bars)
{
    ScoreBuilder builder;
    for (const auto& beats : bars) {
        builder.bar();
        for (const Json& each : beats)
            builder.beat(each);
    }
    return std::make_shared<const tesk::Score>(builder.document());
}

// What the page draws at a beat of a bar (1-based) on a string: whether the fret's label stands there, and whether a
// tie arc in the notation comes into the beat from the left, between `above` and `below` staff spaces under the
// staff's top line.
struct Drawn {
    bool fret = false;
    bool arc = false;
};

Drawn drawnAt(const PaintedScore& painted, int bar, long long beatStart, int string, int fret, double above = -4,
              double below = 4)
{
    const ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
    if (place.row == nullptr)
        return {};
    const double x = place.left + place.box->positions.at(static_cast<int>(beatStart));
    const double y = place.row->tabTop + (string - 1) * page.tabLineSpacing;
    const QRectF label =
        tesk::engraving::tabFretPath(page.musicFontFamily, QString::number(fret)).boundingRect();
    Drawn drawn;
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 2, y - 1, 4, 2)))
        drawn.fret = drawn.fret || (std::abs(record.bounds.width() - label.width()) < 0.5 &&
                                    std::abs(record.bounds.height() - label.height()) < 0.5);
    // A tie ends a few units left of the head it comes into; it is long and flat.
    const double s = page.staffSpace;
    const QRectF notation(x - 1000, place.row->staffTop + above * s, 1000, (below - above) * s);
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, notation))
        drawn.arc = drawn.arc || (record.bounds.width() > 8 && record.bounds.width() > 3 * record.bounds.height() &&
                                  record.bounds.right() > x - 12 && record.bounds.right() < x);
    return drawn;
}

// A note with an artificial harmonic stored without pitch and octave: touched twelve frets up, it sounds an octave
// above the fret.
Json harmonicNote(int string, int fret)
{
    Json harmonic = note(string, fret);
    harmonic["effect"]["harmonic"] = Json{{"$type", "ArtificialHarmonic"}, {"type", 2}, {"pitch", nullptr},
                                          {"octave", nullptr}};
    return harmonic;
}

TEST(StruckTies, ATieThatHoldsNothingSoundsAndShowsAsTheNoteItStrikes)
{
    // String 2 is B3: fret 5 sounds E4 (64), fret 7 F sharp 4 (66). Ticks from bar 1's start, a quarter 960.
    const Json quarter = duration(4);
    const auto tie = [](int fret) {
        Json held = note(2, fret);
        held["type"]["value"] = 2;
        return held;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Json>> bars; // the beats of voice 1, bar by bar
        int tieBar;                          // where the tie stands (1-based) and its start from that bar's start
        long long tieAt;
        int tieFret;
        std::vector<std::pair<long long, int>> heard;
        bool held;
    };
    const Case cases[] = {
        {"held on from the note before",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {tie(5)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 5, {{0, 64}}, true},
        {"held on across the bar line from a whole note",
         {{beat(duration(1), {note(2, 5)})}, {beat(quarter, {tie(5)}), rest(duration(2, true))}},
         2, 0, 5, {{0, 64}}, true},
        {"after a rest",
         {{beat(quarter, {note(2, 5)}), rest(quarter), beat(quarter, {tie(5)}), rest(quarter)}, {rest(duration(1))}},
         1, 1920, 5, {{0, 64}, {1920, 64}}, false},
        {"after a bar left a quarter short",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {note(3, 2)}), beat(quarter, {note(3, 4)})},
          {beat(quarter, {tie(5)}), rest(duration(2, true))}},
         2, 0, 5, {{0, 64}, {960, 57}, {1920, 59}, {3840, 64}}, false},
        // An artificial harmonic at fret 5 of the B string sounds E5, the octave of the fretted E4.
        {"held on after an artificial harmonic, which rings through the tie",
         {{beat(quarter, {harmonicNote(2, 5)}), beat(quarter, {tie(5)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 5, {{0, 76}}, true},
        {"after another fret",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {tie(7)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 7, {{0, 64}, {960, 66}}, false},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto score = scoreOfBars(c.bars);
        EXPECT_EQ(struckKeys(*score, folder), c.heard);

        const PaintedScore painted = paintScore(score);
        const long long start = score->tracks[0].measures[static_cast<std::size_t>(c.tieBar - 1)].start + c.tieAt;
        const Drawn drawn = drawnAt(painted, c.tieBar, start, 2, c.tieFret);
        EXPECT_EQ(drawn.fret, !c.held) << "the fret shows only where the note is struck";
        EXPECT_EQ(drawn.arc, c.held) << "a tie arc comes only into a note that is held";
    }
}

TEST(StruckTies, TheCorpusTieAfterTwoRestsIsStruckAndDrawnAsItsNote)
{
    // gp5/Tie.gp5, bar 1: the second voice rests two beats, then B3 (string 2, open) written tied to nothing, tied on
    // to the fourth beat. It sounds from the third beat for a half note; the page shows its 0 and no tie into it,
    // and still ties it on to the fourth beat.
    const PaintedScore painted = paintCorpusScore(QStringLiteral("gp5/Tie.gp5"));
    const tesk::Measure& bar = painted.score->tracks[0].measures[0];
    // B4 as written, on the middle line: the second voice's ties curve under it, the first voice's run over the staff.
    const Drawn third = drawnAt(painted, 1, bar.start + 1920, 2, 0, 1.5, 5);
    EXPECT_TRUE(third.fret) << "its 0 shows on string 2";
    EXPECT_FALSE(third.arc) << "no tie arc comes into it";
    const Drawn fourth = drawnAt(painted, 1, bar.start + 2880, 2, 0, 1.5, 5);
    EXPECT_FALSE(fourth.fret);
    EXPECT_TRUE(fourth.arc) << "the fourth beat holds it on";

    QTemporaryDir folder;
    const auto keys = struckKeys(*painted.score, folder);
    int b3 = 0;
    for (const auto& [tick, key] : keys)
        if (key == 59 && tick < 3840) {
            ++b3;
            EXPECT_EQ(tick, 1920) << "B3 struck on the third beat";
        }
    EXPECT_EQ(b3, 1);
}

}

namespace {

// Every note of one track of an exported file as mido reads it: (start, end, key), by start.
std::vector<std::tuple<long long, long long, int>> soundedNotes(const tesk::Score& score, int track,
                                                                const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("sounded.mid"));
    exportEveryTrack(score, path);
    const Json file = readWithMido(path);
    std::vector<std::tuple<long long, long long, int>> notes;
    std::map<std::pair<int, int>, std::size_t> open; // (channel, key) -> its note
    // The first track of the file holds the tempo map; the score's tracks follow in order.
    for (const Json& message : file["tracks"].at(static_cast<std::size_t>(track) + 1)["messages"]) {
        const std::string type = message["type"];
        if (type != "note_on" && type != "note_off")
            continue;
        const auto key = std::make_pair(message["channel"].get<int>(), message["note"].get<int>());
        const long long tick = message["tick"];
        if (type == "note_on" && message["velocity"] > 0) {
            open[key] = notes.size();
            notes.emplace_back(tick, -1, key.second);
        } else if (const auto found = open.find(key); found != open.end()) {
            std::get<1>(notes[found->second]) = tick;
            open.erase(found);
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}

TEST(StruckTies, TiesAfterHarmonicsInTheCorpusHoldTheHarmonicOn)
{
    // Each case: a harmonic and the ties after it on its string and fret, read from the score. The harmonic sounds
    // once, from its beat to the end of the last tie, with no new attack where a tie continues it, and the page
    // draws each tie held: no fret of its own in the tablature, a tie arc into it in the notation. Places are
    // (bar, ticks from the bar's start); the exported file starts bar 1 at 0.
    struct Place {
        int bar;
        long long at;
    };
    struct Case {
        const char* name;
        const char* file;
        int track;
        int string, fret, key;
        Place harmonic, end;
        std::vector<Place> ties;
    };
    const Case cases[] = {
        {"faulty.gp track 2 bar 18: the artificial harmonic on B fret 14, C sharp 6, tied on a sixteenth triplet",
         "gp/faulty.gp", 1, 2, 14, 85, {18, 2560}, {18, 3200}, {{18, 2880}}},
        {"faulty.gp track 2 bars 38-39: E5's harmonic on B fret 17 through three ties, one marked A.H. again",
         "gp/faulty.gp", 1, 2, 17, 88, {38, 3600}, {39, 2880}, {{39, 0}, {39, 480}, {39, 2400}}},
        {"faulty.gp track 2 bar 87: the harmonic on G fret 11, F sharp 5", "gp/faulty.gp", 1, 3, 11, 78, {87, 600},
         {87, 1440}, {{87, 1320}}},
        {"canon.gp5 bar 203: the pinch harmonic on B fret 14, C sharp 6, tied over the second half", "gp5/canon.gp5",
         0, 2, 14, 85, {203, 0}, {203, 3840}, {{203, 1920}}},
    };
    QTemporaryDir folder;
    // A fatal failure ends its own case only, so that every case reports.
    const auto check = [&folder](const Case& c) {
        const PaintedScore painted = paintCorpusScore(QString::fromLatin1(c.file), c.track);
        const tesk::Track& track = painted.score->tracks[static_cast<std::size_t>(c.track)];
        const auto tick = [&](const Place& place) {
            return track.measures[static_cast<std::size_t>(place.bar - 1)].start + place.at;
        };
        const auto sounded = soundedNotes(*painted.score, c.track, folder);
        const long long start = tick(c.harmonic) - 960;
        const long long end = tick(c.end) - 960;
        std::vector<std::tuple<long long, long long, int>> within;
        for (const auto& each : sounded)
            if (std::get<0>(each) >= start && std::get<0>(each) < end)
                within.push_back(each);
        ASSERT_EQ(within.size(), 1u) << "one attack from the harmonic to the end of its ties";
        EXPECT_EQ(std::get<0>(within[0]), start);
        EXPECT_EQ(std::get<2>(within[0]), c.key) << "the harmonic's pitch";
        EXPECT_GE(std::get<1>(within[0]), end) << "it sounds on through the ties";
        for (const Place& tie : c.ties) {
            const Drawn drawn = drawnAt(painted, tie.bar, tick(tie), c.string, c.fret);
            EXPECT_FALSE(drawn.fret) << "bar " << tie.bar << " +" << tie.at << ": no fret of its own";
            EXPECT_TRUE(drawn.arc) << "bar " << tie.bar << " +" << tie.at << ": a tie arc comes into it";
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

namespace {

// One note as a MIDI file plays it: its note-on tick, how long it sounds and its key.
struct Attack {
    std::int64_t tick;
    std::int64_t ticks;
    int pitch;
    bool operator==(const Attack&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Attack& attack)
{
    return out << "{" << attack.tick << ", " << attack.ticks << ", " << attack.pitch << "}";
}

// The notes of every track of a file read by mido (readNotesWithMido) that start from `from` up to `to`.
std::vector<Attack> attacksFrom(const Json& played, std::int64_t from, std::int64_t to)
{
    std::vector<Attack> attacks;
    for (const Json& track : played)
        for (const Json& n : track.at("notes"))
            if (n.at("tick").get<std::int64_t>() >= from && n.at("tick").get<std::int64_t>() < to)
                attacks.push_back({n.at("tick").get<std::int64_t>(), n.at("ticks").get<std::int64_t>(),
                                   n.at("pitch").get<int>()});
    std::sort(attacks.begin(), attacks.end(),
              [](const Attack& a, const Attack& b) { return std::tie(a.tick, a.pitch) < std::tie(b.tick, b.pitch); });
    return attacks;
}

// The cells of the G string's line (string 3 of standard tuning) of the track's ASCII tablature, one per bar.
QStringList gStringCells(const Json& document)
{
    const QStringList lines = tesk::asciiTab::render(document.at("song"), 0, 999, false).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("G|")))
            return line.split(QLatin1Char('|')).mid(1);
    return {};
}

// Ties carrying their own grace note at their own fret, as files write a note picked early and held: the grace is
// the note's one attack, and the tie holds it on. Bar 1 is edited (cut, deleted, cleared, or the tie's bars pasted
// before it or over it); the bar holding the tie then plays as written, and so do the copies a paste makes: one
// attack of D4 (string 3, fret 7) from the grace to the half note's end, then C4 (fret 5) struck on beat 3. ASCII
// tablature writes the fret where the grace strikes. The .gp5 save keeps the tie where the file can (the note
// before it on its string at its fret), and otherwise refuses with advice whose outcome plays one attack on the beat.
TEST(StruckTies, ATieHeldOnFromItsOwnGraceSoundsOnceAfterEveryBarEditAndSavesAndWritesAsItPlays)
{
    constexpr int d4 = 62;
    constexpr int c4 = 60;
    constexpr std::int64_t bar = 3840;
    struct Before {
        const char* name;
        Json note;  // the whole note of bar 2, before the tie's bar
        bool saves; // the save keeps the tie at its fret
    };
    const Before befores[] = {
        {"after nothing on its string", note(1, 3), false},
        {"after fret 7 held up to it", note(3, 7), true},
        {"after fret 5", note(3, 5), false},
    };
    struct Grace {
        const char* name;
        bool onBeat;
        std::int64_t attack; // from the tie's beat: a 32nd before it, or on it
    } const graces[] = {{"grace before the beat", false, -120}, {"grace on the beat", true, 0}};
    struct Edit {
        const char* name;
        std::function<void(Json&)> apply;
        std::vector<int> tieBars; // the bars (from 0) holding the tie afterwards
        bool keepsBarsBefore = true; // false where a tie comes after another bar than bar 2 now
    };
    const Edit edits[] = {
        {"as written", [](Json&) {}, {2}},
        {"bar 1 cut", [](Json& d) { tesk::editing::cutBars(d, 0, 0); }, {1}},
        {"bar 1 deleted", [](Json& d) { tesk::editing::deleteBar(d, 0, true); }, {1}},
        {"bar 1 cleared", [](Json& d) { tesk::editing::clearBars(d, 0, true, 0, 0); }, {2}},
        {"bars 2-3 pasted before bar 1",
         [](Json& d) {
             tesk::editing::pasteBars(d, 0, 0, 1, tesk::editing::BarPlacement::BeforeSelection,
                                      tesk::editing::copyBars(d, 0, 1, 2, true));
         },
         {1, 4}},
        {"bars 2-3 pasted over bars 1-2",
         [](Json& d) {
             tesk::editing::pasteBars(d, 0, 0, 1, tesk::editing::BarPlacement::AtSelection, tesk::editing::copyBars(d, 0, 1, 2, true));
         },
         {1, 2},
         false},
    };
    QTemporaryDir folder;
    int file = 0;
    for (const Before& before : befores)
        for (const Grace& grace : graces)
            for (const Edit& edit : edits) {
                SCOPED_TRACE(std::string(before.name) + ", " + grace.name + ", " + edit.name);
                Json tied = note(3, 7);
                tied["type"]["value"] = 2;
                Json ornament = kind("GraceEffect");
                ornament["fret"] = 7;
                ornament["duration"] = 32;
                ornament["isOnBeat"] = grace.onBeat;
                tied["effect"]["grace"] = ornament;
                Json document = ScoreBuilder()
                                    .bar().beats(4, beat(duration(4), {note(1, 0)}))
                                    .bar().beat(beat(duration(1), {before.note}))
                                    .bar().beat(beat(duration(2), {tied})).beat(beat(duration(2), {note(3, 5)}))
                                    .bar().beat(beat(duration(1), {note(2, 3)}))
                                    .document();
                edit.apply(document);
                const QString path = folder.filePath(QStringLiteral("%1.mid").arg(++file));
                exportEveryTrack(tesk::Score(Json(document)), path);
                const Json played = readNotesWithMido(path);
                const QStringList cells = gStringCells(document);
                for (const int tieBar : edit.tieBars) {
                    // The export starts at the first bar's start. Where the next bar opens with the tie again, its
                    // grace ends the C4 where it is picked.
                    const std::int64_t start = tieBar * bar;
                    const bool tieNext = std::count(edit.tieBars.begin(), edit.tieBars.end(), tieBar + 1) != 0;
                    const std::vector<Attack> expected{{start + grace.attack, bar / 2 - grace.attack, d4},
                                                       {start + bar / 2, bar / 2 + (tieNext ? grace.attack : 0), c4}};
                    EXPECT_EQ(attacksFrom(played, start - 480, start + bar + grace.attack), expected)
                        << "bar " << tieBar + 1;
                    EXPECT_TRUE(cells.value(tieBar).startsWith(QLatin1Char('7'))) << cells.value(tieBar).toStdString();
                }
                // The save keeps the tie, or says what to do, which then plays one attack on the beat.
                const QString saved = folder.filePath(QStringLiteral("%1.gp5").arg(file));
                try {
                    tesk::gp::saveFile(document, saved, QString(), nullptr);
                    EXPECT_TRUE(before.saves && edit.keepsBarsBefore);
                    const QString readBack = folder.filePath(QStringLiteral("%1-read.mid").arg(file));
                    exportEveryTrack(tesk::Score(tesk::gp::readFile(saved)), readBack);
                    EXPECT_EQ(readNotesWithMido(readBack), played) << "the saved file plays as the score";
                } catch (const std::exception& refusal) {
                    const std::string why = refusal.what();
                    EXPECT_FALSE(before.saves && edit.keepsBarsBefore) << why;
                    EXPECT_NE(why.find("string 3: tied note at fret 7 is held on from its own grace note, after "),
                              std::string::npos) << why;
                    EXPECT_NE(why.find("untie the note and take off its grace note before saving, which keeps it one "
                                       "attack, on its beat."),
                              std::string::npos) << why;
                    for (const int tieBar : edit.tieBars) {
                        Json& advised =
                            document["song"]["tracks"][0]["measures"][tieBar]["voices"][0]["beats"][0]["notes"][0];
                        advised["type"]["value"] = 1;
                        advised["effect"]["grace"] = nullptr;
                    }
                    const QString untied = folder.filePath(QStringLiteral("%1-untied.mid").arg(file));
                    exportEveryTrack(tesk::Score(Json(document)), untied);
                    const Json advisedPlay = readNotesWithMido(untied);
                    for (const int tieBar : edit.tieBars) {
                        const std::int64_t start = tieBar * bar;
                        const std::vector<Attack> onTheBeat{{start, bar / 2, d4}, {start + bar / 2, bar / 2, c4}};
                        EXPECT_EQ(attacksFrom(advisedPlay, start - 480, start + bar), onTheBeat) << "bar " << tieBar + 1;
                    }
                }
            }
}

}

namespace {

// Whether a label of the text stands in the tablature at the beat on the string.
bool tabLabelAt(const PaintedScore& painted, int bar, long long beatStart, int string, const QString& text)
{
    const ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    if (place.row == nullptr)
        return false;
    const double x = place.left + place.box->positions.at(static_cast<int>(beatStart));
    const double y = place.row->tabTop + (string - 1) * page.tabLineSpacing;
    const QRectF label = tesk::engraving::tabFretPath(page.musicFontFamily, text).boundingRect();
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 2, y - 1, 4, 2)))
        if (std::abs(record.bounds.width() - label.width()) < 0.5 && std::abs(record.bounds.height() - label.height()) < 0.5)
            return true;
    return false;
}

// Whether a short tie comes into the beat's head from its grace note, the note `written` spaces below the top line
// and its head `aside` left of the beat's column: a flat filled curve leaving the middle of the grace's head, 12
// before the head, below it, away from the grace's stem, and ending where a tie into the head ends, 4 before its
// middle, or short of a down stem.
bool tiedFromGraceAt(const PaintedScore& painted, int bar, long long beatStart, double written, double aside = 0)
{
    const ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    if (place.row == nullptr)
        return false;
    const double x = place.left + place.box->positions.at(static_cast<int>(beatStart)) - aside;
    const double s = page.staffSpace;
    const double y = place.row->staffTop + written * s;
    for (const PaintRecord& record :
         recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 12, place.row->staffTop - 4 * s, 20, 12 * s)))
        if (std::abs(record.bounds.left() - (x - 12)) < 0.3 && record.bounds.right() > x - 7 &&
            record.bounds.right() < x - 4 + 0.05 && record.bounds.top() > y && record.bounds.top() < y + 4 &&
            record.bounds.height() < 6)
            return true;
    return false;
}

}

// bends-advanced.gp: the ties of bars 12-14 carry their own grace note at their fret, the grace a 32nd before the
// beat in bars 12 and 13 and on it in bar 14: the grace is picked and held on. The page writes it so: the grace,
// then the note's fret in parentheses in the tablature and a tie from the grace's head in the notation, below it
// whichever way the note's stem points (up in bars 12 and 13 on B4, down in bar 14 on D5); the untied half notes
// after them show their frets with no tie. Playback plays one attack from each grace.
TEST(StruckTies, ATieHeldOnFromItsGraceShowsTheGraceTiedIntoItAndSoundsOnce)
{
    const PaintedScore painted = paintCorpusScore(QStringLiteral("gp/bends-advanced.gp"));
    const tesk::Track& track = painted.score->tracks[0];
    struct Case {
        int bar;
        int string, fret, key;
        long long graceTicks;
        double written; // spaces below the top line
    } const cases[] = {{12, 4, 9, 59, 120, 2}, {13, 4, 9, 59, 120, 2}, {14, 3, 7, 62, 0, 1}};
    QTemporaryDir folder;
    const auto sounded = soundedNotes(*painted.score, 0, folder);
    for (const Case& c : cases) {
        SCOPED_TRACE("bar " + std::to_string(c.bar));
        const long long start = track.measures[static_cast<std::size_t>(c.bar - 1)].start;
        const QString fret = QString::number(c.fret);
        EXPECT_TRUE(tabLabelAt(painted, c.bar, start, c.string, "(" + fret + ")"));
        EXPECT_FALSE(tabLabelAt(painted, c.bar, start, c.string, fret));
        EXPECT_TRUE(tiedFromGraceAt(painted, c.bar, start, c.written));
        EXPECT_TRUE(tabLabelAt(painted, c.bar, start + 1920, c.string, QString::number(c.bar == 14 ? 5 : c.fret)));
        EXPECT_FALSE(tiedFromGraceAt(painted, c.bar, start + 1920, c.written)) << "the half note after it";
        std::vector<std::tuple<long long, long long, int>> within;
        for (const auto& each : sounded)
            if (std::get<0>(each) >= start - 960 - c.graceTicks && std::get<0>(each) < start - 960 + 1920)
                within.push_back(each);
        ASSERT_EQ(within.size(), 1u) << "one attack, the grace's";
        EXPECT_EQ(within[0], std::make_tuple(start - 960 - c.graceTicks, start - 960 + 1920, c.key));
    }
    // Bar 15: the grace leads into G5, the lower note of the whole-note second G5-A5 (strings 3 and 2), written
    // left of the column as the stem would point down: the grace stands a whole head further left, clear of it,
    // and its tie comes into it. On the track's own page and in the multitrack view alike, the bar keeps room for
    // it after the bar line: the middle of the grace's head stands 4 + 19 - 12 = 11 right of the line, as before a
    // head in the column, less only what squeezing a full system takes off the head's width of room (up to 12 % on
    // one track with bars as sparse as these, some 8 % in the multitrack view).
    const double whole = tesk::engraving::noteheadOutline(painted.page->musicFontFamily, '=', false, 1).box.width();
    PaintedScore multitrack = printCorpusScore(QStringLiteral("gp/bends-advanced.gp"), 0, true);
    paintAllPages(multitrack);
    const int start = track.measures[14].start;
    const struct {
        const char* name;
        const PaintedScore* view;
        double squeeze;
    } views[] = {{"one track", &painted, 0.12}, {"multitrack", &multitrack, 0.08}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        const BarPlace place = barPlace(*v.view->page, 15);
        ASSERT_NE(place.row, nullptr);
        EXPECT_TRUE(tiedFromGraceAt(*v.view, 15, start, -0.5, whole));
        EXPECT_GE(place.box->positions.at(start) - whole - 12, 11 - v.squeeze * whole - 1e-6)
            << "the middle of the grace's head from the bar line";
    }
}

// canon.gp5 bar 209, second beat: the 17 tied on from the 17 before it, which has no trill. Given a trill (to fret
// 18, in 16ths), the tie shows a trill sign of its own where the trill starts, as the note before it does not
// trill; playback alternates the held note with the trill's note from there, a bend of one semitone on its channel.
TEST(StruckTies, ATrillATieBringsToANoteThatDoesNotTrillIsSignedAndPlayedWhereItStarts)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
    Json document = tesk::gp::readFile(path);
    Json& beats = document["song"]["tracks"][0]["measures"][208]["voices"][0]["beats"];
    ASSERT_EQ(beats[2]["notes"][0]["type"]["value"], 2) << "the tied 17";
    Json trill = kind("TrillEffect");
    trill["fret"] = 18;
    trill["duration"]["value"] = 16;
    beats[2]["notes"][0]["effect"]["trill"] = trill;
    const PaintedScore painted = paintScore(std::make_shared<const tesk::Score>(std::move(document)));
    const tesk::Measure& bar = painted.score->tracks[0].measures[208];
    const BarPlace place = barPlace(*painted.page, 209);
    ASSERT_NE(place.row, nullptr);
    const double x = place.left + place.box->positions.at(static_cast<int>(bar.beats[2].start));
    // The trill is filled as one outline: with its sign it starts 3 left of the beat and stands as tall as the sign;
    // going on from a trill before it, its wavy line alone starts 7 left of it.
    const QRectF sign =
        tesk::engraving::trillShape(painted.page->musicFontFamily, 0, 0, 30).glyphs.front().outline().boundingRect();
    bool signed_ = false;
    for (const PaintRecord& record :
         recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 6, place.row->tabTop - 80, 8, 80)))
        signed_ = signed_ || (std::abs(record.bounds.left() - (x - 3)) < 0.3 &&
                              std::abs(record.bounds.height() - sign.height()) < 0.3);
    EXPECT_TRUE(signed_) << "a \"tr\" where the trill starts";

    // The exported file: pitch bends on the held note's channel alternate between it and a semitone up, one step
    // a 16th, from the tie to the note's end.
    QTemporaryDir folder;
    const QString midi = folder.filePath(QStringLiteral("trill.mid"));
    exportEveryTrack(*painted.score, midi);
    const Json file = readWithMido(midi);
    const long long tie = bar.beats[2].start - 960;
    const long long end = tie + 1920;
    int channel = -1;
    for (const Json& message : midoMessages(file["tracks"].at(1), "note_on"))
        if (message["note"] == 81 && message["velocity"] > 0 && message["tick"].get<long long>() == tie - 480)
            channel = message["channel"];
    ASSERT_GE(channel, 0) << "the 17 (A5) struck on the second beat";
    int range = 0;
    std::vector<int> steps;
    for (const Json& message : file["tracks"].at(1)["messages"]) {
        const long long tick = message["tick"];
        if (message["type"] == "control_change" && message["channel"] == channel && message["control"] == 6 &&
            tick <= tie)
            range = message["value"];
        if (message["type"] == "pitchwheel" && message["channel"] == channel && tick >= tie && tick < end &&
            (tick - tie) % 240 == 120)
            steps.push_back(message["pitch"]);
    }
    ASSERT_GT(range, 0) << "the bend range is set before the trill";
    ASSERT_EQ(steps.size(), 8u) << "a sample in the middle of each 16th";
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // The held note's vibrato moves it by at most a quarter tone.
        const double semitones = steps[k] * double(range) / 8192.0;
        EXPECT_NEAR(semitones, k % 2 == 0 ? 0.0 : 1.0, 0.3) << "16th " << k + 1;
    }
}

namespace {

// The pitch heard in the middle of each 16th of the exported file from its start (a 16th is 240 ticks), in
// semitones: the note sounding then, bent by its channel; -1 where nothing sounds.
std::vector<double> heardSixteenths(const tesk::Score& score, const QTemporaryDir& folder, int sixteenths)
{
    const QString path = folder.filePath(QStringLiteral("heard.mid"));
    exportEveryTrack(score, path);
    const Json file = readWithMido(path);
    const Json notes = readNotesWithMido(path);
    std::vector<double> heard;
    for (int k = 0; k < sixteenths; ++k) {
        const long long tick = 240LL * k + 120;
        double pitch = -1;
        for (std::size_t t = 0; t < notes.size(); ++t)
            for (const Json& sounding : notes[t]["notes"])
                if (sounding["tick"].get<long long>() <= tick &&
                    tick < sounding["tick"].get<long long>() + sounding["ticks"].get<long long>())
                    pitch = sounding["pitch"].get<int>() +
                            bentAt(file["tracks"].at(t), sounding["channel"].get<int>(), tick);
        heard.push_back(std::round(pitch * 10) / 10);
    }
    return heard;
}

// `count` 16ths of a trill on `main`, starting on it, each other 16th on `upper`.
std::vector<double> trilling(double main, double upper, int count)
{
    std::vector<double> heard;
    for (int k = 0; k < count; ++k)
        heard.push_back(k % 2 == 0 ? main : upper);
    return heard;
}

std::vector<double> holding(double pitch, int count)
{
    return std::vector<double>(static_cast<std::size_t>(count), pitch);
}

std::vector<double> operator+(std::vector<double> first, const std::vector<double>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}

// A guitarist holds a trilled note through its tie and goes on trilling, as he goes on with a vibrato: the trill
// sounds to the end of the tied note, and the page runs its line over the tie, which writes no trill of its own. A
// trill written on the tie too reads and sounds the same; one only on the tie starts there, with its sign; a tie
// struck again at another fret ends the trill.
TEST(StruckTies, ATrillSoundsAndIsDrawnOverTheTiesThatHoldItsNoteOn)
{
    // String 1 is E4: fret 5 sounds A4 (69), the trill's fret 7 B4 (71), fret 3 G4 (67).
    const auto trilled = [](Json held) {
        Json trill = kind("TrillEffect");
        trill["fret"] = 7;
        trill["duration"]["value"] = 16;
        held["effect"]["trill"] = trill;
        return held;
    };
    const auto tie = [](int fret) {
        Json held = note(1, fret);
        held["type"]["value"] = 2;
        return held;
    };
    enum Mark { None, Sign, Line };
    struct Case {
        const char* name;
        std::vector<std::vector<Json>> bars; // the beats of voice 1, bar by bar
        std::vector<double> heard;           // each 16th of the first two bars
        std::vector<std::vector<Mark>> marks; // over each played beat (rests aside), bar by bar
    };
    const Json half = duration(2);
    const Case cases[] = {
        {"a trilled half note tied to a half note without a trill",
         {{beat(half, {trilled(note(1, 5))}), beat(half, {tie(5)})}, {rest(duration(1))}},
         trilling(69, 71, 16) + holding(-1, 16),
         {{Sign, Line}, {}}},
        {"the trill written on both",
         {{beat(half, {trilled(note(1, 5))}), beat(half, {trilled(tie(5))})}, {rest(duration(1))}},
         trilling(69, 71, 16) + holding(-1, 16),
         {{Sign, Line}, {}}},
        {"a trill written on the tie alone",
         {{beat(half, {note(1, 5)}), beat(half, {trilled(tie(5))})}, {rest(duration(1))}},
         holding(69, 8) + trilling(69, 71, 8) + holding(-1, 16),
         {{None, Sign}, {}}},
        {"a trilled whole note tied over the bar line, then a rest",
         {{beat(duration(1), {trilled(note(1, 5))})}, {beat(half, {tie(5)}), rest(half)}},
         trilling(69, 71, 24) + holding(-1, 8),
         {{Sign}, {Line}}},
        {"a tie struck again at another fret",
         {{beat(half, {trilled(note(1, 5))}), beat(half, {tie(3)})}, {rest(duration(1))}},
         trilling(69, 71, 8) + holding(67, 8) + holding(-1, 16),
         {{Sign, None}, {}}},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto score = scoreOfBars(c.bars);
        EXPECT_EQ(heardSixteenths(*score, folder, 32), c.heard);

        // The trill is filled as one outline, as tall as its sign, from 3 left of the beat where its sign stands on
        // over every beat it goes on over.
        const PaintedScore painted = paintScore(score);
        const QRectF sign = tesk::engraving::trillShape(painted.page->musicFontFamily, 0, 0, 30)
                                .glyphs.front().outline().boundingRect();
        for (std::size_t b = 0; b < c.marks.size(); ++b) {
            const BarPlace place = barPlace(*painted.page, static_cast<int>(b) + 1);
            ASSERT_NE(place.row, nullptr);
            std::vector<Mark> marks;
            for (const tesk::Beat& played : score->tracks[0].measures[b].beats) {
                if (played.status != 1)
                    continue;
                const double x = place.left + place.box->positions.at(static_cast<int>(played.start));
                Mark mark = None;
                for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path,
                                                               QRectF(x - 8, place.row->tabTop - 60, 16, 58))) {
                    if (std::abs(record.bounds.height() - sign.height()) >= 0.3)
                        continue;
                    if (std::abs(record.bounds.left() - (x - 3)) < 0.3)
                        mark = Sign;
                    else if (mark == None && record.bounds.left() < x - 8 && record.bounds.right() > x + 5)
                        mark = Line;
                }
                marks.push_back(mark);
            }
            EXPECT_EQ(marks, c.marks[b]) << "bar " << b + 1;
        }
    }
}
