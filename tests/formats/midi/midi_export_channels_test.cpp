// Tracks that share a MIDI channel in an exported file, read by python3-mido: a track that glides on a channel
// another track keeps for its effects must leave that track's notes their own sound, and take its own for its notes.
#include "formats/gp/read_score.h"
#include "tests/common/child_program.h"
#include "tests/formats/midi/exported_notes.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <algorithm>
#include <memory>

namespace {

using tesk::Json;

// For each file: the note-ons that sound with a bank, program, volume or pan other than the one their own track last
// sent, or bent by another track. What another track left on a channel counts only where it differs from the note's
// own; two tracks that both play a channel as their own (both reset it) share it by design and are not judged.
constexpr const char* midoForeignSound = R"(
import sys, json, mido
results = []
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    timed = []
    for index, track in enumerate(midi.tracks):
        tick, port = 0, 0
        for position, message in enumerate(track):
            tick += message.time
            if message.type == "midi_port":
                port = message.port
            elif hasattr(message, "channel"):
                timed.append((tick, index, position, port, message))
    timed.sort(key=lambda entry: entry[:3])
    owners = {}
    for tick, index, position, port, message in timed:
        if message.type == "control_change" and message.control == 121:
            owners.setdefault((port, message.channel), set()).add(index)
    state, own, foreign, examples = {}, {}, 0, []
    for tick, index, position, port, message in timed:
        channel = (port, message.channel)
        key = None
        if message.type == "program_change":
            key, value = "program", message.program
        elif message.type == "control_change" and message.control in (0, 7, 10):
            key, value = message.control, message.value
        elif message.type == "pitchwheel":
            key, value = "bend", message.pitch
        if key is not None:
            state[(channel, key)] = (index, value)
            if key != "bend":
                own[(index, key)] = value
            continue
        if message.type != "note_on" or message.velocity == 0:
            continue
        sharers = owners.get(channel, set())
        if index in sharers and len(sharers) > 1:
            continue
        for key in ("program", 0, 7, 10, "bend"):
            setter = state.get((channel, key))
            expected = 0 if key == "bend" else own.get((index, key))
            if expected is None or (setter is not None and setter[0] == index):
                continue
            held = setter[1] if setter is not None else (0 if key == "bend" else None)
            if held != expected:
                foreign += 1
                if len(examples) < 3:
                    examples.append({"tick": tick, "channel": message.channel, "what": str(key), "held": held,
                                     "own": expected})
    results.append({"foreign": foreign, "examples": examples})
print(json.dumps(results))
)";

}

TEST(MidiExportChannels, EveryNoteOfACorpusExportSoundsWithItsOwnTracksSound)
{
    // The band scores that give all sixteen channels to tracks (gpx/full-song.gpx, gp5/full-song-2.gp5,
    // gp5/nightwish.gp5) glide their legato slides on channels other tracks keep for their effects.
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    std::vector<std::string> names;
    QStringList paths;
    QDirIterator found(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        try {
            const tesk::Score score(tesk::gp::readFile(path));
            paths << tesk::testing::exported(score, folder, QString::number(names.size()));
        } catch (const std::exception&) {
            continue; // refused on opening or export, which the corpus export test covers
        }
        names.push_back(QDir(root).relativeFilePath(path).toStdString());
    }
    ASSERT_GT(names.size(), 100u);
    for (const char* band : {"gpx/full-song.gpx", "gp5/full-song-2.gp5", "gp5/nightwish.gp5"})
        EXPECT_NE(std::find(names.begin(), names.end(), band), names.end()) << band << " exported";

    const tesk::testing::ChildRun python = tesk::testing::runChildProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(midoForeignSound)} + paths,
        600000);
    ASSERT_TRUE(python.inTime) << "mido took too long";
    ASSERT_TRUE(python.succeeded()) << python.error.toStdString();
    const Json results = Json::parse(python.out.toStdString());
    ASSERT_EQ(results.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(results[i].at("foreign"), 0) << names[i] << ": notes sounding with another track's sound, e.g. "
                                               << results[i].at("examples").dump();
}
