// The window's application-wide filter: digit shortcuts are delivered by the window itself, so that digits
// typed for tablature and digits bound to commands never collide in Qt's shortcut handling, and the wheel
// scrolls the score wherever the pointer is, except over the track list. Also the MIDI output box's handler.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/navigation/application_filter.h"
#include "window/main_window.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/tracks/track_label_gutter.h"
#include "window/tracks/track_list.h"
#include "window/status/track_overview.h"

namespace {

bool insideWidget(const QWidget* widget, const QPointF& globalPosition)
{
    return widget != nullptr && widget->isVisible()
        && widget->rect().contains(widget->mapFromGlobal(globalPosition).toPoint());
}

bool partOf(const QWidget* area, const QWidget* widget)
{
    return area != nullptr && widget != nullptr && (widget == area || area->isAncestorOf(widget));
}

}

bool MainWindow::filterDigitKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() < Qt::Key_0 || key->key() > Qt::Key_9)
        return false;
    const auto* receiver = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (receiver == nullptr || receiver->window() != this || !isActiveWindow()
        || QApplication::activeModalWidget() != nullptr || tesk::appFilter::takesText(focus))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override keeps Qt from running a digit shortcut of its own; the key press comes next.
        event->accept();
        return true;
    }
    // The interface definition's order, so that a key bound twice always runs the same command.
    QList<QAction*> ordered;
    for (QAction* action : QWidget::actions())
        if (action != nullptr && actions.value(action->objectName()) == action)
            ordered.push_back(action);
    QAction* action = tesk::appFilter::shortcutAction(ordered, key->key(), key->modifiers());
    if (action == nullptr)
        return false;
    action->trigger();
    event->accept();
    if (focus == scorePage || partOf(pianoRoll, focus))
        focusEditingView();
    return true;
}

bool MainWindow::routeWheel(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || wheelRedirecting)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (receiver == nullptr || receiver->window() != this)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Over the piano roll the wheel zooms and scrolls it by the wheel bindings of the preferences.
    if (preferences.layout == QLatin1String("PianoRoll") && partOf(pianoRoll, receiver)) {
        pianoRoll->wheelZoomScroll(wheel);
        event->accept();
        return true;
    }
    const QPointF global = wheel->globalPosition();
    if (insideWidget(trackListColumn, global)) {
        // A level changes only on a mixer slider the user has clicked; elsewhere the rows scroll.
        const auto* slider = dynamic_cast<const MixerSlider*>(receiver);
        if (slider != nullptr && slider->takesWheel())
            return false;
        QScrollBar* rows = trackOverview->verticalScrollBar();
        rows->setValue(rows->value()
                       + tesk::trackList::wheelScroll(wheel->pixelDelta().y(), wheel->angleDelta().y(),
                                                      trackTable->verticalHeader()->defaultSectionSize()));
    } else if (const int sideways = wheel->pixelDelta().x() != 0 ? wheel->pixelDelta().x() : wheel->angleDelta().x();
               sideways != 0) {
        QScrollBar* columns = trackOverview->horizontalScrollBar();
        columns->setValue(columns->value() - tesk::appFilter::sidewaysScroll(sideways, columns->singleStep()));
    } else if (partOf(trackLabelGutter, receiver)) {
        // The track-name gutter beside the staves scrolls the score itself, by the pixels a touchpad gives first.
        return false;
    } else {
        QWidget* viewport = scrollArea->viewport();
        QWheelEvent copy(viewport->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                         wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         QPointingDevice::primaryPointingDevice());
        struct Redirecting {
            bool& flag;
            explicit Redirecting(bool& flag) : flag(flag) { flag = true; }
            ~Redirecting() { flag = false; }
        } redirecting(wheelRedirecting);
        QCoreApplication::sendEvent(viewport, &copy);
    }
    event->accept();
    return true;
}

void MainWindow::chooseOutputDevice()
{
    QComboBox* combo = interface.outputCombo;
    if (applyingPreferences || combo == nullptr)
        return;
    stopPlayback();
    preferences.outputDevice = combo->currentData().toInt() < 0 ? QStringLiteral("@none") : combo->currentText();
    preferences.save(settingsPath);
}
