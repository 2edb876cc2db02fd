// A score whose first track "Tempo" holds only rests and changes the tempo inside the beats of three guitar tracks
// that no cut keeps as they play (palm-muted, staccato, dead, graced or strummed whole notes, swung eighths): Track
// ▸ Remove Track on "Tempo" keeps every change at its time inside those beats, beside a tempo or a level the guitar's
// beat sets itself, without a question. The .gp5 save then asks where they go, saying beforehand how many of them
// keep their time, move or are left out, what each beat start they move to then plays and instead of what, and how
// long the song then plays; with either answer it writes a file that reads back with every note, and python3-mido,
// reading the exports, hears what the question said: each bar's tempo from the beat start it names, and the song's
// length to the tenth of a second it states. A save that writes nothing leaves the score and its undo history as
// they were.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/off_beat_changes.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "tests/window/off_beat_answers.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "view/tempo_marks.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

Json enumOf(const char* name, int value)
{
    return Json{{"$enum", name}, {"value", value}};
}

Json volumeItem(int value, bool allTracks)
{
    Json item = kind("MixTableItem");
    item["value"] = value;
    item["allTracks"] = allTracks;
    return item;
}

// The beats of one guitar bar, the first carrying what the case gives it.
struct GuitarBar {
    const char* name;
    std::function<std::vector<Json>()> beats;
    bool swung = false;
};

Json wholeNote(const std::function<void(Json& beat)>& effect)
{
    Json whole = beat(duration(1), {note(2, 5)});
    effect(whole);
    return whole;
}

std::vector<GuitarBar> guitarBars()
{
    const auto noteEffect = [](const char* key, Json value) {
        return [key, value] { return std::vector<Json>{wholeNote([&](Json& b) { b["notes"][0]["effect"][key] = value; })}; };
    };
    Json grace = kind("GraceEffect");
    grace["fret"] = 3;
    grace["duration"] = 16;
    return {
        {"palm-muted whole notes", noteEffect("palmMute", true)},
        {"staccato whole notes", noteEffect("staccato", true)},
        {"dead whole notes", [] { return std::vector<Json>{wholeNote([](Json& b) { b["notes"][0]["type"]["value"] = 3; })}; }},
        {"graced whole notes", noteEffect("grace", grace)},
        {"strummed whole chords",
         [] {
             return std::vector<Json>{wholeNote([](Json& b) {
                 b["notes"].push_back(note(3, 4));
                 b["effect"]["stroke"] =
                     Json{{"$type", "BeatStroke"}, {"direction", enumOf("BeatStrokeDirection", 2)}, {"value", 16}};
             })};
         }},
        {"swung eighths", [] { return std::vector<Json>(8, beat(duration(8), {note(2, 5)})); }, true},
    };
}

// What the first guitar's beat on every beat 1 sets itself.
struct OwnChange {
    const char* name;
    Json change;
};

// Three guitars over `bars` bars, after a first track "Tempo" of sixteenth rests that changes the tempo on beat 1,
// a sixteenth after it and a sixteenth after beats 2, 3 and 4, the one after beat 3 with every track's volume: all
// but the first inside the guitars' beats. Each track plays on a channel of its own.
Json tempoTrackOver(const GuitarBar& guitar, const Json& own, int bars)
{
    ScoreBuilder builder;
    builder.track().track().track();
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        if (guitar.swung)
            builder.lastHeader()["tripletFeel"]["value"] = 1;
        builder.onTrack(0);
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
            Json each = rest(duration(16));
            if (sixteenth == 0 || sixteenth % 4 == 1) {
                Json change = tempoChange(80 + 20 * bar + sixteenth);
                if (sixteenth == 9)
                    change["volume"] = volumeItem(12 + bar, true);
                each["effect"]["mixTableChange"] = change;
            }
            builder.beat(each);
        }
        for (int track = 1; track <= 3; ++track) {
            builder.onTrack(std::size_t(track));
            std::vector<Json> beats = guitar.beats();
            if (track == 1 && !own.is_null())
                beats.front()["effect"]["mixTableChange"] = own;
            for (Json& each : beats)
                builder.beat(std::move(each));
        }
    }
    Json document = builder.take();
    Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        tracks[t]["name"] = t == 0 ? std::string("Tempo") : "Guitar " + std::to_string(t);
        tracks[t]["number"] = int(t) + 1;
        tracks[t]["channel"]["channel"] = int(t);
        tracks[t]["channel"]["effectChannel"] = int(t);
    }
    return document;
}

// The value each list of [.., tick, value] rows holds just before the tick, rows of one channel only where one is
// given.
double valueBefore(const Json& rows, long long tick, int channel = -1)
{
    double value = -1;
    for (const Json& row : rows) {
        const std::size_t at = row.size() - 2;
        if (channel >= 0 && row[0] != channel)
            continue;
        if (row[at].get<long long>() < tick)
            value = row[at + 1].get<double>();
    }
    return value;
}

// The value the rows hold at the tick: the last row at or before it, of one channel only where one is given.
double valueAt(const Json& rows, long long tick, int channel = -1)
{
    double value = -1;
    for (const Json& row : rows) {
        const std::size_t at = row.size() - 2;
        if ((channel < 0 || row[0] == channel) && row[at].get<long long>() <= tick)
            value = row[at + 1].get<double>();
    }
    return value;
}

// A playing time as the question writes it, "00:16.5", "00:09.19" or "03:12", in seconds, and how many decimals it
// gives.
struct Clock {
    double seconds = 0;
    int decimals = 0;
};

Clock clockOf(const QString& text)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+):(\\d\\d)(\\.\\d\\d?)?$")).match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    return {match.captured(1).toInt() * 60 + match.captured(2).toDouble() + match.captured(3).toDouble(),
            std::max(0, int(match.captured(3).size()) - 1)};
}

// Whether a file playing `seconds` is told right by the clock: to the nearest tenth or hundredth, or in whole
// seconds as a clock counts them. The exports round each tempo to a microsecond per quarter, far below either.
void expectTells(const Clock& clock, double seconds, const std::string& what)
{
    if (clock.decimals > 0)
        EXPECT_NEAR(clock.seconds, seconds, 0.5 * std::pow(10.0, -clock.decimals) + 1e-4) << what;
    else
        EXPECT_TRUE(clock.seconds <= seconds && seconds < clock.seconds + 1) << what << ": " << seconds;
}

// The part of the question or of its details that tells what the answer does: "Either way, ..." where both do the
// same.
QString answerPart(const QString& text, const QString& answer, const QString& either)
{
    const QString start = text.contains(either) ? either : QStringLiteral("\n\n") + answer;
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), from + 2);
    return text.mid(from + 2, end < 0 ? -1 : end - from - 2);
}

// Checks what the question says of one answer against the file that answer wrote and the export of the score
// before the save, both as mido hears them: the counts add up to the changes listed, the song's two lengths are
// those of the files and never the same text as a difference, and each beat start the details name plays, from
// there, the tempo they say instead of the tempo the score played there before.
void expectToldAsWritten(const QString& question, const QString& details, const char* answer, const Json& before,
                         const Json& after)
{
    const QString told = answerPart(question, QString::fromLatin1(answer), QStringLiteral("\n\nEither way, "));
    ASSERT_FALSE(told.isEmpty()) << question.toStdString();
    const int listed =
        QRegularExpression(QStringLiteral("^This score holds (\\d+) ")).match(question).captured(1).toInt();
    int counted = 0;
    const QString counts = told.section(QLatin1Char('\n'), 0, 0);
    QRegularExpressionMatchIterator parts =
        QRegularExpression(QStringLiteral("(it|both|all \\d+|\\d+) (keeps?|moves?|is|are) ")).globalMatch(counts);
    while (parts.hasNext()) {
        const QString number = parts.next().captured(1);
        counted += number == QLatin1String("it")     ? 1
                   : number == QLatin1String("both") ? 2
                                                     : number.section(QLatin1Char(' '), -1).toInt();
    }
    EXPECT_EQ(counted, listed) << "kept, moved and left out add up to the changes listed: " << counts.toStdString();

    const QRegularExpressionMatch length =
        QRegularExpression(QStringLiteral("The song then plays (?:as long as before \\(([0-9:.]+)\\)|.* (?:shorter|"
                                          "longer) \\(([0-9:.]+) instead of ([0-9:.]+)\\))\\.$"))
            .match(told);
    ASSERT_TRUE(length.hasMatch()) << told.toStdString();
    const double playedBefore = before["seconds"].get<double>();
    const double playedAfter = after["seconds"].get<double>();
    if (!length.captured(1).isEmpty()) {
        expectTells(clockOf(length.captured(1)), playedBefore, "as long as before");
        expectTells(clockOf(length.captured(1)), playedAfter, "as long as before");
    } else {
        EXPECT_NE(length.captured(2), length.captured(3)) << "a difference between two times told alike";
        expectTells(clockOf(length.captured(2)), playedAfter, "the length the file plays");
        expectTells(clockOf(length.captured(3)), playedBefore, "the length the score played");
        EXPECT_EQ(told.contains(QStringLiteral(" shorter (")), playedAfter < playedBefore) << told.toStdString();
    }

    const long long perQuarter = after["ticks"].get<long long>();
    const QRegularExpression beatStart(
        QStringLiteral("^- bar (\\d+) plays (.*) from beat (\\d+)(?: instead of (.*))?$"));
    const QRegularExpression tempo(QStringLiteral("(?:^|, | and )tempo (\\d+)"));
    int starts = 0;
    for (const QString& line : answerPart(details, QString::fromLatin1(answer), QStringLiteral("\n\nEither way:"))
                                   .split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = beatStart.match(line);
        if (!match.hasMatch())
            continue;
        ++starts;
        // 4/4 bars; the exports start at the first bar.
        const long long tick =
            (4 * (match.captured(1).toLongLong() - 1) + match.captured(3).toLongLong() - 1) * perQuarter;
        const QRegularExpressionMatch plays = tempo.match(match.captured(2));
        if (plays.hasMatch()) {
            EXPECT_EQ(valueAt(after["tempos"], tick), plays.captured(1).toDouble()) << line.toStdString();
        }
        const QRegularExpressionMatch instead = tempo.match(match.captured(4));
        if (instead.hasMatch()) {
            EXPECT_EQ(valueAt(before["tempos"], tick), instead.captured(1).toDouble()) << line.toStdString();
        }
    }
    EXPECT_EQ(starts > 0, counts.contains(QStringLiteral("to an earlier beat start"))) << details.toStdString();
}

struct OffBeatSave : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override { window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages); }

    void install(const Json& document)
    {
        window->commitDocument(QStringLiteral("Score"), document, tesk::editing::Selection{0, 0, 0, 0, 1});
        ASSERT_EQ(window->score->document["song"]["tracks"].size(), document["song"]["tracks"].size());
    }

    // Track ▸ Remove Track on the first track, which asks nothing.
    void removeTempoTrack()
    {
        QStringList asked;
        window->modalRunner.setScript([&](QDialog& dialog) {
            asked << dialog.objectName();
            dialog.reject();
        });
        window->scorePage->currentTrack = 0;
        window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Track_Remove"));
        window->modalRunner.setScript({});
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
    }

    // The song without the version its last save wrote: what an edit changes.
    Json song() const
    {
        Json kept = window->score->document["song"];
        kept.erase("versionTuple");
        return kept;
    }

    // Exports the score as the removal left it, then saves it with each answer in turn, undoing the save after
    // each: the file read back and the score before, as mido hears them, play `after` and `before` seconds (worked
    // out by hand), the question tells what they play, and `check` looks at the question, its details and both.
    using AnswerCheck = std::function<void(const char* answer, const QString& question, const QString& details,
                                           const Json& heard, const Json& unsaved)>;
    void saveWithEachAnswer(const QString& name, double before, double after, const AnswerCheck& check);
};

constexpr const char* answers[] = {"Give Each a Beat", "Move to Beat Starts"};

void OffBeatSave::saveWithEachAnswer(const QString& name, double before, double after, const AnswerCheck& check)
{
    const QString removed = folder.filePath(name + QStringLiteral("-removed.mid"));
    exportEveryTrack(*window->score, removed);
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const QString path = folder.filePath(name + QStringLiteral(".gp5"));
        const QString midi = folder.filePath(name + QStringLiteral(".mid"));
        QString details;
        const QString question = saveAnswering(*window, path, answer, &details);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        exportEveryTrack(tesk::Score(tesk::gp::readFile(path)), midi);
        const Json files = runMidoScript(QString::fromUtf8(midoMixHeard), midi, {removed});
        const Json& heard = files.at(midi.toStdString());
        const Json& unsaved = files.at(removed.toStdString());
        EXPECT_NEAR(heard["seconds"].get<double>(), after, 0.001) << "the file plays as the musician counts it";
        EXPECT_NEAR(unsaved["seconds"].get<double>(), before, 0.001);
        expectToldAsWritten(question, details, answer, unsaved, heard);
        check(answer, question, details, heard, unsaved);
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    }
}

// Three guitars of palm-muted whole notes under a first track "Tempo" of rests, `bars` bars of 4/4, whose rests
// (`perBar` to a bar) carry what `change` gives them (null for none). Each track plays on a channel of its own.
Json tempoTrackOverPalmMutedNotes(int bars, int perBar, const std::function<Json(int bar, int rest)>& change)
{
    ScoreBuilder builder;
    builder.track().track().track();
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar().onTrack(0);
        for (int index = 0; index < perBar; ++index) {
            Json each = rest(duration(perBar));
            if (Json made = change(bar, index); !made.is_null())
                each["effect"]["mixTableChange"] = std::move(made);
            builder.beat(each);
        }
        for (std::size_t track = 1; track <= 3; ++track)
            builder.onTrack(track).beat(wholeNote([](Json& b) { b["notes"][0]["effect"]["palmMute"] = true; }));
    }
    Json document = builder.take();
    for (std::size_t t = 0; t < 4; ++t) {
        document["song"]["tracks"][t]["name"] = t == 0 ? std::string("Tempo") : "Guitar " + std::to_string(t);
        document["song"]["tracks"][t]["number"] = int(t) + 1;
        document["song"]["tracks"][t]["channel"]["channel"] = int(t);
        document["song"]["tracks"][t]["channel"]["effectChannel"] = int(t);
    }
    return document;
}

TEST_F(OffBeatSave, EveryScoreKeepingChangesInsideBeatsAfterARemovalSavesWithEitherAnswerAsTheQuestionSays)
{
    const OwnChange owns[] = {{"a tempo of its own", tempoChange(150)},
                              {"a volume of its own", [] {
                                   Json change = kind("MixTableChange");
                                   change["volume"] = volumeItem(10, false);
                                   return change;
                               }()}};
    struct Saved {
        std::string name;
        const char* answer;
        QString question;
        QString details;
        QString before;  // the score as the removal left it, exported
        QString after;   // the saved file read back, exported
        int bars = 2;
    };
    std::vector<Saved> saved;
    for (const GuitarBar& guitar : guitarBars())
        for (const OwnChange& own : owns)
            for (const char* answer : answers) {
                const std::string name = std::string(guitar.name) + ", " + own.name + ", " + answer;
                SCOPED_TRACE(name);
                install(tempoTrackOver(guitar, own.change, 2));
                removeTempoTrack();
                ASSERT_EQ(window->score->tracks.size(), 3u);
                ASSERT_FALSE(tesk::editing::offBeatChanges(window->score->document).empty())
                    << "the removal keeps changes inside beats";
                const QString stem = folder.filePath(QString::number(saved.size()));
                exportEveryTrack(*window->score, stem + QStringLiteral("-before.mid"));
                const Json removed = song();
                const int index = window->undoStack.index;
                const std::size_t steps = window->undoStack.entries.size();

                QString details;
                const QString question = saveAnswering(*window, stem + QStringLiteral(".gp5"), answer, &details);
                EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
                messages.clear();
                ASSERT_TRUE(QFile::exists(stem + QStringLiteral(".gp5"))) << question.toStdString();
                // The change on the and of beat 3 sets every track's volume beside its tempo: no tempo change.
                EXPECT_TRUE(question.contains(QStringLiteral(" mix-table changes between beats,")))
                    << question.toStdString();
                EXPECT_TRUE(tesk::editing::offBeatChanges(window->score->document).empty());
                EXPECT_EQ(window->undoStack.index, index + 1) << "placing the changes is one undo step";
                EXPECT_EQ(window->undoStack.entries.size(), steps + 1);
                EXPECT_EQ(window->undoStack.cleanIndex, window->undoStack.index);
                exportEveryTrack(tesk::Score(tesk::gp::readFile(stem + QStringLiteral(".gp5"))),
                                 stem + QStringLiteral("-after.mid"));
                window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
                EXPECT_EQ(song()["tracks"], removed["tracks"]);
                saved.push_back({name, answer, question, details, stem + QStringLiteral("-before.mid"),
                                 stem + QStringLiteral("-after.mid")});
            }

    QStringList files;
    for (const Saved& each : saved)
        files << each.before << each.after;
    const Json heard = runMidoScript(QString::fromUtf8(midoMixHeard), files.first(), files.mid(1));
    for (const Saved& each : saved) {
        SCOPED_TRACE(each.name);
        const Json& before = heard.at(each.before.toStdString());
        const Json& after = heard.at(each.after.toStdString());
        EXPECT_EQ(after["notes"], before["notes"]) << "every note, struck and held as before";
        ASSERT_FALSE(before["notes"].empty());
        // Where a beat start keeps the later of two changes, what sounds after each beat is as before: at every bar
        // line the tempo and each guitar's volume are those the score had there.
        const long long perBar = 4 * before["ticks"].get<long long>();
        for (long long barLine = perBar; barLine <= each.bars * perBar; barLine += perBar) {
            SCOPED_TRACE("bar line at " + std::to_string(barLine));
            EXPECT_EQ(valueBefore(after["tempos"], barLine), valueBefore(before["tempos"], barLine));
            for (int channel = 1; channel <= 3; ++channel)
                EXPECT_EQ(valueBefore(after["volumes"], barLine, channel),
                          valueBefore(before["volumes"], barLine, channel))
                    << "channel " << channel;
        }
        expectToldAsWritten(each.question, each.details, each.answer, before, after);
    }
}

// The score of the report: "Tempo" changes the tempo on every quarter (100, 101, 102, 103 in bar 1, 104 in bar 2 and
// on), over three guitars of palm-muted whole notes, 8 bars. The three changes after each bar's first beat can have
// no beat at their time: the last of them moves to the bar's first beat, which then plays it instead of the tempo
// it had, and the two before it are left out. The question says so bar by bar, and the song plays as much shorter
// as that makes it; the page then shows one tempo mark a bar, the one each bar plays.
TEST_F(OffBeatSave, TempoOnEveryQuarterOverPalmMutedNotesSavesEachBarAtItsLastTempoAsTheQuestionSays)
{
    constexpr int barCount = 8;
    install(tempoTrackOverPalmMutedNotes(barCount, 4, [](int bar, int quarter) {
        return tempoChange(100 + 4 * bar + quarter);
    }));
    removeTempoTrack();
    const Json removed = song();
    const int index = window->undoStack.index;
    const std::size_t steps = window->undoStack.entries.size();

    // As a musician counts it: 32 quarters at 100, 101, ... 131 before; after, 4 quarters a bar at 103, 107, ... 131.
    double before = 0;
    double after = 0;
    for (int quarter = 0; quarter < 4 * barCount; ++quarter) {
        before += 60.0 / (100 + quarter);
        after += 60.0 / (100 + quarter / 4 * 4 + 3);
    }
    ASSERT_NEAR(before, 16.731, 0.001);
    ASSERT_NEAR(after, 16.512, 0.001);
    const QString told = QStringLiteral("Either way, 8 move to an earlier beat start and 16 are left out:\n"
                                        "- bar 1 plays tempo 103 from beat 1 instead of tempo 100\n"
                                        "- bar 2 plays tempo 107 from beat 1 instead of tempo 104\n"
                                        "- bar 3 plays tempo 111 from beat 1 instead of tempo 108\n"
                                        "- and 5 more, listed under Show Details\n"
                                        "The song then plays 0.2 seconds shorter (00:16.5 instead of 00:16.7).\n\n"
                                        "Cancel does not save.");
    QString everyBar;
    QString leftOut;
    for (int bar = 1; bar <= barCount; ++bar) {
        const int first = 100 + 4 * (bar - 1);
        everyBar += QStringLiteral("\n- bar %1 plays tempo %2 from beat 1 instead of tempo %3")
                        .arg(bar)
                        .arg(first + 3)
                        .arg(first);
        leftOut += QStringLiteral("\n- tempo %1 (bar %2, beat 2)\n- tempo %3 (bar %2, beat 3)")
                       .arg(first + 1)
                       .arg(bar)
                       .arg(first + 2);
    }

    // A save that fails (its folder is missing) leaves the score and the undo history as they were.
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        QString details;
        const QString question =
            saveAnswering(*window, folder.filePath(QStringLiteral("missing/accelerando.gp5")), answer, &details);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.takeFirst().startsWith(QStringLiteral("Save failed! Could not prepare GP5 save")));
        EXPECT_EQ(song(), removed);
        EXPECT_EQ(window->undoStack.index, index);
        EXPECT_EQ(window->undoStack.entries.size(), steps);
        EXPECT_NE(window->undoStack.cleanIndex, index);

        EXPECT_TRUE(question.startsWith(QStringLiteral(
            "This score holds 24 tempo changes between beats, and a .gp5 file holds a change only where a beat starts, "
            "one of each kind to a beat:\n- tempo 101 at bar 1, beat 2, in the beat of track ")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("\n- tempo 103 at bar 1, beat 4, in the beat of track ")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("\n- and 14 more, listed under Show Details\nNo beat a .gp5 file "
                                                     "can write starts at any of them without changing how a note "
                                                     "sounds.\n")))
            << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral("\n\n") + told)) << question.toStdString();
        EXPECT_EQ(details.count(QStringLiteral("\n- tempo ")), 24 + 16)
            << "every change listed, and every one left out";
        EXPECT_TRUE(details.endsWith(QStringLiteral("\n\nEither way:") + everyBar + QStringLiteral("\nLeft out:")
                                     + leftOut))
            << details.toStdString();
    }

    saveWithEachAnswer(QStringLiteral("accelerando"), before, after,
                       [&](const char*, const QString&, const QString&, const Json& heard, const Json&) {
        const long long perQuarter = heard["ticks"].get<long long>();
        Json tempos = Json::array();
        Json onsets = Json::array();
        for (int bar = 0; bar < barCount; ++bar) {
            tempos.push_back(Json::array({4 * perQuarter * bar, 100 + 4 * bar + 3}));
            for (int channel = 1; channel <= 3; ++channel)
                onsets.push_back(Json::array({4 * perQuarter * bar, 65, channel}));
        }
        Json heardTempos = Json::array();
        for (const Json& tempo : heard["tempos"])
            if (heardTempos.empty() || heardTempos.back()[0] != tempo[0])
                heardTempos.push_back(tempo);
            else
                heardTempos.back() = tempo;
        EXPECT_EQ(heardTempos, tempos);
        Json heardOnsets = Json::array();
        for (const Json& each : heard["notes"])
            heardOnsets.push_back(Json::array({each[0], each[2], each[3]}));
        EXPECT_EQ(heardOnsets, onsets);

        // One tempo mark a bar, the tempo the bar plays from its first beat; the song's own 120, which no beat plays,
        // gives way to the first.
        std::vector<std::pair<int, int>> marks;
        for (const tesk::mixing::TempoMark& mark : window->scorePage->tempoMarks)
            marks.emplace_back(mark.tick, mark.tempo);
        std::vector<std::pair<int, int>> played;
        for (int bar = 0; bar < barCount; ++bar)
            played.emplace_back(960 + 3840 * bar, 103 + 4 * bar);
        EXPECT_EQ(marks, played);
        EXPECT_TRUE(tesk::mixing::tempoMarkOpensTheScore(window->scorePage->tempoMarks, 960));
        EXPECT_EQ(window->undoStack.index, index + 1);
    });
    EXPECT_EQ(song()["tracks"], removed["tracks"]);
}

// Tempo, volume and pan mixed, two bars: on each bar's first beat a tempo and every track's pan, on beat 2 every
// track's volume, on beat 3 a tempo, a volume and a pan, on beat 4 a tempo and a volume. Each bar's first beat then
// plays the last of each kind, instead of the tempo and the pan it set; the question names each change by all it
// sets, so that one setting a tempo and a volume is no tempo change, and counts each once: moved where anything it
// sets is still heard.
TEST_F(OffBeatSave, TempoVolumeAndPanMixedAreToldBarByBarWithCountsThatAddUp)
{
    install(tempoTrackOverPalmMutedNotes(2, 4, [](int bar, int quarter) {
        Json change = kind("MixTableChange");
        if (quarter != 1) {
            change["tempo"] = volumeItem(100 + 4 * bar + quarter, false);
            change["hideTempo"] = false;
        }
        if (quarter != 0)
            change["volume"] = volumeItem(8 + 2 * quarter + bar, true);
        if (quarter == 0 || quarter == 2)
            change["balance"] = volumeItem(quarter == 0 ? 2 : 12, true);
        return change;
    }));
    removeTempoTrack();
    // Quarters at 100, 100, 102, 103, 104, 104, 106, 107 before; after, four at 103 and four at 107.
    const double before = 60.0 * (2 / 100.0 + 1 / 102.0 + 1 / 103.0 + 2 / 104.0 + 1 / 106.0 + 1 / 107.0);
    const double after = 60.0 * (4 / 103.0 + 4 / 107.0);
    ASSERT_NEAR(before, 4.651, 0.001);
    ASSERT_NEAR(after, 4.573, 0.001);
    saveWithEachAnswer(QStringLiteral("mixed"), before, after,
                       [](const char*, const QString& question, const QString& details, const Json&, const Json&) {
        // The removal hands beat 3's tempo to one guitar's beat and its levels to another's: four changes a bar.
        EXPECT_TRUE(question.startsWith(QStringLiteral("This score holds 8 mix-table changes between beats,")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("\n- tempo 103 and volume 14 for all tracks at bar 1, beat 4, in "
                                                     "the beat of track ")))
            << question.toStdString();
        // Per bar, the volume of beat 2 and the tempo of beat 3 are left out; the volume and pan of beat 3 move, its
        // pan still heard, and so do beat 4's tempo and volume.
        EXPECT_TRUE(question.endsWith(QStringLiteral(
            "\n\nEither way, 4 move to an earlier beat start and 4 are left out:\n"
            "- bar 1 plays tempo 103, volume 14 for all tracks and pan 4 for all tracks from beat 1 instead of tempo "
            "100 and pan -6 for all tracks\n"
            "- bar 2 plays tempo 107, volume 15 for all tracks and pan 4 for all tracks from beat 1 instead of tempo "
            "104 and pan -6 for all tracks\n"
            "The song then plays 0.1 seconds shorter (00:04.6 instead of 00:04.7).\n\n"
            "Cancel does not save.")))
            << question.toStdString();
        EXPECT_TRUE(details.endsWith(QStringLiteral(
            "\nLeft out:\n- volume 10 for all tracks (bar 1, beat 2)\n- volume 12 for all tracks (bar 1, beat 3)\n"
            "- tempo 102 (bar 1, beat 3)\n- volume 11 for all tracks (bar 2, beat 2)\n"
            "- volume 13 for all tracks (bar 2, beat 3)\n- tempo 106 (bar 2, beat 3)")))
            << details.toStdString();
    });
}

// A tempo change on every sixteenth (100, 101, ... 115 in bar 1, 116 ... in bar 2 and on) over graced whole notes,
// 8 bars. The change a sixteenth after each bar's first beat can have no beat there and moves onto it, replacing
// the bar's first tempo: that sixteenth then plays one bpm faster, which shortens the song by under a hundredth of
// a second, so that its length, to the tenth the question gives, stays as it was. The grace notes playback sounds
// before the first beat are no part of that length, as the file written out plays them on the beat.
TEST_F(OffBeatSave, TempoOnEverySixteenthOverGracedNotesPlaysAsLongToTheTenthTheQuestionGives)
{
    Json grace = kind("GraceEffect");
    grace["fret"] = 3;
    grace["duration"] = 16;
    Json document = tempoTrackOverPalmMutedNotes(8, 16, [](int bar, int sixteenth) {
        return tempoChange(100 + 16 * bar + sixteenth);
    });
    for (std::size_t track = 1; track <= 3; ++track)
        for (Json& measure : document["song"]["tracks"][track]["measures"]) {
            Json& held = measure["voices"][0]["beats"][0]["notes"][0];
            held["effect"]["palmMute"] = false;
            held["effect"]["grace"] = grace;
        }
    install(document);
    removeTempoTrack();
    double before = 0;
    double after = 0;
    for (int sixteenth = 0; sixteenth < 8 * 16; ++sixteenth) {
        before += 15.0 / (100 + sixteenth);
        after += 15.0 / (100 + sixteenth + (sixteenth % 16 == 0 ? 1 : 0));
    }
    ASSERT_NEAR(before, 12.405, 0.001);
    ASSERT_NEAR(after, 12.399, 0.001);
    saveWithEachAnswer(QStringLiteral("graced"), before, after,
                       [](const char*, const QString& question, const QString&, const Json&, const Json&) {
        EXPECT_TRUE(question.endsWith(QStringLiteral(
            "\n\nEither way, all 8 move to an earlier beat start:\n"
            "- bar 1 plays tempo 101 from beat 1 instead of tempo 100\n"
            "- bar 2 plays tempo 117 from beat 1 instead of tempo 116\n"
            "- bar 3 plays tempo 133 from beat 1 instead of tempo 132\n"
            "- and 5 more, listed under Show Details\n"
            "The song then plays as long as before (00:12.4).\n\n"
            "Cancel does not save.")))
            << question.toStdString();
    });
}

}
