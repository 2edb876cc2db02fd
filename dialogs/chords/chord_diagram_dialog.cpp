/*
 * Edits a chord diagram held in the JSON object `chord`, which the widgets write to and are
 * refilled from. A change to the chord's definition goes through definitionChanged(), which
 * renames the chord and starts a short timer; refreshSolutions() then searches for voicings and
 * copies the first into `chord`. Edits on the diagram change `chord` directly and finish in
 * syncDiagramControls(). The `initializing` flag and signal blockers keep these refills from
 * counting as user edits. effect() builds the result, and accept() first completes a search that
 * is still waiting, then stores the library.
 */
#include "dialogs/chords/chord_diagram_dialog.h"

#include "chords/chord_library.h"
#include "chords/chord_naming.h"
#include "chords/chord_readings.h"
#include "chords/ui/chord_diagram_preview.h"
#include "chords/ui/chord_shape_delegate.h"
#include "chords/voicings.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/listen_button.h"
#include "instruments/chord_reading.h"
#include "model/defaults.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

using tesk::Json;
using tesk::chords::Definition;

namespace {

// Pitches in semitones from the highest string to the lowest, the order used for string indexes
// here. A dialog for n strings takes the first n, so six strings run from 64 down to 40.
const std::vector<int>& standardTuning()
{
    static const std::vector<int> standard = {64, 59, 55, 50, 45, 40, 35};
    return standard;
}

// The text serves both as the test for duplicate used chords and as the data of a list item, which
// chordItemClicked() parses back into a chord.
QString compactText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// A blank chord for n strings holding every non-null member of another, its frets fitted to n strings.
Json rebuiltChord(const Json& source, int strings)
{
    Json rebuilt = tesk::chords::blankChord(strings);
    if (source.is_object()) {
        // A null member is skipped so that the blank chord's default for that key survives.
        for (auto it = source.begin(); it != source.end(); ++it) {
            if (!it.value().is_null())
                rebuilt[it.key()] = it.value();
        }
    }
    rebuilt["newFormat"] = true;
    return rebuilt;
}

// Pads missing strings with -1 (not played) and cuts surplus ones. rebuiltChord() copies the
// source's fret list at its own length, so this has to run again after it.
void fitStrings(Json& chord, int strings)
{
    std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    frets.resize(std::size_t(strings), -1);
    chord["strings"] = frets;
}

// An index outside the list reads as -1, the same as a string that is not played.
int fretOf(const Json& chord, int string)
{
    const std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    return string >= 0 && string < int(frets.size()) ? frets[std::size_t(string)] : -1;
}

}

ChordDiagramDialog::ChordDiagramDialog(const Json& givenChord, int strings, QWidget* parent,
                                       const std::vector<int>& givenTuning, int givenOffset, const Json& usedChords,
                                       QString givenSettingsPath, int fretCount, int givenTransposition)
    : EffectDialogBase(givenChord, QStringLiteral("ChordDiagramDialog"), QStringLiteral("Chord"), parent)
    , library(Json::array())
    , offset(givenOffset)
    , transposition(givenTransposition)
    , maxFret(std::clamp(fretCount, 5, 99))
    , settingsPath(std::move(givenSettingsPath))
{
    // Seven is the length of the standard tuning, which must be able to supply n entries when the
    // given tuning has another string count.
    const int n = std::clamp(strings, 1, 7);
    chord = givenChord.is_object() ? givenChord : tesk::chords::blankChord(n);
    tuning = givenTuning;
    if (int(tuning.size()) != n)
        tuning.assign(standardTuning().begin(), standardTuning().begin() + n);
    fitStrings(chord, n);
    // A chord not marked as new format is laid over a blank one, so that members it lacks or holds
    // as null get defaults before the widgets read them.
    if (!tesk::chords::boolMember(chord, "newFormat", false)) {
        chord = rebuiltChord(chord, n);
        fitStrings(chord, n);
    }
    runFingeringMenu = [](QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); };

    for (int i = 0; i < n; ++i) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("ChordString_%1").arg(i + 1));
        // The highest fret keeps the string's pitch within 127 and the fret within 99. With offset
        // 0, a string tuned to 64 allows fret 63 and one tuned to 40 allows 87. The outer max
        // keeps fret 0 available when the tuning leaves no room. setStringFret() and the barre
        // drag use this maximum as their limit.
        spin->setRange(-1, std::max(0, std::min(99, 127 - offset - tuning[std::size_t(i)])));
        spin->hide();
        stringSpins.push_back(spin);
    }
    // The list widgets must exist before the library and the used chords are put into them, and
    // before the connections below.
    buildLayout();

    if (!settingsPath.isEmpty())
        library = tesk::chords::loadLibrary(settingsPath, n);
    rebuildLibraryList();

    QStringList seen;
    if (usedChords.is_array()) {
        for (const Json& used : usedChords) {
            if (!used.is_object())
                continue;
            // Chords are compared by their whole content, so two shapes that share a name both
            // stay in the list.
            const QString text = compactText(used);
            if (seen.contains(text))
                continue;
            seen.push_back(text);
            auto* item = new QListWidgetItem(QString::fromStdString(tesk::chords::textMember(used, "name")), usedList);
            item->setData(Qt::UserRole, text);
        }
    }

    refreshTimer.setSingleShot(true);
    // The connections capture this helper by value, because they outlive the constructor in which
    // it is a local.
    const auto guarded = [this](const std::function<void()>& reaction) {
        tesk::dialogs::guardedReaction(*this, reaction);
    };
    connect(&refreshTimer, &QTimer::timeout, this, [=, this] { guarded([this] { refreshSolutions(); }); });
    connect(rootList, &QListWidget::currentRowChanged, this,
            [=, this](int row) { guarded([this, row] { rootChanged(row); }); });
    // These choices can change which tones the chord has, so the omissions are dropped (false).
    // Bass, level and the degree boxes leave the tones in place and keep them (true).
    for (QListWidget* list : {qualityList, extensionList, tonalityList, fifthList, ninthList, eleventhList})
        connect(list, &QListWidget::currentRowChanged, this,
                [=, this](int) { guarded([this] { definitionChanged(false); }); });
    connect(addBox, &QCheckBox::clicked, this, [=, this](bool) { guarded([this] { definitionChanged(false); }); });
    connect(bassCombo, &QComboBox::currentIndexChanged, this,
            [=, this](int) { guarded([this] { definitionChanged(true); }); });
    connect(inversionCombo, &QComboBox::currentIndexChanged, this,
            [=, this](int index) { guarded([this, index] { inversionChanged(index); }); });
    connect(levelGroup, &QButtonGroup::idClicked, this, [=, this](int) { guarded([this] { definitionChanged(true); }); });
    connect(nameEdit, &QLineEdit::textChanged, this,
            [=, this](const QString& text) { guarded([this, text] { nameEdited(text); }); });
    // `clicked` reports the user's clicks only, so the setChecked() calls in applyChord() do not
    // arrive here as edits.
    connect(useDiagramBox, &QCheckBox::clicked, this, [=, this](bool) { guarded([this] { markEdit(); }); });
    connect(fingeringBox, &QCheckBox::clicked, this, [=, this](bool) {
        guarded([this] {
            markEdit();
            syncDiagramControls();
        });
    });
    connect(firstFretSpin, &QSpinBox::valueChanged, this,
            [=, this](int value) { guarded([this, value] { firstFretChanged(value); }); });
    // Listening for clicks rather than for the current row lets the library code move the
    // selection without loading a chord over the one being edited.
    for (QListWidget* list : {alternativeList, usedList, libraryList})
        connect(list, &QListWidget::itemClicked, this,
                [=, this](QListWidgetItem* item) { guarded([this, item] { chordItemClicked(item); }); });
    connect(solutionList, &QListWidget::currentRowChanged, this,
            [=, this](int row) { guarded([this, row] { solutionChanged(row); }); });
    // Clicking the fret a string already has silences the string with -1; another fret replaces
    // it.
    preview->fretClicked = [this](int string, int fret) {
        tesk::dialogs::guardedReaction(*this, [&] { setStringFret(string, fretOf(chord, string) == fret ? -1 : fret); });
    };
    // The drag may run in either direction, hence the min and max: from string index 4 to 1 at
    // fret 3 it sets indexes 1 to 4. A string that cannot reach the fret keeps its old one. The
    // frets are written together so that fingering and controls are worked out once.
    preview->barreDragged = [this](int a, int b, int fret) {
        tesk::dialogs::guardedReaction(*this, [&] {
            std::vector<int> frets = tesk::chords::fretList(chord, "strings");
            for (int i = std::min(a, b); i <= std::max(a, b) && i < int(frets.size()); ++i) {
                if (i >= 0 && stringSpins[std::size_t(i)]->maximum() >= fret)
                    frets[std::size_t(i)] = fret;
            }
            chord["strings"] = frets;
            tesk::chords::autoFingering(chord);
            markEdit();
            syncDiagramControls();
        });
    };
    preview->stringMenuRequested = [this](int string, QPoint globalPos) {
        tesk::dialogs::guardedReaction(*this, [&] { chooseFingering(string, globalPos); });
    };
    for (int i = 0; i < n; ++i) {
        QToolButton* button = fingeringButtons[std::size_t(i)];
        connect(button, &QToolButton::clicked, this, [=, this](bool) {
            guarded([this, i, button] { chooseFingering(i, button->mapToGlobal(button->rect().bottomLeft())); });
        });
        connect(stringSpins[std::size_t(i)], &QSpinBox::valueChanged, this, [=, this](int value) {
            guarded([this, i, value] {
                if (!initializing)
                    setStringFret(i, value);
            });
        });
    }
    for (int k = 0; k < 5; ++k)
        connect(barreBoxes[std::size_t(k)], &QCheckBox::clicked, this,
                [=, this](bool on) { guarded([this, k, on] { toggleBarre(k, on); }); });
    for (QCheckBox* box : degreeBoxes)
        connect(box, &QCheckBox::clicked, this, [=, this](bool) { guarded([this] { definitionChanged(true); }); });

    // The definition widgets are filled without signal blockers, so this relies on `initializing`
    // still being set: the reactions connected above then return early.
    syncDefinitionWidgets();
    setChordName(QString::fromStdString(tesk::chords::textMember(chord, "name")));
    // This looks at the given chord, not at `chord`, because rebuiltChord() has already set
    // "newFormat" to true there.
    useDiagramBox->setChecked(!givenChord.is_object() || tesk::chords::boolMember(givenChord, "newFormat", false));
    fingeringBox->setChecked(tesk::chords::boolMember(chord, "show", true));
    syncDiagramControls();
    initializing = false;

    // definitionChanged() normally decides which lists are enabled, but it returned early during
    // the fill, so the opening state is set here.
    extensionList->setEnabled(qualityList->currentRow() < 12);
    tonalityList->setEnabled(extensionList->currentRow() > 0);
    ninthList->setEnabled(tesk::chords::ninthAlterable(definitionFromWidgets()));
    eleventhList->setEnabled(tesk::chords::eleventhAlterable(definitionFromWidgets()));
    addBox->setEnabled(extensionList->currentRow() > 0);

    // A new chord opens with a name and its first voicing already in place. The search is called
    // directly rather than through the timer, and `edited` is put back to false so that opening
    // alone does not count as an edit.
    if (givenChord.is_null()) {
        const Definition d = definitionFromWidgets();
        tesk::chords::toJson(chord, d);
        setChordName(chordUi::chordName(d));
        refreshSolutions();
        edited = false;
    }
    resize(710, 550);
    setMinimumSize(690, 525);
    setSizeGripEnabled(false);
}

ChordDiagramDialog::~ChordDiagramDialog() = default;

// Row numbers are the values that definitionFromWidgets() reads, so the order of the items
// matters. Row 0 is selected at once to give each list a valid choice from the start.
QListWidget* ChordDiagramDialog::makeChoiceList(const QString& objectName, const QStringList& items)
{
    auto* list = new QListWidget(this);
    list->setObjectName(objectName);
    list->addItems(items);
    list->setCurrentRow(0);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// The text "=" is drawn as a standard icon instead of being shown. The action is moved into the
// connection, which keeps it alive as long as the button.
void ChordDiagramDialog::addLibraryButton(const QString& text, const QString& tooltip, QLayout* layout,
                                          std::function<void()> action)
{
    auto* button = new QToolButton(this);
    if (text == QLatin1String("=")) {
        button->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        button->setIconSize(QSize(12, 12));
    } else {
        button->setText(text);
    }
    button->setFixedSize(15, 16);
    button->setToolTip(tooltip);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this,
            [this, action = std::move(action)] { tesk::dialogs::guardedReaction(*this, action); });
}

// Creates the widgets that the constructor connects and the sync methods refill. It reads the
// chord, tuning, offset and transposition, so those must be settled before the call.
void ChordDiagramDialog::buildLayout()
{
    const int n = stringCount();
    const bool sharp = tesk::chords::boolMember(chord, "sharp", true);
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(7);
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, column < 2 ? 2 : 1);
    content->addLayout(grid);

    QStringList roots;
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names.push_back(chordUi::noteName(i, sharp));
    roots = names;
    // Row 12 stands for a chord without a root from the list. rootChanged(), refreshSolutions()
    // and refreshAlternativeNames() test for this number, so the twelve notes must stay in front
    // of it. The bass list gets the twelve notes only.
    roots.push_back(QStringLiteral("User"));
    rootList = makeChoiceList(QStringLiteral("ChordRoot"), roots);
    rootList->setMinimumWidth(43);
    qualityList = makeChoiceList(QStringLiteral("ChordQuality"), chordUi::typeSuffixes());
    qualityList->setMinimumWidth(49);
    extensionList = makeChoiceList(QStringLiteral("ChordExtension"), {QString(), "9", "11", "13"});
    tonalityList = makeChoiceList(QStringLiteral("ChordTonality"), {QString(), "-", "+"});
    fifthList = makeChoiceList(QStringLiteral("ChordFifth"), {QString(), "/5-", "/5+"});
    ninthList = makeChoiceList(QStringLiteral("ChordNinth"), {QString(), "/9-", "/9+"});
    eleventhList = makeChoiceList(QStringLiteral("ChordEleventh"), {QString(), "/11-", "/11+"});
    for (QListWidget* list : {extensionList, tonalityList, fifthList, ninthList, eleventhList})
        list->setMinimumWidth(45);
    addBox = new QCheckBox(QStringLiteral("add"), this);
    addBox->setObjectName(QStringLiteral("ChordAdd"));

    auto* frameA = new QFrame(this);
    frameA->setFrameShape(QFrame::StyledPanel);
    auto* gridA = new QGridLayout(frameA);
    gridA->setContentsMargins(5, 5, 5, 5);
    gridA->setSpacing(3);
    gridA->addWidget(rootList, 0, 0, 3, 1);
    gridA->addWidget(qualityList, 0, 1, 4, 1);
    gridA->addWidget(extensionList, 0, 2);
    gridA->addWidget(tonalityList, 1, 2);
    gridA->addWidget(addBox, 2, 2);
    gridA->addWidget(fifthList, 0, 3);
    gridA->addWidget(ninthList, 1, 3);
    gridA->addWidget(eleventhList, 2, 3);
    auto* sharpRow = new QHBoxLayout;
    auto* sharpButton = new QToolButton(this);
    sharpButton->setText(QStringLiteral("#"));
    sharpButton->setToolTip(QStringLiteral("Sharp names"));
    auto* flatButton = new QToolButton(this);
    flatButton->setText(QStringLiteral("b"));
    flatButton->setToolTip(QStringLiteral("Flat names"));
    sharpRow->addWidget(sharpButton);
    sharpRow->addWidget(flatButton);
    gridA->addLayout(sharpRow, 3, 0);
    connect(sharpButton, &QToolButton::clicked, this,
            [this] { tesk::dialogs::guardedReaction(*this, [this] { setSharpNames(true); }); });
    connect(flatButton, &QToolButton::clicked, this,
            [this] { tesk::dialogs::guardedReaction(*this, [this] { setSharpNames(false); }); });
    // The button ids 0 to 2 are handed to the voicing search as its level; Medium (1) is the
    // starting choice.
    levelGroup = new QButtonGroup(this);
    auto* levels = new QVBoxLayout;
    const char* levelNames[] = {"Simple", "Medium", "All"};
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(QLatin1String(levelNames[id]), this);
        radio->setObjectName(QStringLiteral("ChordLevel%1").arg(QLatin1String(levelNames[id])));
        levelGroup->addButton(radio, id);
        levels->addWidget(radio);
    }
    levelGroup->button(1)->setChecked(true);
    gridA->addLayout(levels, 3, 2, 1, 2);
    gridA->addWidget(new QLabel(QStringLiteral("Inversion"), this), 4, 0, 1, 2);
    gridA->addWidget(new QLabel(QStringLiteral("Bass"), this), 4, 2, 1, 2);
    inversionCombo = new QComboBox(this);
    inversionCombo->setObjectName(QStringLiteral("ChordInversion"));
    inversionCombo->addItems({QStringLiteral("Root"), QStringLiteral("Inversion #1"), QStringLiteral("Inversion #2"),
                              QStringLiteral("Inversion #3"), QStringLiteral("Inversion #4"),
                              QStringLiteral("Inversion #5")});
    bassCombo = new QComboBox(this);
    bassCombo->setObjectName(QStringLiteral("ChordBass"));
    bassCombo->addItems(names);
    gridA->addWidget(inversionCombo, 5, 0, 1, 2);
    gridA->addWidget(bassCombo, 5, 2, 1, 2);
    counterLabel = new QLabel(this);
    gridA->addWidget(counterLabel, 6, 0, 1, 4);
    grid->addWidget(frameA, 0, 0);

    auto* frameB = new QFrame(this);
    frameB->setFrameShape(QFrame::StyledPanel);
    auto* columnB = new QVBoxLayout(frameB);
    columnB->setContentsMargins(4, 4, 4, 4);
    auto* previewRow = new QHBoxLayout;
    preview = new ChordDiagramPreview(this);
    preview->setTuning(tuning);
    // The names under the strings are those of the notes as the track shows them, like the degree row's.
    preview->capo = offset + transposition;
    previewRow->addWidget(preview);
    auto* barreColumn = new QVBoxLayout;
    barreColumn->setContentsMargins(0, 38, 0, 26);
    for (int k = 0; k < 5; ++k) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("ChordBarre%1").arg(k + 1));
        box->setToolTip(QStringLiteral("Barre at displayed fret %1").arg(k + 1));
        barreBoxes.push_back(box);
        barreColumn->addWidget(box);
    }
    previewRow->addLayout(barreColumn);
    columnB->addLayout(previewRow);
    auto* fingerRow = new QHBoxLayout;
    fingerRow->setSpacing(1);
    fingeringButtons.resize(std::size_t(n));
    // Buttons are added from the last string to the first, so string 1 stands at the right, while
    // the vector stays indexed by string: with six strings, the leftmost button is index 5.
    for (int i = n - 1; i >= 0; --i) {
        auto* button = new QToolButton(this);
        button->setFixedWidth(23);
        button->setToolTip(QStringLiteral("String %1 fingering").arg(i + 1));
        fingeringButtons[std::size_t(i)] = button;
        fingerRow->addWidget(button);
    }
    columnB->addLayout(fingerRow);
    auto* degrees = new QGridLayout;
    degrees->setSpacing(1);
    const char* degreeNames[] = {"1'", "3'", "5'", "7'", "9'", "11'", "13'"};
    // The position in this row is also the index into a definition's tone intervals and omissions,
    // so the seven boxes must keep this order.
    for (int i = 0; i < 7; ++i) {
        degrees->addWidget(new QLabel(QLatin1String(degreeNames[i]), this), 0, i);
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("ChordDegree%1").arg(i));
        degreeBoxes.push_back(box);
        degrees->addWidget(box, 1, i);
        auto* label = new QLabel(this);
        degreeLabels.push_back(label);
        degrees->addWidget(label, 2, i);
    }
    columnB->addLayout(degrees);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("ChordName"));
    // The same limit of 22 characters is applied to names set by the program in setChordName().
    nameEdit->setMaxLength(22);
    columnB->addWidget(nameEdit);
    auto* listenRow = new QHBoxLayout;
    listenRow->addStretch();
    QPushButton* listen = tesk::listenButton(this);
    listen->setObjectName(QStringLiteral("ChordAudition"));
    listenRow->addWidget(listen);
    columnB->addLayout(listenRow);
    connect(listen, &QPushButton::clicked, this, [this] { tesk::dialogs::guardedReaction(*this, [this] { audition(); }); });
    grid->addWidget(frameB, 0, 1);

    auto* namesColumn = new QVBoxLayout;
    namesColumn->setSpacing(3);
    namesColumn->addWidget(new QLabel(QStringLiteral("Alternative names"), this));
    alternativeList = new QListWidget(this);
    alternativeList->setObjectName(QStringLiteral("ChordDifferentNames"));
    alternativeList->setMaximumHeight(135);
    // Remembered before any fitting changes it, so that the list can return to its original
    // minimum width once long names are gone.
    alternativeNamesWidth = alternativeList->minimumWidth();
    namesColumn->addWidget(alternativeList);
    namesColumn->addWidget(new QLabel(QStringLiteral("Used"), this));
    usedList = new QListWidget(this);
    usedList->setObjectName(QStringLiteral("ChordUsed"));
    namesColumn->addWidget(usedList);
    grid->addLayout(namesColumn, 0, 2, 2, 1);

    auto* libraryColumn = new QVBoxLayout;
    libraryColumn->setSpacing(3);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(new QLabel(QStringLiteral("Library"), this));
    header->addStretch();
    libraryList = new QListWidget(this);
    libraryList->setObjectName(QStringLiteral("ChordLibrary"));
    // The five library buttons change the `library` array in memory and then rebuild the list from
    // it. The file is written only after the dialog is accepted, so Cancel drops these changes.
    addLibraryButton(QStringLiteral("+"), QStringLiteral("Add chord to library"), header, [this] {
        library.push_back(effect());
        rebuildLibraryList();
        // The rebuild restores the row selected before, so the new entry at the end has to be
        // selected explicitly.
        libraryList->setCurrentRow(libraryList->count() - 1);
    });
    addLibraryButton(QStringLiteral("\u2212"), QStringLiteral("Remove library chord"), header, [this] {
        const int row = libraryList->currentRow();
        if (row < 0 || row >= int(library.size()))
            return;
        library.erase(library.begin() + row);
        // The rebuild keeps the row number, which now selects the entry after the removed one, or
        // the new last entry if the last was removed.
        rebuildLibraryList();
    });
    addLibraryButton(QStringLiteral("="), QStringLiteral("Update library chord"), header, [this] {
        const int row = libraryList->currentRow();
        if (row < 0 || row >= int(library.size()))
            return;
        library[std::size_t(row)] = effect();
        rebuildLibraryList();
    });
    addLibraryButton(QStringLiteral("\u2191"), QStringLiteral("Move library chord up"), header, [this] {
        const int row = libraryList->currentRow();
        if (row <= 0 || row >= int(library.size()))
            return;
        std::swap(library[std::size_t(row)], library[std::size_t(row - 1)]);
        rebuildLibraryList();
        // The selection follows the moved chord, so pressing the button again moves the same chord
        // further.
        libraryList->setCurrentRow(row - 1);
    });
    addLibraryButton(QStringLiteral("\u2193"), QStringLiteral("Move library chord down"), header, [this] {
        const int row = libraryList->currentRow();
        if (row < 0 || row + 1 >= int(library.size()))
            return;
        std::swap(library[std::size_t(row)], library[std::size_t(row + 1)]);
        rebuildLibraryList();
        libraryList->setCurrentRow(row + 1);
    });
    libraryColumn->addLayout(header);
    libraryColumn->addWidget(libraryList);
    useDiagramBox = new QCheckBox(QStringLiteral("Use diagram"), this);
    useDiagramBox->setObjectName(QStringLiteral("ChordShowDiagram"));
    fingeringBox = new QCheckBox(QStringLiteral("Fingering"), this);
    fingeringBox->setObjectName(QStringLiteral("ChordShowFingering"));
    fingeringBox->setChecked(true);
    libraryColumn->addWidget(useDiagramBox);
    libraryColumn->addWidget(fingeringBox);
    auto* clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("ChordClear"));
    libraryColumn->addWidget(clearButton);
    libraryColumn->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("EffectButtons"));
    libraryColumn->addWidget(buttons);
    grid->addLayout(libraryColumn, 0, 3, 2, 1);
    // `edited` is set directly because markEdit() would reset `cleared`. With `cleared` set,
    // effect() returns null instead of a chord.
    connect(clearButton, &QPushButton::clicked, this, [this] {
        cleared = true;
        edited = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { QDialog::reject(); });

    solutionList = new QListWidget(this);
    solutionList->setObjectName(QStringLiteral("ChordSolutions"));
    solutionList->setViewMode(QListView::IconMode);
    solutionList->setResizeMode(QListView::Adjust);
    solutionList->setMovement(QListView::Static);
    solutionList->setGridSize(QSize(59, 60));
    solutionList->setMinimumHeight(155);
    solutionList->setItemDelegate(new ChordShapeDelegate(solutionList));
    grid->addWidget(solutionList, 1, 0, 1, 2);
    omissionsHint = new QLabel(QStringLiteral("Please choose omissions"), this);
    omissionsHint->setObjectName(QStringLiteral("ChordOmissionsHint"));
    omissionsHint->setAlignment(Qt::AlignCenter);
    omissionsHint->setAutoFillBackground(true);
    omissionsHint->hide();
    // The hint shares its grid cell with the voicing list. It is created later, so it is stacked
    // above the list, and its filled background covers the list while it is visible.
    grid->addWidget(omissionsHint, 1, 0, 1, 2);

    // This spin box is in no layout and stays hidden; it holds the first displayed fret, which
    // toggleBarre() and effect() read from it.
    firstFretSpin = new QSpinBox(this);
    firstFretSpin->setObjectName(QStringLiteral("ChordFirstFret"));
    firstFretSpin->setRange(1, 99);
    firstFretSpin->setValue(1);
    firstFretSpin->hide();
}

// An edit made after Clear withdraws the clearing, so that effect() returns the edited chord
// again.
void ChordDiagramDialog::markEdit()
{
    if (initializing)
        return;
    edited = true;
    cleared = false;
}

// The diagram clicks and the hidden string spin boxes both end up here. A fret above the string's
// maximum is ignored, and -1 silences the string. The closing sync writes the spin box under a
// signal blocker, so this method does not call itself again through it.
void ChordDiagramDialog::setStringFret(int string, int fret)
{
    if (string < 0 || string >= stringCount() || fret > stringSpins[std::size_t(string)]->maximum())
        return;
    std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    frets.resize(std::size_t(stringCount()), -1);
    frets[std::size_t(string)] = fret;
    chord["strings"] = frets;
    tesk::chords::autoFingering(chord);
    markEdit();
    syncDiagramControls();
}

void ChordDiagramDialog::chooseFingering(int string, QPoint globalPos)
{
    if (string < 0 || string >= stringCount())
        return;
    QMenu menu(this);
    const std::pair<const char*, int> choices[] = {{"None", -2}, {"T", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
    for (const auto& [text, value] : choices)
        menu.addAction(QLatin1String(text))->setData(value);
    // The menu runs through a replaceable function; an empty one counts as no choice, and then the
    // chord stays untouched.
    QAction* chosen = runFingeringMenu ? runFingeringMenu(menu, globalPos) : nullptr;
    if (chosen == nullptr)
        return;
    Json& fingerings = chord["fingerings"];
    if (!fingerings.is_array())
        fingerings = Json::array();
    // The list is filled up to seven entries with -2, the value for no finger, so that the index
    // below exists for each possible string.
    while (fingerings.size() < 7)
        fingerings.push_back(tesk::editing::makeEnum("Fingering", -2));
    // autoFingering() is not run here, as it is after fret changes, so the finger the user picked
    // stands.
    fingerings[std::size_t(string)] = tesk::editing::makeEnum("Fingering", chosen->data().toInt());
    markEdit();
    syncDiagramControls();
}

// The row counts from the first displayed fret: with first fret 3, row 1 means fret 4. An existing
// barre at that fret is dropped first, so switching one on cannot double it. If no barre can be
// placed, the closing sync unticks the box again.
void ChordDiagramDialog::toggleBarre(int row, bool on)
{
    const int fret = firstFretSpin->value() + row;
    Json barres = Json::array();
    const auto old = chord.find("barres");
    if (old != chord.end() && old->is_array()) {
        for (const Json& barre : *old) {
            if (tesk::chords::intMember(barre, "fret", 0) != fret)
                barres.push_back(barre);
        }
    }
    // The barre spans the outermost strings fretted at or above its fret and needs at least two of
    // them. For frets 1, 1, 2, 3, 3, 1 and fret 1, lo is 0 and hi is 5, stored as start 6 and end
    // 1 because string numbers count from 1. At most five barres are kept.
    if (on && stringCount() > 0) {
        const std::vector<int> frets = tesk::chords::fretList(chord, "strings");
        int lo = -1;
        int hi = -1;
        for (int i = 0; i < int(frets.size()); ++i) {
            if (frets[std::size_t(i)] >= fret) {
                if (lo < 0)
                    lo = i;
                hi = i;
            }
        }
        if (lo >= 0 && hi > lo && barres.size() < 5)
            barres.push_back(Json{{"$type", "Barre"}, {"fret", fret}, {"start", hi + 1}, {"end", lo + 1}});
    }
    chord["barres"] = std::move(barres);
    markEdit();
    syncDiagramControls();
}

// Starts from the definition stored in `chord`, so fields without a widget read here, such as the
// omissions, carry over. A list without a selection (-1) counts as 0. The "User" row 12 would
// clamp to root 11, so callers for which that matters test the row themselves.
Definition ChordDiagramDialog::definitionFromWidgets() const
{
    Definition d = tesk::chords::fromJson(chord);
    d.root = std::clamp(rootList->currentRow(), 0, 11);
    d.type = std::max(qualityList->currentRow(), 0);
    d.extension = std::max(extensionList->currentRow(), 0);
    d.tonality = std::max(tonalityList->currentRow(), 0);
    d.fifth = std::max(fifthList->currentRow(), 0);
    d.ninth = std::max(ninthList->currentRow(), 0);
    d.eleventh = std::max(eleventhList->currentRow(), 0);
    d.bass = std::max(bassCombo->currentIndex(), 0);
    d.add = addBox->isChecked();
    return d;
}

// A tick means that the tone is kept, the opposite of an omission. A negative interval marks a
// tone the chord does not have; its box is unticked and disabled.
void ChordDiagramDialog::setDegreeBoxes(const Definition& d)
{
    const std::array<int, 7> intervals = tesk::chords::toneIntervals(d);
    for (std::size_t i = 0; i < 7; ++i) {
        const QSignalBlocker blocker(degreeBoxes[i]);
        degreeBoxes[i]->setChecked(!d.omissions[i] && intervals[i] >= 0);
        degreeBoxes[i]->setEnabled(intervals[i] >= 0);
        degreeLabels[i]->setText(chordUi::toneName(d, int(i)));
    }
}

// These calls emit signals, so the method must run with `initializing` set, as it does from the
// constructor and applyChord(). Without the flag the first widget changed would trigger
// definitionChanged(), which would overwrite `chord` from widgets that are only half filled. The
// clamps keep stored values outside the lists on a valid row.
void ChordDiagramDialog::syncDefinitionWidgets()
{
    const Definition d = tesk::chords::fromJson(chord);
    rootList->setCurrentRow(std::clamp(d.root, 0, 11));
    qualityList->setCurrentRow(std::clamp(d.type, 0, 14));
    extensionList->setCurrentRow(std::clamp(d.extension, 0, 3));
    tonalityList->setCurrentRow(std::clamp(d.tonality, 0, 2));
    fifthList->setCurrentRow(std::clamp(d.fifth, 0, 2));
    ninthList->setCurrentRow(std::clamp(d.ninth, 0, 2));
    eleventhList->setCurrentRow(std::clamp(d.eleventh, 0, 2));
    bassCombo->setCurrentIndex(std::clamp(d.bass, 0, 11));
    addBox->setChecked(d.add);
    setDegreeBoxes(d);
}

void ChordDiagramDialog::definitionChanged(bool keepOmissions)
{
    if (initializing)
        return;
    markEdit();
    // The combination the user picked may be adjusted, so the result is written back to the lists.
    // The blockers keep that from starting this method again.
    Definition d = tesk::chords::consistentDefinition(definitionFromWidgets());
    {
        const QSignalBlocker extension(extensionList);
        const QSignalBlocker tonality(tonalityList);
        const QSignalBlocker fifth(fifthList);
        const QSignalBlocker ninth(ninthList);
        const QSignalBlocker eleventh(eleventhList);
        const QSignalBlocker add(addBox);
        extensionList->setCurrentRow(d.extension);
        tonalityList->setCurrentRow(d.tonality);
        fifthList->setCurrentRow(d.fifth);
        ninthList->setCurrentRow(d.ninth);
        eleventhList->setCurrentRow(d.eleventh);
        addBox->setChecked(d.add);
    }
    extensionList->setEnabled(d.type < 12);
    tonalityList->setEnabled(d.extension > 0);
    fifthList->setEnabled(d.type != 12 && d.type != 13);
    ninthList->setEnabled(tesk::chords::ninthAlterable(d));
    eleventhList->setEnabled(tesk::chords::eleventhAlterable(d));
    addBox->setEnabled(d.extension > 0 && (d.type <= 2 || (d.type >= 4 && d.type <= 6)));
    // The ticks have to be read before setDegreeBoxes() rewrites them below. Without keepOmissions
    // the chord starts again with no tone left out.
    for (std::size_t i = 0; i < 7; ++i)
        d.omissions[i] = keepOmissions && !degreeBoxes[i]->isChecked();
    tesk::chords::toJson(chord, d);
    setDegreeBoxes(d);
    setChordName(chordUi::chordName(d));
    // Each further change restarts the 80 ms wait, so a quick run through a list causes one search
    // at the end instead of one per row.
    refreshTimer.start(80);
}

void ChordDiagramDialog::rootChanged(int row)
{
    if (initializing)
        return;
    const bool pitch = row != 12;
    // For a note this enables the whole set first; definitionChanged() then disables the lists
    // that do not suit the chord.
    for (QWidget* widget : std::initializer_list<QWidget*>{qualityList, extensionList, tonalityList, fifthList,
                                                           ninthList, eleventhList, addBox, bassCombo, inversionCombo})
        widget->setEnabled(pitch);
    if (pitch) {
        {
            // The bass follows the new root. It is blocked because the call below handles both
            // changes in one pass.
            const QSignalBlocker blocker(bassCombo);
            bassCombo->setCurrentIndex(std::clamp(row, 0, 11));
        }
        definitionChanged(false);
        return;
    }
    // The "User" root has no definition to search for, so the waiting search and the old voicings
    // are dropped, while the frets in `chord` stay as they are.
    refreshTimer.stop();
    solutions.clear();
    {
        const QSignalBlocker blocker(solutionList);
        solutionList->clear();
    }
    counterLabel->setText(QStringLiteral("0/0"));
    omissionsHint->hide();
}

// The index picks one of the chord's own tones as the bass. With root 9 and intervals 0, 4 and 7
// the tones are 9, 1 and 4, so index 1 gives bass 1, and an index past the end takes the last
// tone, 4. Setting the combo box runs definitionChanged() only if the bass really changes.
void ChordDiagramDialog::inversionChanged(int index)
{
    if (initializing)
        return;
    const Definition d = definitionFromWidgets();
    const std::array<int, 7> intervals = tesk::chords::toneIntervals(d);
    std::vector<int> tones;
    for (const int interval : intervals) {
        if (interval >= 0)
            tones.push_back(((d.root + interval) % 12 + 12) % 12);
    }
    if (!tones.empty())
        bassCombo->setCurrentIndex(tones[std::size_t(std::min(std::max(index, 0), int(tones.size()) - 1))]);
}

void ChordDiagramDialog::setSharpNames(bool sharp)
{
    // Stored first, because definitionChanged() below builds its definition from `chord` and names
    // the chord anew. Row 12 of the root list is not a note and keeps its text.
    chord["sharp"] = sharp;
    for (int i = 0; i < 12; ++i) {
        if (QListWidgetItem* item = rootList->item(i))
            item->setText(chordUi::noteName(i, sharp));
        bassCombo->setItemText(i, chordUi::noteName(i, sharp));
    }
    definitionChanged(true);
}

// For names set by the program: the blocker keeps nameEdited() from treating them as typed.
// `chord` takes the text back from the field, so both hold the same shortened name.
void ChordDiagramDialog::setChordName(const QString& name)
{
    {
        const QSignalBlocker blocker(nameEdit);
        nameEdit->setText(name.left(22));
    }
    chord["name"] = nameEdit->text().toStdString();
}

// A typed name changes neither the definition nor the frets, so redrawing the preview is enough
// and no search is started.
void ChordDiagramDialog::nameEdited(const QString& text)
{
    chord["name"] = text.toStdString();
    markEdit();
    preview->setChord(chord);
}

void ChordDiagramDialog::refreshAlternativeNames()
{
    const QSignalBlocker blocker(alternativeList);
    alternativeList->clear();
    const std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    unsigned mask = 0;
    int lowest = 999;
    for (std::size_t i = 0; i < frets.size() && i < tuning.size(); ++i) {
        if (frets[i] < 0)
            continue;
        // The pitch as the track shows it, transposition included. Each sounding note sets the bit
        // of its pitch class: 64 % 12 = 4 sets bit 4. Adding 12 before the second modulo keeps a
        // negative sum within 0 to 11.
        const int pitch = frets[i] + tuning[i] + offset + transposition;
        mask |= 1u << (((pitch % 12) + 12) % 12);
        lowest = std::min(lowest, pitch);
    }
    // With no string sounding there is nothing to name, and the list stays empty. This also keeps
    // the starting value of `lowest` from being used as a pitch.
    if (mask == 0)
        return;
    const int bass = ((lowest % 12) + 12) % 12;
    const bool sharp = tesk::chords::boolMember(chord, "sharp", true);
    QStringList texts;
    const Definition named = definitionFromWidgets();
    // The "User" root has no definition of its own, so a null pointer is passed in place of the
    // clamped one.
    const Definition* plain = rootList->currentRow() == 12 ? nullptr : &named;
    for (const Definition& d : tesk::chords::chordReadings(mask, bass, sharp, plain)) {
        const QString text = chordUi::chordName(d);
        if (texts.contains(text))
            continue;
        texts.push_back(text);
        // Each item carries the full chord with the same frets but another reading, so a click
        // changes the name and definition and leaves the shape alone.
        Json named = chord;
        tesk::chords::toJson(named, d);
        named["name"] = text.toStdString();
        auto* item = new QListWidgetItem(text, alternativeList);
        item->setData(Qt::UserRole, compactText(named));
    }
    fitAlternativeNames();
}

void ChordDiagramDialog::fitAlternativeNames()
{
    // Wide enough for its longest name beside a vertical scroll bar, so that no reading is cut short.
    int widest = 0;
    for (int row = 0; row < alternativeList->count(); ++row)
        widest = std::max(widest, alternativeList->fontMetrics().horizontalAdvance(alternativeList->item(row)->text()));
    const int scrollBar = alternativeList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, alternativeList);
    const int itemMargins = 2 * (alternativeList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                     alternativeList) + 1);
    // The remembered width is the lower limit, so the list narrows again when shorter names follow
    // long ones.
    alternativeList->setMinimumWidth(
        std::max(alternativeNamesWidth, widest + itemMargins + scrollBar + 2 * alternativeList->frameWidth()));
}

// Refills the diagram side of the dialog from `chord` and is called after changes to it. The spin
// boxes and barre boxes are written under signal blockers, since their reactions lead back here.
void ChordDiagramDialog::syncDiagramControls()
{
    const std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    const QString letters = QStringLiteral("T1234");
    for (int i = 0; i < stringCount(); ++i) {
        {
            const QSignalBlocker blocker(stringSpins[std::size_t(i)]);
            stringSpins[std::size_t(i)]->setValue(i < int(frets.size()) ? frets[std::size_t(i)] : -1);
        }
        const int finger = tesk::chords::fingerAt(chord, std::size_t(i));
        // The finger number indexes the letters: 0 gives T and 3 gives 3. Other values, such as -2
        // for none, show a dot.
        fingeringButtons[std::size_t(i)]->setText(finger >= 0 && finger <= 4 ? letters.mid(finger, 1)
                                                                             : QStringLiteral("·"));
    }
    // The preview gets a copy, so the state of the fingering box reaches `chord` only through
    // effect().
    Json shown = chord;
    shown["show"] = fingeringBox->isChecked();
    preview->showFingering = fingeringBox->isChecked();
    preview->setChord(shown);
    const int base = std::max(1, tesk::chords::intMember(chord, "firstFret", 1));
    std::vector<int> barreFrets;
    const auto barres = chord.find("barres");
    if (barres != chord.end() && barres->is_array()) {
        for (const Json& barre : *barres)
            barreFrets.push_back(tesk::chords::intMember(barre, "fret", 0));
    }
    // Box j stands for fret base + j: with first fret 5, the third box is fret 7. A barre outside
    // these five frets has no box but remains in `chord`.
    for (int j = 0; j < 5; ++j) {
        const QSignalBlocker blocker(barreBoxes[std::size_t(j)]);
        barreBoxes[std::size_t(j)]->setChecked(std::find(barreFrets.begin(), barreFrets.end(), base + j)
                                               != barreFrets.end());
    }
    {
        const QSignalBlocker blocker(firstFretSpin);
        firstFretSpin->setValue(std::min(base, 99));
    }
    refreshAlternativeNames();
}

void ChordDiagramDialog::refreshSolutions()
{
    if (rootList->currentRow() == 12)
        return;
    const Definition shown = definitionFromWidgets();
    // The lists show the chord as the track names it, while the search works with tuning and
    // offset only, so the transposition is taken off root and bass first. With transposition 3, a
    // shown root of 1 becomes -2 and wraps to 10.
    Definition sounding = shown;
    sounding.root = ((sounding.root - transposition) % 12 + 12) % 12;
    sounding.bass = ((sounding.bass - transposition) % 12 + 12) % 12;
    solutions = tesk::chords::voicings(sounding, tuning, offset, levelGroup->checkedId(), maxFret);
    // The shown definition is written back into each voicing, so that a stored chord carries the
    // root the user chose and not the shifted one.
    for (Json& voicing : solutions)
        tesk::chords::toJson(voicing, shown);
    const std::string name = nameEdit->text().toStdString();
    {
        const QSignalBlocker blocker(solutionList);
        solutionList->clear();
        for (const Json& voicing : solutions) {
            Json named = voicing;
            named["name"] = name;
            auto* item = new QListWidgetItem(solutionList);
            item->setData(Qt::UserRole, compactText(named));
        }
    }
    counterLabel->setText(QStringLiteral("%1/%2").arg(solutions.empty() ? 0 : 1).arg(solutions.size()));
    // The hint appears when the chord has more different notes than there are strings, for example
    // seven notes on six strings, where some must be left out.
    omissionsHint->setVisible(std::popcount(tesk::chords::pitchClassMask(shown)) > stringCount());
    if (solutions.empty())
        return;
    const Json& first = solutions.front();
    // Only the shape is taken over; name and definition in `chord` stay. `first` is const, so
    // reading cannot add a missing key: each voicing must hold these four.
    for (const char* key : {"strings", "fingerings", "barres", "firstFret"})
        chord[key] = first[key];
    {
        const QSignalBlocker blocker(solutionList);
        solutionList->setCurrentRow(0);
    }
    syncDiagramControls();
}

// Clearing the list can report row -1, which is ignored. The name comes from the field, so a typed
// name survives trying out other voicings. The voicings share the current definition, so the
// definition lists need no refill.
void ChordDiagramDialog::solutionChanged(int row)
{
    if (row < 0 || row >= int(solutions.size()))
        return;
    counterLabel->setText(QStringLiteral("%1/%2").arg(row + 1).arg(solutions.size()));
    Json voicing = solutions[std::size_t(row)];
    voicing["name"] = nameEdit->text().toStdString();
    applyChord(voicing, false);
}

void ChordDiagramDialog::applyChord(const Json& c, bool syncDefinition)
{
    if (!c.is_object())
        return;
    // The old value is restored at the end rather than set to false, so a call made during another
    // fill does not end that fill early. markEdit() has to wait until then, because it does
    // nothing while the flag is set.
    const bool wasInitializing = std::exchange(initializing, true);
    chord = rebuiltChord(c, stringCount());
    fitStrings(chord, stringCount());
    if (syncDefinition)
        syncDefinitionWidgets();
    setChordName(QString::fromStdString(tesk::chords::textMember(c, "name")));
    // This reads the given chord `c`, because the rebuilt one has "newFormat" true in every case.
    useDiagramBox->setChecked(tesk::chords::boolMember(c, "newFormat", false));
    fingeringBox->setChecked(tesk::chords::boolMember(c, "show", true));
    syncDiagramControls();
    initializing = wasInitializing;
    if (!wasInitializing)
        markEdit();
}

void ChordDiagramDialog::chordItemClicked(QListWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Parsed into a chord of its own before applying it: applyChord() refills the list of
    // alternative names and so may delete the clicked item. Text that is not a JSON object is
    // ignored without an exception.
    const Json parsed = Json::parse(item->data(Qt::UserRole).toString().toStdString(), nullptr, false);
    if (parsed.is_object())
        applyChord(parsed, true);
}

// Barres are stored by their real fret, so moving the window only moves their ticks: a barre at
// fret 3 goes from the third box to the first when the first fret changes from 1 to 3.
void ChordDiagramDialog::firstFretChanged(int value)
{
    if (initializing)
        return;
    chord["firstFret"] = value;
    markEdit();
    syncDiagramControls();
}

void ChordDiagramDialog::rebuildLibraryList()
{
    // The row must be read before clear() loses it. An earlier row past the end moves to the last
    // entry, and no earlier row (-1) becomes the first.
    const int row = libraryList->currentRow();
    const QSignalBlocker blocker(libraryList);
    libraryList->clear();
    for (const Json& entry : library) {
        auto* item = new QListWidgetItem(QString::fromStdString(tesk::chords::textMember(entry, "name")), libraryList);
        item->setData(Qt::UserRole, compactText(entry));
    }
    if (libraryList->count() > 0)
        libraryList->setCurrentRow(std::clamp(row, 0, libraryList->count() - 1));
}

// Collects the pitches that sound, without the transposition, which affects only the names shown.
// Silent strings and pitches above 127 are left out, and without a callback nothing happens.
void ChordDiagramDialog::audition()
{
    std::vector<int> pitches;
    const std::vector<int> frets = tesk::chords::fretList(chord, "strings");
    for (std::size_t i = 0; i < frets.size() && i < tuning.size(); ++i) {
        if (frets[i] < 0)
            continue;
        const int pitch = frets[i] + tuning[i] + offset;
        if (pitch <= 127)
            pitches.push_back(pitch);
    }
    if (auditionCallback)
        auditionCallback(pitches);
}

// A cleared chord gives null. Otherwise name, first fret and fingering flag are read from their
// widgets, and with "Use diagram" off the shape is dropped and a chord made from the name alone is
// returned.
Json ChordDiagramDialog::effect() const
{
    if (cleared)
        return nullptr;
    Json result = chord;
    result["name"] = nameEdit->text().toStdString();
    result["firstFret"] = firstFretSpin->value();
    result["show"] = fingeringBox->isChecked();
    result["newFormat"] = true;
    if (useDiagramBox->isChecked())
        return result;
    return tesk::chords::nameOnlyChord(nameEdit->text().toStdString(), stringCount());
}

void ChordDiagramDialog::accept()
{
    tesk::dialogs::guardedReaction(*this, [this] {
        // OK may come within the 80 ms after the last change. Running the waiting search now keeps
        // the new name from being saved with the frets of the chord before it.
        if (refreshTimer.isActive()) {
            refreshTimer.stop();
            refreshSolutions();
        }
    });
    EffectDialogBase::accept();
    // The library is stored only once the dialog has really been accepted; if the base class
    // leaves the result at something else, the file stays as it is.
    if (QDialog::result() == QDialog::Accepted)
        storeLibrary();
}

// Without a settings path there is nowhere to store. An exception counts the same as a false
// return, and both are reported through the callback if one is set, so a failed write does not
// undo the accepted chord.
void ChordDiagramDialog::storeLibrary()
{
    if (settingsPath.isEmpty())
        return;
    bool stored = false;
    try {
        stored = tesk::chords::storeLibrary(settingsPath, stringCount(), library);
    } catch (const std::exception&) {
        stored = false;
    }
    if (!stored && libraryStoreFailed)
        libraryStoreFailed();
}
