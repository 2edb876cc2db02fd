// The song's opening tempo mark and a tempo change on the first beat: where the first beat shows the tempo it
// plays, that is the one mark at the spot; where it shows none, or starts a gradual change from the song's tempo, the
// opening mark stands.
#include "painted_score.h"

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "view/tempo_marks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

// The tempo texts painted on the page ("= 103"), and the tempo names, in the order they were drawn.
std::vector<std::string> tempoTexts(const std::vector<PaintRecord>& records, const std::string& name)
{
    std::vector<std::string> texts;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Text
            && (record.text.startsWith(QStringLiteral("= ")) || (!name.empty() && record.text.toStdString() == name)))
            texts.push_back(record.text.toStdString());
    return texts;
}

TEST(OpeningTempoMark, GivesWayToTheTempoTheFirstBeatShowsAndPlays)
{
    struct Case {
        const char* name;
        std::vector<Json> firstBeats;  // the tempo changes on the first beat, one a track
        Json secondBeat;               // the change on beat 2 of the first track, or null
        std::vector<std::string> painted;
    };
    const auto hidden = [](Json change, const char* name) {
        change["hideTempo"] = true;
        change["tempoName"] = name;
        return change;
    };
    const auto ramp = [](Json change) {
        change["tempo"]["duration"] = 4;
        return change;
    };
    const Case cases[] = {
        {"no change on the first beat", {}, tempoChange(103), {"= 120", "= 103"}},
        {"a change on the first beat", {tempoChange(103)}, nullptr, {"= 103"}},
        {"a change to the song's own tempo on the first beat", {tempoChange(120)}, nullptr, {"= 120"}},
        {"two changes on the first beat in two tracks, the later heard", {tempoChange(103), tempoChange(107)}, nullptr,
         {"= 107"}},
        {"a named change that hides its tempo", {hidden(tempoChange(103), "Moderato")}, nullptr, {"Moderato"}},
        {"a change that hides its tempo and has no name", {hidden(tempoChange(103), "")}, nullptr, {"= 120"}},
        {"an accelerando from the song's tempo", {ramp(tempoChange(160))}, nullptr, {"= 120", "= 160"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        builder.track();
        builder.bar();
        for (std::size_t track = 0; track < 2; ++track) {
            builder.onTrack(track);
            Json first = beat(duration(4), {note(1, 5)});
            if (track < c.firstBeats.size())
                first["effect"]["mixTableChange"] = c.firstBeats[track];
            Json second = beat(duration(4), {note(1, 7)});
            if (track == 0 && !c.secondBeat.is_null())
                second["effect"]["mixTableChange"] = c.secondBeat;
            builder.beat(first).beat(second).beat(beat(duration(2), {note(1, 5)}));
        }
        builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 5)})).onTrack(1).beat(beat(duration(1), {note(1, 5)}));
        Json document = builder.take();
        document["song"]["tempo"] = 120;
        const PaintedScore painted = paintScore(std::make_shared<const Score>(std::move(document)));
        EXPECT_EQ(tempoTexts(painted.records, "Moderato"), c.painted);
    }
}

}
}
