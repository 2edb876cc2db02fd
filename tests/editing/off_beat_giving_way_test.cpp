#include "editing/off_beat_giving_way.h"
#include "editing/off_beat_changes.h"
#include "editing/off_beat_question.h"

#include "document_fixture.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::OffBeatFate;
using tesk::editing::OffBeatPlacement;
using tesk::editing::SetItem;

// The eight mixSettings of a Mix Table change, as the tests list their values.
constexpr std::array<const char*, 8> mixSettings{"tempo",  "instrument", "volume", "balance",
                                              "chorus", "reverb",     "phaser", "tremolo"};

Json mixChangeOf(std::initializer_list<std::pair<const char*, int>> items, bool allTracks = false)
{
    Json change = kind("MixTableChange");
    for (const auto& [key, value] : items)
        change[key] = mixItem(value, allTracks);
    if (change["tempo"].is_object())
        change["hideTempo"] = false;
    return change;
}

// "Lead" and "Rhythm", one bar of 4/4 from tick 960. The track `holder` plays a half note whose Mix Table change sets
// all eight mixSettings (tempo 150, instrument 30, volume 6, pan -5, chorus 2, reverb 4, phaser 5, tremolo 7) heard at
// beat 3, where the half note ends, then the empty beat ending its voice there, carrying `emptyBeatChange`; the other
// track plays quarters, its beat 3 carrying `quarterChange`.
Json changeAtTheVoicesEnd(int holder, const Json& emptyBeatChange, const Json& quarterChange)
{
    ScoreBuilder builder;
    builder.track().bar();
    Json change = mixChangeOf({{"tempo", 150}, {"instrument", 30}, {"volume", 6}, {"balance", 3}, {"chorus", 2},
                            {"reverb", 4}, {"phaser", 5}, {"tremolo", 7}});
    change["_gpifOffset"] = 1920;
    Json half = beat(duration(2), {note(1, 5)});
    half["effect"]["mixTableChange"] = change;
    Json empty = emptyBeat();
    empty["effect"]["mixTableChange"] = emptyBeatChange;
    builder.onTrack(std::size_t(holder)).beat(half).beat(empty);
    builder.onTrack(std::size_t(1 - holder));
    for (int quarter = 1; quarter <= 4; ++quarter) {
        Json struck = beat(duration(4), {note(2, 5)});
        if (quarter == 3)
            struck["effect"]["mixTableChange"] = quarterChange;
        builder.beat(struck);
    }
    Json document = builder.take();
    document["song"]["tracks"][0]["name"] = "Lead";
    document["song"]["tracks"][1]["name"] = "Rhythm";
    return document;
}

// What playback hears from beat 3 on: the tempo, and each track's instrument, volume and pan.
std::vector<double> heardFromBeatThree(const Json& document)
{
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(tesk::Score(Json(document)));
    std::vector<double> heard{automation.tempo.valueAt(2880)};
    for (const tesk::mixing::TrackLanes& lanes : automation.tracks)
        for (const auto key : {tesk::mixing::LaneKey::Instrument, tesk::mixing::LaneKey::Volume,
                               tesk::mixing::LaneKey::Balance})
            heard.push_back(lanes[key].valueAt(2880));
    return heard;
}

// Where the change is heard a beat starts that sets one of its mixSettings itself, applied after it, as playback applies
// a later beat of the same voice, or a beat of a later track: whichever way the save places the changes, that beat
// keeps its own setting, the change's is left out, and every other setting of the change comes at its time. A setting
// of the beat that does not reach every track the change's does, or a beat applied before the change, leaves the
// change whole.
TEST(OffBeatGivingWay, ABeatsOwnSettingAppliedAfterTheChangeStandsAndTheChangeKeepsEveryOther)
{
    const Json none;
    const struct {
        const char* name;
        int holder;
        Json emptyBeatChange;
        Json quarterChange;
        std::vector<SetItem> givesWay;  // told with bar 1, beat 3, and left out
        std::vector<SetItem> standing;
        std::array<int, 8> emptyBeat;  // the empty beat's mixSettings after the save, 0 for none, -1 for either
        int tempo;                     // heard from beat 3
        int volume;                    // of the holder's track, heard from beat 3 (the setting times 8)
    } cases[] = {
        {"the empty beat sets tempo 100", 0, mixChangeOf({{"tempo", 100}}), none, {{"tempo 150", -1}},
         {{"tempo 100", -1}}, {100, 30, 6, 3, 2, 4, 5, 7}, 100, 48},
        {"the empty beat sets instrument 40", 0, mixChangeOf({{"instrument", 40}}), none, {{"instrument 30", 0}},
         {{"instrument 40", 0}}, {150, 40, 6, 3, 2, 4, 5, 7}, 150, 48},
        {"the empty beat sets volume 9", 0, mixChangeOf({{"volume", 9}}), none, {{"volume 6", 0}}, {{"volume 9", 0}},
         {150, 30, 9, 3, 2, 4, 5, 7}, 150, 72},
        {"the empty beat sets pan 4", 0, mixChangeOf({{"balance", 12}}), none, {{"pan -5", 0}}, {{"pan 4", 0}},
         {150, 30, 6, 12, 2, 4, 5, 7}, 150, 48},
        {"the empty beat sets chorus 1", 0, mixChangeOf({{"chorus", 1}}), none, {{"chorus 2", 0}}, {{"chorus 1", 0}},
         {150, 30, 6, 3, 1, 4, 5, 7}, 150, 48},
        {"the empty beat sets reverb 1", 0, mixChangeOf({{"reverb", 1}}), none, {{"reverb 4", 0}}, {{"reverb 1", 0}},
         {150, 30, 6, 3, 2, 1, 5, 7}, 150, 48},
        {"the empty beat sets phaser 1", 0, mixChangeOf({{"phaser", 1}}), none, {{"phaser 5", 0}}, {{"phaser 1", 0}},
         {150, 30, 6, 3, 2, 4, 1, 7}, 150, 48},
        {"the empty beat sets tremolo 1", 0, mixChangeOf({{"tremolo", 1}}), none, {{"tremolo 7", 0}},
         {{"tremolo 1", 0}}, {150, 30, 6, 3, 2, 4, 5, 1}, 150, 48},
        {"the empty beat sets volume 9 for all tracks", 0, mixChangeOf({{"volume", 9}}, true), none, {{"volume 6", 0}},
         {{"volume 9 for all tracks", -1}}, {150, 30, 9, 3, 2, 4, 5, 7}, 150, 72},
        {"Rhythm's beat 3, applied after Lead's, sets tempo 100", 0, none, mixChangeOf({{"tempo", 100}}),
         {{"tempo 150", -1}}, {{"tempo 100", -1}}, {0, 30, 6, 3, 2, 4, 5, 7}, 100, 48},
        {"Rhythm's beat 3 sets a volume of its own, which Lead's does not reach", 0, none, mixChangeOf({{"volume", 9}}),
         {}, {}, {150, 30, 6, 3, 2, 4, 5, 7}, 150, 48},
        // Give Each a Beat puts the tempo on the empty beat, after Lead's; Move to Beat Starts in place of Lead's.
        {"Lead's beat 3, applied before Rhythm's, sets tempo 100", 1, none, mixChangeOf({{"tempo", 100}}), {}, {},
         {-1, 30, 6, 3, 2, 4, 5, 7}, 150, 48},
    };
    for (const auto& c : cases)
        for (const OffBeatPlacement how : {OffBeatPlacement::OwnBeats, OffBeatPlacement::OntoBeats}) {
            SCOPED_TRACE(std::string(c.name) + (how == OffBeatPlacement::OwnBeats ? ", own beats" : ", onto beats"));
            const Json document = changeAtTheVoicesEnd(c.holder, c.emptyBeatChange, c.quarterChange);
            const std::vector<double> played = heardFromBeatThree(document);
            EXPECT_EQ(played[0], c.tempo) << "the window plays so";
            EXPECT_EQ(played[2 + 3 * std::size_t(c.holder)], c.volume) << "the window plays so";

            const auto givingWay = tesk::editing::settingsGivingWay(document);
            ASSERT_EQ(givingWay.size(), 1u);
            EXPECT_EQ(givingWay[0].size(), c.givesWay.size());

            Json placed = document;
            const tesk::editing::OffBeatOutcome outcome = tesk::editing::placeOffBeatChanges(placed, how);
            EXPECT_EQ(outcome.fates, std::vector<OffBeatFate>{OffBeatFate::KeepsItsTime});
            std::vector<tesk::editing::LeftOutChange> leftOut;
            for (const SetItem& each : c.givesWay)
                leftOut.push_back({c.holder, 0, 2880, each.what});
            EXPECT_EQ(outcome.leftOut, leftOut);
            if (c.givesWay.empty()) {
                for (const tesk::editing::TakenBeatStart& start : outcome.beatStarts)
                    EXPECT_TRUE(start.givesWay.empty() && start.ownStanding.empty());
            } else {
                ASSERT_EQ(outcome.beatStarts.size(), 1u);
                const tesk::editing::TakenBeatStart& start = outcome.beatStarts[0];
                EXPECT_EQ(start.tick, 2880);
                EXPECT_EQ(start.plays.size(), 7u) << "every other setting at its time";
                EXPECT_EQ(start.givesWay, c.givesWay);
                EXPECT_EQ(start.ownStanding, c.standing);
                EXPECT_EQ(start.givingChanges, 1u);
                EXPECT_EQ(start.owningBeats, 1u);
            }

            const Json& emptyBeat = measureOf(placed, c.holder, 0)["voices"][0]["beats"].back();
            EXPECT_EQ(emptyBeat["start"], 2880);
            const Json& change = emptyBeat["effect"]["mixTableChange"];
            for (std::size_t i = 0; i < mixSettings.size(); ++i) {
                const Json& item = change[mixSettings[i]];
                if (c.emptyBeat[i] < 0)
                    continue;
                EXPECT_EQ(item.is_object() ? item["value"].get<int>() : 0, c.emptyBeat[i]) << mixSettings[i];
            }
            EXPECT_EQ(heardFromBeatThree(placed), played) << "the saved score plays as the window did";
            EXPECT_TRUE(tesk::editing::offBeatChanges(placed).empty());
        }
}

// A change all of whose mixSettings give way is left out, and the question tells the beat start where it gives way:
// alone, with two mixSettings, and two changes of two tracks giving way to a third track's beat. Nothing is cut for them.
TEST(OffBeatGivingWay, AChangeThatGivesWayWholeIsLeftOutAndToldWithItsBeatStart)
{
    const struct {
        const char* name;
        std::vector<Json> halfNoteChanges;  // each on a track of its own, before "Bass"
        Json emptyBeatChange;               // on the first track's empty beat
        Json bassChange;                    // on the bass's beat 3
        const char* told;
    } cases[] = {
        {"a tempo", {mixChangeOf({{"tempo", 150}})}, mixChangeOf({{"tempo", 100}}), Json(),
         "Either way, it is left out:\n- bar 1, beat 3: the change's tempo 150 gives way to the beat's own tempo 100"},
        {"a tempo and a volume", {mixChangeOf({{"tempo", 150}, {"volume", 6}})},
         mixChangeOf({{"tempo", 100}, {"volume", 9}}), Json(),
         "Either way, it is left out:\n- bar 1, beat 3: the change's tempo 150 and volume 6 in track 1 (Lead) give way "
         "to the beat's own tempo 100 and volume 9 in track 1 (Lead)"},
        {"the tempos of two tracks", {mixChangeOf({{"tempo", 150}}), mixChangeOf({{"tempo", 140}})}, Json(),
         mixChangeOf({{"tempo", 100}}),
         "Either way, both are left out:\n- bar 1, beat 3: the changes' tempo 150 and tempo 140 give way to the "
         "beat's own tempo 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        for (std::size_t track = 0; track < c.halfNoteChanges.size(); ++track)
            builder.track();
        builder.bar();
        for (std::size_t track = 0; track < c.halfNoteChanges.size(); ++track) {
            Json half = beat(duration(2), {note(1, 5)});
            half["effect"]["mixTableChange"] = c.halfNoteChanges[track];
            half["effect"]["mixTableChange"]["_gpifOffset"] = 1920;
            Json empty = emptyBeat();
            if (track == 0)
                empty["effect"]["mixTableChange"] = c.emptyBeatChange;
            builder.onTrack(track).beat(half).beat(empty);
        }
        builder.onTrack(c.halfNoteChanges.size());
        for (int quarter = 1; quarter <= 4; ++quarter) {
            Json struck = beat(duration(4), {note(2, 5)});
            if (quarter == 3)
                struck["effect"]["mixTableChange"] = c.bassChange;
            builder.beat(struck);
        }
        Json document = builder.take();
        document["song"]["tracks"][0]["name"] = "Lead";
        const auto question = tesk::editing::offBeatQuestion(tesk::Score(Json(document)));
        ASSERT_TRUE(question.has_value());
        EXPECT_TRUE(question->text.endsWith(
            QString::fromUtf8(c.told) + "\nThe song then plays as long as before (00:02).\n\nCancel does not save."))
            << question->text.toStdString();
        for (const Json* placed : {&question->ownBeats.document, &question->ontoBeats.document})
            for (std::size_t track = 0; track < c.halfNoteChanges.size(); ++track) {
                const Json& beats = (*placed)["song"]["tracks"][track]["measures"][0]["voices"][0]["beats"];
                ASSERT_EQ(beats.size(), 2u);
                EXPECT_TRUE(beats[0]["effect"]["mixTableChange"].is_null());
                EXPECT_EQ(beats[1]["effect"]["mixTableChange"], c.emptyBeatChange);
            }
    }
}

}
