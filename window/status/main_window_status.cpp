// The window's status bar: its panels built, every panel rewritten from the cursor, the score and the playback
// position.
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

#include "chords/chord_naming.h"
#include "chords/chord_recognition.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/status/import_notices.h"
#include "window/status/information_panel.h"
#include "window/main_window.h"
#include "window/status/status_bar.h"
#include "window/status/status_message.h"
#include "window/tracks/track_list.h"

namespace {

// A missing or mistyped "song" or field gives an empty string, so the title line is built without
// errors from an incomplete document.
QString songText(const tesk::Json& document, const char* key)
{
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return {};
    const auto found = song->find(key);
    return found != song->end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Does nothing for a label that is not an InformationPanel or already has the wanted icon, which
// spares a layout and a repaint at each cursor move. The left margin grows from 7 to 26 pixels to
// keep the text clear of the icon.
void setIcon(QLabel* panel, tesk::statusBar::Icon icon)
{
    auto* information = dynamic_cast<InformationPanel*>(panel);
    const int wanted = static_cast<int>(icon);
    if (information == nullptr || information->icon == wanted)
        return;
    information->icon = wanted;
    information->setContentsMargins(wanted != 0 ? 26 : 7, 0, 7, 0);
    information->update();
}

// A panel as wide as its text needs; the width is touched only when it changes.
void fitWidth(QLabel* panel)
{
    // Both kinds of spacing count: a 60 pixel text needs 60 + 7 + 7 + 0 + 2 = 76 with contents
    // margins of 7 at the sides, and 60 + 0 + 0 + 14 + 2 = 76 with a label margin of 7 instead.
    const QMargins margins = panel->contentsMargins();
    const int width = QFontMetrics(panel->font()).horizontalAdvance(panel->text()) + margins.left() + margins.right()
        + 2 * panel->margin() + 2;
    // A fixed width is an equal minimum and maximum, so both must match before the call can be
    // skipped.
    if (panel->minimumWidth() != width || panel->maximumWidth() != width)
        panel->setFixedWidth(width);
}

}

// Rewrites the panels from the current state and keeps nothing between calls but the labels and
// the chord state. It returns early while there is no score, no track or no built panel, leaving
// the old texts in place.
void MainWindow::updateStatusBar()
{
    if (score == nullptr || score->tracks.empty() || statusPanels.isEmpty())
        return;
    const auto panel = [this](const char* name) { return statusPanels.value(QLatin1String(name)); };
    QLabel* pagePanel = panel("StatusPage");
    QLabel* position = panel("StatusPosition");
    QLabel* validity = panel("StatusBarValidity");
    QLabel* meter = panel("StatusMeter");
    QLabel* time = panel("StatusTime");
    QLabel* chord = panel("StatusChord");
    QLabel* trackPanel = panel("StatusTrack");
    QLabel* title = panel("StatusTitle");
    if (pagePanel == nullptr || position == nullptr || validity == nullptr || meter == nullptr || time == nullptr
        || chord == nullptr || trackPanel == nullptr || title == nullptr)
        return;

    // The list is known not to be empty here, so the upper bound is at least 0. With three tracks
    // a current track of 5 shows track 2, and -1 shows track 0.
    const int track = std::clamp(scorePage->currentTrack, 0, static_cast<int>(score->tracks.size()) - 1);
    const tesk::Track& shownTrack = score->tracks[static_cast<std::size_t>(track)];

    // The page is found from the centre of the cursor's rectangle.
    const QRectF cursor = scorePage->cursorRect();
    const QPointF centre(cursor.x() + cursor.width() / 2, cursor.y() + cursor.height() / 2);
    pagePanel->setVisible(scorePage->pagedLayout);
    pagePanel->setText(QStringLiteral("Page %1 of %2")
                           .arg(tesk::statusBar::pageNumber(scorePage->pages, centre))
                           .arg(scorePage->pages.size()));

    // Bars count from 0 inside and from 1 on screen.
    position->setText(QStringLiteral("Bar %1 of %2").arg(scorePage->cursorBar + 1).arg(score->barCount));

    const int bar = scorePage->cursorBar;
    // The shown track may have fewer bars than the cursor's index asks for; the meter and validity
    // panels then keep their former contents.
    if (bar >= 0 && bar < static_cast<int>(shownTrack.measures.size())) {
        const tesk::statusBar::BarFill fill =
            tesk::statusBar::barFill(shownTrack.measures[static_cast<std::size_t>(bar)], scorePage->cursorVoice);
        meter->setText(fill.meter);
        validity->setText(fill.validity.text);
        setIcon(validity, fill.validity.icon);
    }

    // The chord under the cursor follows 250 ms after the last move, unless a drag on the page holds it back;
    // while playing, the label names the chord being played.
    chord->show();
    // Stopping first drops a lookup still pending from an earlier move. It is started again only
    // when nothing plays and no drag is under way, so quick moves end in a single lookup.
    chordLabelTimer.stop();
    if (player.running()) {
        updatePlayingChordLabel(playbackTimeline.scoreTick(player.playedTick()));
    } else {
        // Forgetting the played chord also makes the next playback write the label afresh, over
        // the dash set here.
        resetPlayingChordLabel();
        chord->setText(QStringLiteral("—"));
        if (!scorePage->dragSelecting)
            chordLabelTimer.start();
    }

    // The page holds its own pointer to the score, which is checked apart from the window's before
    // the cursor is asked for its tick.
    const std::int64_t cursorTick = scorePage->score != nullptr ? scorePage->cursorTick() : 0;
    updateTrackInstrumentLabels(cursorTick);

    const QString trackName = QString::fromStdString(shownTrack.name);
    trackPanel->setText(trackName);
    trackPanel->setToolTip(tesk::trackList::plainToolTip(trackName));

    const QString line = tesk::statusBar::titleLine(songText(score->document, "title"),
                                                    songText(score->document, "artist"),
                                                    songText(score->document, "subtitle"));
    title->setText(line);
    title->setToolTip(tesk::trackList::plainToolTip(line));

    // The time comes from the page's timing plan, not from the playback timeline: the cursor's
    // score tick is turned into a played tick first, then into text.
    const PlaybackSequence& timeline = scorePage->timingPlan;
    time->setText(tesk::statusBar::timeText(timeline, timeline.playedTick(cursorTick, 0)));

    // The title is left out because it takes whatever width the others leave. The rest are fitted
    // after their texts are set, since the width is measured from the text.
    for (QLabel* fitted : {pagePanel, position, meter, validity, trackPanel, time, chord})
        fitWidth(fitted);

    updateInstrumentPanels();
    showCursorInOverview();
}

// This and the two lookups after it add only the check for a missing score to the chord functions
// they call; an empty result can therefore mean no score as well as no chord.
std::optional<tesk::chords::Definition> MainWindow::recognizeChord(std::int64_t first, std::int64_t last,
                                                                  bool range) const
{
    if (score == nullptr)
        return std::nullopt;
    return tesk::chords::recognizeChord(*score, first, last, range);
}

std::optional<tesk::chords::Definition> MainWindow::detectChord(std::int64_t first, std::int64_t last, bool range) const
{
    if (score == nullptr)
        return std::nullopt;
    return tesk::chords::detectChord(*score, first, last, range);
}

std::optional<int> MainWindow::powerChordThird(std::int64_t tick, int root) const
{
    if (score == nullptr)
        return std::nullopt;
    return tesk::chords::powerChordThird(*score, tick, root);
}

// A selection may run backwards, so its ends are sorted: an anchor at 1920 and an end at 960 give
// 960, 1920 and true. Without a selection both ticks are the cursor's and the flag is false.
MainWindow::ChordTicks MainWindow::chordLabelTicks() const
{
    if (scorePage->selectionActive) {
        const std::int64_t a = scorePage->selectionAnchor.tick;
        const std::int64_t b = scorePage->selectionEnd.tick;
        return {std::min(a, b), std::max(a, b), true};
    }
    const std::int64_t tick = score != nullptr && !score->tracks.empty() ? scorePage->cursorTick() : 0;
    return {tick, tick, false};
}

void MainWindow::updateChordLabel()
{
    QLabel* chord = statusPanels.value(QStringLiteral("StatusChord"));
    // Playback and dragging are checked here too, so a call that arrives after either has begun
    // leaves the label alone.
    if (score == nullptr || chord == nullptr || player.running() || scorePage->dragSelecting)
        return;
    const ChordTicks ticks = chordLabelTicks();
    chord->setText(tesk::chords::chordLabelText(*score, ticks.first, ticks.last, ticks.range,
                                                scoreTransposition(scorePage->currentTrack), scorePage->currentTrack));
    fitWidth(chord);
}

void MainWindow::resetPlayingChordLabel()
{
    playingChordTracker.reset();
    shownPlayingChord.shown = false;
    // No real bar or track is -1, so the next update during playback cannot match the stored state
    // and must write the text.
    playingChordBar = -1;
    playingChordTrack = -1;
}

// Called with a score tick, not a played one. The chord passes through a tracker that keeps state
// between calls, and the label is touched only when the outcome, the cursor's bar or the current
// track differs from what was last written.
void MainWindow::updatePlayingChordLabel(std::int64_t tick)
{
    QLabel* label = statusPanels.value(QStringLiteral("StatusChord"));
    if (score == nullptr || label == nullptr || !player.running())
        return;
    const tesk::chords::PlayingChordSnapshot snapshot = tesk::chords::samplePlayingChord(*score, tick);
    // The tracker is fed on each call, before the test for an unchanged label, so it misses no
    // sample even when nothing is redrawn.
    const tesk::chords::PlayingChord chord = playingChordTracker.update(
        tick, snapshot.sample, tesk::chords::detectChord(*score, tick, tick, false), snapshot.barStart);
    // Two hidden chords count as the same whatever chord they hold, since both show the dash.
    const bool same = chord.shown == shownPlayingChord.shown && (!chord.shown || chord.chord == shownPlayingChord.chord);
    // The track belongs to the comparison because the name depends on its transposition: the same
    // chord can read differently after a change of track.
    if (same && playingChordBar == scorePage->cursorBar && playingChordTrack == scorePage->currentTrack)
        return;
    QString text = QStringLiteral("—");
    if (chord.shown) {
        text = chordUi::chordName(tesk::chords::shownChord(*score, chord.chord,
                                                          scoreTransposition(scorePage->currentTrack), tick, tick,
                                                          false, scorePage->currentTrack));
    }
    // These three describe the text now on the label and must be stored together, or the
    // comparison above would skip a needed update.
    shownPlayingChord = chord;
    playingChordBar = scorePage->cursorBar;
    playingChordTrack = scorePage->currentTrack;
    label->setText(text);
    fitWidth(label);
}

// Builds the bar once and fills statusPanels, which the update methods search by object name; a
// renamed panel must be renamed in those lookups too. Adding the widgets to the layout makes them
// children of the bar, and the status bar takes over the bar itself at the end.
void MainWindow::buildStatusBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("GP5InformationBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const char* name : {"StatusPage", "StatusPosition", "StatusBarValidity", "StatusMeter", "StatusTime",
                             "StatusChord", "StatusTrack", "StatusTitle"}) {
        auto* panel = new InformationPanel;
        panel->setObjectName(QLatin1String(name));
        const bool title = panel->objectName() == QLatin1String("StatusTitle");
        if (title) {
            panel->separator = false;
            // Ignored makes the layout disregard the title's own width, so a long title cannot
            // push the other fields aside; with the only stretch of 1 it fills the rest.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        }
        // The track's name, and the title after a message, stand as far from the separator before them as the
        // other fields' texts.
        if (title || panel->objectName() == QLatin1String("StatusTrack")) {
            // The contents margins give way to a label margin of the same kind fitWidth counts
            // twice, once for each side.
            panel->setContentsMargins(0, 0, 0, 0);
            panel->setMargin(7);
        }
        if (title)
            panel->doubleClicked = [this] { runGuarded(QStringLiteral("Score information"), [this] { scoreInformation(false); }); };
        if (panel->objectName() == QLatin1String("StatusTrack"))
            panel->doubleClicked = [this] { runGuarded(QStringLiteral("Track properties"), [this] { trackProperties(false); }); };
        layout->addWidget(panel, title ? 1 : 0);
        statusPanels.insert(panel->objectName(), panel);
    }
    // The information bar takes the whole width, which leaves the status bar no room of its own for a message:
    // a message (a refused fret, a saved file) shows in the bar beside the track, for as long as it stands. It takes
    // the room of its whole text before the score's title does.
    auto* message = new StatusMessage;
    message->setObjectName(QStringLiteral("StatusMessage"));
    message->hide();
    // The title has index 7 here, so the message takes 7 and the title moves to 8. The notices
    // panel, inserted later before the message, takes 7 in turn, which gives the order track,
    // notices, message, title.
    layout->insertWidget(layout->indexOf(statusPanels.value(QStringLiteral("StatusTitle"))), message, 0);
    QObject::connect(statusBar(), &QStatusBar::messageChanged, message, [message](const QString& text) {
        message->setText(text);
        // Shorter forms belong to one message only; without this a plain message could be drawn
        // with the forms of the one before.
        message->setShorterForms({});
        // A message longer than the room it has is read whole in its tool tip.
        message->setToolTip(text.isEmpty() ? QString() : tesk::importNotices::toolTip({text}));
        message->setVisible(!text.isEmpty());
    });
    auto* notices = new InformationPanel;
    notices->setObjectName(QStringLiteral("StatusImportNotices"));
    notices->icon = static_cast<int>(tesk::statusBar::Icon::Warning);
    notices->setContentsMargins(26, 0, 7, 0);
    notices->setCursor(Qt::PointingHandCursor);
    // Both lists are read at the time of the click, so the handler stays right when notices change
    // later.
    notices->clicked = [this] {
        showInformation(tesk::importNotices::listTitle(importNotices.size(), saveNotices.size()),
                        tesk::importNotices::listText(importNotices + saveNotices));
    };
    notices->hide();
    layout->insertWidget(layout->indexOf(message), notices, 0);
    importNoticesPanel = notices;
    undoMemoryLabel = new QLabel(bar);
    undoMemoryLabel->setObjectName(QStringLiteral("UndoMemory"));
    undoMemoryLabel->setMargin(7);
    layout->addWidget(undoMemoryLabel, 0);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    // A permanent widget is not covered by a temporary message, so the fields stay visible while
    // one shows.
    statusBar()->addPermanentWidget(bar, 1);
    statusBar()->clearMessage();
}

// The first line is the fullest form and the following ones are its shorter forms: of A, B and C,
// A becomes the message and B and C the alternatives. The order matters, because showing the
// message runs the messageChanged handler, which clears the forms and sets a plain tool tip.
void MainWindow::showStatusAccount(const tesk::editing::StatusAccount& account)
{
    if (account.lines.isEmpty())
        return;
    statusBar()->showMessage(account.lines.front());
    // After the message took the line's fullest form: the bar draws the fullest form it has room for, and the tool tip
    // says it all.
    if (auto* message = statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage"))) {
        message->setShorterForms(account.lines.mid(1));
        // Without a tool tip of its own the account falls back to its fullest line.
        message->setToolTip(tesk::importNotices::toolTip({account.toolTip.isEmpty() ? account.lines.front()
                                                                                     : account.toolTip}));
    }
}

// New import notices start a new list, so the save notices are dropped; showSaveNotices replaces
// only its own and keeps the import ones.
void MainWindow::showImportNotices(const QStringList& notices)
{
    importNotices = notices;
    saveNotices.clear();
    refreshNoticesPanel();
}

void MainWindow::showSaveNotices(const QStringList& notices)
{
    saveNotices = notices;
    refreshNoticesPanel();
}

void MainWindow::refreshNoticesPanel()
{
    // The panel is created in buildStatusBar; notices arriving earlier are only stored.
    if (importNoticesPanel == nullptr)
        return;
    const QStringList notices = importNotices + saveNotices;
    importNoticesPanel->setText(tesk::importNotices::panelText(importNotices.size(), saveNotices.size()));
    importNoticesPanel->setToolTip(tesk::importNotices::toolTip(notices));
    importNoticesPanel->setVisible(!notices.isEmpty());
    // An empty panel is hidden, so its width need not follow its text.
    if (!notices.isEmpty())
        fitWidth(importNoticesPanel);
}
