// Notes of real-world scores copied from one bar and pasted, through the system clipboard, at another bar of a
// track of another tuning with "Keep Notes" chosen: every pasted beat sounds the pitches of the beat it came from,
// at the same place in the bar, and the paste is one undo step that gives the bytes back.
#include "clipboard_fixture.h"
#include "edit_host_fixture.h"
#include "editing/clipboard/clipboard_command.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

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
// from `from` to `to` only.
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
                pitches.push_back(soundingOf(note, track.at("strings"), capo));
            std::sort(pitches.begin(), pitches.end());
            heard[voice][start - from] = pitches;
        }
    return heard;
}

struct CorpusPick {
    int track = -1;
    int bar = -1;
};

// The first instrument track's first bar whose notes all fit the wide tuning, when there is one.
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

}
