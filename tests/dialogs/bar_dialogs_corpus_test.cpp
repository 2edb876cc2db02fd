// Every real-world score takes the bar dialogs: accepted untouched on bar 1 (and the marker dialog on every
// marked bar) they record nothing, and after a key and a beam-grouping change the verified ".gp5" save succeeds
// and reads back with the new headers.
#include "dialogs/bar/bar_commands.h"
#include "dialogs/modal_runner.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/editing/corpus_host.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Runs the bar dialog commands over real score files. The parameterised test loads one score into
// a recording host, then drives the commands through a single ModalRunner whose script is swapped
// before each phase. The untouched pass has to come first, because it compares the document with a
// dump taken at the start and expects the undo index to be still 0. The edits that follow are
// saved to a temporary folder and read back.
std::vector<std::string> barDialogCorpus()
{
    return corpusScoreFiles();
}

// An empty corpus would give the parameterised suite no cases and so nothing to fail; this floor
// of ten files makes that visible.
TEST(BarDialogsCorpus, TheCorpusIsThere)
{
    EXPECT_GE(barDialogCorpus().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                             << "; set TESK_CORPUS";
}

class BarDialogsCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(BarDialogsCorpus, UntouchedDialogsRecordNothingAndEditedHeadersSave)
{
    // A null host means there is nothing to drive for this file, so the case ends here and counts
    // as passed.
    CorpusHost read = corpusHost(GetParam());
    if (read.host == nullptr)
        return;
    const Json& document = read.document;
    RecordingHost& host = *read.host;
    tesk::dialogs::ModalRunner runner;
    int opened = 0;
    runner.setScript([&opened](QDialog& dialog) {
        ++opened;
        press(dialog, QDialogButtonBox::Ok);
    });
    const tesk::barCommands::Context context{host, runner, nullptr, testMusicFamily(), {}, {}};
    // The whole serialised document is kept rather than single fields, so a change made anywhere
    // by an untouched dialog shows up in the comparison.
    const std::string original = host.score->document.dump();
    host.page().cursorBar = 0;

    tesk::barCommands::changeTimeSignature(context);
    for (const char* id : {"BarNotation_KeySignature", "BarNotation_AlternateEndings", "BarNotation_TripletFeel"})
        tesk::barCommands::run(QLatin1String(id), context);
    tesk::barCommands::startingTempo(context);
    const Json& headers = host.score->document["song"]["measureHeaders"];
    for (int bar = 0; bar < static_cast<int>(headers.size()); ++bar)
        if (!headers[static_cast<std::size_t>(bar)]["marker"].is_null())
            tesk::barCommands::editMarker(context, bar);
    // The time signature, the three ids in the loop and the starting tempo make five dialogs, and
    // each marked bar adds one. Without this count, commands that opened nothing would also pass
    // the two checks below.
    EXPECT_GE(opened, 5);
    EXPECT_EQ(host.stack.index, 0) << "an untouched dialog recorded a step";
    EXPECT_EQ(host.score->document.dump(), original);

    QTemporaryDir folder;
    try {
        // Saving the document as read comes before the edits, so a failure of the later save can
        // be put down to them.
        tesk::gp::saveFile(document, folder.filePath(QStringLiteral("read.gp5")), {}, nullptr);
    } catch (const std::exception&) {
        // A file that does not save as read says so in the save tests.
        return;
    }
    // Three sharps to the end, and bar 1's first two beam groups joined.
    runner.setScript([](QDialog& dialog) {
        choose(dialog, QStringLiteral("KeyTonic"), QStringLiteral("A"));
        widgetNamed<QRadioButton>(dialog, "KeyExtent2").click();
        press(dialog, QDialogButtonBox::Ok);
    });
    tesk::barCommands::run(QStringLiteral("BarNotation_KeySignature"), context);
    bool joined = false;
    runner.setScript([&joined](QDialog& dialog) {
        auto& first = widgetNamed<QSpinBox>(dialog, "BeamGroup1");
        auto& second = widgetNamed<QSpinBox>(dialog, "BeamGroup2");
        widgetNamed<QRadioButton>(dialog, "MeterExtent0").click();
        // Moving the second group into the first keeps their sum, as the dialog refuses groups
        // that do not add up to the total: {2, 2, 2, 4} becomes {4, 0, 2, 4}, still 10. Disabled
        // groups, an empty second group or a sum above 127 leave the beams alone, and joined stays
        // false.
        if (second.value() > 0 && first.isEnabled() && first.value() + second.value() <= 127) {
            const int sum = first.value() + second.value();
            second.setValue(0);
            first.setValue(sum);
            joined = true;
        }
        press(dialog, QDialogButtonBox::Ok);
    });
    tesk::barCommands::changeTimeSignature(context);
    const Json edited = host.score->document;
    const QString saved = folder.filePath(QStringLiteral("edited.gp5"));
    ASSERT_NO_THROW(tesk::gp::saveFile(edited, saved, {}, nullptr));
    const Json reread = tesk::gp::readFile(saved);
    for (std::size_t bar = 0; bar < edited["song"]["measureHeaders"].size(); ++bar) {
        const Json& written = edited["song"]["measureHeaders"][bar];
        const Json& read = reread["song"]["measureHeaders"][bar];
        // The first element of the value is the key, the second the mode. Every bar must hold 3
        // since the change ran to the end.
        ASSERT_EQ(read["keySignature"]["value"][0], 3) << "bar " << bar + 1;
        EXPECT_EQ(read["timeSignature"]["numerator"], written["timeSignature"]["numerator"]) << "bar " << bar + 1;
    }
    if (joined) {
        EXPECT_EQ(reread["song"]["measureHeaders"][0]["timeSignature"]["beams"],
                  edited["song"]["measureHeaders"][0]["timeSignature"]["beams"]);
    }
    EXPECT_EQ(reread["song"]["key"]["value"][0], 3);
}

INSTANTIATE_TEST_SUITE_P(Files, BarDialogsCorpus, ::testing::ValuesIn(barDialogCorpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });
// With no corpus files the suite has no instances, which GoogleTest reports as a failure unless it
// is allowed here; TheCorpusIsThere then reports the missing files.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BarDialogsCorpus);

}
