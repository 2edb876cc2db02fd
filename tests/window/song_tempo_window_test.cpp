// The song keeps its tempo through the edits that take beats away from some tracks or put bars in: removing tracks
// one after another down to the part a player practises and saving that part, clearing bars of one track or of all,
// and pasting bars with their own tempo in before others. Each tempo is checked where a musician reads
// it in the score (bar, place in the bar, beats per minute), in the MIDI file the score exports as python3-mido reads
// it, and after the part was saved as ".gp5" and read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/window/exported_tempos.h"
#include "tests/common/modal_script.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/files/score_files.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// A tempo mark as the score shows it: the bar (from 1), its place in ticks after the bar's start (a quarter is 960),
// and the beats per minute from there on.
struct TempoMark {
    int bar;
    long long into;
    int bpm;
};

Tempos ticksOf(const Json& document, const std::vector<TempoMark>& marks)
{
    Tempos tempos;
    for (const TempoMark& mark : marks)
        tempos.emplace_back(document["song"]["measureHeaders"][std::size_t(mark.bar - 1)]["start"].get<long long>()
                                + mark.into,
                            mark.bpm);
    return tempos;
}

// canon.gp5's tempo marks, all on its first track "Guitar Player" (bar 139 is in 6/4, the others around it in 4/4):
// 90 from the start, 200 at bar 17, a short 215 on the second beat of bar 53, the slowing and pushing of bars
// 139-148, and the ritardando of the last bars with its marks between the beats of bars 220-222. (A second 200 at
// bar 150 and a 91 that the fourth track repeats at bar 216 change nothing and export no event of their own.)
const std::vector<TempoMark> canonTempos{
    {1, 0, 90},      {17, 0, 200},     {53, 960, 215},   {53, 1920, 200},  {139, 0, 91},   {140, 0, 97},
    {142, 0, 100},   {143, 1920, 99},  {144, 0, 98},     {145, 0, 101},    {146, 0, 100},  {147, 0, 102},
    {148, 0, 200},   {212, 0, 88},     {216, 0, 91},     {220, 480, 94},   {220, 3040, 100}, {221, 3360, 76},
    {222, 0, 90},    {222, 1200, 120}, {222, 2160, 85},  {222, 2480, 90},
};

// full-song.gp5's: 95 from the start, then 90 at bar 86, 85 on the and of beat 3 of bar 89, 90 at bar 90, 80 at bar
// 93, 60 at bar 94 and 80 at bar 95, all on its first track.
const std::vector<TempoMark> fullSongTempos{
    {1, 0, 95}, {86, 0, 90}, {89, 2400, 85}, {90, 0, 90}, {93, 0, 80}, {94, 0, 60}, {95, 0, 80},
};

struct SongTempoWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override { window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages); }

    // Opens a copy of a corpus score, as a user opens their file.
    void open(const char* relative)
    {
        const QString copy = folder.filePath(QFileInfo(QString::fromUtf8(relative)).fileName());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(relative), copy));
        window->load(copy, false);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        ASSERT_NE(window->score, nullptr);
    }

    // The song's length in the status bar, after the cursor's time.
    std::string totalTime() const
    {
        const QString shown = window->statusPanels.value(QStringLiteral("StatusTime"))->text();
        return shown.section(QStringLiteral(" / "), 1).toStdString();
    }

    Tempos tempos(const QString& name) const { return exportedTempos(*window->score, folder.filePath(name)); }

    // Runs a bar command whose bar dialog the user answers: the bars (from 1), the button chosen, then OK.
    void runBarDialog(const char* id, std::vector<std::pair<const char*, int>> spins, const char* choice)
    {
        window->modalRunner.setScript([&](QDialog& dialog) {
            for (const auto& [name, value] : spins)
                widgetNamed<QSpinBox>(dialog, QLatin1String(name)).setValue(value);
            widgetNamed<QRadioButton>(dialog, QLatin1String(choice)).setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
        });
        window->dispatch(QLatin1String(id), QLatin1String(id));
        window->modalRunner.setScript({});
    }

    void cursorTo(int track, int bar)
    {
        window->scorePage->selectionActive = false;
        window->selectTrack(track);
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = 0;
        window->syncViewsToCursor(false);
    }

    void removeFirstTrack()
    {
        window->scorePage->currentTrack = 0;
        window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Track_Remove"));
    }

    // Saves through the window, as File > Save As does once a name is chosen, and reads the file back. Nothing is
    // left between beats, so the save asks no question.
    tesk::Score savedAndReadBack(const QString& name)
    {
        const QString path = folder.filePath(name);
        QStringList asked;
        window->modalRunner.setScript([&](QDialog& dialog) {
            asked << dialog.objectName();
            dialog.reject();
        });
        window->saveTo(path);
        EXPECT_TRUE(pumpEventsUntil([&] { return !window->saving; }));
        window->modalRunner.setScript({});
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
        return tesk::Score(tesk::gp::readFile(path));
    }
};

TEST_F(SongTempoWindow, RemovingTheTrackThatCarriesTheTempoKeepsTheSongsTempo)
{
    const struct {
        const char* name;
        std::vector<const char*> commands;
    } ways[] = {
        {"removed where it is", {"Track_Remove"}},
        {"moved down first and removed there", {"Track_MoveDown", "Track_Remove"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        open("gp5/canon.gp5");
        ASSERT_EQ(window->score->tracks.size(), 9u);
        const Json before = window->score->document;
        const Tempos expected = ticksOf(before, canonTempos);
        ASSERT_EQ(tempos(QStringLiteral("before.mid")), expected);
        EXPECT_EQ(totalTime(), "05:24");

        window->scorePage->currentTrack = 0;
        for (const char* command : way.commands)
            window->dispatch(QLatin1String(command), QLatin1String(command));
        ASSERT_EQ(window->score->tracks.size(), 8u);
        EXPECT_EQ(window->score->document["song"]["tracks"][0]["name"], "Low Bassy Sound");
        EXPECT_EQ(totalTime(), "05:24");
        EXPECT_EQ(tempos(QStringLiteral("after.mid")), expected);

        // Saved as it is: no question, no refusal, and the file holds every tempo at its time.
        const tesk::Score reread = savedAndReadBack(QStringLiteral("without-guitar-player.gp5"));
        EXPECT_EQ(exportedTempos(reread, folder.filePath(QStringLiteral("reread.mid"))), expected);

        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        if (way.commands.size() > 1)
            window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document["song"]["tracks"], before["song"]["tracks"]);
        EXPECT_EQ(totalTime(), "05:24");
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// A player cuts the band score down to the part they practise: the first track eight times over, until only
// Percussion is left. Each removal hands on again what the one before handed on, and the last tracks have bars with
// no beat where a tempo changes; the song keeps every tempo at its time, its 05:24, and saves and reads back so.
TEST_F(SongTempoWindow, CanonCutDownToItsPercussionKeepsEveryTempoThroughEachRemovalAndTheSave)
{
    open("gp5/canon.gp5");
    const Json before = window->score->document;
    const Tempos expected = ticksOf(before, canonTempos);
    ASSERT_EQ(tempos(QStringLiteral("before.mid")), expected);
    const double seconds = playingSeconds(folder.filePath(QStringLiteral("before.mid")));
    for (int removal = 1; removal <= 8; ++removal) {
        SCOPED_TRACE(removal);
        removeFirstTrack();
        ASSERT_EQ(window->score->tracks.size(), std::size_t(9 - removal));
        EXPECT_EQ(tempos(QStringLiteral("removed.mid")), expected);
        EXPECT_EQ(totalTime(), "05:24");
    }
    EXPECT_EQ(window->score->document["song"]["tracks"][0]["name"], "Percussion");

    const tesk::Score reread = savedAndReadBack(QStringLiteral("percussion.gp5"));
    const QString rereadMidi = folder.filePath(QStringLiteral("reread.mid"));
    EXPECT_EQ(exportedTempos(reread, rereadMidi), expected);
    EXPECT_NEAR(playingSeconds(rereadMidi), seconds, 0.010);

    for (int undo = 0; undo < 8; ++undo)
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document["song"]["tracks"], before["song"]["tracks"]);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// canon.gp5 down to its fourth track, "Second Guitar", whose bar 53 holds nothing but an empty beat where the 215
// and the 200 of beats 2 and 3 stand on the first track: the rests that give them beats replace the empty beat, so
// the part saves as .gp5 and reads back as it was written.
TEST_F(SongTempoWindow, CanonCutDownToItsSecondGuitarSavesEveryTempoOnTheRestsOfAnEmptyBar)
{
    open("gp5/canon.gp5");
    const Json before = window->score->document;
    const Tempos expected = ticksOf(before, canonTempos);
    ASSERT_EQ(before["song"]["tracks"][3]["name"], "Second Guitar");
    for (int removal = 1; removal <= 8; ++removal) {
        window->scorePage->currentTrack = removal <= 3 ? 0 : 1;
        window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Track_Remove"));
    }
    ASSERT_EQ(window->score->document["song"]["tracks"].size(), 1u);
    EXPECT_EQ(window->score->document["song"]["tracks"][0]["name"], "Second Guitar");
    EXPECT_EQ(tempos(QStringLiteral("removed.mid")), expected);

    const tesk::Score reread = savedAndReadBack(QStringLiteral("second guitar.gp5"));
    EXPECT_EQ(exportedTempos(reread, folder.filePath(QStringLiteral("reread.mid"))), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// full-song.gp5 down to its last track "Jukka", removed one after another, then saved as that part alone.
TEST_F(SongTempoWindow, FullSongCutDownToItsLastTrackKeepsItsSevenTemposAndSaves)
{
    open("gp5/full-song.gp5");
    const Tempos expected = ticksOf(window->score->document, fullSongTempos);
    ASSERT_EQ(tempos(QStringLiteral("before.mid")), expected);
    EXPECT_EQ(totalTime(), "04:06");
    for (int removal = 1; removal <= 10; ++removal) {
        SCOPED_TRACE(removal);
        removeFirstTrack();
        EXPECT_EQ(tempos(QStringLiteral("removed.mid")), expected);
        EXPECT_EQ(totalTime(), "04:06");
    }
    ASSERT_EQ(window->score->document["song"]["tracks"].size(), 1u);
    EXPECT_EQ(window->score->document["song"]["tracks"][0]["name"], "Jukka");
    const tesk::Score reread = savedAndReadBack(QStringLiteral("jukka.gp5"));
    EXPECT_EQ(exportedTempos(reread, folder.filePath(QStringLiteral("reread.mid"))), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// Clearing bars 86-90 of full-song.gp5's first track, which carries the song's tempo, or bars 10-90 of every track:
// the notes go, the seven tempo changes and the 04:06 stay, and one Undo gives the notes back.
TEST_F(SongTempoWindow, ClearingBarsLeavesTheSongsTempoWhereItWas)
{
    const struct {
        const char* name;
        int first;
        int last;
        const char* scope;
    } clears[] = {
        {"bars 86 to 90 of the current track", 86, 90, "CurrentTrackOnly"},
        {"bars 10 to 90 of all tracks", 10, 90, "AllTracks"},
    };
    for (const auto& clear : clears) {
        SCOPED_TRACE(clear.name);
        open("gp5/full-song.gp5");
        const Json before = window->score->document;
        const Tempos expected = ticksOf(before, fullSongTempos);
        cursorTo(0, clear.first - 1);
        runBarDialog("Bar_Clear", {{"LastBar", clear.last}, {"FirstBar", clear.first}}, clear.scope);
        ASSERT_EQ(window->undoStack.entries.size(), 1u);
        const Json& measures = window->score->document["song"]["tracks"][0]["measures"];
        for (int bar = clear.first - 1; bar < clear.last; ++bar)
            for (const Json& voice : measures[std::size_t(bar)]["voices"])
                for (const Json& beat : voice["beats"])
                    EXPECT_TRUE(beat["notes"].empty()) << "bar " << bar + 1;
        EXPECT_EQ(tempos(QStringLiteral("cleared.mid")), expected);
        EXPECT_EQ(totalTime(), "04:06");
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document["song"], before["song"]);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// canon.gp5's bars 142-144 (100, 99 on beat 3 of bar 143, 98) copied from all tracks and inserted before bar 20,
// where the song plays at 200: the three bars play at their own tempos and bar 23, which was bar 20, at 200 again.
// The song grows by those three bars alone: 2.4 s, 1.2 + 60 / 99 x 2 s and 240 / 98 s.
TEST_F(SongTempoWindow, BarsPastedWithTheirOwnTempoGiveBackTheTempoWhereTheyWerePut)
{
    open("gp5/canon.gp5");
    const Json before = window->score->document;
    ASSERT_EQ(tempos(QStringLiteral("before.mid")), ticksOf(before, canonTempos));
    const double seconds = playingSeconds(folder.filePath(QStringLiteral("before.mid")));
    cursorTo(0, 141);
    runBarDialog("Edit_Copy", {{"LastBar", 144}, {"FirstBar", 142}}, "AllTracks");
    cursorTo(0, 19);
    runBarDialog("Edit_Paste", {}, "PasteBeforeSelection");
    ASSERT_EQ(window->score->barCount, int(before["song"]["measureHeaders"].size()) + 3);

    std::vector<TempoMark> expected;
    for (TempoMark mark : canonTempos) {
        if (mark.bar >= 20)
            mark.bar += 3;
        expected.push_back(mark);
    }
    expected.insert(expected.begin() + 2, {{20, 0, 100}, {21, 1920, 99}, {22, 0, 98}, {23, 0, 200}});
    const QString pasted = folder.filePath(QStringLiteral("pasted.mid"));
    EXPECT_EQ(exportedTempos(*window->score, pasted), ticksOf(window->score->document, expected));
    EXPECT_NEAR(playingSeconds(pasted), seconds + 2.4 + 1.2 + 120.0 / 99 + 240.0 / 98, 0.010);
    EXPECT_EQ(totalTime(), "05:31");

    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document["song"], before["song"]);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// Bar > Delete Bar on canon.gp5's bar 17, the first at 200: bars 18-52 still play at 200 and the song is 1.2 s (four
// beats at 200) shorter; Edit > Cut of bars 16-18 likewise, 8 / 3 s (bar 16 at 90) and 2.4 s shorter; cut bars 16-18
// inserted before the old bar 33 play there at 200, the tempo in force, and the old bars 33-52 keep their 200. Undo
// gives everything back.
TEST_F(SongTempoWindow, DeletingOrCuttingBarsKeepsTheTempoOfEveryBarAfterThem)
{
    open("gp5/canon.gp5");
    const Json before = window->score->document;
    ASSERT_EQ(tempos(QStringLiteral("before.mid")), ticksOf(before, canonTempos));
    const double seconds = playingSeconds(folder.filePath(QStringLiteral("before.mid")));
    const auto shifted = [](int from, int by) {
        std::vector<TempoMark> marks;
        for (TempoMark mark : canonTempos) {
            if (mark.bar >= from)
                mark.bar -= by;
            marks.push_back(mark);
        }
        return marks;
    };

    cursorTo(0, 16);
    window->dispatch(QStringLiteral("Bar_Delete"), QStringLiteral("Bar_Delete"));
    ASSERT_EQ(window->score->barCount, 223);
    const QString deleted = folder.filePath(QStringLiteral("deleted.mid"));
    EXPECT_EQ(exportedTempos(*window->score, deleted), ticksOf(window->score->document, shifted(18, 1)));
    EXPECT_NEAR(playingSeconds(deleted), seconds - 1.2, 0.010);
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document["song"], before["song"]);

    cursorTo(0, 15);
    runBarDialog("Edit_Cut", {{"LastBar", 18}, {"FirstBar", 16}}, "AllTracks");
    ASSERT_EQ(window->score->barCount, 221);
    std::vector<TempoMark> cut = shifted(19, 3);
    cut[1] = {16, 0, 200};
    const QString cutFile = folder.filePath(QStringLiteral("cut.mid"));
    EXPECT_EQ(exportedTempos(*window->score, cutFile), ticksOf(window->score->document, cut));
    EXPECT_NEAR(playingSeconds(cutFile), seconds - 8.0 / 3 - 2.4, 0.010);

    cursorTo(0, 29);
    runBarDialog("Edit_Paste", {}, "PasteBeforeSelection");
    ASSERT_EQ(window->score->barCount, 224);
    std::vector<TempoMark> moved = shifted(19, 3);
    moved[1] = {16, 0, 200};
    for (TempoMark& mark : moved)
        if (mark.bar >= 30)
            mark.bar += 3;
    const QString movedFile = folder.filePath(QStringLiteral("moved.mid"));
    EXPECT_EQ(exportedTempos(*window->score, movedFile), ticksOf(window->score->document, moved));
    EXPECT_NEAR(playingSeconds(movedFile), seconds - 8.0 / 3 + 1.2, 0.010) << "only bar 16 plays faster";

    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document["song"], before["song"]);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// The instrument, volume (controller 7) and pan (controller 10) each note of the export is played with, as mido
// reads the channel messages before it: [{"track", "tick", "pitch", "program", "volume", "pan"}].
constexpr const char* midoNoteMix = R"(
import sys, json, mido
midi = mido.MidiFile(sys.argv[1])
events = []
for index, track in enumerate(midi.tracks):
    tick = 0
    for message in track:
        tick += message.time
        events.append((tick, 0 if message.type != "note_on" else 1, index, message))
events.sort(key=lambda e: (e[0], e[1]))
state = {}
notes = []
for tick, _, index, message in events:
    if not hasattr(message, "channel"):
        continue
    channel = state.setdefault(message.channel, {"program": None, "volume": None, "pan": None})
    if message.type == "program_change":
        channel["program"] = message.program
    elif message.type == "control_change" and message.control in (7, 10):
        channel["volume" if message.control == 7 else "pan"] = message.value
    elif message.type == "note_on" and message.velocity > 0:
        notes.append(dict(channel, track=index, tick=tick, pitch=message.note))
print(json.dumps(notes))
)";

// Clear Bars 50-55 and 137-150 on every track of canon.gp5: the Harmonizer keeps the instrument 29 its bar 53 sets
// (in bar 61, where it plays again, at the volume 10 of its own bar 61), and the clean guitar the volume 11 and
// instrument 27 of its bar 148, so that every note after the cleared bars plays with the instrument, volume and pan
// it had.
TEST_F(SongTempoWindow, ClearingBarsKeepsWhatEachTrackSetForItselfInTheMixTable)
{
    const struct {
        int first;
        int last;
        int track;       // the track whose change the clear took away, from 0
        int heardAt;     // a bar (from 1) after the cleared ones where it plays
        int program;
        int volume;      // controller value, 8 per step of the Mix Table
    } clears[] = {
        {50, 55, 5, 61, 29, 80},
        {137, 150, 6, 151, 27, 88},
    };
    for (const auto& clear : clears) {
        SCOPED_TRACE(clear.first);
        open("gp5/canon.gp5");
        const Json before = window->score->document;
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions.resize(window->score->tracks.size());
        choices.includedTracks.assign(window->score->tracks.size(), true);
        const QString beforeFile = folder.filePath(QStringLiteral("unclear.mid"));
        tesk::midiExport::exportMidiFile(*window->score, choices, beforeFile);
        cursorTo(0, clear.first - 1);
        runBarDialog("Bar_Clear", {{"LastBar", clear.last}, {"FirstBar", clear.first}}, "AllTracks");
        ASSERT_EQ(window->undoStack.entries.size(), 1u);
        const QString afterFile = folder.filePath(QStringLiteral("cleared.mid"));
        tesk::midiExport::exportMidiFile(*window->score, choices, afterFile);

        // The file's ticks from the score's: the first bar starts at 960, and a quarter is the file's own division.
        const Json midi = readWithMido(afterFile);
        const long long perQuarter = midi["ticks_per_beat"].get<long long>();
        const Json& headers = before["song"]["measureHeaders"];
        const auto fileTick = [&](int bar) {
            return (headers[std::size_t(bar)]["start"].get<long long>() - 960) * perQuarter / 960;
        };
        const long long clearedEnd = fileTick(clear.last);
        const long long heard = fileTick(clear.heardAt - 1);
        const long long heardEnd = fileTick(clear.heardAt);
        const auto later = [&](const QString& path) {
            std::vector<Json> notes;
            for (const Json& note : runMidoScript(QString::fromUtf8(midoNoteMix), path))
                if (note["tick"].get<long long>() >= clearedEnd)
                    notes.push_back(note);
            return notes;
        };
        const std::vector<Json> kept = later(afterFile);
        EXPECT_EQ(kept, later(beforeFile)) << "every later note with its instrument, volume and pan";
        int checked = 0;
        const std::string name = before["song"]["tracks"][std::size_t(clear.track)]["name"];
        for (const Json& note : kept) {
            const long long tick = note["tick"].get<long long>();
            if (tick < heard || tick >= heardEnd || midi["tracks"][note["track"].get<std::size_t>()]["name"] != name)
                continue;
            EXPECT_EQ(note["program"], clear.program);
            EXPECT_EQ(note["volume"], clear.volume);
            EXPECT_EQ(note["pan"], 64);
            ++checked;
        }
        EXPECT_GT(checked, 0) << name << " plays in bar " << clear.heardAt;
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document["song"], before["song"]);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}


// canon.gp5's bars deleted, cut, or pasted over or before others, through the menus: every note after them plays
// with the instrument, volume and pan it had, and one Undo gives everything back. What the score sets: the Harmonizer
// instrument 29 and volume 14 at bar 53, volume 10 at bar 61, instrument 30 and volume 14 at bar 123; the clean
// guitar, on its channel's instrument 27 and volume 10 until then, volume 11 at bar 148.
TEST_F(SongTempoWindow, BarEditsKeepWhatEachTrackSetForItselfInTheMixTable)
{
    struct Heard {
        const char* track;
        int bar;      // from 1, as numbered before the edit
        int program;
        int volume;   // controller value, 8 per step of the Mix Table
    };
    const struct {
        const char* name;
        std::function<void()> edit;
        int resumed;    // the first bar (from 1) after the edited ones, as numbered before the edit
        int resumedAt;  // and after it
        std::vector<Heard> heard;
    } edits[] = {
        {"bars 50-55 cut",
         [this] {
             cursorTo(0, 49);
             runBarDialog("Edit_Cut", {{"LastBar", 55}, {"FirstBar", 50}}, "AllTracks");
         },
         56, 50, {{"Harmonizer", 61, 29, 80}, {"Harmonizer", 67, 29, 112}}},
        {"bar 53 deleted",
         [this] {
             cursorTo(0, 52);
             window->dispatch(QStringLiteral("Bar_Delete"), QStringLiteral("Bar_Delete"));
         },
         54, 53, {{"Harmonizer", 54, 29, 112}, {"Harmonizer", 61, 29, 80}}},
        {"bars 137-150 cut",
         [this] {
             cursorTo(0, 136);
             runBarDialog("Edit_Cut", {{"LastBar", 150}, {"FirstBar", 137}}, "AllTracks");
         },
         151, 137, {{"The clean guitar", 151, 27, 88}, {"The clean guitar", 160, 27, 88}}},
        {"bars 100-101 pasted over bars 53-54",
         [this] {
             cursorTo(0, 99);
             runBarDialog("Edit_Copy", {{"LastBar", 101}, {"FirstBar", 100}}, "AllTracks");
             cursorTo(0, 52);
             runBarDialog("Edit_Paste", {}, "PasteAtSelection");
         },
         55, 55, {{"Harmonizer", 61, 29, 80}}},
        {"bars 50-55 pasted before bar 130",
         [this] {
             cursorTo(0, 49);
             runBarDialog("Edit_Copy", {{"LastBar", 55}, {"FirstBar", 50}}, "AllTracks");
             cursorTo(0, 129);
             runBarDialog("Edit_Paste", {}, "PasteBeforeSelection");
         },
         130, 136, {{"Harmonizer", 130, 30, 112}, {"Harmonizer", 138, 30, 112}}},
    };
    tesk::midiExport::ExportChoices choices;
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        open("gp5/canon.gp5");
        const Json before = window->score->document;
        choices.trackOptions.resize(window->score->tracks.size());
        choices.includedTracks.assign(window->score->tracks.size(), true);
        const QString beforeFile = folder.filePath(QStringLiteral("before.mid"));
        tesk::midiExport::exportMidiFile(*window->score, choices, beforeFile);
        const std::size_t undoSteps = window->undoStack.entries.size();
        edit.edit();
        ASSERT_EQ(window->undoStack.entries.size(), undoSteps + 1);
        const QString afterFile = folder.filePath(QStringLiteral("after.mid"));
        tesk::midiExport::exportMidiFile(*window->score, choices, afterFile);

        // The file's ticks from the score's: the first bar starts at 960, and a quarter is the file's own division.
        const Json midi = readWithMido(afterFile);
        const long long perQuarter = midi["ticks_per_beat"].get<long long>();
        const auto fileTick = [&](const Json& document, int bar) {
            return (document["song"]["measureHeaders"][std::size_t(bar - 1)]["start"].get<long long>() - 960)
                   * perQuarter / 960;
        };
        const long long resumed = fileTick(before, edit.resumed);
        const long long shift = fileTick(window->score->document, edit.resumedAt) - resumed;
        // The notes from the bar after the edited ones on, each at its tick as numbered before the edit.
        const auto later = [&](const QString& path, long long moved) {
            std::vector<Json> notes;
            for (Json note : runMidoScript(QString::fromUtf8(midoNoteMix), path)) {
                note["tick"] = note["tick"].get<long long>() - moved;
                if (note["tick"].get<long long>() >= resumed)
                    notes.push_back(note);
            }
            return notes;
        };
        const std::vector<Json> kept = later(afterFile, shift);
        EXPECT_EQ(kept, later(beforeFile, 0)) << "every later note with its instrument, volume and pan";
        for (const Heard& heard : edit.heard) {
            SCOPED_TRACE(std::string(heard.track) + " in bar " + std::to_string(heard.bar));
            int checked = 0;
            for (const Json& note : kept) {
                const long long tick = note["tick"].get<long long>();
                if (tick < fileTick(before, heard.bar) || tick >= fileTick(before, heard.bar + 1)
                    || midi["tracks"][note["track"].get<std::size_t>()]["name"] != heard.track)
                    continue;
                EXPECT_EQ(note["program"], heard.program);
                EXPECT_EQ(note["volume"], heard.volume);
                EXPECT_EQ(note["pan"], 64);
                ++checked;
            }
            EXPECT_GT(checked, 0);
        }
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document["song"], before["song"]);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

}
