// The ASCII tablature dialog and the format options dialog as a user drives them, their file questions answered.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "common/modal_script.h"
#include "dialogs/ascii_export_dialog.h"
#include "dialogs/format_dialog.h"
#include "export/ascii_tab.h"
#include "model/defaults.h"

namespace {

using tesk::Json;
using tesk::testing::widgetNamed;

// Builds songs with two named tracks and a chosen number of bars, and uses them to drive the ASCII
// export dialog and the format dialog. The song repeats the blank score's first measure header and
// first measure, so headers and both tracks stay equally long. Both dialogs ask for files through
// a chooseFile callback, which the tests replace before pressing Save or calling browse(), so no
// file window opens. For ASCII, the preview must equal asciiTab::render with the same choices, and
// the saved file must equal the preview. The format dialog is checked for layout and path
// handling, with its OK button disabled.
Json twoTrackSong(int bars)
{
    Json song = tesk::editing::blankScore()["song"];
    song["title"] = "Tab";
    song["tracks"].push_back(song["tracks"][0]);
    song["tracks"][0]["name"] = "Lead";
    song["tracks"][1]["name"] = "Rhythm";
    // Header and measure are copied before the arrays are replaced below. References would dangle
    // once the old arrays are gone.
    const Json header = song["measureHeaders"][0];
    const Json measure = song["tracks"][0]["measures"][0];
    song["measureHeaders"] = Json::array();
    for (Json& track : song["tracks"])
        track["measures"] = Json::array();
    for (int i = 0; i < bars; ++i) {
        song["measureHeaders"].push_back(header);
        for (Json& track : song["tracks"])
            track["measures"].push_back(measure);
    }
    return song;
}

TEST(AsciiExportDialog, PreviewFollowsTheChoicesAndSavesWhatItShows)
{
    const Json song = twoTrackSong(30);
    QTemporaryDir folder;
    QStringList questions;
    // The answer differs from the suggested "Tab.txt" in case, so the test can tell that the file
    // gets the user's name and not the suggestion.
    QString answer = folder.filePath("tab.TXT");
    // The 1 is a zero-based track index: the dialog opens on "Rhythm".
    tesk::dialogs::AsciiExport dialog(song, 1, nullptr, folder.filePath("Tab.txt"));
    dialog.chooseFile = [&](QWidget*, const QString& caption, const QString& start, const QString& filter) {
        questions << caption + "|" + start + "|" + filter;
        return answer;
    };
    auto& preview = widgetNamed<QPlainTextEdit>(dialog, "AsciiPreview");
    // These are the opening choices: 80 columns and no rhythm line.
    EXPECT_EQ(preview.toPlainText(), tesk::asciiTab::render(song, 1, 80, false));
    widgetNamed<QSpinBox>(dialog, "AsciiColumns").setValue(40);
    tesk::testing::tick(dialog, "AsciiRhythm", true);
    widgetNamed<QComboBox>(dialog, "AsciiTrack").setCurrentIndex(0);
    // After three separate edits the preview must match all of them together: track 0, 40 columns,
    // rhythm on.
    EXPECT_EQ(preview.toPlainText(), tesk::asciiTab::render(song, 0, 40, true));
    // The button is looked up by its text. The checks that follow expect it to bring back 80
    // columns and no rhythm.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "Default")
            button->click();
    EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "AsciiColumns").value(), 80);
    EXPECT_FALSE(widgetNamed<QCheckBox>(dialog, "AsciiRhythm").isChecked());

    // A name ending in .TXT is kept; the file holds the preview as UTF-8.
    tesk::testing::press(dialog, QDialogButtonBox::Save);
    // Caption, start path and filter are joined into one string, and comparing the whole list also
    // proves that Save asked just once.
    EXPECT_EQ(questions, QStringList{"Export ASCII tablature|" + folder.filePath("Tab.txt") + "|Text (*.txt)"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile file(folder.filePath("tab.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The preview is read after Default was clicked, so the file must hold the 80-column version
    // and not the 40-column one.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), preview.toPlainText());
}

TEST(AsciiExportDialog, NameWithoutEndingGetsTxtAndFailuresStayOpen)
{
    const Json song = twoTrackSong(2);
    QTemporaryDir folder;
    tesk::dialogs::AsciiExport dialog(song, 0, nullptr, QString());
    QString answer;
    // The answer is captured by reference, so the one dialog meets a cancel, a bad folder and a
    // good name in turn. An empty answer stands for cancel.
    dialog.chooseFile = [&](QWidget*, const QString&, const QString&, const QString&) { return answer; };
    tesk::testing::press(dialog, QDialogButtonBox::Save); // cancelled: nothing happens
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    answer = folder.filePath("missing/tab.txt"); // no such folder
    tesk::testing::press(dialog, QDialogButtonBox::Save);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The message says where and why.
    EXPECT_TRUE(widgetNamed<QLabel>(dialog, "AsciiStatus")
                    .text()
                    .startsWith("Could not write the tablature to \"" + answer + "\": No such file or directory"))
        << widgetNamed<QLabel>(dialog, "AsciiStatus").text().toStdString();
    // The same dialog saves after two failed tries, so a failure must not leave it in a state that
    // blocks the next Save. The name "plain" becomes "plain.txt".
    answer = folder.filePath("plain");
    tesk::testing::press(dialog, QDialogButtonBox::Save);
    EXPECT_TRUE(QFile::exists(folder.filePath("plain.txt")));
}

// One format with what its dialog must show. The id is also the stem of the dialog's object name.
struct FormatCase {
    const char* id;
    // May contain a menu mnemonic: "Music&XML" has to appear as "MusicXML" in the window title.
    const char* title;
    const char* okText;
    // A key, not the text itself: "reader" selects the import sentence, and other values select
    // the export sentence.
    const char* status;
    QStringList widgets; // object names placed in the dialog
};

TEST(FormatDialog, LayoutByFormat)
{
    const Json song = twoTrackSong(12);
    const QString exporter = "This format's exporter is not available yet. You can review export options; export "
                             "remains disabled.";
    const QString reader = "This format's reader is not available yet. You can review import options; import remains "
                           "disabled.";
    const FormatCase cases[] = {
        {"File_Export_MusicXML", "Music&XML", "Export", "exporter", {}},
        {"File_Import_PTBFile", "&PTB", "Import", "reader", {}},
        {"File_Export_WAVE", "WAVE", "Export", "exporter", {"AudioFirstBar", "AudioLastBar"}},
        {"File_Export_PNG", "PNG", "Export", "exporter", {"FormatFirstPage", "FormatLastPage", "BitmapResolution"}},
        {"File_Import_ASCII", "ASCII", "Import", "reader", {"ImportNumerator", "ImportDashes"}},
    };
    for (const FormatCase& c : cases) {
        tesk::dialogs::FormatDialog dialog(c.id, c.title, song, 1, false, nullptr);
        EXPECT_EQ(dialog.objectName(), QString(c.id) + "Dialog");
        EXPECT_EQ(dialog.windowTitle(), QString(c.title).remove('&'));
        // The button is fetched by its standard role, because its text changes between "Export"
        // and "Import".
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text(), c.okText) << c.id;
        EXPECT_EQ(widgetNamed<QLabel>(dialog, "FormatStatus").text(),
                  QString(c.status) == "reader" ? reader : exporter) << c.id;
        // A path is filled in first, so that an empty path cannot be the reason why OK is
        // disabled.
        widgetNamed<QLineEdit>(dialog, "FormatPath").setText("/tmp/x");
        EXPECT_FALSE(ok->isEnabled()) << c.id;
        // The constructor was given track index 1, and the list numbers tracks from 1, hence "2.
        // Rhythm".
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "FormatTrack").currentText(), "2. Rhythm") << c.id;
        // isHidden() is used because the dialog is never shown. It tells a widget that was hidden
        // on purpose from one whose window is not open yet.
        for (const QString& name : c.widgets)
            EXPECT_FALSE(widgetNamed<QWidget>(dialog, name).isHidden()) << c.id << " " << name.toStdString();
    }
    tesk::dialogs::FormatDialog wave("File_Export_WAVE", "WAVE", song, 0, false, nullptr);
    // The song has 12 bars, so the range opens on the whole song and cannot go past its end.
    EXPECT_EQ(widgetNamed<QSpinBox>(wave, "AudioLastBar").value(), 12);
    EXPECT_EQ(widgetNamed<QSpinBox>(wave, "AudioLastBar").maximum(), 12);
    tesk::dialogs::FormatDialog png("File_Export_PNG", "PNG", song, 0, false, nullptr);
    // The last page is set to 3 before the first goes to 5. Raising the first must push the last
    // up to 5, so the range never runs backwards.
    widgetNamed<QSpinBox>(png, "FormatLastPage").setValue(3);
    widgetNamed<QSpinBox>(png, "FormatFirstPage").setValue(5);
    EXPECT_EQ(widgetNamed<QSpinBox>(png, "FormatLastPage").value(), 5);
    tesk::dialogs::FormatDialog xml("File_Export_MusicXML", "MusicXML", song, 0, false, nullptr);
    // The page boxes exist for this format too and are hidden, so looking one up by name succeeds.
    EXPECT_TRUE(widgetNamed<QSpinBox>(xml, "FormatFirstPage").isHidden());
}

TEST(FormatDialog, BrowseAppendsTheExtension)
{
    const Json song = twoTrackSong(1);
    tesk::dialogs::FormatDialog dialog("File_Export_MusicXML", "MusicXML", song, 0, false, nullptr);
    QString answer = "/tmp/song";
    QString filter;
    // The leading flag and the window texts are ignored here, while the filter is kept to check
    // that it follows the format.
    dialog.chooseFile = [&](bool, QWidget*, const QString&, const QString&, const QString& f) {
        filter = f;
        return answer;
    };
    dialog.browse();
    EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "FormatPath").text(), "/tmp/song.musicxml");
    EXPECT_EQ(filter, "Files (*.musicxml)");
    // The ending is compared without regard to case, or this would become
    // "SONG.MUSICXML.musicxml".
    answer = "/tmp/SONG.MUSICXML";
    dialog.browse();
    EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "FormatPath").text(), "/tmp/SONG.MUSICXML");
    // An empty answer is a cancelled file window, which must leave the path already entered alone.
    answer.clear();
    dialog.browse();
    EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "FormatPath").text(), "/tmp/SONG.MUSICXML");
}

}
