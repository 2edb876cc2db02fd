#include "painted_score.h"

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "view/effect_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tesk::testing {
namespace {

// The trill of a note two frets up.
Json trilled(Json held)
{
    Json trill = kind("TrillEffect");
    trill["fret"] = held["value"].get<int>() + 2;
    trill["duration"]["value"] = 16;
    held["effect"]["trill"] = trill;
    return held;
}

Json tie(int string, int fret)
{
    Json held = note(string, fret);
    held["type"]["value"] = 2;
    return held;
}

// A beat with a text over it.
Json texted(Json played, const char* text)
{
    played["text"] = text;
    return played;
}

Json vibrating(Json held)
{
    held["effect"]["vibrato"] = true;
    return held;
}

// A bend up by `quarters` quarter tones, held (4 is a whole tone, "full").
Json bent(Json held, int quarters)
{
    Json bend = kind("BendEffect");
    for (const auto& [position, value] : {std::pair{0, 0}, std::pair{6, quarters}, std::pair{12, quarters}}) {
        Json point = kind("BendPoint");
        point["position"] = position;
        point["value"] = value;
        bend["points"].push_back(point);
    }
    held["effect"]["bend"] = bend;
    return held;
}

// A note with one of its effects that is a flag ("palmMute", "letRing", "heavyAccentuatedNote") set.
Json marked(Json held, const char* effect)
{
    held["effect"][effect] = true;
    return held;
}

// Tremolo picking in sixteenths.
Json picked(Json held)
{
    Json tremolo = kind("TremoloPickingEffect");
    tremolo["duration"]["value"] = 16;
    held["effect"]["tremoloPicking"] = tremolo;
    return held;
}

// A grace note on `fret` before the note.
Json graced(Json held, int fret)
{
    Json grace = kind("GraceEffect");
    grace["fret"] = fret;
    held["effect"]["grace"] = grace;
    return held;
}

// A slapped beat ("S").
Json slapped(Json played)
{
    played["effect"]["slapEffect"]["value"] = 2;
    return played;
}

// A beat under an 8va line.
Json octaveUp(Json played)
{
    played["octave"]["value"] = 1;
    return played;
}

// One bar of voice 1's beats, and of voice 2's beats when given; the bar ends its system when `breaks`, and opens
// a section of that title when `marker` is given.
struct Bar {
    std::vector<Json> first;
    std::vector<Json> second = {};
    bool breaks = false;
    const char* marker = nullptr;
};

// The score of the bars; with `lyrics`, sung to its one track from bar 1.
std::shared_ptr<const Score> scoreOfBars(const std::vector<Bar>& bars, const char* lyrics = nullptr)
{
    ScoreBuilder builder;
    for (const Bar& bar : bars) {
        builder.bar();
        for (const Json& each : bar.first)
            builder.beat(each);
        builder.voice(1);
        for (const Json& each : bar.second)
            builder.beat(each);
        if (bar.breaks)
            builder.lastMeasure()["lineBreak"]["value"] = 1;
        if (bar.marker != nullptr)
            builder.lastHeader()["marker"] = Json{{"$type", "Marker"}, {"title", bar.marker}};
    }
    Json document = builder.document();
    if (lyrics != nullptr) {
        document["song"]["lyrics"]["trackChoice"] = 1;
        document["song"]["lyrics"]["lines"][0]["lyrics"] = lyrics;
    }
    return std::make_shared<const Score>(std::move(document));
}

std::unique_ptr<ScorePage> printed(std::shared_ptr<const Score> score, bool hideTab, bool hideNotation = false)
{
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->printLayout = true;
    page->zoom = 1.0;
    page->hideTab = hideTab;
    page->hideNotation = hideNotation;
    page->setScore(std::move(score));
    page->currentTrack = 0;
    page->relayout(false);
    return page;
}

// Where a piece of a trill line was drawn: the box of its filled outline, and the boxes of its glyphs as they show
// inside its clip (the sign or "(tr)", each wave), which are its ink: the box of the whole outline also takes in
// the room under the waves beside the foot of the sign.
struct DrawnPiece {
    const PaintRecord* record = nullptr;
    const LayoutRow* row = nullptr;
    double labelY = 0; // the height of the trill's label it stands at (its sign's top is 9 above)
    double right = 0;  // where the line shows its end
    std::vector<QRectF> glyphs;
};

// A piece expected to start at the first beat of a bar (1-based): with its sign, or with "(tr)" where a system
// takes the trill on; reaching into bar `reaches`.
struct Piece {
    int bar = 0;
    bool resumed = false;
    int reaches = 0;
    int voice = 0;
};

// The piece drawn from the first beat of `bar`: the outline that starts where its sign (or its opening parenthesis)
// stands, as tall as the sign (or the parentheses); where both voices trill there, the second voice's stands higher.
DrawnPiece drawnPiece(const std::vector<PaintRecord>& records, const ScorePage& page, int bar, bool resumed,
                      int voice)
{
    const QRectF shape = engraving::musicTextsBounds(
        engraving::trillShape(page.musicFontFamily, 0, 0, 100,
                              resumed ? engraving::TrillStart::Resumed : engraving::TrillStart::Sign)
            .glyphs);
    const BarPlace place = barPlace(page, bar);
    if (place.row == nullptr)
        return {};
    const double x = place.left + place.box->positions.begin()->second;
    std::vector<const PaintRecord*> found;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Path && record.bounds.top() >= place.row->top &&
            record.bounds.bottom() <= place.row->bottom &&
            std::abs(record.bounds.left() - (x - 3 + shape.left())) < 0.3 &&
            std::abs(record.bounds.height() - shape.height()) < 0.3)
            found.push_back(&record);
    std::sort(found.begin(), found.end(),
              [](const PaintRecord* a, const PaintRecord* b) { return a->bounds.top() > b->bounds.top(); });
    if (static_cast<std::size_t>(voice) >= found.size())
        return {};
    const PaintRecord* record = found[static_cast<std::size_t>(voice)];
    DrawnPiece piece;
    piece.record = record;
    piece.row = place.row;
    piece.labelY = record->bounds.top() - shape.top() + 9;
    piece.right = record->clipped ? std::min(record->bounds.right(), record->clip.right()) : record->bounds.right();
    const engraving::TrillShape drawn =
        engraving::trillShape(page.musicFontFamily, x - 3, piece.labelY - 9, piece.right,
                              resumed ? engraving::TrillStart::Resumed : engraving::TrillStart::Sign);
    for (const engraving::MusicText& glyph : drawn.glyphs)
        piece.glyphs.push_back(glyph.bounds().intersected(drawn.clip));
    return piece;
}

// A trill is one line at the height of its "tr" over every tie that holds its note on: unbroken at bar lines, on a
// new system at that same height after "(tr)", and clear of every other mark and label under it: the vibrato line
// and the bends of its own beats, a later tie's higher bend, the other voice's bends and trill, the notation staff
// of a system whose own bars need less room. What stands over the staff at its height (the bar numbers, a text, a
// section marker) stands over it. It stands over the marks set right over its staff in every view ("P.M.", a slap
// letter, lyrics between the staves; without the notation "let ring", an accent, tremolo picking; without the
// tablature an 8va line, a tuplet's notes), and over the staff it ends before the accidental or grace note of a
// higher next note.
TEST(TrillLines, ATrillIsOneLineAtItsSignsHeightOverItsTies)
{
    const Json whole = duration(1);
    const Json half = duration(2);
    const Json quarter = duration(4);
    const Json triplet = duration(8, false, 3, 2);
    struct Case {
        const char* name;
        std::vector<Bar> bars;
        bool hideTab;
        std::vector<Piece> pieces;
        bool hideNotation = false;
        const char* lyrics = nullptr;
    };
    const Case cases[] = {
        {"a trilled whole note held over two bar lines",
         {{{beat(whole, {trilled(note(1, 5))})}}, {{beat(whole, {tie(1, 5)})}}, {{beat(half, {tie(1, 5)}), rest(half)}}},
         false,
         {{1, false, 3}}},
        {"with a vibrato and a bend held on",
         {{{beat(whole, {vibrating(bent(trilled(note(1, 5)), 6))})}},
          {{beat(whole, {tie(1, 5)})}},
          {{rest(whole)}}},
         false,
         {{1, false, 2}}},
        {"a later tie bent higher than the trilled note",
         {{{beat(whole, {trilled(note(1, 5))})}}, {{beat(whole, {bent(tie(1, 5), 8)})}}, {{rest(whole)}}},
         false,
         {{1, false, 2}}},
        {"the other voice bending under it",
         {{{beat(whole, {trilled(note(1, 5))})},
           {beat(quarter, {bent(note(3, 7), 4)}), beat(quarter, {bent(note(3, 7), 6)}), rest(half)}},
          {{beat(whole, {tie(1, 5)})}},
          {{rest(whole)}}},
         false,
         {{1, false, 2}}},
        {"over a system break, the bend in the first system",
         {{{beat(whole, {vibrating(bent(trilled(note(1, 5)), 6))})}, {}, true},
          {{beat(whole, {tie(1, 5)})}},
          {{beat(whole, {tie(1, 5)})}},
          {{rest(whole)}}},
         false,
         {{1, false, 1}, {2, true, 3}}},
        {"both voices trilling at once",
         {{{beat(whole, {trilled(note(1, 5))})}, {beat(half, {trilled(note(4, 5))}), beat(half, {note(4, 7)})}},
          {{beat(whole, {tie(1, 5)})}, {rest(whole)}},
          {{rest(whole)}}},
         false,
         {{1, false, 2, 0}, {1, false, 1, 1}}},
        {"over a system break without the tablature",
         {{{beat(whole, {trilled(note(3, 2))})}, {}, true}, {{beat(whole, {tie(3, 2)})}}, {{rest(whole)}}},
         true,
         {{1, false, 1}, {2, true, 2}}},
        // Over the staff the line crosses the bar numbers at the starts of the bars it runs on into, and the texts
        // and section markers that come down to the staff where nothing else stands over it.
        {"over bar lines without the tablature",
         {{{beat(whole, {trilled(note(3, 2))})}},
          {{beat(whole, {tie(3, 2)})}},
          {{beat(half, {tie(3, 2)}), rest(half)}}},
         true,
         {{1, false, 3}}},
        {"over bar lines and a text without the tablature",
         {{{beat(whole, {trilled(note(1, 12))})}},
          {{texted(beat(whole, {tie(1, 12)}), "hold it")}},
          {{beat(half, {tie(1, 12)}), rest(half)}}},
         true,
         {{1, false, 3}}},
        {"a text over the trilled note without the tablature",
         {{{texted(beat(whole, {trilled(note(3, 2))}), "hold it")}}, {{rest(whole)}}},
         true,
         {{1, false, 1}}},
        {"a section marker over the trilled note without the tablature",
         {{{beat(whole, {note(3, 2)})}}, {{beat(whole, {trilled(note(3, 2))})}, {}, false, "Trills"}, {{rest(whole)}}},
         true,
         {{2, false, 2}}},
        {"over bar lines without the notation",
         {{{beat(whole, {trilled(note(1, 5))})}},
          {{beat(whole, {tie(1, 5)})}},
          {{beat(half, {tie(1, 5)}), rest(half)}}},
         false,
         {{1, false, 3}},
         true},
        // Without the notation the band of markers and texts stands over all the tablature's marks.
        {"a section marker over the trilled note without the notation",
         {{{beat(whole, {note(1, 5)})}}, {{beat(whole, {trilled(note(1, 5))})}, {}, false, "Trills"}, {{rest(whole)}}},
         false,
         {{2, false, 2}},
         true},
        {"a text over the trilled note without the notation",
         {{{texted(beat(whole, {trilled(note(1, 5))}), "hold it")}}, {{rest(whole)}}},
         false,
         {{1, false, 1}},
         true},
        // "P.M." and the slap letters stand 10 over the tablature, where a label stack would start.
        {"a palm-muted trilled note",
         {{{beat(whole, {marked(trilled(note(1, 5)), "palmMute")})}}, {{rest(whole)}}},
         false,
         {{1, false, 1}}},
        {"a palm-muted trilled note without the notation",
         {{{beat(whole, {marked(trilled(note(1, 5)), "palmMute")})}}, {{rest(whole)}}},
         false,
         {{1, false, 1}},
         true},
        {"a slapped trilled note",
         {{{slapped(beat(whole, {trilled(note(1, 5))}))}}, {{rest(whole)}}},
         false,
         {{1, false, 1}}},
        // Without the notation "let ring", an accent and tremolo picking stand just over the tablature too.
        {"a trilled note let ring without the notation",
         {{{beat(whole, {marked(trilled(note(1, 5)), "letRing")})}}, {{rest(whole)}}},
         false,
         {{1, false, 1}},
         true},
        {"an accented trilled note without the notation",
         {{{beat(whole, {marked(trilled(note(1, 5)), "heavyAccentuatedNote")})}}, {{rest(whole)}}},
         false,
         {{1, false, 1}},
         true},
        {"a trilled note picked in tremolo without the notation",
         {{{beat(whole, {picked(trilled(note(1, 5)))})}}, {{rest(whole)}}},
         false,
         {{1, false, 1}},
         true},
        // Lyrics between the staves stand right over the tablature.
        {"lyrics under the trilled note",
         {{{beat(whole, {trilled(note(1, 5))})}}, {{beat(whole, {note(1, 7)})}}},
         false,
         {{1, false, 1}},
         false,
         "hold on"},
        // The 8va line stands 18 over the staff, as the labels of a note on it start.
        {"an 8va over the trilled note without the tablature",
         {{{octaveUp(beat(whole, {trilled(note(3, 2))}))}}, {{rest(whole)}}},
         true,
         {{1, false, 1}}},
        // A tuplet's bracket does not lift labels over the tablature, nor over the staff where its stems go down
        // and the bracket stands under the notes; a text stands over them in the band.
        {"a text over a trilled triplet",
         {{{texted(beat(triplet, {trilled(note(1, 5))}), "Whammy Down"), beat(triplet, {note(1, 7)}),
            beat(triplet, {note(1, 5)}), beat(half, {note(1, 3)}), beat(quarter, {note(1, 5)})}}},
         false,
         {{1, false, 1}}},
        {"a text over a trilled triplet with its stems down without the tablature",
         {{{texted(beat(triplet, {trilled(note(1, 12))}), "Whammy Down"), beat(triplet, {note(1, 14)}),
            beat(triplet, {note(1, 12)}), beat(half, {note(1, 10)}), beat(quarter, {note(1, 12)})}}},
         true,
         {{1, false, 1}}},
        // A written A over the staff's middle line, then a D sharp two ledger lines over it (fret 11 on the first
        // string), whose sharp reaches up to the line's height; then a grace note as high before a note.
        {"a higher sharp after the trilled note without the tablature",
         {{{beat(half, {trilled(note(3, 2))}), beat(half, {note(1, 11)})}}},
         true,
         {{1, false, 1}}},
        {"a higher grace note after the trilled note without the tablature",
         {{{beat(half, {trilled(note(3, 2))}), beat(half, {graced(note(1, 10), 12)})}}},
         true,
         {{1, false, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted;
        painted.score = scoreOfBars(c.bars, c.lyrics);
        painted.page = printed(painted.score, c.hideTab, c.hideNotation);
        ASSERT_EQ(painted.page->layoutError, "");
        paintAllPages(painted, true);
        const ScorePage& page = *painted.page;
        std::vector<std::pair<DrawnPiece, int>> drawn;
        for (const Piece& piece : c.pieces) {
            SCOPED_TRACE("the piece from bar " + std::to_string(piece.bar));
            const DrawnPiece found = drawnPiece(painted.records, page, piece.bar, piece.resumed, piece.voice);
            ASSERT_NE(found.record, nullptr) << (piece.resumed ? "no \"(tr)\" and line" : "no sign and line");
            // One line over the bar lines: it runs on into the last bar its ties hold the note in.
            EXPECT_GT(found.record->bounds.right(), barPlace(page, piece.reaches).left + 20);
            EXPECT_LT(found.record->bounds.right(), barPlace(page, piece.reaches).right);
            // Nothing else is drawn where it stands.
            std::set<std::string> met;
            for (const QRectF& glyph : found.glyphs)
                for (const auto& [box, what] :
                     inkWithin(painted.records, glyph.adjusted(0, -1, 0, 1),
                               [&](const PaintRecord& record) { return &record == found.record; }))
                    met.insert(what);
            for (const std::string& what : met)
                ADD_FAILURE() << "the line meets " << what;
            drawn.emplace_back(found, piece.voice);
        }
        // Every piece of a voice's trill at the height of its sign, as far above its staff.
        const auto height = [&](const DrawnPiece& piece) {
            return piece.labelY - (c.hideTab ? piece.row->staffTop : piece.row->tabTop);
        };
        for (const auto& [piece, voice] : drawn)
            for (const auto& [other, otherVoice] : drawn)
                if (voice == otherVoice)
                    EXPECT_NEAR(height(piece), height(other), 0.01);
    }
}

// A system that takes a trill on from the one before shows "(tr)" and the line after it to where the held note ends:
// 7 before the next beat's column, or 8 before the bar's end; where one wave does not fit before that, "(tr)" alone.
TEST(TrillLines, ATrillTakenOnByANewSystemRunsToTheEndOfItsHeldNote)
{
    const Json whole = duration(1);
    const Json half = duration(2);
    const Json quarter = duration(4);
    const Json eighth = duration(8);
    // The note trilled through bar 1, which ends its system, is held on into bar 2 by its first beat.
    struct Case {
        const char* name;
        std::vector<Json> bar2;
        int heldTicks; // how long it is held into bar 2
        bool alone;
    };
    const Case cases[] = {
        {"held for half the bar, then a note", {beat(half, {tie(1, 5)}), beat(half, {note(1, 7)})}, 1920, false},
        {"held to the bar's end", {beat(whole, {tie(1, 5)})}, 3840, false},
        // As canon.gp5's bar 191 after a line break: a quarter, then eighths.
        {"held for a quarter, then eighths",
         {beat(quarter, {tie(1, 5)}), beat(eighth, {note(1, 7)}), beat(eighth, {note(1, 8)}), beat(eighth, {note(1, 7)}),
          beat(eighth, {note(1, 5)}), beat(eighth, {note(2, 8)}), beat(eighth, {note(2, 6)})},
         960,
         true},
    };
    for (const bool hideTab : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hideTab ? ", without the tablature" : ""));
            PaintedScore painted;
            painted.score = scoreOfBars({{{beat(whole, {trilled(note(1, 5))})}, {}, true}, {c.bar2}, {{rest(whole)}}});
            painted.page = printed(painted.score, hideTab);
            ASSERT_EQ(painted.page->layoutError, "");
            paintAllPages(painted);
            const ScorePage& page = *painted.page;
            const DrawnPiece piece = drawnPiece(painted.records, page, 2, true, 0);
            ASSERT_NE(piece.record, nullptr) << "no \"(tr)\"";
            const BarPlace bar = barPlace(page, 2);
            ASSERT_NE(bar.row, barPlace(page, 1).row) << "bar 2 opens a new system";
            const double x = bar.left + bar.box->positions.begin()->second;
            // "(tr)" alone: its parentheses around the sign, from 3 left of the beat.
            const QRectF parenthesized = engraving::musicTextsBounds(
                engraving::trillShape(page.musicFontFamily, x - 3, 0, x - 3, engraving::TrillStart::Resumed).glyphs);
            if (c.alone) {
                EXPECT_NEAR(piece.record->bounds.right(), parenthesized.right(), 0.01) << "a scrap of wave after \"(tr)\"";
                continue;
            }
            // Bar 2 starts at tick 4800: 960, then a 4/4 bar of 3840 ticks.
            const double end =
                c.heldTicks == 3840 ? bar.right - 8 : bar.left + bar.box->positions.at(4800 + c.heldTicks) - 7;
            EXPECT_GT(piece.right, parenthesized.right() + 10) << "a line after \"(tr)\"";
            EXPECT_NEAR(piece.right, end, 0.01);
        }
}

}
}
