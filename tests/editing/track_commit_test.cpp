/*
 * Commits edited tracks or a whole edited song to a live score and checks that the result matches
 * a score built from scratch. Each test of an accepted edit works out the wanted text before the
 * commit, because the live document is changed in place, then compares full dumps. A recording
 * host supplies the score, the undo stack and the notifications seen, so the tests can also tell
 * which route a change took. The table at the top pairs each edit with a plain way to make the
 * same document; later tests cover refusals, undo cost and corpus scores.
 */
#include "editing/track_commit.h"

#include "common/error_text.h"
#include "editing/json_footprint.h"
#include "editing/record_footprint.h"
#include "corpus_host.h"
#include "edit_host_fixture.h"

#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::Selection;
using tesk::editing::TrackEdit;

// The document a score built afresh from the edited document would hold.
std::string builtDump(Json document)
{
    // The document is dumped after passing through the score, not as given, so anything
    // construction changes in it belongs to the expected text. Construction throws on a document
    // it can't accept, which the corpus test relies on.
    return tesk::Score(std::move(document)).document.dump();
}

// Track `track` tuned a tone lower with every fret raised by two, so every pitch stays.
Json retunedDown(const Json& track)
{
    Json edited = track;
    // A string value of 64 with fret 5 gives 69, and so does 62 with fret 7. Both loops must use
    // the same amount, or the notes would change pitch.
    for (Json& string : edited["strings"])
        string["value"] = string["value"].get<int>() - 2;
    for (Json& measure : edited["measures"])
        for (Json& voice : measure["voices"])
            for (Json& beat : voice["beats"])
                for (Json& note : beat["notes"])
                    note["value"] = note["value"].get<int>() + 2;
    return edited;
}

Json newTrackLike(const Json& track, const std::string& name)
{
    Json made = track;
    made["name"] = name;
    // Every measure stays, since a track whose bar count differs from the others is refused; only
    // the beats after the first of each voice go. Empty voices are skipped because they have no
    // first beat to keep. The number copied from the source track also stays, so the commit has to
    // give the new track its own.
    for (Json& measure : made["measures"])
        for (Json& voice : measure["voices"])
            if (!voice["beats"].empty())
                voice["beats"] = Json::array({voice["beats"][0]});
    return made;
}

// A rest made a note on string 2.
void sound(Json& rest)
{
    // The status and the notes change together, so that the beat no longer counts as a rest once
    // it holds a note.
    rest["status"]["value"] = 1;
    rest["notes"] = Json::array({note(2, 4)});
}

// The edit with the lyrics owned by track `owner` (1-based, 0 for none).
TrackEdit withLyricsOwner(TrackEdit edit, const Json& live, int owner)
{
    // The whole lyrics member is copied and only its owner changed, because the entry stands for
    // the complete member and the lyric text must survive.
    Json lyrics = live["song"]["lyrics"];
    lyrics["trackChoice"] = owner;
    edit.songMembers.emplace("lyrics", lyrics);
    return edit;
}

struct TrackCase {
    const char* name;
    // Makes the edit from the live document, and the document the edit must give, built the plain way.
    std::function<TrackEdit(const Json&)> edit;
    // Works on its own copy of the document with ordinary array operations, so the expected result
    // doesn't depend on the code under test.
    std::function<Json(Json)> expected;
    // Picks the notification to look for: "tracks +-" when tracks were added or removed, "tracks"
    // when their number stayed the same.
    bool countChanged;
};

void renumber(Json& document)
{
    // Numbers are 1-based and follow position, so after an insertion at index 0 the old first
    // track goes from 1 to 2.
    Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t)
        tracks[t]["number"] = int(t) + 1;
}

const std::vector<TrackCase>& trackCases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<TrackCase> cases{
        {"RetuneOneTrack",
         [](const Json& live) { return TrackEdit{{{0, retunedDown(live["song"]["tracks"][0])}}}; },
         [](Json document) {
             document["song"]["tracks"][0] = retunedDown(document["song"]["tracks"][0]);
             return document;
         },
         false},
        {"RenameTwoTracksAndDropAMember",
         [](const Json& live) {
             Json first = live["song"]["tracks"][0];
             first["name"] = "Lead";
             Json third = live["song"]["tracks"][2];
             third["name"] = "Bass";
             // An edited track replaces the live one completely: a member absent from it must
             // disappear from the document and not be merged back in.
             third.erase("color");
             return TrackEdit{{{0, first}, {2, third}}};
         },
         [](Json document) {
             document["song"]["tracks"][0]["name"] = "Lead";
             document["song"]["tracks"][2]["name"] = "Bass";
             document["song"]["tracks"][2].erase("color");
             return document;
         },
         false},
        {"InsertFirst",
         [](const Json& live) {
             // The second value is the position of the insertion, and the track list must hold the
             // new track under that same position. No lyrics are passed, so the expected document
             // leaves their owner at 2 although the tracks have shifted.
             TrackEdit edit{{{0, newTrackLike(live["song"]["tracks"][1], "New")}}, 0};
             return edit;
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             tracks.insert(tracks.begin(), newTrackLike(tracks[1], "New"));
             renumber(document);
             return document;
         },
         true},
        {"InsertInTheMiddleWithTheLyricsTrackMoving",
         [](const Json& live) {
             // The lyrics belong to track 2 before the edit. Inserting at index 1 pushes that
             // track to number 3, and the edit itself has to carry the new owner.
             return withLyricsOwner(TrackEdit{{{1, newTrackLike(live["song"]["tracks"][1], "New")}}, 1}, live, 3);
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             tracks.insert(tracks.begin() + 1, newTrackLike(tracks[1], "New"));
             document["song"]["lyrics"]["trackChoice"] = 3;
             renumber(document);
             return document;
         },
         true},
        {"InsertLastAndRetuneTheFirst",
         [](const Json& live) {
             // With three tracks, index 3 is just past the last and therefore appends. The list
             // may hold changed tracks beside the inserted one.
             return TrackEdit{{{0, retunedDown(live["song"]["tracks"][0])},
                               {3, newTrackLike(live["song"]["tracks"][1], "New")}},
                              3};
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             tracks[0] = retunedDown(tracks[0]);
             tracks.push_back(newTrackLike(tracks[1], "New"));
             renumber(document);
             return document;
         },
         true},
        {"ChangeOnlyBarsOfTwoTracks",
         [](const Json& live) {
             // The edit carries two full tracks, though only one bar in each differs from the live
             // score. Undo must bring back exactly those bars.
             Json first = live["song"]["tracks"][0];
             first["measures"][3]["voices"][0]["beats"][1]["notes"][0]["value"] = 9;
             Json third = live["song"]["tracks"][2];
             sound(third["measures"][5]["voices"][0]["beats"][0]);
             return TrackEdit{{{0, first}, {2, third}}};
         },
         [](Json document) {
             document["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"][1]["notes"][0]["value"] = 9;
             sound(document["song"]["tracks"][2]["measures"][5]["voices"][0]["beats"][0]);
             return document;
         },
         false},
        {"RemoveFirstWithTheLyricsTrackMoving",
         [](const Json& live) {
             TrackEdit edit;
             // The first track goes and the lyrics' owner moves from number 2 to 1.
             edit.removed = 0;
             return withLyricsOwner(edit, live, 1);
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             tracks.erase(tracks.begin());
             document["song"]["lyrics"]["trackChoice"] = 1;
             renumber(document);
             return document;
         },
         true},
        {"RemoveTheMiddleAndRetuneTheLast",
         [](const Json& live) {
             // Positions in the list count after the removal: the old track at index 2 is given as
             // 1, because index 1 is removed. The removed track owned the lyrics, so the owner
             // becomes 0.
             TrackEdit edit{{{1, retunedDown(live["song"]["tracks"][2])}}};
             edit.removed = 1;
             return withLyricsOwner(edit, live, 0);
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             // Here the old index 2 is still right, since the erase comes afterwards. Swapping
             // these two steps would make the index run past the end.
             tracks[2] = retunedDown(tracks[2]);
             tracks.erase(tracks.begin() + 1);
             document["song"]["lyrics"]["trackChoice"] = 0;
             renumber(document);
             return document;
         },
         true},
        {"RemoveTheLastAndChangeABarOfTheFirst",
         [](const Json& live) {
             Json first = live["song"]["tracks"][0];
             first["measures"][7]["voices"][0]["beats"][2]["notes"][0]["value"] = 11;
             TrackEdit edit{{{0, first}}};
             // Removing the last track shifts nothing, so the first keeps position 0 and the
             // lyrics' owner stays valid without being passed.
             edit.removed = 2;
             return edit;
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             tracks[0]["measures"][7]["voices"][0]["beats"][2]["notes"][0]["value"] = 11;
             tracks.erase(tracks.begin() + 2);
             renumber(document);
             return document;
         },
         true},
        {"ExchangeTheFirstTwoWithTheLyricsTrackMoving",
         [](const Json& live) {
             TrackEdit edit;
             // The two positions trade places without either track being listed as changed. The
             // lyrics follow their track from number 2 to 1, while the numbers are given anew by
             // position.
             edit.exchanged = {0, 1};
             return withLyricsOwner(edit, live, 1);
         },
         [](Json document) {
             Json& tracks = document["song"]["tracks"];
             std::swap(tracks[0], tracks[1]);
             document["song"]["lyrics"]["trackChoice"] = 1;
             renumber(document);
             return document;
         },
         false},
    };
    return cases;
}

class TrackCommit : public testing::TestWithParam<TrackCase> {};

TEST_P(TrackCommit, GivesTheEditedDocumentAndUndoGivesTheOldOneByteForByte)
{
    const TrackCase& edit = GetParam();
    Json document = quarterScore(12, 3);
    // The cases that move the lyrics' owner all start from this value.
    document["song"]["lyrics"]["trackChoice"] = 2;
    RecordingHost host(document);
    // Held to compare the pointer after the commit: equal text could also come from a replacement
    // score, which would leave other holders with the old one.
    const auto live = host.score;
    const std::string before = host.score->document.dump();
    const std::string wanted = builtDump(edit.expected(host.score->document));

    // The 2 in the selection is the bar that the page's cursor must stand on after the commit.
    tesk::editing::commitTracks(host, QStringLiteral("Track edit"), edit.edit(host.score->document),
                                Selection{1, 2, 0, 0, 1});
    EXPECT_EQ(host.score, live) << "the live score is changed in place, not rebuilt";
    EXPECT_EQ(host.score->document.dump(), wanted);
    expectConsistent(*host.score);
    EXPECT_TRUE(host.saw(edit.countChanged ? "tracks +-" : "tracks"));
    EXPECT_EQ(host.page().cursorBar, 2);
    // Stops the test here if no single step was recorded, as the undo and redo check below needs
    // one.
    ASSERT_EQ(host.stack.entries.size(), 1u);

    expectUndoAndRedoSwap(host, before, wanted);
}

// The case names become parts of test names, which the framework limits to letters, digits and
// underscores and requires to be unique. That is why this table has no spaces in its names, unlike
// the tables that only print them.
INSTANTIATE_TEST_SUITE_P(Edits, TrackCommit, testing::ValuesIn(trackCases()),
                         [](const testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

TEST(CommitTracks, AnEditEqualToTheLiveTracksRecordsNothing)
{
    RecordingHost host(quarterScore(4, 2));
    const Json& tracks = host.score->document["song"]["tracks"];
    // Both tracks are listed as edited, yet equal the live ones, so being listed is not enough to
    // record an undo step.
    tesk::editing::commitTracks(host, QStringLiteral("Nothing"), TrackEdit{{{0, tracks[0]}, {1, tracks[1]}}},
                                Selection{0, 0, 0, 0, 1});
    EXPECT_TRUE(host.stack.entries.empty());
}

TEST(CommitTracks, RefusedEditsChangeNothing)
{
    struct Refusal {
        const char* name;
        std::function<TrackEdit(const Json&)> edit;
        const char* error;
    };
    // The first six don't fit the score as edits and share one message. The last two are well
    // placed but carry a track that can't be accepted, and the error names what is wrong with it.
    // All run against two tracks, so index 2 is already too far for a change or a removal.
    const Refusal refusals[] = {
        {"title", [](const Json&) { return TrackEdit{{}, -1, {{"title", Json("Other")}}}; },
         "The edited tracks do not fit the score."},
        {"position past the tracks", [](const Json& live) { return TrackEdit{{{2, live["song"]["tracks"][0]}}}; },
         "The edited tracks do not fit the score."},
        {"insertion without its track", [](const Json&) { return TrackEdit{{}, 1}; },
         "The edited tracks do not fit the score."},
        {"removal past the tracks", [](const Json&) { return TrackEdit{{}, -1, {}, 2}; },
         "The edited tracks do not fit the score."},
        {"a removal and an exchange at once", [](const Json&) { return TrackEdit{{}, -1, {}, 0, {0, 1}}; },
         "The edited tracks do not fit the score."},
        {"an exchange of a track with itself", [](const Json&) { return TrackEdit{{}, -1, {}, -1, {1, 1}}; },
         "The edited tracks do not fit the score."},
        {"no strings",
         [](const Json& live) {
             Json track = live["song"]["tracks"][1];
             track["strings"] = Json::array();
             return TrackEdit{{{1, track}}};
         },
         "Unsupported string count"},
        {"measures missing",
         [](const Json& live) {
             Json track = live["song"]["tracks"][0];
             // Erases one bar by index, leaving three in this track against four in the other.
             track["measures"].erase(3);
             return TrackEdit{{{0, track}}};
         },
         "Inconsistent bar count"},
    };
    for (const Refusal& refusal : refusals) {
        // A new host for each case, so a change that slipped through in one can't affect the next.
        RecordingHost host(quarterScore(4, 2));
        const std::string before = host.score->document.dump();
        EXPECT_EQ(errorOf([&] {
                      tesk::editing::commitTracks(host, QStringLiteral("Refused"), refusal.edit(host.score->document),
                                                  Selection{0, 0, 0, 0, 1});
                  }),
                  refusal.error)
            << refusal.name;
        // A refusal must come before anything is altered: the text, the undo stack and the
        // compiled score are all checked.
        EXPECT_EQ(host.score->document.dump(), before) << refusal.name;
        EXPECT_TRUE(host.stack.entries.empty()) << refusal.name;
        expectConsistent(*host.score);
    }
}

TEST(CommitTracks, TheOnlyTrackIsNotRemoved)
{
    RecordingHost host(quarterScore(4, 1));
    TrackEdit edit;
    // Index 0 exists, so this is refused for leaving no track, not for a wrong position.
    edit.removed = 0;
    EXPECT_EQ(errorOf([&] { tesk::editing::commitTracks(host, QStringLiteral("Refused"), edit, Selection{0, 0, 0, 0, 1}); }),
              "The edited tracks do not fit the score.");
    EXPECT_EQ(host.score->tracks.size(), 1u);
    EXPECT_TRUE(host.stack.entries.empty());
}

// A step keeps what the edit changed and no more: a removed track with its compiled bars, or two bars.
TEST(CommitTracks, AStepCostsWhatItKeeps)
{
    RecordingHost host(quarterScore(40, 3));
    // Measured before the removal, because afterwards index 0 is the next track. Document and
    // compiled record are added up, since the undo step has to keep both.
    const std::uint64_t firstTrack = tesk::jsonFootprint(host.score->document["song"]["tracks"][0])
                                     + tesk::editing::recordFootprint(host.score->tracks[0]);
    TrackEdit removal;
    removal.removed = 0;
    tesk::editing::commitTracks(host, QStringLiteral("Remove"), removal, Selection{0, 0, 0, 0, 1});
    ASSERT_EQ(host.stack.entries.size(), 1u);
    EXPECT_GE(host.stack.entries.back().cost, firstTrack);
    EXPECT_LT(host.stack.entries.back().cost, firstTrack + 4096) << "beside the track, only the numbers of the others";

    // This is the former second track, now first. Its full size is taken before the edit as the
    // measure for the next step.
    Json track = host.score->document["song"]["tracks"][0];
    const std::uint64_t wholeTrack = tesk::jsonFootprint(track) + tesk::editing::recordFootprint(host.score->tracks[0]);
    sound(track["measures"][3]["voices"][0]["beats"][0]);
    sound(track["measures"][9]["voices"][0]["beats"][0]);
    tesk::editing::commitTracks(host, QStringLiteral("Two bars"), TrackEdit{{{0, track}}}, Selection{0, 0, 0, 0, 1});
    ASSERT_EQ(host.stack.entries.size(), 2u);
    // Two bars of forty are about a twentieth of the track, so a tenth leaves room for overhead
    // and still fails if the whole track were kept.
    EXPECT_LT(host.stack.entries.back().cost, wholeTrack / 10) << "two bars of forty, not the whole track";
    EXPECT_EQ(host.score->document["song"]["tracks"][0]["measures"][9]["voices"][0]["beats"][0]["notes"].size(), 1u);
}

TEST(CommitSong, FewChangedBarsGoBarByBarManyGoTrackByTrackAndScoreMembersRebuild)
{
    struct SongCase {
        const char* name;
        std::function<void(Json&)> edit;
        const char* seen;
    };
    // With 300 bars, two changed bars are notified one by one, and the check looks for the second
    // of them. Changing all 300 goes by track, as does any change to a track outside its bars. The
    // title belongs to no track, so the score is installed anew.
    const SongCase cases[] = {
        {"two bars",
         [](Json& song) {
             song["tracks"][0]["measures"][3]["voices"][0]["beats"][0]["notes"][0]["value"] = 9;
             song["tracks"][0]["measures"][5]["voices"][0]["beats"][1]["notes"][0]["value"] = 9;
         },
         "cell 0 5"},
        {"every bar",
         [](Json& song) {
             for (Json& measure : song["tracks"][0]["measures"])
                 measure["voices"][0]["beats"][0]["notes"][0]["value"] = 1;
         },
         "tracks"},
        {"a tuning", [](Json& song) { song["tracks"][0] = retunedDown(song["tracks"][0]); }, "tracks"},
        {"a track's name", [](Json& song) { song["tracks"][1]["name"] = "Other"; }, "tracks"},
        {"the title", [](Json& song) { song["title"] = "Other"; }, "install 0 0"},
    };
    for (const SongCase& change : cases) {
        RecordingHost host(quarterScore(300, 2));
        const std::string before = host.score->document.dump();
        Json expected = host.score->document;
        change.edit(expected["song"]);
        const std::string wanted = builtDump(expected);
        tesk::editing::commitSong(host, QStringLiteral("Tool"), expected["song"], Selection{0, 0, 0, 0, 1});
        EXPECT_TRUE(host.saw(change.seen)) << change.name;
        EXPECT_EQ(host.score->document.dump(), wanted) << change.name;
        expectConsistent(*host.score);
        // Undo has to restore the old text whichever of the three routes the commit took.
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), before) << change.name;
    }
}

TEST(TrackCommitCorpus, RetuningRenamingAndInsertingGiveEveryScoreBackByteForByte)
{
    const std::vector<std::string> files = corpusScoreFiles();
    // Too few files make the test fail, so a missing corpus can't pass as success.
    ASSERT_GE(files.size(), 10u) << "no corpus scores in " << corpusFolder().toStdString() << "; set TESK_CORPUS";
    int edited = 0;
    for (const std::string& file : files) {
        CorpusHost opened = corpusHost(file);
        if (opened.host == nullptr)
            continue;
        RecordingHost& host = *opened.host;
        const std::string before = host.score->document.dump();
        const Json& tracks = host.score->document["song"]["tracks"];
        // One track is added below, so this keeps the result at 256 tracks at most.
        if (tracks.size() >= 256)
            continue;
        Json renamed = tracks[0];
        renamed["name"] = "Renamed";
        // Gives a value that differs from the present one in every case: 0 becomes 1 and anything
        // else becomes 0. The frets are not adjusted, so the pitches on this string move and may
        // leave the accepted range.
        renamed["strings"][0]["value"] = renamed["strings"][0]["value"].get<int>() == 0 ? 1 : 0;
        Json added = tracks[tracks.size() - 1];
        added["name"] = "Added";
        Json expected = host.score->document;
        expected["song"]["tracks"][0] = renamed;
        expected["song"]["tracks"].insert(expected["song"]["tracks"].begin() + 1, added);
        renumber(expected);
        std::string wanted;
        try {
            // Built before the commit, so only edits that a fresh score accepts are tried on the
            // live one.
            wanted = builtDump(expected);
        } catch (const std::exception&) {
            continue;  // the changed tuning takes a note out of the score's range
        }
        tesk::editing::commitTracks(host, QStringLiteral("Corpus"), TrackEdit{{{0, renamed}, {1, added}}, 1},
                                    Selection{0, 0, 0, 0, 1});
        // Ends the test at the first mismatch, because the undo and redo checks mean nothing after
        // a wrong commit.
        ASSERT_EQ(host.score->document.dump(), wanted) << file;
        host.stack.undo();
        ASSERT_EQ(host.score->document.dump(), before) << file;
        host.stack.redo();
        ASSERT_EQ(host.score->document.dump(), wanted) << file;
        ++edited;
    }
    // Counts only files that went through commit, undo and redo, so skipped ones can't hollow out
    // the test.
    EXPECT_GE(edited, 10);
}

}
