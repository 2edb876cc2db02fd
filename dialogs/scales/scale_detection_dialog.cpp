/*
 * Ranks the scales that fit the notes of a chosen scope and hands the picked one to a callback.
 * Changes to the scope or the diatonic filter end in detectScales(), which rebuilds the whole list
 * from the widgets' state and from note weights read once from the song. Each row carries its root
 * and scale index as item data, which applySelectedScale() reads back. The analysis works on
 * sounding pitches; `transpositions` matters only when the chosen root is converted for the
 * callback, so it has to be set before a choice is made.
 */
#include "dialogs/scales/scale_detection_dialog.h"

#include "dialogs/bar_range_order.h"
#include "dialogs/range/range_box.h"
#include "tools/pitch_scope.h"
#include "tools/scale_detection.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tesk::dialogs {

namespace {

// Used twice: as the limit given to the rating and as the bound of the loop that fills the rows.
constexpr int shownCandidates = 25;

}

// Sets the widgets' starting state before connecting their signals, then analyses once at the end.
// The dialog therefore opens with results for the whole track and all tracks.
IntelligentScaleDetection::IntelligentScaleDetection(const Json& songIn, int track, int bar, QWidget* parent,
                                                     const scaleLibrary::Library& library)
    : QDialog(parent), song(songIn), trackIndex(track), barIndex(bar), library_(library)
{
    setObjectName(QStringLiteral("IntelligentScaleDetectionDialog"));
    setWindowTitle(QStringLiteral("Intelligent Scale Detection"));
    resize(780, 520);
    auto* layout = new QVBoxLayout(this);

    auto* box = new QGroupBox(QStringLiteral("Analyze"), this);
    auto* grid = new QGridLayout(box);
    barRangeButton = new QRadioButton(QStringLiteral("Bar range"), box);
    barRangeButton->setObjectName(QStringLiteral("ScaleDetectionBarRange"));
    selectionButton = new QRadioButton(QStringLiteral("Selection only"), box);
    selectionButton->setObjectName(QStringLiteral("ScaleDetectionSelection"));
    // Stays disabled until handSelection() supplies a selection to analyse.
    selectionButton->setEnabled(false);
    wholeTrackButton = new QRadioButton(QStringLiteral("Whole track"), box);
    wholeTrackButton->setObjectName(QStringLiteral("ScaleDetectionWholeTrack"));
    wholeTrackButton->setChecked(true);
    const int bars = songMemberCount(song, "measureHeaders");
    const auto barBox = [&](const char* name) {
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QString::fromLatin1(name));
        // Bars are shown from 1: the 0-based bar 4 appears as 5. A song without bars still gets
        // the valid range 1 to 1, and the spin box clamps a cursor bar beyond the end.
        spin->setRange(1, std::max(bars, 1));
        spin->setValue(bar + 1);
        spin->setFixedWidth(75);
        // Whole track is the initial choice, so the bar numbers start disabled; the bar range
        // button's toggled handler switches them on and off.
        spin->setEnabled(false);
        return spin;
    };
    firstBar = barBox("FirstBar");
    lastBar = barBox("LastBar");
    allTracksBox = new QCheckBox(QStringLiteral("Include all tracks"), box);
    allTracksBox->setObjectName(QStringLiteral("ScaleDetectionAllTracks"));
    allTracksBox->setChecked(true);
    grid->addWidget(barRangeButton, 0, 0, Qt::AlignLeft);
    grid->addWidget(firstBar, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("to"), box), 0, 2, Qt::AlignLeft);
    grid->addWidget(lastBar, 0, 3, Qt::AlignLeft);
    grid->addWidget(selectionButton, 1, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(wholeTrackButton, 2, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(allTracksBox, 3, 0, 1, 4, Qt::AlignLeft);
    grid->setColumnStretch(4, 1);
    layout->addWidget(box);

    diatonicOnlyBox = new QCheckBox(QStringLiteral("Diatonic Modes Only"), this);
    diatonicOnlyBox->setObjectName(QStringLiteral("ScaleDetectionBasicOnly"));
    diatonicOnlyBox->setChecked(true);
    layout->addWidget(diatonicOnlyBox);

    results = new QTreeWidget(this);
    results->setObjectName(QStringLiteral("ScaleDetectionResults"));
    results->setHeaderLabels({QStringLiteral("Scale"), QStringLiteral("Notes in scale"), QStringLiteral("Root Confidence"),
                              QStringLiteral("Notes")});
    results->setRootIsDecorated(false);
    results->setAlternatingRowColors(true);
    // The first three columns fit their contents, leaving the remaining width to the list of
    // notes.
    for (int column = 0; column < 3; ++column)
        results->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    results->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    results->headerItem()->setToolTip(2, QStringLiteral("Root confidence: twice the previous tonal-support percentage, "
                                                        "capped at 100%. Based on tonic, low-register and fifth evidence."));
    layout->addWidget(results);
    frameLabel = new QLabel(this);
    frameLabel->setObjectName(QStringLiteral("ScaleDetectionFrame"));
    layout->addWidget(frameLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The button box's accepted signal is deliberately left without a connection: the click goes
    // to applySelectedScale(), which closes the dialog itself after the callback has succeeded.
    setScaleButton = buttons->addButton(QStringLiteral("Set Scale"), QDialogButtonBox::AcceptRole);
    setScaleButton->setEnabled(false);
    layout->addWidget(buttons);

    // Moving from one radio button to another toggles both, so the list is rebuilt twice; the
    // cached note weights keep the second pass from reading the song again.
    connect(barRangeButton, &QRadioButton::toggled, this, [this](bool on) {
        firstBar->setEnabled(on);
        lastBar->setEnabled(on);
        detectScales();
    });
    connect(selectionButton, &QRadioButton::toggled, this, [this] { detectScales(); });
    connect(wholeTrackButton, &QRadioButton::toggled, this, [this] { detectScales(); });
    // The list follows a bar number once it is committed, never the numbers typed on the way to it.
    keepBarRangeOrdered(firstBar, lastBar);
    for (QSpinBox* box : {firstBar, lastBar})
        connect(box, &QSpinBox::valueChanged, this, [this] { detectScales(); });
    connect(allTracksBox, &QCheckBox::toggled, this, [this] { detectScales(); });
    connect(diatonicOnlyBox, &QCheckBox::toggled, this, [this] { detectScales(); });
    // Clearing the list also ends here, with a null item, which disables the button.
    connect(results, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { setScaleButton->setEnabled(current != nullptr); });
    connect(setScaleButton, &QPushButton::clicked, this, [this] { applySelectedScale(); });
    connect(results, &QTreeWidget::itemDoubleClicked, this, [this] { applySelectedScale(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    detectScales();
}

IntelligentScaleDetection::~IntelligentScaleDetection() = default;

// Rebuilds the list from the current settings. An empty scope and a failure both leave the list
// empty, "Set Scale" disabled and the reason in the list's tooltip.
void IntelligentScaleDetection::detectScales()
{
    results->clear();
    setScaleButton->setEnabled(false);
    try {
        editing::PitchScope scope;
        scope.track = trackIndex;
        scope.allTracks = allTracksBox->isChecked();
        // Scopes use 0-based, inclusive bars: a song of 8 bars gives 0 to 7, and spin boxes
        // showing 3 and 5 give 2 to 4. Only a selection also carries ticks, a voice and the
        // whole-bars flag.
        if (wholeTrackButton->isChecked()) {
            scope.kind = editing::PitchScope::Kind::WholeTrack;
            scope.firstBar = 0;
            scope.lastBar = songMemberCount(song, "measureHeaders") - 1;
        } else if (selectionButton->isChecked()) {
            scope.kind = editing::PitchScope::Kind::Selection;
            scope.firstBar = selectionFirstBar;
            scope.lastBar = selectionLastBar;
            scope.firstTick = selectionFirstTick;
            scope.lastTick = selectionLastTick;
            scope.voice = selectionVoice;
            scope.wholeBars = selectionWholeBars;
        } else {
            scope.kind = editing::PitchScope::Kind::BarRange;
            scope.firstBar = firstBar->value() - 1;
            scope.lastBar = lastBar->value() - 1;
        }
        // The weights cover the whole song and depend on neither scope nor filter, so one reading
        // serves all later analyses. A reading that throws leaves the cache empty and is tried
        // again next time.
        if (!weighed_)
            weighed_ = editing::weighedNotes(song);
        // A scale is a set of sounding pitches: every track is read at its sound, as said under the list, and a
        // chosen root goes back to the frame the cursor's track is shown in.
        frameLabel->setText(editing::pitchFrameText(0));
        // The empty transposition list keeps the pitches as they sound, in line with the offset of
        // 0 in the frame text.
        const std::vector<editing::ScaleCandidate> candidates = editing::rateScales(
            editing::gatherNoteWeights(*weighed_, scope, {}), library_, diatonicOnlyBox->isChecked(),
            std::size_t(shownCandidates));
        if (candidates.empty()) {
            results->setToolTip(QStringLiteral("No pitched notes in this range."));
            return;
        }
        for (std::size_t i = 0; i < candidates.size() && i < std::size_t(shownCandidates); ++i) {
            const editing::ScaleCandidate& candidate = candidates[i];
            auto* row = new QTreeWidgetItem(results, {candidate.name, editing::percentText(candidate.inScale),
                                                      editing::percentText(candidate.rootConfidence), candidate.notes});
            // Column 0 holds the sounding root and, one role further, the index into library_; the
            // visible texts are never parsed back.
            row->setData(0, Qt::UserRole, candidate.root);
            row->setData(0, Qt::UserRole + 1, candidate.scaleIndex);
        }
        // Removes a message left by an earlier empty or failed analysis.
        results->setToolTip(QString());
        // The first candidate is preselected, so "Set Scale" works without a click in the list.
        results->setCurrentItem(results->topLevelItem(0));
        setScaleButton->setEnabled(results->currentItem() != nullptr);
    } catch (const std::exception& error) {
        // Called from every toggle and spin step: a score it cannot read is told here, not thrown into Qt.
        results->clear();
        results->setToolTip(QString::fromUtf8(error.what()));
        setScaleButton->setEnabled(false);
    }
}

// Passes the current row's scale to scaleChosen and closes. Without a row or a callback it does
// nothing, and the dialog stays open.
void IntelligentScaleDetection::applySelectedScale()
{
    QTreeWidgetItem* current = results->currentItem();
    if (current == nullptr || !scaleChosen)
        return;
    try {
        // A track index outside the list, or an empty list, counts as no transposition.
        const int own = trackIndex >= 0 && std::size_t(trackIndex) < transpositions.size()
                            ? transpositions[std::size_t(trackIndex)]
                            : 0;
        // The remainder is taken twice because C++ keeps the sign: root 1 with -3 gives -2, then
        // 10. Root 10 with 5 gives 15, then 3.
        const int root = ((current->data(0, Qt::UserRole).toInt() + own) % 12 + 12) % 12;
        scaleChosen(root, current->data(0, Qt::UserRole + 1).toInt());
    } catch (const std::exception& error) {
        // If the callback throws, accept() is not reached, so the user sees the reason in the
        // tooltip and can choose again.
        results->setToolTip(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

// The selection is stored before the button is checked, since checking it starts an analysis at
// once that reads these fields. The explicit call at the end is needed when the button was already
// checked, because then no toggled signal comes.
void IntelligentScaleDetection::handSelection(const HandedSelection& selection)
{
    storeHandedSelection(*this, selection);
    selectionButton->setEnabled(true);
    selectionButton->setChecked(true);
    detectScales();
}

}
