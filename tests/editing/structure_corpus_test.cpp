// Every real-world score takes the bar, track and voice commands, and bars cut and pasted: each edit leaves a
// document a score builds from, stamped, with its lyrics, lyrics owner and track numbers right; undo gives the
// document back byte for byte and redo the bytes of the first edit; a deleted bar costs the undo history about
// what it takes out; and the edited score saves as a verified ".gp5" file.
#include "corpus_host.h"
#include "editing/bar_structure.h"
#include "editing/clipboard/clipboard_command.h"
#include "editing/voice_note_command.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "model/timeline.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/whole_bar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

std::vector<std::string> corpusScores()
{
    return corpusScoreFiles();
}

TEST(StructureCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScores().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                          << "; set TESK_CORPUS";
}

// The lines with text and their first bars.
std::vector<std::pair<std::string, int>> lyricLines(const Json& document)
{
    std::vector<std::pair<std::string, int>> lines;
    const Json& lyrics = document["song"]["lyrics"];
    if (lyrics.is_object() && lyrics.contains("lines"))
        for (const Json& line : lyrics["lines"])
            if (line.contains("lyrics") && line["lyrics"].is_string() && !line["lyrics"].get<std::string>().empty())
                lines.emplace_back(line["lyrics"].get<std::string>(), line["startingMeasure"].get<int>());
    return lines;
}

int lyricsOwner(const Json& document)
{
    const Json& lyrics = document["song"]["lyrics"];
    return lyrics.is_object() && lyrics.contains("trackChoice") ? lyrics["trackChoice"].get<int>() : 0;
}

std::vector<std::string> trackNames(const Json& document)
{
    std::vector<std::string> names;
    for (const Json& track : document["song"]["tracks"])
        names.push_back(track["name"].get<std::string>());
    return names;
}

// A bar with an empty bar newly put before it: the notes it held on from the bar before (tie notes that are the
// first note on their string in their voice of the bar) are struck in `placed`, and nothing else changed; `moved`
// takes those changes so that the rest can be compared whole.
void expectTiesFromTheBarBeforeStruck(Json& moved, const Json& placed)
{
    for (std::size_t v = 0; v < moved["voices"].size(); ++v) {
        std::set<std::int64_t> heard;
        Json& beats = moved["voices"][v]["beats"];
        for (std::size_t b = 0; b < beats.size(); ++b) {
            if (beats[b]["status"]["value"] == 2)
                heard.clear();
            for (std::size_t n = 0; n < beats[b]["notes"].size(); ++n) {
                Json& note = beats[b]["notes"][n];
                const Json& now = placed.at("voices").at(v).at("beats").at(b).at("notes").at(n);
                const std::int64_t string = note["string"].get<std::int64_t>();
                if (note["type"] != now["type"]) {
                    EXPECT_EQ(note["type"]["value"], 2) << "voice " << v << " beat " << b << " note " << n;
                    EXPECT_EQ(now["type"]["value"], 1) << "voice " << v << " beat " << b << " note " << n;
                    EXPECT_EQ(heard.count(string), 0u) << "a tie within the bar is kept";
                    note["type"] = now["type"];
                }
                heard.insert(string);
            }
        }
    }
}

class StructureCorpus : public ::testing::TestWithParam<std::string> {
protected:
    // Runs one command; when it records a step, checks the edited document, its undo and its redo.
    // `expect` checks the edit against the document before it.
    void run(RecordingHost& host, const char* name, const std::function<void()>& command,
             const std::function<void(const Json& before, const Json& after)>& expect)
    {
        SCOPED_TRACE(name);
        const Json before = host.score->document;
        const std::string beforeBytes = before.dump();
        const int index = host.stack.index;
        ASSERT_NO_THROW(command());
        if (host.stack.index == index) {
            EXPECT_EQ(host.score->document.dump(), beforeBytes) << "a command that records nothing changes nothing";
            return;
        }
        ++edits;
        const std::string afterBytes = host.score->document.dump();
        expectConsistent(*host.score);
        Json restamped = host.score->document;
        tesk::editing::stampTimeline(restamped);
        EXPECT_EQ(restamped, host.score->document) << "the edited document is stamped";
        int number = 1;
        for (const Json& track : host.score->document["song"]["tracks"])
            EXPECT_EQ(track["number"], number++);
        const int owner = lyricsOwner(host.score->document);
        EXPECT_TRUE(owner >= 0 && owner <= static_cast<int>(host.score->tracks.size()));
        for (const auto& [text, bar] : lyricLines(host.score->document))
            EXPECT_TRUE(bar >= 1 && bar <= host.score->barCount) << text;
        expect(before, host.score->document);
        EXPECT_TRUE(host.page().layoutError.empty()) << host.page().layoutError;

        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), beforeBytes) << "undo gives the document back byte for byte";
        expectConsistent(*host.score);
        host.stack.redo();
        EXPECT_EQ(host.score->document.dump(), afterBytes) << "redo gives the bytes of the first edit";
    }

    // Moves the cursor of bar `bar` onto the first beat of `track` and issues a bar command.
    static void barCommandAt(RecordingHost& host, int track, int bar, const char* id)
    {
        ScorePage& page = host.page();
        page.setCurrentTrack(track);
        page.cursorBar = bar;
        page.cursorVoice = 0;
        page.cursorBeat = 0;
        page.rememberedTick = -1;
        tesk::editing::barCommand(host, QString::fromLatin1(id));
    }

    // Runs "Edit_Copy", "Edit_Cut" or "Edit_Paste" on bars with the cursor on the first track's bar `at`, the bar
    // dialog answered with `answer`.
    void barsCommand(RecordingHost& host, const char* id, int at, const tesk::editing::BarRangeAnswer& answer)
    {
        ScorePage& page = host.page();
        page.selectionActive = false;
        tesk::editing::setPageCursor(page, {0, at, 0, 0, 1});
        page.rememberedTick = -1;
        tesk::editing::ClipboardQuestions ask;
        ask.barRange = [answer](const tesk::editing::BarRangeRequest&) { return std::optional(answer); };
        tesk::editing::clipboardCommand(host, QLatin1String(id), clipboardNotes, clipboardBars, ask);
    }

    // Finds a note of the second voice that the first voice does not play on its string at that time, and moves
    // it; false when the score has none.
    static bool moveSomeNote(RecordingHost& host)
    {
        const tesk::Score& score = *host.score;
        for (std::size_t t = 0; t < score.tracks.size(); ++t) {
            for (std::size_t b = 0; b < score.tracks[t].measures.size(); ++b) {
                for (const tesk::Beat& beat : score.tracks[t].measures[b].beats) {
                    if (beat.voice != 1 || beat.status != 1 || beat.notes.empty())
                        continue;
                    ScorePage& page = host.page();
                    page.setCurrentTrack(static_cast<int>(t));
                    page.cursorBar = static_cast<int>(b);
                    page.cursorVoice = 0;
                    page.cursorBeat = 0;
                    page.cursorString = beat.notes.front().string;
                    page.rememberedTick = beat.start;
                    page.rememberedBar = static_cast<int>(b);
                    page.rememberedVoice = 0;
                    const int index = host.stack.index;
                    tesk::editing::moveVoiceNote(host);
                    if (host.stack.index != index)
                        return true;
                }
            }
        }
        return false;
    }

    int edits = 0;
    Json clipboardNotes;
    Json clipboardBars;
};

TEST_P(StructureCorpus, BarTrackAndVoiceCommandsKeepTheScoreWholeAndUndoExactly)
{
    CorpusHost read = corpusHost(GetParam());
    if (read.host == nullptr)
        return;
    const Json& document = read.document;
    RecordingHost& host = *read.host;
    const std::string original = host.score->document.dump();
    const int bars = host.score->barCount;
    const int tracks = static_cast<int>(host.score->tracks.size());

    run(host, "Bar_Insert at the first bar", [&] { barCommandAt(host, 0, 0, "Bar_Insert"); },
        [&](const Json& before, const Json& after) {
            EXPECT_EQ(after["song"]["measureHeaders"].size(), before["song"]["measureHeaders"].size() + 1);
            EXPECT_EQ(after["song"]["measureHeaders"][1]["timeSignature"], before["song"]["measureHeaders"][0]["timeSignature"]);
            auto shifted = lyricLines(before);
            for (auto& line : shifted)
                line.second = std::min(line.second + 1, bars + 1);
            EXPECT_EQ(lyricLines(after), shifted);
            EXPECT_EQ(host.page().cursorBar, 0);
        });
    const int last = host.score->barCount - 1;
    run(host, "Bar_Insert at the last bar", [&] { barCommandAt(host, tracks - 1, last, "Bar_Insert"); },
        [&](const Json& before, const Json& after) {
            const Json& placed = after["song"]["tracks"][0]["measures"][static_cast<std::size_t>(last) + 1];
            Json moved = before["song"]["tracks"][0]["measures"][static_cast<std::size_t>(last)];
            moved["headerIndex"] = last + 1;
            tesk::editing::stampBeatStarts(
                moved, after["song"]["measureHeaders"][static_cast<std::size_t>(last) + 1]["start"].get<std::int64_t>());
            expectTiesFromTheBarBeforeStruck(moved, placed);
            EXPECT_EQ(placed, moved) << "the last bar moved on unchanged but for its place";
        });
    run(host, "Bar_InsertAfter the last bar",
        [&] { barCommandAt(host, 0, host.score->barCount - 1, "Bar_InsertAfter"); },
        [&](const Json& before, const Json& after) {
            EXPECT_EQ(lyricLines(after), lyricLines(before)) << "appending moves no lyrics";
            EXPECT_EQ(host.page().cursorBar, host.score->barCount - 1);
            EXPECT_EQ(host.page().cursorBeat, 0);
        });
    // The step keeps the bar taken out and the bars the deletion repairs, which are the bar after it where a tie
    // or a setting reached into it, not every later bar moved up by one.
    std::uint64_t takenOut = 0;
    std::uint64_t cost = 0;
    run(host, "Bar_Delete in the middle",
        [&] {
            const int middle = host.score->barCount / 2;
            takenOut = tesk::testing::wholeBarFootprint(*host.score, middle);
            if (middle + 1 < host.score->barCount)
                takenOut += tesk::testing::wholeBarFootprint(*host.score, middle + 1);
            cost = host.stack.totalCost;
            barCommandAt(host, 0, middle, "Bar_Delete");
            cost = host.stack.totalCost - cost;
        },
        [&](const Json& before, const Json& after) {
            EXPECT_EQ(after["song"]["measureHeaders"].size() + 1, before["song"]["measureHeaders"].size());
            EXPECT_LE(cost, 2 * takenOut);
        });
    using tesk::editing::BarPlacement;
    const int cutFrom = std::max(0, host.score->barCount / 2 - 1);
    const tesk::editing::BarRangeAnswer cut{cutFrom, std::min(host.score->barCount - 1, cutFrom + 1), 1, true,
                                            BarPlacement::AtSelection};
    run(host, "two bars cut in the middle", [&] { barsCommand(host, "Edit_Cut", cutFrom, cut); },
        [&](const Json& before, const Json& after) {
            const std::size_t bars = before["song"]["measureHeaders"].size();
            const std::size_t cutBars = static_cast<std::size_t>(cut.last - cut.first + 1);
            EXPECT_EQ(after["song"]["measureHeaders"].size(), std::max<std::size_t>(1, bars - cutBars));
        });
    const int copied = std::min(2, host.score->barCount);
    barsCommand(host, "Edit_Copy", 0, {0, copied - 1, 1, true, BarPlacement::AtSelection});
    for (const auto placement : {BarPlacement::BeforeSelection, BarPlacement::AtSelection}) {
        // Before the first bar, and over the last bar, the score growing past its end.
        const bool before = placement == BarPlacement::BeforeSelection;
        const int at = before ? 0 : host.score->barCount - 1;
        run(host, before ? "bars pasted before the first bar" : "bars pasted over the last bar",
            [&] { barsCommand(host, "Edit_Paste", at, {at, at, 1, true, placement}); },
            [&](const Json& earlier, const Json& after) {
                const std::size_t bars = earlier["song"]["measureHeaders"].size();
                EXPECT_EQ(after["song"]["measureHeaders"].size(), before ? bars + copied : bars - 1 + copied);
            });
    }
    if (tracks > 1) {
        run(host, "Track_MoveDown", [&] {
            host.page().setCurrentTrack(0);
            tesk::editing::trackCommand(host, QStringLiteral("Track_MoveDown"));
        },
            [&](const Json& before, const Json& after) {
                auto names = trackNames(before);
                std::swap(names[0], names[1]);
                EXPECT_EQ(trackNames(after), names);
                const int owner = lyricsOwner(before);
                EXPECT_EQ(lyricsOwner(after), owner == 1 ? 2 : owner == 2 ? 1 : owner);
            });
        run(host, "Track_MoveUp", [&] {
            host.page().setCurrentTrack(tracks - 1);
            tesk::editing::trackCommand(host, QStringLiteral("Track_MoveUp"));
        },
            [&](const Json& before, const Json& after) {
                auto names = trackNames(before);
                std::swap(names[static_cast<std::size_t>(tracks) - 1], names[static_cast<std::size_t>(tracks) - 2]);
                EXPECT_EQ(trackNames(after), names);
            });
        run(host, "Track_Remove", [&] {
            host.page().setCurrentTrack(0);
            tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
        },
            [&](const Json& before, const Json& after) {
                auto names = trackNames(before);
                names.erase(names.begin());
                EXPECT_EQ(trackNames(after), names);
                const int owner = lyricsOwner(before);
                EXPECT_EQ(lyricsOwner(after), owner == 1 ? 0 : owner > 1 ? owner - 1 : 0);
                EXPECT_EQ(host.page().currentTrack, 0);
            });
    }
    run(host, "Voice_MoveNoteToActive", [&] { moveSomeNote(host); }, [](const Json&, const Json&) {});

    // The edited score saves verified, when the file as read saves at all.
    QTemporaryDir folder;
    bool savesAsRead = true;
    try {
        tesk::gp::saveFile(document, folder.filePath(QStringLiteral("read.gp5")), {}, nullptr);
    } catch (const std::exception&) {
        savesAsRead = false;
    }
    if (savesAsRead) {
        EXPECT_NO_THROW(tesk::gp::saveFile(host.score->document, folder.filePath(QStringLiteral("edited.gp5")), {},
                                           nullptr));
    }

    while (host.stack.index > 0)
        host.stack.undo();
    EXPECT_EQ(host.stack.index, host.stack.cleanIndex) << "every edit undone shows no modified mark";
    EXPECT_EQ(host.score->document.dump(), original);
    EXPECT_GE(edits, 6);
    EXPECT_EQ(bars, host.score->barCount);
}

INSTANTIATE_TEST_SUITE_P(Files, StructureCorpus, ::testing::ValuesIn(corpusScores()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StructureCorpus);

}
