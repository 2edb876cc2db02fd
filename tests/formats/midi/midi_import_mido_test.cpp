// Files written by python3-mido, a writer that owes nothing to our code, read as the script that wrote them says.
#include "formats/midi/midi_file_reader.h"

#include "model/json.h"
#include "tests/common/child_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Answers by running a bare import in the same interpreter that later runs the fixture script, so
// a missing interpreter and a missing module both come back as false.
bool midoInstalled()
{
    return tesk::testing::runChildProgram(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral("-c"), QStringLiteral("import mido")}, 60000)
        .succeeded();
}

}

TEST(MidiImportMido, FilesWrittenByMidoReadAsTheScriptSays)
{
    // Checked before anything is created, so a machine without the module reports a skip instead
    // of a failure.
    if (!midoInstalled())
        GTEST_SKIP() << "python3-mido is not installed (scripts/install-deps.sh installs it); the files it writes "
                        "cannot be made";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const tesk::testing::ChildRun python = tesk::testing::runChildProgram(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(TESK_TEST_DATA "/midi/write_midi_fixtures.py"), folder.path()},
        120000);
    // Checked ahead of the exit result so that a script that ran out of time is told apart from
    // one that failed, whose error text is printed.
    ASSERT_TRUE(python.inTime);
    ASSERT_TRUE(python.succeeded()) << python.error.toStdString();
    // The script's whole standard output has to be one JSON object, keyed by file name; a stray
    // print in the script would break the parse.
    const tesk::Json expected = tesk::Json::parse(python.out.toStdString());
    // Pins the number of files, since an empty object would let the loop below pass without
    // comparing anything.
    ASSERT_EQ(expected.size(), 2u);

    for (const auto& [name, file] : expected.items()) {
        SCOPED_TRACE(name);
        QFile bytes(QDir(folder.path()).filePath(QString::fromStdString(name)));
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        const tesk::midiImport::MidiFile read = tesk::midiImport::readMidiFile(bytes.readAll());
        // A fatal check, because t indexes both lists below and unequal sizes would run past the
        // shorter one.
        ASSERT_EQ(read.tracks.size(), file.at("tracks").size());
        for (std::size_t t = 0; t < read.tracks.size(); ++t) {
            const tesk::midiImport::MidiTrack& track = read.tracks[t];
            const tesk::Json& want = file.at("tracks")[t];
            EXPECT_EQ(track.name.toStdString(), want.at("name").get<std::string>()) << "track " << t;
            EXPECT_EQ(track.channel, want.at("channel").get<int>()) << "track " << t;
            EXPECT_EQ(track.program, want.at("program").get<int>()) << "track " << t;
            ASSERT_EQ(track.notes.size(), want.at("notes").size()) << "track " << t;
            for (std::size_t n = 0; n < track.notes.size(); ++n) {
                const tesk::Json& note = want.at("notes")[n];
                const tesk::midiImport::Note& got = track.notes[n];
                // Each expected note is five integers in exactly this order, and notes are matched
                // by position, so the script must list them in the reader's order.
                EXPECT_EQ((std::vector<int>{got.start, got.end, got.pitch, got.velocity, got.channel}),
                          note.get<std::vector<int>>())
                    << "track " << t << " note " << n;
            }
        }
        ASSERT_EQ(read.tempos.size(), file.at("tempos").size());
        // Each expected tempo is a pair, tick then whole beats per minute.
        for (std::size_t i = 0; i < read.tempos.size(); ++i)
            EXPECT_EQ((std::vector<int>{read.tempos[i].tick, read.tempos[i].bpm}), file.at("tempos")[i].get<std::vector<int>>());
        ASSERT_EQ(read.timeSignatures.size(), file.at("timeSignatures").size());
        for (std::size_t i = 0; i < read.timeSignatures.size(); ++i) {
            const auto& change = read.timeSignatures[i];
            EXPECT_EQ((std::vector<int>{change.tick, change.numerator, change.denominator}),
                      file.at("timeSignatures")[i].get<std::vector<int>>());
        }
    }
}
