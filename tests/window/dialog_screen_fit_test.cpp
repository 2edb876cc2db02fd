// Every dialog the window opens fits the screen's available area on its first showing: on a 1366 x 768 screen
// with a panel, OK and Cancel are on the screen. Dialogs whose content cannot shrink that far scroll it, with
// their buttons kept under the scroll area.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/screen_fit.h"
#include "dialogs/screen_fit_dialog.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"

namespace {

// A 1366 x 768 screen with a 28-pixel panel at its top.
const QRect laptopScreen(0, 28, 1366, 740);

QSize roomOn(const QRect& screen)
{
    return screen.marginsRemoved(tesk::windowFrame::assumedFrame).size();
}

// A dialog of the given size whose form of rows cannot shrink below rows x its row height.
std::unique_ptr<QDialog> formDialog(QSize size, int rows)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName(QStringLiteral("FormDialog"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* form = new QFormLayout;
    for (int i = 0; i < rows; ++i)
        form->addRow(QStringLiteral("Field %1").arg(i), new QLineEdit);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    layout->addWidget(buttons);
    dialog->resize(size);
    return dialog;
}

TEST(DialogScreenFit, ADialogTooTallForTheScreenScrollsItsContentAndKeepsItsButtonsInReach)
{
    tesk::testing::windowApplication();
    struct Case {
        const char* name;
        QSize asked;
        int rows;
        bool scrolls;
        QSize shown;  // empty: the size asked for
    } const cases[] = {
        {"fits as it is", QSize(500, 300), 4, false, QSize()},
        {"taller than the screen, content shrinks", QSize(820, 900), 4, false, QSize(820, roomOn(laptopScreen).height())},
        {"content taller than the screen", QSize(820, 900), 60, true, QSize(820, roomOn(laptopScreen).height())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = formDialog(c.asked, c.rows);
        tesk::dialogs::fitDialogToScreen(*dialog, laptopScreen);
        dialog->show();
        EXPECT_EQ(dialog->size(), c.shown.isEmpty() ? c.asked : c.shown);
        auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("DialogScrollArea"));
        EXPECT_EQ(scroll != nullptr, c.scrolls);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(dialog->rect().contains(QRect(buttons->mapTo(dialog.get(), QPoint(0, 0)), buttons->size())));
        if (scroll != nullptr) {
            EXPECT_FALSE(scroll->isAncestorOf(buttons)) << "the buttons stay outside what scrolls";
            EXPECT_TRUE(scroll->isAncestorOf(dialog->findChild<QLineEdit*>()));
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        }
    }
}

// Every command of the menus that opens a dialog, on a real score with the cursor on a note.
const char* const dialogCommands[] = {
    "BarNotation_AlternateEndings", "BarNotation_KeySignature", "BarNotation_RepeatClose",
    "BarNotation_TimeSignature", "BarNotation_TripletFeel", "Bar_Clear", "BeatEffect_TremoloBar",
    "Beat_ChordDiagram", "Beat_MixTable", "Beat_Text", "File_Export_ASCII", "File_Export_MIDI", "File_Export_PDF",
    "File_Export_PNG", "File_Import_MIDI", "File_PageSetup", "File_PrintPreview", "File_PrintSetup",
    "File_ScoreInformation", "Marker_Insert", "Marker_List", "NoteEffect_Bend", "NoteEffect_GraceNote",
    "NoteEffect_Harmonic_Artificial", "NoteEffect_Trill", "Note_SoundDuration", "Settings_Midi",
    "Settings_Shortcuts", "Settings_Open", "Tempo_StartingTempo", "Tools_ArrangeBars",
    "Tools_CompleteBarsWithRests", "Tools_IntelligentScaleDetection", "Tools_ModalShift", "Tools_Scales",
    "Tools_Transpose", "Tools_LetRingSetup", "Tools_PalmMuteSetup", "Tools_DynamicsSetup", "Track_Insert",
    "Track_Instrument", "Track_Properties", "Transport_Loop", "Tools_BrowseSongsterr",
};

TEST(DialogScreenFit, EveryDialogOfTheWindowOpensInsideALaptopScreen)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->chooseScoreFile = [](bool, const QString&) { return QString(); };
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true);
    window->resize(roomOn(laptopScreen));
    window->show();
    window->modalRunner.setAvailableArea([] { return laptopScreen; });
    QList<std::pair<QString, QSize>> opened;
    window->modalRunner.setScript([&](QDialog& dialog) {
        const QString name = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                           : dialog.objectName();
        opened.append({name, dialog.size()});
        dialog.reject();
    });
    const QSize room = roomOn(laptopScreen);
    for (const char* id : dialogCommands) {
        SCOPED_TRACE(id);
        QAction* action = window->actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr);
        // The cursor stands on the first note of track 1 for the note and beat commands.
        window->scorePage->selectionActive = false;
        window->scorePage->cursorBar = 0;
        window->scorePage->cursorBeat = 0;
        const int before = opened.size();
        if (action->isEnabled())
            action->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.size() > before || !action->isEnabled()) << "no dialog opened";
    }
    EXPECT_TRUE(std::any_of(opened.cbegin(), opened.cend(),
                            [](const auto& dialog) { return dialog.first == QLatin1String("ScoreInformationDialog"); }));
    EXPECT_GE(opened.size(), 30);
    for (const auto& [name, size] : opened)
        EXPECT_TRUE(size.width() <= room.width() && size.height() <= room.height())
            << name.toStdString() << " opens " << size.width() << " x " << size.height();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

TEST(DialogScreenFit, APitchToolsQuestionWrapsItsTextWithinTheScreen)
{
    // Canon, track 4 ("Second Guitar"), down a fifth over the whole track: the question names its bars and says
    // what shifting by octaves would lose, more than a line of a 1366-pixel screen holds. It wraps within the
    // screen's room and is read whole, with no scroll bar, sideways or not.
    const QString path = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true);
    window->scorePage->currentTrack = 3;
    window->resize(roomOn(laptopScreen));
    window->show();
    window->modalRunner.setAvailableArea([] { return laptopScreen; });
    const QSize room = roomOn(laptopScreen);
    int questions = 0;
    window->modalRunner.setScript([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            ++questions;
            box->show();
            QCoreApplication::processEvents();
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_GT(label->text().size(), 200) << label->text().toStdString();
            EXPECT_TRUE(label->wordWrap());
            EXPECT_TRUE(box->findChildren<QScrollArea*>().isEmpty());
            EXPECT_LE(box->width(), room.width());
            EXPECT_LE(box->height(), room.height());
            EXPECT_LE(label->width(), box->width());
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String("Go Back"))
                    button->click();
            box->hide();
            return;
        }
        dialog.findChild<QRadioButton*>(QStringLiteral("TransposeWholeTrack"))->click();
        dialog.findChild<QSpinBox*>(QStringLiteral("Semitones"))->setValue(-7);
        dialog.accept();
        if (dialog.result() != QDialog::Accepted)
            dialog.reject();
    });
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(window->undoStack.entries.empty());
}
