#include "formats/midi/import_check.h"
#include "formats/midi/import_rows.h"

#include <gtest/gtest.h>

using tesk::midiImport::checkRows;
using tesk::midiImport::RowChoice;

TEST(ImportCheck, ChannelRulesDecideWhetherTheRowsCanBeImported)
{
    const RowChoice guitar{true, false, true, 1, 1, 1, 25};
    const RowChoice drums{true, true, true, 1, 10, 10, 0};
    const auto with = [](RowChoice row, auto change) {
        change(row);
        return row;
    };
    const QString channel10 = QStringLiteral("Channel 10 is reserved for percussion.");
    const QString shared = QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports.");
    struct Case {
        const char* name;
        std::vector<RowChoice> rows;
        bool importable;
        QString message;
    };
    const Case cases[] = {
        {"one guitar", {guitar}, true, {}},
        {"nothing ticked", {with(guitar, [](RowChoice& r) { r.ticked = false; })}, false, QStringLiteral("No tracks selected.")},
        {"a row that does not fit", {with(guitar, [](RowChoice& r) { r.fits = false; })}, false, {}},
        {"an unticked row that does not fit", {guitar, with(guitar, [](RowChoice& r) { r.ticked = false; r.fits = false; })}, true, {}},
        {"a guitar on channel 10", {with(guitar, [](RowChoice& r) { r.channel2 = 10; })}, false, channel10},
        {"drums off channel 10", {with(drums, [](RowChoice& r) { r.channel1 = 9; })}, false, channel10},
        {"two guitars on one channel", {with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; }),
                                        with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; })}, false, shared},
        {"the same channel on another port", {with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; }),
                                              with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; r.port = 2; })},
         true, {}},
        {"a row's own two channels may be one", {with(guitar, [](RowChoice& r) { r.channel2 = 1; })}, true, {}},
        {"drums of one kit share channel 10", {drums, drums}, true, {}},
        {"drums of two kits clash", {drums, with(drums, [](RowChoice& r) { r.instrument = 8; })}, false, shared},
        {"an unticked row takes no channel", {guitar, with(guitar, [](RowChoice& r) { r.ticked = false; })}, true, {}},
    };
    for (const Case& test : cases) {
        const auto verdict = checkRows(test.rows);
        EXPECT_EQ(verdict.importable, test.importable) << test.name;
        EXPECT_EQ(verdict.message, test.message) << test.name;
    }
}

TEST(ImportCheck, MelodicRowsFillPortsChannel10Skipped)
{
    struct Case {
        bool percussion;
        int index;
        int port;
        int channel;
    };
    const Case cases[] = {{false, 0, 1, 0},  {false, 8, 1, 8},  {false, 9, 1, 10}, {false, 14, 1, 15}, {false, 15, 2, 0},
                          {false, 44, 3, 15}, {false, 45, 4, 0}, {false, 60, 4, 0},  {false, 70, 4, 11}, {true, 33, 1, 9}};
    for (const Case& test : cases) {
        const auto output = tesk::midiImport::defaultOutput(test.percussion, test.index);
        EXPECT_EQ(output.port, test.port) << test.index;
        EXPECT_EQ(output.channel, test.channel) << test.index;
    }
}

TEST(ImportCheck, FitCheckReportsWhatPlacementSaysAndNeverThrows)
{
    tesk::midiImport::MidiTrack track;
    track.notes = {{0, 960, 100, 90, 0, 0}};
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    EXPECT_TRUE(tesk::midiImport::checkFit(track, standard, 0, 240, 240).fits);
    EXPECT_FALSE(tesk::midiImport::checkFit(track, standard, 3, 240, 240).fits);
    EXPECT_FALSE(tesk::midiImport::checkFit(track, standard, -6, 240, 240).fits);

    track.notes.assign(16, {0, 960, 50, 90, 0, 0});
    for (int i = 0; i < 16; ++i)
        track.notes[std::size_t(i)].id = i;
    std::vector<int> hopeless(15, 0);
    hopeless.push_back(100);
    const auto check = tesk::midiImport::checkFit(track, hopeless, 0, 240, 240);
    EXPECT_FALSE(check.fits);
    EXPECT_EQ(check.message, QStringLiteral("Fingering search is too complex for this tuning. Choose another tuning or "
                                            "simplify overlapping notes."));
}
