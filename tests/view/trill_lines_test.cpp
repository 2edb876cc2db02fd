#include "painted_score.h"

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "view/effect_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

// One bar of voice 1's beats, and of voice 2's beats when given; the bar ends its system when `breaks`.
struct Bar {
    std::vector<Json> first;
    std::vector<Json> second = {};
    bool breaks = false;
};

std::shared_ptr<const Score> scoreOfBars(const std::vector<Bar>& bars)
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
    }
    return std::make_shared<const Score>(builder.document());
}

std::unique_ptr<ScorePage> printed(std::shared_ptr<const Score> score, bool hideTab)
{
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->printLayout = true;
    page->zoom = 1.0;
    page->hideTab = hideTab;
    page->setScore(std::move(score));
    page->currentTrack = 0;
    page->relayout(false);
    return page;
}

// Where a piece of a trill line was drawn: the box of its filled outline.
struct DrawnPiece {
    const PaintRecord* record = nullptr;
    const LayoutRow* row = nullptr;
    double labelY = 0; // the height of the trill's label it stands at (its sign's top is 9 above)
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
    return {record, place.row, record->bounds.top() - shape.top() + 9};
}

// A trill is one line at the height of its "tr" over every tie that holds its note on: unbroken at bar lines, on a
// new system at that same height after "(tr)", and clear of every other mark and label under it: the vibrato line
// and the bends of its own beats, a later tie's higher bend, the other voice's bends and trill, the notation staff
// of a system whose own bars need less room.
TEST(TrillLines, ATrillIsOneLineAtItsSignsHeightOverItsTies)
{
    const Json whole = duration(1);
    const Json half = duration(2);
    const Json quarter = duration(4);
    struct Case {
        const char* name;
        std::vector<Bar> bars;
        bool hideTab;
        std::vector<Piece> pieces;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted;
        painted.score = scoreOfBars(c.bars);
        painted.page = printed(painted.score, c.hideTab);
        ASSERT_EQ(painted.page->layoutError, "");
        paintAllPages(painted);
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
            const auto ink = inkWithin(painted.records, found.record->bounds.adjusted(0, -1, 0, 1),
                                       [&](const PaintRecord& record) { return &record == found.record; });
            for (const auto& [box, what] : ink)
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

}
}
