// The window's side of the track dialogs: the context their commands get (runner, patch names, auditions, the
// views that follow) and the entries that run them.
#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>

#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "playback/preview/audition_sequence.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "view/mix_changes.h"
#include "window/tracks/mixer_commands.h"
#include "window/tracks/track_channels.h"
#include "window/tracks/track_commands.h"
#include "window/tracks/track_list.h"

using tesk::Json;

// Supplies the track commands with a context of callbacks and carries out what a double click in
// the track list asks for. The clicked column picks the path: track properties, a port dialog, a
// channel menu or the instrument editor. Port and channel edits change a copy of the document,
// which is then committed with the current cursor as selection. Auditions go through the preview
// player to the device of the track's port. The callbacks capture the window itself, so the
// context must not outlive it.
tesk::trackCommands::Context MainWindow::trackCommandContext()
{
    tesk::trackCommands::Context context{edits(), modalRunner, this, settingsPath};
    context.patchNames = [this](const Json& track) { return trackPatchNames(track); };
    // Ports count from 1 and patchSets from 0. A stored port outside 1 to 4 is clamped first, so 7
    // reads the entry of port 4 at index 3 instead of running past the end.
    context.generalMidi = [this](const Json& track) {
        const int port = std::clamp(tesk::mixer::trackPort(track), 1, 4);
        return preferences.patchSets[std::size_t(port - 1)] == QLatin1String("General MIDI");
    };
    context.stopPlayback = [this] { stopPlayback(); };
    context.stopPreview = [this] { previewPlayer.stop(); };
    context.audition = [this](const Json& track, const QList<int>& pitches, int program, int bank, bool doubling) {
        auditionTrackPitches(track, pitches, program, bank, doubling);
    };
    context.libraryChanged = [this] { scorePage->relayout(false); };
    context.showTrackName = [this](const QString&) { updateStatusBar(); };
    // Excluded tracks are remembered by index, so an insertion has to renumber them or the
    // exclusion would move to a neighbouring track.
    context.trackInserted = [this](int index) { shiftExcludedTracks(index); };
    return context;
}

void MainWindow::trackProperties(bool instrumentOnly)
{
    if (score == nullptr || loading || saving)
        return;
    tesk::trackCommands::trackProperties(trackCommandContext(), instrumentOnly);
}

void MainWindow::insertTrackCommand()
{
    tesk::trackCommands::insertTrack(trackCommandContext());
}

// Plays the pitches with the given program and bank on the track's device. The stored channel is
// folded into 0 to 15, with the second modulo catching negatives: 25 becomes 9 and -1 becomes 15.
void MainWindow::auditionTrackPitches(const Json& track, const QList<int>& pitches, int program, int bank,
                                      bool octaveDoubling)
{
    // These returns come before the stop below, so a request without a program or a selected
    // output leaves a running preview alone.
    if (program < 0 || interface.outputCombo == nullptr || interface.outputCombo->currentIndex() < 0)
        return;
    previewPlayer.stop();
    // The document numbers channels across the four ports; the port's device gets the channel on its own port.
    const int channel = ((tesk::mixer::channelValue(track, "channel", 0) % 16) + 16) % 16;
    const std::vector<std::int32_t> list(pitches.begin(), pitches.end());
    const int device = outputDeviceForTrack(track);
    if (device < 0)
        return;
    playPreview(tesk::preview::buildAuditionSequence(list, channel, program, bank, octaveDoubling), device);
}

// Moves each excluded index at or after the insertion point up by one: with {1, 3} excluded and a
// track inserted at 2, the set becomes {1, 4}. A new set is built because the keys of a std::set
// cannot be changed in place.
void MainWindow::shiftExcludedTracks(int inserted)
{
    std::set<int> shifted;
    for (int track : scorePage->excludedTracks)
        shifted.insert(track >= inserted ? track + 1 : track);
    // Equal sets mean that the excluded tracks all lie before the new one, so no view needs
    // refreshing.
    if (shifted == scorePage->excludedTracks)
        return;
    scorePage->excludedTracks = std::move(shifted);
    updateMultitrackToggles();
    if (pianoRoll != nullptr)
        pianoRoll->setMultitrack(multitrack, scorePage->excludedTracks);
    if (multitrack)
        scorePage->relayout(false);
}

// The port, channel and instrument handlers check the row themselves; the number and name cells
// check it here, because the row goes to selectTrack before trackProperties tests anything.
void MainWindow::trackCellDoubleClicked(int row, int column)
{
    switch (column) {
    case tesk::trackList::Number:
    case tesk::trackList::Name:
        if (score == nullptr || row < 0 || row >= int(score->tracks.size()))
            return;
        // trackProperties takes no row, so the clicked track has to be selected before it runs.
        selectTrack(row);
        trackProperties(false);
        return;
    case tesk::trackList::Port:
        chooseTrackPort(row);
        return;
    case tesk::trackList::Channel:
        chooseTrackChannel(row, false);
        return;
    case tesk::trackList::EffectChannel:
        chooseTrackChannel(row, true);
        return;
    case tesk::trackList::Instrument:
        editTrackInstrument(row);
        return;
    default:
        return;
    }
}

void MainWindow::chooseTrackPort(int row)
{
    if (score == nullptr || loading || saving || playing || player.running() || row < 0
        || row >= int(score->tracks.size()))
        return;
    selectTrack(row);
    const Json& track = score->document.at("song").at("tracks").at(std::size_t(row));
    // The dialog lists just 1 to 4, so the port is clamped to give it an entry to show.
    const int port = std::clamp(tesk::mixer::trackPort(track), 1, 4);
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TrackPortDialog"));
    dialog.setWindowTitle(QStringLiteral("MIDI Output"));
    dialog.setLabelText(QStringLiteral("Port"));
    dialog.setComboBoxItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(QString::number(port));
    if (modalRunner.run(dialog) != QDialog::Accepted)
        return;
    const int chosen = dialog.textValue().toInt();
    // The choice is compared with the port as read from the track, not with the clamped one. If
    // that port is 7, the dialog shows 4, and accepting 4 still commits the change.
    if (chosen < 1 || chosen > 4 || chosen == tesk::mixer::trackPort(track))
        return;
    // The edit is made on a copy, so the score's document stays as it was until commitDocument
    // takes the new one over.
    Json document = score->document;
    tesk::trackChannels::changePort(document.at("song"), row, chosen);
    commitDocument(QStringLiteral("Track MIDI port"), std::move(document),
                   Selection{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                             scorePage->cursorBeat, scorePage->cursorString});
}

// Offers the sixteen channels of the track's port as a grid of buttons in a popup menu, and
// commits the picked one as main or effect channel.
void MainWindow::chooseTrackChannel(int row, bool effect)
{
    if (score == nullptr || loading || saving || row < 0 || row >= int(score->tracks.size()) || playing
        || player.running())
        return;
    selectTrack(row);
    stopPlayback();
    const Json& track = score->document.at("song").at("tracks").at(std::size_t(row));
    const int stored = tesk::mixer::channelValue(track, effect ? "effectChannel" : "channel", 0);
    // The menu numbers the channels of the track's own port; the document numbers them across the four ports.
    const int current = tesk::trackChannels::channelOnPort(track, stored);
    const bool percussion = track.value("isPercussionTrack", false);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TrackChannelMenu"));
    menu.addAction(effect ? QStringLiteral("Effect Channel Selection") : QStringLiteral("Main Channel Selection"))
        ->setEnabled(false);
    menu.addSeparator();
    auto* grid = new QWidget(&menu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(5, 3, 5, 3);
    layout->setSpacing(2);
    // Stays -1 when the menu closes without a pick. The buttons write to this local by reference,
    // so the menu must be finished before the method goes on.
    int choice = -1;
    for (int n = 1; n <= 16; ++n) {
        auto* button = new QToolButton(grid);
        button->setObjectName(QStringLiteral("ChannelChoice%1").arg(n));
        button->setText(QString::number(n));
        button->setCheckable(true);
        // The current channel counts from 0 and the buttons from 1: channel 9 checks button 10.
        button->setChecked(n == current + 1);
        button->setMinimumWidth(44);
        // A percussion track can pick channel 10 alone, and other tracks can pick every channel
        // but 10.
        button->setEnabled(percussion ? n == 10 : n != 10);
        // Buttons 1 to 7 fill rows 0 to 6 of the left column, and 8 to 16 fill rows 0 to 8 of the
        // right one.
        if (n <= 7)
            layout->addWidget(button, n - 1, 0);
        else
            layout->addWidget(button, n - 8, 1);
        QObject::connect(button, &QToolButton::clicked, &menu, [&menu, &choice, n] {
            choice = n - 1;
            menu.close();
        });
    }
    auto* gridAction = new QWidgetAction(&menu);
    gridAction->setDefaultWidget(grid);
    menu.addAction(gridAction);
    const QRect cell = trackTable->visualRect(
        trackTable->model()->index(row, effect ? tesk::trackList::EffectChannel : tesk::trackList::Channel));
    const QPoint position = trackTable->viewport()->mapToGlobal(cell.bottomLeft());
    // A runChannelMenu hook replaces the popup when set. It has to trigger the button before it
    // returns, since choice is read straight afterwards.
    if (runChannelMenu)
        runChannelMenu(menu, position);
    else
        menu.exec(position);
    if (choice < 0 || choice == current)
        return;
    Json document = score->document;
    tesk::trackChannels::chooseChannel(document.at("song"), row, effect, choice);
    commitDocument(effect ? QStringLiteral("Effect MIDI channel") : QStringLiteral("Main MIDI channel"),
                   std::move(document),
                   Selection{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                             scorePage->cursorBeat, scorePage->cursorString});
}

// Edits the instrument heard at the playback position, or at the cursor when the playback tick is
// negative. If a mix change set it, that change is opened; otherwise the track's own instrument
// dialog is.
void MainWindow::editTrackInstrument(int row)
{
    if (row < 0 || score == nullptr || row >= int(score->tracks.size()) || loading || saving)
        return;
    const std::int64_t tick = scorePage->playbackTick >= 0 ? scorePage->playbackTick : scorePage->cursorTick();
    if (std::size_t(row) < scorePage->mixAutomation.tracks.size()) {
        const double lane =
            scorePage->mixAutomation.tracks[std::size_t(row)][tesk::mixing::LaneKey::Instrument].valueAt(tick);
        const long program = std::lround(lane);
        if (program != score->tracks[std::size_t(row)].instrument) {
            // A mix-table change sets the instrument heard here: that change is what to edit.
            const tesk::mixing::MixChange* last = nullptr;
            const std::vector<tesk::mixing::MixChange> changes = tesk::mixing::collectChanges(*score);
            for (const tesk::mixing::MixChange& change : changes) {
                // Stopping at the first later change relies on collectChanges returning them in
                // tick order. Each match before that overwrites the last, so the one in force at
                // the tick remains.
                if (change.tick > tick)
                    break;
                if (change.track == row && change.change.contains("instrument")
                    && change.change.at("instrument").is_object())
                    last = &change;
            }
            // Without a matching change or a handler for it, control falls through to the track's
            // instrument dialog.
            if (last != nullptr && scorePage->onMixTableActivated) {
                scorePage->onMixTableActivated(last->track, last->bar, last->voice, last->beatIndex);
                return;
            }
        }
    }
    if (scorePage->currentTrack != row)
        selectTrack(row);
    trackProperties(true);
}
