// The preferences dialog over the window holding the generated 1,000-bar, 10-track score: opening it with every
// page, every action in the shortcut table and the font lists, shown and painted (target: under 400 ms); one
// keystroke of the settings search (under 16 ms); a live zoom change to the repainted page and its revert by
// Cancel (under 300 ms each).
#include "bench/window/edited_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include "dialogs/preferences/preferences_dialog.h"
#include "tests/common/modal_script.h"

namespace {

using namespace tesk::bench;
using tesk::testing::widgetNamed;

std::unique_ptr<PreferencesDialog> preferencesOf(MainWindow& window)
{
    QList<QString> outputs;
    auto dialog = std::make_unique<PreferencesDialog>(window.preferences, window.settingsPath, outputs,
                                                      window.assetsDirectory, &window);
    dialog->addShortcuts(window.actions);
    return dialog;
}

void openPreferences(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto dialog = preferencesOf(*opened.window);
        dialog->show();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(openPreferences)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void searchKeystroke(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    auto dialog = preferencesOf(*opened.window);
    dialog->show();
    QCoreApplication::processEvents();
    QLineEdit& box = widgetNamed<QLineEdit>(*dialog, QStringLiteral("PreferencesSearch"));
    const QStringList typed{QStringLiteral("d"), QStringLiteral("de"), QStringLiteral("del"), QStringLiteral("dela"),
                            QStringLiteral("delay"), QString()};
    int next = 0;
    for (auto _ : state) {
        box.setText(typed[next++ % typed.size()]);
        dialog->findSetting();
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

// Opens the dialog through the window's runner, changes the zoom and cancels; times the change (revert false) or
// the cancel (revert true) from the call to the repainted page.
void liveZoom(benchmark::State& state, bool revert)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        double seconds = 0;
        bool painted = true;
        opened.window->modalRunner.setScript([&](QDialog& dialog) {
            QComboBox& zoom = widgetNamed<QComboBox>(dialog, QStringLiteral("Zoom"));
            QElapsedTimer clock;
            clock.start();
            painted = opened.untilPainted([&] { zoom.setCurrentIndex(zoom.findText(QStringLiteral("150%"))); }) && painted;
            if (!revert)
                seconds = double(clock.nsecsElapsed()) / 1e9;
            clock.restart();
            painted = opened.untilPainted([&] { dialog.reject(); }) && painted;
            if (revert)
                seconds = double(clock.nsecsElapsed()) / 1e9;
        });
        opened.window->dispatch(QStringLiteral("Settings_Open"), QStringLiteral("Settings"));
        opened.window->modalRunner.setScript({});
        if (!painted || opened.window->preferences.zoom != 100)
            state.SkipWithError(("no repaint or no revert; messages " + opened.messages.join('|').toStdString()).c_str());
        state.SetIterationTime(seconds);
    }
}
void liveZoomChange(benchmark::State& state) { liveZoom(state, false); }
BENCHMARK(liveZoomChange)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
void liveZoomRevert(benchmark::State& state) { liveZoom(state, true); }
BENCHMARK(liveZoomRevert)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}
