// Real-world scores take keyboard entry: a sequence of frets, dead and ghost notes, a shorter value, a dynamic, a
// range made dead and then deleted gives one undo step per change with its label, and undoing them all gives the
// document back byte for byte.
#include "entry_fixture.h"

#include "editing/dynamics.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Every twelfth score of the corpus, in name order: a spread of versions and writers at a bearable cost.
std::vector<QString> sampledCorpusScores()
{
    std::vector<QString> files;
    QDirIterator it(corpusFolder(), {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next());
    std::sort(files.begin(), files.end());
    std::vector<QString> sample;
    for (std::size_t i = 0; i < files.size(); i += 12)
        sample.push_back(files[i]);
    return sample;
}

TEST(TabEntryCorpus, KeySequencesUndoToTheBytesTheyStartedFrom)
{
    const std::vector<QString> files = sampledCorpusScores();
    ASSERT_GE(files.size(), 10u) << "no corpus scores in " << corpusFolder().toStdString() << "; set TESK_CORPUS";
    int edited = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        Json document;
        try {
            document = tesk::gp::readFile(path);
        } catch (const std::exception&) {
            continue;  // the scores the model refuses are tested where they are read
        }
        RecordingHost host(std::move(document));
        const char* values[] = {"Whole", "Half", "Quarter", "Eighth", "Sixteenth", "ThirtySecond", "SixtyFourth"};
        for (const char* value : values)
            host.actionTexts.insert(QStringLiteral("Rhythm_") + QLatin1String(value), QLatin1String(value));
        const tesk::Track& track = host.score->tracks.at(0);
        if (track.stringCount < 2)
            continue;
        const std::string original = host.score->document.dump();
        const int bar = std::min(1, host.score->barCount - 1);
        placeCursor(host, bar, 0, 2);
        std::int64_t now = 0;
        useTestClock(host, now);
        press(host, now, {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_X}, {Qt::Key_O}});
        const Json& typed = measureOf(host.score->document, 0, bar)["voices"][0]["beats"][0];
        const int value = typed["duration"]["value"].get<int>();
        const std::string sixteenthOrShorter = value < 64 ? values[std::countr_zero(unsigned(value * 2))] : "";
        press(host, now, {{Qt::Key_Plus}});
        tesk::editing::dynamicCommand(host, QStringLiteral("Dynamic_pp"));
        tesk::editing::editSelection(host, Qt::Key_Right, Qt::ShiftModifier);
        tesk::editing::editSelection(host, Qt::Key_Right, Qt::ShiftModifier);
        press(host, now, {{Qt::Key_X}, {Qt::Key_Delete}});

        // The two digits are one step, also on a note that already stood at fret 1.
        QStringList expected{"Enter fret", "Dead note", "Ghost note"};
        if (!sixteenthOrShorter.empty())
            expected << QString::fromStdString(sixteenthOrShorter);
        expected << "Note dynamic" << "Dead notes" << "Delete selected beats";
        EXPECT_EQ(undoLabels(host.stack).join(" | ").toStdString(), expected.join(" | ").toStdString());
        expectConsistent(*host.score);
        while (host.stack.index > 0)
            host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), original);
        ++edited;
    }
    EXPECT_GE(edited, 10);
}

}
