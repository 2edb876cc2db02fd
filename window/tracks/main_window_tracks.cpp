// The window's track list: its pane beside the track overview, building its rows with their mixer cells, the solo,
// mute, volume and pan commands on the undo stack, the instrument column, the size step and the clicks.
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "editing/score_edit_command.h"
#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "playback/mix_automation.h"
#include "view/score_page.h"
#include "view/score_scroll_style.h"
#include "window/main_window.h"
#include "window/tracks/mixer_commands.h"
#include "window/tracks/mixer_row.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/tracks/mixer_toggle.h"
#include "window/tracks/track_list.h"

using tesk::Json;
namespace trackList = tesk::trackList;

namespace {

// Builds the track list beside the overview, fills its rows with texts and mixer cells, and turns
// the use of those cells into undoable edits of the score's document. Toggles go to trackSwitch;
// sliders go to previewMixerControl while dragged and to mixerControl for a step that is to stay.
// Both commands write the document first, then refresh the playback mix from it and set the live
// control to match. buildTrackPane must create the columns before fillTrackList installs cells,
// and applyTrackListMetrics has to follow a fill, because it resizes the cells that exist at that
// moment.
constexpr std::uint64_t mixerCommandBytes = 32768;

// The track object of the document, or null when the row is outside it.
Json* trackJson(tesk::Score& score, int row)
{
    // A missing or mistyped song or tracks member gives null like a bad row does, so callers have
    // to test the result before they read or write through it.
    const auto song = score.document.find("song");
    if (song == score.document.end() || !song->is_object())
        return nullptr;
    const auto found = song->find("tracks");
    if (found == song->end() || !found->is_array())
        return nullptr;
    Json& tracks = *found;
    if (row < 0 || row >= static_cast<int>(tracks.size()) || !tracks[static_cast<std::size_t>(row)].is_object())
        return nullptr;
    // This points into the live document, so it holds only until the tracks array is changed or
    // replaced. The undo commands therefore keep the row and look the track up again.
    return &tracks[static_cast<std::size_t>(row)];
}

// The named control in a cell of the track list. Cells replaced by a new installation linger until deleted
// later, so the live control is looked up in its cell rather than among all children by name.
template <class Control>
Control* cellControl(QTableWidget* table, int row, int column, const QString& name)
{
    // The row is checked against the table first, because an undo may run when the list has fewer
    // rows. Callers skip the control when null comes back.
    QWidget* cell = row >= 0 && row < table->rowCount() ? table->cellWidget(row, column) : nullptr;
    return cell != nullptr ? cell->findChild<Control*>(name) : nullptr;
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* centred(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}

// Rebuilds the whole list from the score. The score is dereferenced without a test, so one must be
// loaded before the call.
void MainWindow::fillTrackList()
{
    for (int row = 0; row < trackTable->rowCount(); ++row)
        for (const int column :
             {trackList::Number, trackList::Solo, trackList::Mute, trackList::Volume, trackList::Pan})
            if (QWidget* cell = trackTable->cellWidget(row, column)) {
                // Qt deletes a removed cell widget later, from the event loop. Hiding it first
                // keeps the old control from showing over its replacement until then.
                cell->hide();
                trackTable->removeCellWidget(row, column);
            }
    const int trackCount = static_cast<int>(score->tracks.size());
    trackTable->setRowCount(trackCount);
    for (int row = 0; row < trackCount; ++row) {
        const tesk::Track& track = score->tracks[static_cast<std::size_t>(row)];
        const trackList::Row texts = trackList::row(*score, row);
        // Rows that survive setRowCount still hold their old items; setItem deletes those as it
        // puts in the new ones.
        trackTable->setItem(row, trackList::Number, centred(texts.number));
        auto* name = new QTableWidgetItem(texts.name);
        QFont bold = name->font();
        bold.setWeight(QFont::Bold);
        name->setFont(bold);
        trackTable->setItem(row, trackList::Name, name);
        trackTable->setItem(row, trackList::Solo, centred(QString()));
        trackTable->setItem(row, trackList::Mute, centred(QString()));
        trackTable->setItem(row, trackList::Port, centred(texts.port));
        trackTable->setItem(row, trackList::Channel, centred(texts.channel));
        trackTable->setItem(row, trackList::EffectChannel, centred(texts.effectChannel));
        // The new item carries no programRole value, so the next updateTrackInstrumentLabels pass
        // cannot take it as up to date and works the label out for its tick.
        const QString label = trackInstrumentLabel(track, row, -1);
        auto* instrument = new QTableWidgetItem(label);
        instrument->setToolTip(trackList::plainToolTip(label));
        trackTable->setItem(row, trackList::Instrument, instrument);
        trackTable->setItem(row, trackList::Volume, centred(QString()));
        trackTable->setItem(row, trackList::Pan, centred(QString()));

        // The callbacks below keep the key as a bare pointer. That works because both keys are
        // string literals, which outlive the loop and the cells.
        for (const char* key : {"isSolo", "isMute"}) {
            const bool solo = std::strcmp(key, "isSolo") == 0;
            QWidget* cell = tesk::mixerRow::toggleCell(row, solo, texts.name, solo ? texts.solo : texts.mute,
                                                       [this, row, key](bool checked) {
                                                           runGuarded(QStringLiteral("Mixer"),
                                                                      [&] { trackSwitch(row, key, checked); });
                                                       });
            trackTable->setCellWidget(row, solo ? trackList::Solo : trackList::Mute, cell);
        }
        trackTable->setCellWidget(row, trackList::Volume, createMixerSlider(row, "volume", texts.volume));
        trackTable->setCellWidget(row, trackList::Pan, createMixerSlider(row, "balance", texts.balance));
        // This is the unscaled height; applyTrackListMetrics replaces it with the height of the
        // chosen size step.
        trackTable->setRowHeight(row, 24);
    }
}

// Wraps a volume or pan slider with its two callbacks. A key other than "balance" is treated as
// volume.
QWidget* MainWindow::createMixerSlider(int row, const char* key, int value)
{
    const bool pan = std::strcmp(key, "balance") == 0;
    // Points at a literal rather than at the caller's key, because the callbacks hold the pointer
    // for as long as the cell lives.
    const char* stored = pan ? "balance" : "volume";
    return tesk::mixerRow::sliderCell(
        row, pan, value,
        [this, row, stored](int step, bool dragging) {
            // Steps reported while dragging just sound, leaving the document and the undo stack
            // alone. A step without dragging goes to mixerControl and becomes a command.
            runGuarded(QStringLiteral("Mixer"), [&] {
                if (dragging)
                    previewMixerControl(row, stored, step);
                else
                    mixerControl(row, stored, step);
            });
        },
        [this, row, stored](int step) {
            runGuarded(QStringLiteral("Mixer"), [&] { mixerControl(row, stored, step); });
            // The keys go back to the score, so that an arrow key meant for the cursor does not change a level.
            focusEditingView();
        });
}

// Turns solo or mute on or off through an undo command that holds the old and the new value, so
// that undo and redo run the same code with a different value.
void MainWindow::trackSwitch(int row, const char* key, bool on)
{
    if (score == nullptr || loading || saving)
        return;
    const Json* track = trackJson(*score, row);
    if (track == nullptr)
        return;
    const bool solo = std::strcmp(key, "isSolo") == 0;
    const std::string member = solo ? "isSolo" : "isMute";
    const auto found = track->find(member);
    // A member that is missing or not a boolean counts as off, so switching off a track without
    // "isMute" pushes nothing.
    const bool previous = found != track->end() && found->is_boolean() && found->get<bool>();
    if (previous == on)
        return;
    // Everything is captured by value, since the command outlives this call. The score is tested
    // again inside, because it may be gone by the time of an undo.
    auto apply = [this, row, member, solo, previous, on](bool redo) {
        const bool value = redo ? on : previous;
        if (score == nullptr)
            return;
        // Undo writes the previous value rather than removing the member: an "isSolo" that was
        // absent comes back as false.
        if (Json* target = trackJson(*score, row))
            (*target)[member] = value;
        // Has to follow the write above, because the audible tracks are worked out from the
        // document.
        updatePlaybackMix();
        const QString name =
            (solo ? QStringLiteral("TrackSolo_") : QStringLiteral("TrackMute_")) + QString::number(row);
        if (auto* button = cellControl<QToolButton>(trackTable, row, solo ? trackList::Solo : trackList::Mute, name)) {
            // With signals blocked, the button follows the document without reporting the change
            // as if the user had clicked it. The earlier blocking state is restored afterwards.
            const bool blocked = button->blockSignals(true);
            button->setChecked(value);
            button->blockSignals(blocked);
        }
        updateWindowTitle();
    };
    // Nothing above has changed the document; the edit is left entirely to the command handed to
    // the undo stack.
    undoStack.push(new ScoreEditCommand(solo ? QStringLiteral("Solo track") : QStringLiteral("Mute track"),
                                        std::move(apply), mixerCommandBytes));
}

// Records a slider step as an undoable level change in the document, then brings the sliders and
// the running playback in line with it.
void MainWindow::mixerControl(int row, const char* key, int step)
{
    if (score == nullptr || loading || saving)
        return;
    const bool volume = std::strcmp(key, "volume") == 0;
    const std::string member = volume ? "volume" : "balance";
    const int level = tesk::mixer::storedLevel(step);
    // One step may change several tracks, and each entry keeps that track's own previous level. If
    // tracks at 5 and 9 are both set to 12, undo returns them to 5 and 9. An empty list means
    // there is nothing to record.
    const auto changes = tesk::mixer::levelChanges(score->document.at("song"), row, member.c_str(), level);
    if (changes.empty())
        return;
    auto apply = [this, member, volume, level, changes](bool redo) {
        if (score == nullptr)
            return;
        for (const tesk::mixer::LevelChange& change : changes) {
            const int value = redo ? level : change.previous;
            if (Json* target = trackJson(*score, change.track)) {
                // A channel member that is missing or of another type is replaced by an empty
                // object, because indexing a JSON number or string by name would throw.
                if (!(*target)["channel"].is_object())
                    (*target)["channel"] = Json::object();
                (*target)["channel"][member] = value;
            }
            const QString name = (volume ? QStringLiteral("TrackVolume_") : QStringLiteral("TrackPan_"))
                + QString::number(change.track);
            const int column = volume ? trackList::Volume : trackList::Pan;
            if (auto* slider = cellControl<QSlider>(trackTable, change.track, column, name)) {
                const bool blocked = slider->blockSignals(true);
                // The position is derived from the stored level, so undo and redo move the slider
                // too. The tooltip comes second because it reads the value the slider has actually
                // taken.
                slider->setValue(tesk::mixer::sliderPosition(!volume, value));
                slider->setToolTip(tesk::mixerRow::sliderToolTip(!volume, slider->value()));
                slider->blockSignals(blocked);
                slider->update();
            }
        }
        updatePlaybackMix();
        std::vector<int> tracks;
        for (const tesk::mixer::LevelChange& change : changes)
            tracks.push_back(change.track);
        // Sends controllers for the changed tracks alone. They are read from the document, so this
        // must come after the loop that writes the levels.
        player.setControllers(tesk::mixer::levelControllers(score->document.at("song"), tracks, member.c_str()));
        updateWindowTitle();
    };
    undoStack.push(new ScoreEditCommand(volume ? QStringLiteral("Track volume") : QStringLiteral("Track pan"),
                                        std::move(apply), mixerCommandBytes));
}

// Lets a drag be heard before it is committed: the controllers go straight to the players, and
// neither the document nor the undo stack is touched.
void MainWindow::previewMixerControl(int row, const char* key, int step)
{
    if (score == nullptr || loading || saving)
        return;
    const Json* track = trackJson(*score, row);
    if (track == nullptr)
        return;
    const std::vector<tesk::midi::LiveController> controllers =
        tesk::mixer::previewControllers(score->document.at("song"), row, key, step);
    player.setControllers(controllers);
    // The preview player gets them too, but just when the track has an output device; a negative
    // number means none.
    if (outputDeviceForTrack(*track) >= 0)
        previewPlayer.setControllers(tesk::mixer::channelControllers(controllers));
}

void MainWindow::updatePlaybackMix()
{
    // Solo and mute only: volume and pan reach running playback from their own commands, for the channels they
    // change, so that the score's later mix changes of the other channels still sound.
    if (score == nullptr)
        return;
    player.setAudibleTracks(tesk::mixer::audibility(score->document.at("song")));
}

// Puts the label together from the patch set and program names of the track's port. It also works
// without a patch library, with an empty list of names.
QString MainWindow::trackInstrumentLabel(const tesk::Track& track, int row, int program)
{
    // Stands in when the row has no track object. It is static so that the reference bound to it
    // stays valid.
    static const Json none = Json::object();
    const Json* json = score != nullptr ? trackJson(*score, row) : nullptr;
    const Json& trackObject = json != nullptr ? *json : none;
    const QString setName = trackList::portPatchSet(preferences.patchSets, trackObject);
    const QStringList names = patchLibrary != nullptr
        ? trackList::portProgramNames(patchLibrary->sets, preferences.patchSets, trackObject)
        : QStringList();
    return trackList::instrumentLabel(track, program, setName, names);
}

// Shows the instrument in force at the tick. If a track stores program 24 and its lane gives 30
// there, the label names 30 and ends in " *"; at a tick where the lane gives 24 again, the mark
// goes.
void MainWindow::updateTrackInstrumentLabels(long long tick)
{
    if (score == nullptr || scorePage == nullptr || patchLibrary == nullptr || score->tracks.empty())
        return;
    const auto& lanes = scorePage->mixAutomation.tracks;
    // Bounded by both the table and the score, because their counts can differ until the list is
    // refilled.
    for (int row = 0; row < trackTable->rowCount() && row < static_cast<int>(score->tracks.size()); ++row) {
        QTableWidgetItem* item = trackTable->item(row, trackList::Instrument);
        if (item == nullptr)
            continue;
        const tesk::Track& track = score->tracks[static_cast<std::size_t>(row)];
        int program = track.instrument;
        if (row < static_cast<int>(lanes.size())) {
            const double value = lanes[static_cast<std::size_t>(row)][tesk::mixing::LaneKey::Instrument].valueAt(tick);
            // A value that is not finite leaves the track's own instrument in place. The clamp
            // comes before the rounding because lround has no defined result for a value beyond
            // the range of long; 24.6 rounds to 25.
            if (std::isfinite(value))
                program = static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6)));
        }
        // The item remembers the program it last showed, so a repeated call for a moving tick
        // skips the rows whose instrument has not changed.
        const QVariant shown = item->data(trackList::programRole);
        if (shown.isValid() && shown.toInt() == program)
            continue;
        QString label = trackInstrumentLabel(track, row, program);
        if (program != track.instrument)
            label += QStringLiteral(" *");
        // Equal texts are not written again. A change to an item emits itemChanged, which
        // buildTrackPane connects to trackItemChanged.
        if (item->text() != label)
            item->setText(label);
        const QString tip = trackList::plainToolTip(label);
        if (item->toolTip() != tip)
            item->setToolTip(tip);
        item->setData(trackList::programRole, program);
    }
}

// Applies the chosen size step to the list, the overview, the piano roll's keyboard edge and the
// mixer controls.
void MainWindow::applyTrackListMetrics()
{
    const trackList::SizeStep step = trackList::sizeStep(preferences.timelineSize);
    const int rowHeight = step.rowHeight;
    // Sizes below are given for a 24 pixel row and scaled by this factor: a height of 36 gives
    // 1.5, so an 18 pixel toggle becomes 27.
    const double s = rowHeight / 24.0;
    // Kept before trackRowHeight is overwritten, so that the end of the method can tell whether
    // the height changed.
    const int previousRowHeight = trackRowHeight;
    trackRowHeight = rowHeight;

    const QFont font = trackList::scaledFont(this->font(), s);
    trackTable->setFont(font);
    trackOverview->setFont(font);
    trackTable->horizontalHeader()->setFont(font);
    trackOverview->markerHeader->setFont(font);
    const QFontMetrics metrics(font);
    for (int column = 0; column < trackList::ColumnCount; ++column) {
        const auto index = static_cast<std::size_t>(column);
        const int base = column == trackList::Number && multitrack ? trackList::multitrackNumberWidth
                                                                   : trackList::baseWidths[index];
        // The header's width in the new font goes into the column width as well, so the fonts must
        // be set before this loop.
        const int advance = metrics.horizontalAdvance(QLatin1String(trackList::headers[index]));
        trackTable->setColumnWidth(column, trackList::columnWidth(base, s, advance));
    }
    // The header length is the sum of the column widths, so this has to come after the loop that
    // sets them.
    trackTable->setFixedWidth(trackTable->horizontalHeader()->length() + 2 * trackTable->frameWidth() + 4);
    trackOverview->setCellSize(rowHeight);
    if (pianoRoll != nullptr) {
        for (const char* name : {"PianoRollKeyboardColumn", "PianoRollKeyboardGutter"})
            if (auto* widget = pianoRoll->findChild<QWidget*>(QLatin1String(name)))
                widget->setFixedWidth(step.gutterWidth);
        if (auto* corner = pianoRoll->findChild<QWidget*>(QStringLiteral("PianoRollRulerCorner")))
            corner->setFixedSize(step.gutterWidth, 24);
        if (auto* gutter = pianoRoll->findChild<QWidget*>(QStringLiteral("PianoRollKeyboardGutter")))
            gutter->update();
    }
    // The list's header takes the height of the overview's labels, and the gap above the list
    // takes that of the marker strip further down. Together they start the list's rows as far down
    // as strip and labels reach.
    trackTable->horizontalHeader()->setFixedHeight(trackOverview->markerHeader->labelHeight);

    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const int toggleSize = trackList::roundHalfAway(18 * s);
    for (int row = 0; row < trackTable->rowCount(); ++row) {
        trackTable->setRowHeight(row, rowHeight);
        // fillTrackList gave the name item a font of its own, which overrides the table's font, so
        // it would keep its old size if it were not set again.
        if (QTableWidgetItem* name = trackTable->item(row, trackList::Name))
            name->setFont(bold);
        for (const int column : {trackList::Solo, trackList::Mute})
            if (QWidget* cell = trackTable->cellWidget(row, column))
                if (auto* toggle = cell->findChild<MixerToggle*>()) {
                    toggle->setFixedSize(toggleSize, toggleSize);
                    QFont toggleFont = font;
                    toggleFont.setWeight(QFont::Bold);
                    toggle->setFont(toggleFont);
                }
        for (const int column : {trackList::Volume, trackList::Pan}) {
            QWidget* cell = trackTable->cellWidget(row, column);
            if (cell == nullptr)
                continue;
            // Volume keeps one pixel margins at each size, while pan scales its side margins: at a
            // factor of 2 they are 34 on the left and 18 on the right.
            if (cell->layout() != nullptr) {
                if (column == trackList::Volume)
                    cell->layout()->setContentsMargins(1, 1, 1, 1);
                else
                    cell->layout()->setContentsMargins(trackList::roundHalfAway(17 * s), 1,
                                                       trackList::roundHalfAway(9 * s), 1);
            }
            if (auto* slider = cell->findChild<MixerSlider*>()) {
                slider->setFont(font);
                slider->setMinimumWidth(trackList::roundHalfAway(45 * s));
                slider->setMaximumHeight(trackList::roundHalfAway(22 * s));
                // Setting a dynamic property does not repaint the widget by itself, hence the
                // update that follows.
                slider->setProperty("HandleWidth", trackList::roundHalfAway(24 * s));
                slider->update();
            }
        }
    }
    trackOverview->horizontalScrollBar()->setProperty("ThumbPixels", trackList::roundHalfAway(48 * s));
    if (auto* gap = findChild<QWidget*>(QStringLiteral("TrackMarkerGap")))
        gap->setFixedHeight(trackOverview->markerHeader->markerStripHeight);
    // The lower pane is refitted from the event loop, after this method has returned, and not at
    // all if the row height stayed the same. With the window as context, Qt drops the call if the
    // window is destroyed first.
    if (rowHeight != previousRowHeight)
        QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Layout"), [&] { fitLowerPane(); }); });
}

// Selects the clicked track, except that a click on the instrument cell of the current track does
// nothing.
void MainWindow::trackCellClicked(int row, int column)
{
    if (column == trackList::Instrument && scorePage != nullptr && row == scorePage->currentTrack)
        return;
    selectTrack(row);
}

// Sets up both tables and their connections and puts the list in its column. The tables must
// already exist.
void MainWindow::buildTrackPane()
{
    // Headers and widths are applied by position, so both arrays must keep the order of the
    // trackList columns that the rest of the code indexes by.
    static constexpr std::array<const char*, 10> headers{"#", "Name", "S", "M", "Port", "Ch1", "Ch2", "Instrument",
                                                         "Volume", "Pan"};
    static constexpr std::array<int, 10> widths{26, 150, 21, 21, 28, 24, 26, 175, 105, 115};
    trackTable->setObjectName(QStringLiteral("TrackMixer"));
    trackOverview->setObjectName(QStringLiteral("TrackOverview"));
    // List and overview get the same row height and pixel scrolling, so that equal scroll
    // positions show the same tracks side by side.
    for (QTableWidget* table : std::array<QTableWidget*, 2>{trackTable, trackOverview}) {
        table->setFrameShape(QFrame::NoFrame);
        table->horizontalHeader()->setFrameShape(QFrame::NoFrame);
        table->horizontalHeader()->setObjectName(QStringLiteral("MixerHeader"));
        table->setAlternatingRowColors(true);
        table->setShowGrid(false);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(24);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The vertical bars are hidden but still in use: their values carry the scrolling from one
        // table to the other.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);
        table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    }
    trackTable->setColumnCount(static_cast<int>(headers.size()));
    QStringList labels;
    for (const char* header : headers)
        labels << QLatin1String(header);
    trackTable->setHorizontalHeaderLabels(labels);
    trackTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    trackTable->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = trackTable->horizontalHeader();
    header->setFixedHeight(16);
    header->setHighlightSections(false);
    QFont headerFont = trackTable->font();
    headerFont.setWeight(QFont::Normal);
    header->setFont(headerFont);
    header->setMinimumSectionSize(20);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        trackTable->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    // Fixed stops the user from dragging the column borders; setColumnWidth still works, as
    // applyTrackListMetrics needs.
    header->setSectionResizeMode(QHeaderView::Fixed);
    trackTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar off, the list has to be as wide as its columns and frame, or the
    // last column would be cut off.
    trackTable->setFixedWidth(header->length() + 2 * trackTable->frameWidth() + 4);

    trackOverview->setSelectionMode(QAbstractItemView::NoSelection);
    trackOverview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    trackOverview->horizontalScrollBar()->setObjectName(QStringLiteral("TimelineScrollBar"));
    ScoreScrollStyle::install(trackOverview->horizontalScrollBar());
    trackOverview->cellClicked = [this](int row, int column) {
        runGuarded(QStringLiteral("Track overview"), [&] { overviewCellClicked(row, column); });
    };
    trackOverview->markerHeader->markerDoubleClicked = [this](int bar) { editMarker(bar); };
    QObject::connect(trackTable, &QTableWidget::cellClicked, this, [this](int row, int column) {
        runGuarded(QStringLiteral("Track"), [&] { trackCellClicked(row, column); });
    });
    QObject::connect(trackTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        runGuarded(QStringLiteral("Track"), [&] { trackCellDoubleClicked(row, column); });
    });
    QObject::connect(trackTable, &QTableWidget::itemChanged, this,
                     [this](QTableWidgetItem* item) { runGuarded(QStringLiteral("Track"), [&] { trackItemChanged(item); }); });
    // The two tables drive each other. This does not loop, because a scroll bar emits valueChanged
    // only when its value really changes, so the echo ends at the first bar.
    QObject::connect(trackTable->verticalScrollBar(), &QScrollBar::valueChanged,
                     trackOverview->verticalScrollBar(), &QScrollBar::setValue);
    QObject::connect(trackOverview->verticalScrollBar(), &QScrollBar::valueChanged,
                     trackTable->verticalScrollBar(), &QScrollBar::setValue);

    // Created without a parent, so the code that places the column takes it over. Adding
    // trackTable to the layout makes the table a child of this widget.
    trackListColumn = new QWidget;
    auto* column = new QVBoxLayout(trackListColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* gap = new QWidget(trackListColumn);
    gap->setObjectName(QStringLiteral("TrackMarkerGap"));
    // The gap stays closed until applyTrackListMetrics finds it by its object name and gives it
    // the height of the marker strip.
    gap->setFixedHeight(0);
    column->addWidget(gap, 0);
    column->addWidget(trackTable, 1);
}
