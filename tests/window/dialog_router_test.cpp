// The dialog router's admission and rows, and its frame: without a score every admitted id is taken and nothing
// opens, and a flow's failure reaches the "Menu command" box.
#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include "model/directions.h"
#include "model/failure_text.h"
#include "model/json.h"
#include "window/commands/dialog_router.h"

namespace {

using tesk::dialogRouter::Row;

// Row::None means the router does not admit the id. The made-up File_Export_Anything and
// File_Import_Anything show that any ending is taken as Output, and two ids must win over that
// general rule: File_Import_MIDI has its own row and File_Export_MIDI has none.
TEST(DialogRouter, AdmitsItsIdsAndSendsEachToItsRow)
{
    // The refusals matter as much as the rows: Settings_Open shows that a Settings_ beginning is
    // not enough, and the last two entries, one in lower case and one with a trailing space, show
    // that ids are matched exactly.
    struct Case {
        const char* id;
        Row row;
    } const cases[] = {
        {"Edit_Copy", Row::Clipboard},
        {"Edit_Cut", Row::Clipboard},
        {"Edit_Paste", Row::Clipboard},
        {"View_DrumMachine", Row::DrumMachine},
        {"Bar_Clear", Row::ClearBars},
        {"BarNotation_Coda", Row::BarNotation},
        {"BarNotation_DaSegnoSegnoAlFine", Row::BarNotation},
        {"BarNotation_KeySignature", Row::BarNotation},
        {"BarNotation_ForceBreakLine", Row::BarNotation},
        {"Transport_Loop", Row::Loop},
        {"File_Export_ASCII", Row::Output},
        {"File_Export_Anything", Row::Output},
        {"File_Import_Anything", Row::Output},
        {"File_Import_MIDI", Row::ImportMidi},
        {"File_Print", Row::Output},
        {"File_PrintPreview", Row::Output},
        {"File_PrintSetup", Row::Output},
        {"Tempo_StartingTempo", Row::StartingTempo},
        {"Track_Insert", Row::TrackInsert},
        {"Beat_Text", Row::Effect},
        {"BeatEffect_Downstroke", Row::Effect},
        {"BeatEffect_Upstroke", Row::Effect},
        {"NoteEffect_GraceNote", Row::Effect},
        {"NoteEffect_Trill", Row::Effect},
        {"NoteEffect_Harmonic_Artificial", Row::Effect},
        {"Note_SoundDuration", Row::Effect},
        {"NoteEffect_Bend", Row::Effect},
        {"BeatEffect_TremoloBar", Row::Effect},
        {"Beat_MixTable", Row::MixTable},
        {"Settings_Midi", Row::Settings},
        {"Settings_Shortcuts", Row::Settings},
        {"Settings_Open", Row::None},
        {"Tools_ArrangeBars", Row::RangeTool},
        {"Tools_AutomaticFingerPositioning", Row::RangeTool},
        {"Tools_LetRingSetup", Row::RangeTool},
        {"Tools_PalmMuteSetup", Row::RangeTool},
        {"Tools_DynamicsSetup", Row::RangeTool},
        {"Tools_Transpose", Row::RangeTool},
        {"Tools_TransposeBars", Row::RangeTool},
        {"Tools_ModalShift", Row::ModalShift},
        {"Tools_IntelligentScaleDetection", Row::ScaleDetection},
        {"Tools_Scales", Row::Scales},
        {"File_Export_MIDI", Row::None},
        {"Edit_SelectAll", Row::None},
        {"Bar_Insert", Row::None},
        {"Tools_CompleteBarsWithRests", Row::None},
        {"edit_copy", Row::None},
        {"BarNotation_Coda ", Row::None},
    };
    for (const Case& c : cases) {
        // Names the id in a failure, since the comparison of two rows alone would not tell which
        // entry broke.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tesk::dialogRouter::rowOf(QLatin1String(c.id)), c.row);
    }
    // Guards the sign table against the router: a sign added there with a command the router does
    // not admit fails here. The id is converted with its explicit length, so it needs no
    // terminating zero.
    for (const tesk::directions::Sign& sign : tesk::directions::signs())
        EXPECT_NE(tesk::dialogRouter::rowOf(QString::fromUtf8(sign.commandId.data(), static_cast<qsizetype>(sign.commandId.size()))),
                  Row::None)
            << sign.commandId;
}

// Stands in for the real flows and writes down what the router calls. The closures from flows()
// keep a pointer to this object, so it must outlive them; they read the flags when called, so a
// test can change a flag between two routes.
struct RecordedFlows {
    QStringList ran;
    QStringList failures;
    // False plays the part of having no score, which is the default so that a test must ask for
    // one.
    bool ready = false;
    bool throwing = false;
    bool readingFails = false;  // the flow stops inside the JSON library instead

    tesk::dialogRouter::Flows flows()
    {
        tesk::dialogRouter::Flows f;
        f.ready = [this] { return ready; };
        // Records the name before any throw, so ran also lists flows that failed. The closures
        // below copy step, because the local one is gone once flows() returns.
        const auto step = [this](const QString& name) {
            ran << name;
            // An empty Json has no such key, so the library throws its own exception type. This
            // comes before the throwing check and therefore wins when both flags are set.
            if (readingFails)
                (void)tesk::Json().at("measures");
            if (throwing)
                throw std::runtime_error("The copied track count differs from this score.");
        };
        // The clipboard flow records the bare id, while the other flows that receive an id put a
        // word before it. An entry in ran thus shows both which flow was called and which id it
        // was given.
        f.clipboard = [step](const QString& id) { step(id); };
        f.drumMachine = [step] { step(QStringLiteral("drums")); };
        f.clearBars = [step] { step(QStringLiteral("clear")); };
        f.importMidi = [step] { step(QStringLiteral("import")); };
        f.output = [step](const QString& id) { step(QStringLiteral("output ") + id); };
        f.trackInsert = [step] { step(QStringLiteral("insert track")); };
        f.mixTable = [step] { step(QStringLiteral("mix table")); };
        f.settings = [step](const QString& id) { step(QStringLiteral("settings ") + id); };
        f.later = [step](const QString& id) { step(QStringLiteral("later ") + id); };
        f.effect = [step](const QString& id) { step(QStringLiteral("effect ") + id); };
        f.scales = [step] { step(QStringLiteral("scales")); };
        f.scaleDetection = [step] { step(QStringLiteral("scale detection")); };
        f.modalShift = [step] { step(QStringLiteral("modal shift")); };
        // The only callback that skips step: it has to keep the message even while the flags make
        // the flows throw.
        f.failed = [this](const QString& message) { failures << message; };
        return f;
    }
};

// Taken means that route() returns true, which is separate from running anything: with ready false
// the ids are still claimed, but no flow is called.
TEST(DialogRouter, WithoutAScoreEveryAdmittedIdIsTakenAndNothingRuns)
{
    QStringList admitted = {"Edit_Copy", "Edit_Paste", "View_DrumMachine", "Bar_Clear", "File_Print",
                            "File_Import_MIDI", "Settings_Midi", "Track_Insert"};
    for (const tesk::directions::Sign& sign : tesk::directions::signs())
        admitted << QString::fromUtf8(sign.commandId.data(), static_cast<qsizetype>(sign.commandId.size()));
    RecordedFlows recorded;
    for (const QString& id : admitted)
        EXPECT_TRUE(tesk::dialogRouter::route(id, recorded.flows())) << id.toStdString();
    EXPECT_TRUE(recorded.ran.isEmpty());
    // False means the id is not the router's at all, whether or not there is a score.
    EXPECT_FALSE(tesk::dialogRouter::route(QStringLiteral("File_Export_MIDI"), recorded.flows()));
}

TEST(DialogRouter, AScoreRunsTheRowAndAFailureReachesTheBox)
{
    RecordedFlows recorded;
    recorded.ready = true;
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Edit_Cut"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Bar_Clear"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("View_DrumMachine"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Beat_Text"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("File_Export_PDF"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("File_Import_MIDI"), recorded.flows()));
    // A refused id leaves no trace, so in the list below "import" is followed directly by "mix
    // table".
    EXPECT_FALSE(tesk::dialogRouter::route(QStringLiteral("Bar_Delete"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Beat_MixTable"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Settings_Shortcuts"), recorded.flows()));
    for (const char* id : {"Tools_Scales", "Tools_IntelligentScaleDetection", "Tools_ModalShift"})
        EXPECT_TRUE(tesk::dialogRouter::route(QLatin1String(id), recorded.flows()));
    // Compares the whole list in call order, so a flow run twice, skipped or given the wrong id
    // fails. File_Export_PDF, for instance, must reach the output flow with its id unchanged.
    EXPECT_EQ(recorded.ran, QStringList({"Edit_Cut", "clear", "drums", "effect Beat_Text", "output File_Export_PDF",
                                         "import", "mix table", "settings Settings_Shortcuts", "scales",
                                         "scale detection", "modal shift"}));
    // Proves the list empty before throwing is switched on, so the two messages checked below come
    // from the two failing routes.
    EXPECT_TRUE(recorded.failures.isEmpty());

    // A failing flow still counts as taken and its exception must not leave route(). One flow that
    // receives an id and one that does not are tried, as the two are called in different ways.
    recorded.throwing = true;
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Edit_Paste"), recorded.flows()));
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Tools_ModalShift"), recorded.flows()));
    EXPECT_EQ(recorded.failures, QStringList({"The copied track count differs from this score.",
                                              "The copied track count differs from this score."}));
}

// A flow stopped by the JSON library shows a plain sentence in the box, never the library's text, while a failure of
// our own keeps its words.
TEST(DialogRouter, AFailureInsideTheScoresDataReadsAsAPlainSentence)
{
    RecordedFlows recorded;
    recorded.ready = true;
    recorded.readingFails = true;
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Edit_Paste"), recorded.flows()));
    // Must be cleared before the second route, or the JSON failure would come first again and the
    // runtime_error would never be thrown.
    recorded.readingFails = false;
    recorded.throwing = true;
    EXPECT_TRUE(tesk::dialogRouter::route(QStringLiteral("Edit_Paste"), recorded.flows()));
    // Stops the test here if a message is missing, since the lines below index both entries.
    ASSERT_EQ(recorded.failures.size(), 2);
    EXPECT_EQ(recorded.failures[0], QString::fromUtf8(tesk::internalFailureText));
    // Also fails if the plain sentence itself ever came to mention JSON, which the comparison
    // above would let through.
    EXPECT_FALSE(recorded.failures[0].contains(QStringLiteral("json"), Qt::CaseInsensitive));
    EXPECT_EQ(recorded.failures[1], QStringLiteral("The copied track count differs from this score."));
}

}
