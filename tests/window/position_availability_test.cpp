/*
 * Sweeps four note-position commands over the voices, beats and strings of a small score and
 * checks that a command is offered exactly where running it changes the document. Each combination
 * gets a fresh desk from the same JSON, so no command sees the edit of an earlier one. The
 * availability answer is taken first, from cursor facts copied off the page; then the command runs
 * and the score's bytes before and after are compared. Two counts at the end keep the sweep from
 * passing when nearly all answers are alike.
 */
#include "editing/effects/note_position.h"
#include "tests/editing/effects_fixture.h"
#include "window/commands/action_availability.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace av = tesk::availability;

// Normal notes at the edges of the fretboard and of the strings, a chord with a neighbour taken, a tie and a
// dead note, a rest, and a note of the other voice at the bar's start.
Json availabilityScore()
{
    const Json q = duration(8);
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(q, {note(1, 0), note(2, 5), note(6, 24)}))
        .beat(beat(q, {note(3, 5), note(4, 0)}))
        .beat(beat(q, {tieNoteOn(3, 5), deadNoteOn(5)}))
        .beat(beat(q, {note(2, 2), note(5, 23)}))
        .beat(rest(q))
        .beat(beat(duration(4), {note(6, 1)}));
    builder.voice(1).beat(beat(duration(1), {note(5, 7)}));
    // With 24 frets, the 24 in the first beat is the last fret and the 23 in the fourth has one
    // fret left above it.
    builder.song()["tracks"][0]["fretCount"] = 24;
    return builder.document();
}

bool enabled(EffectDesk& desk, const QString& id)
{
    const ScorePage& page = desk.host.page();
    av::CursorFacts cursor;
    cursor.track = page.currentTrack;
    cursor.bar = page.cursorBar;
    cursor.voice = page.cursorVoice;
    cursor.beat = page.cursorBeat;
    cursor.string = page.cursorString;
    const av::ActionContext context = av::gatherContext(desk.host.score.get(), cursor, 0);
    av::WindowFacts facts;
    facts.scorePresent = true;
    facts.trackCount = 1;
    facts.barCount = desk.host.score->barCount;
    // The rule reads the cursor from the host when it is asked, not from the facts copied above,
    // so the desk must not move in between.
    facts.cursorRule = [&desk](const QString& asked) {
        return tesk::editing::notePositionTarget(*desk.host.score, tesk::editing::positionCursor(desk.host), asked).ok;
    };
    return av::editable(context, facts) && av::commandAvailable(context, facts, id);
}

TEST(PositionAvailability, EnabledExactlyWhereTheCommandChangesTheScore)
{
    const Json document = availabilityScore();
    int enabledCount = 0;
    int positions = 0;
    for (const char* id : {"Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp", "Note_MoveDown"}) {
        for (int voice = 0; voice < 2; ++voice) {
            // Voice 0 has beats 0 to 5 and voice 1 only beat 0, so the sweep also asks for
            // positions past the beats placed here.
            for (int beatIndex = 0; beatIndex <= 6; ++beatIndex) {
                for (int string = 1; string <= 6; ++string) {
                    EffectDesk desk(document);
                    desk.cursorTo(0, beatIndex, string, voice);
                    const bool on = enabled(desk, QLatin1String(id));
                    const std::string before = desk.bytes();
                    tesk::editing::notePositionCommand(desk.host, QLatin1String(id));
                    EXPECT_EQ(on, desk.bytes() != before)
                        << id << " voice " << voice << " beat " << beatIndex << " string " << string;
                    enabledCount += on ? 1 : 0;
                    ++positions;
                }
            }
        }
    }
    // The fixture holds both answers in plenty.
    EXPECT_GT(enabledCount, 10);
    // The sweep makes 4 x 2 x 7 x 6 = 336 positions, so at most 235 may be enabled.
    EXPECT_LT(enabledCount, positions - 100);
}

}
