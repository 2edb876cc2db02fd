// Pictures of the audio settings and shortcut dialogs in the light and dark themes at 100 % and 200 %, written
// beside the test binary for a look by eye, with checks that no text is clipped, the command descriptions fit
// their column and the shortcuts their editors.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QTableWidget>

#include <memory>

#include "dialogs/audio/audio_settings_dialog.h"
#include "dialogs/shortcuts/shortcuts_dialog.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"

namespace {

// Commands with the longest descriptions the window has, beside ordinary ones.
QHash<QString, QAction*> pictureActions(QObject& owner)
{
    // The picture test expects one table row for each entry here, ten in all, so adding or
    // removing one means changing that count too.
    const struct {
        const char* id;
        const char* text;
        const char* shortcut;
    } rows[] = {
        {"File_Open", "&Open...", "Ctrl+O"},
        {"File_Export_MusicXML", "MusicXML...", ""},
        {"Fingering_Right3", "a", "Ctrl+Alt+Shift+Num+3"},
        {"Tempo_Coefficient50", "50%", "Ctrl+Shift+5"},
        {"View_Toolbar_Percussion", "Drum Machine", ""},
        {"Transport_PlayFromStart", "Play from start", "Ctrl+Shift+Space"},
        {"BarNotation_DaCapoAlDoppiaCoda", "Da Capo al Doppia Coda", "Ctrl+Alt+Meta+PgDown"},
        {"Track_GoTo12", "Track 12", "Num+1"},
        {"Edit_Copy", "&Copy", "Ctrl+C"},
        {"Bar_Next", "Next", "Right"},
    };
    QHash<QString, QAction*> actions;
    for (const auto& row : rows) {
        // The owner is the parent and deletes the actions; the returned hash holds bare pointers
        // that are valid only while the owner lives.
        auto* action = new QAction(QString::fromUtf8(row.text), &owner);
        action->setObjectName(QLatin1String(row.id));
        // PortableText reads names such as "Ctrl" and "Meta" the same way on every platform,
        // whatever the language of the system.
        action->setShortcut(QKeySequence(QLatin1String(row.shortcut), QKeySequence::PortableText));
        actions.insert(action->objectName(), action);
    }
    return actions;
}

TEST(SettingsDialogPictures, LegibleInBothThemesAtBothScalesWithNothingClipped)
{
    // The application has to exist before any widget or font is used.
    tesk::testing::windowApplication();
    QObject owner;
    const QHash<QString, QAction*> actions = pictureActions(owner);
    // Each output pairs the text shown with the value stored, which differ for "None" and "@none".
    const QList<tesk::dialogs::AudioOutput> outputs = {
        {"Synthesizer", "Synthesizer"}, {"Recording Destination 1", "Recording Destination 1"}, {"None", "@none"}};
    tesk::testing::checkDialogPictures(
        {
            {"audio_settings",
             [&outputs] {
                 // Four ports with negative, zero and positive delays, the last left at its
                 // defaults. The empty callback takes the place of playing a sample.
                 return std::make_unique<tesk::dialogs::AudioSettings>(
                     outputs,
                     tesk::dialogs::PortOutputs{{{"Recording Destination 1", -40}, {"@none", 0}, {"Synthesizer", 120}, {}}},
                     [](int) {}, nullptr);
             }},
            {"shortcuts", [&actions] { return std::make_unique<tesk::dialogs::Shortcuts>(actions, nullptr); }},
        },
        QStringLiteral("settings_"), true, [](QDialog& dialog) {
            // The check gets each dialog in turn; one without a shortcut table has nothing to
            // measure here.
            auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("ShortcutTable"));
            if (table == nullptr)
                return;
            EXPECT_EQ(table->rowCount(), 10);
            for (int row = 0; row < table->rowCount(); ++row) {
                const QString text = table->item(row, 0)->text();
                // Eight pixels are kept for the cell's margins: a text 150 wide needs a column of
                // at least 159.
                EXPECT_LT(table->fontMetrics().horizontalAdvance(text) + 8, table->columnWidth(0)) << text.toStdString();
                auto* editor = static_cast<QKeySequenceEdit*>(table->cellWidget(row, 1));
                const QLineEdit* line = editor->findChild<QLineEdit*>();
                ASSERT_NE(line, nullptr);
                // NativeText is the form the editor displays, and its width can differ from that
                // of the portable text set above. It is measured against the inner line edit,
                // whose contents area is narrower than the table cell.
                const QString shown = editor->keySequence().toString(QKeySequence::NativeText);
                EXPECT_LT(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width()) << shown.toStdString();
            }
        });
}

}
