// The shortcut editor as the preferences open it: built over 400 commands (more than the window has), one
// keystroke in its search, and the check that OK runs over every row.
#include <benchmark/benchmark.h>

#include "dialogs/shortcuts/shortcuts_dialog.h"
#include "tests/window/window_test_app.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QObject>

namespace {

// Each benchmark fills a hash with generated actions, hands it to the dialog and repeats one step
// on it. The hash only points at the actions; a local QObject declared before the dialog owns
// them, so they outlive it. The build benchmark makes a new dialog on every pass, while the other
// two keep one dialog and time only the call.
constexpr int benchCommandCount = 400;

QHash<QString, QAction*> benchActions(QObject& owner)
{
    QHash<QString, QAction*> actions;
    for (int i = 0; i < benchCommandCount; ++i) {
        auto* action = new QAction(QStringLiteral("Command number %1").arg(i), &owner);
        action->setObjectName(QStringLiteral("Bench_Command%1").arg(i));
        // Only 26 key combinations serve these 200 actions, so they repeat: actions 0, 26 and 52
        // all get Ctrl+A. The remaining 200 have no shortcut.
        if (i < 200)
            action->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_A + i % 26))));
        // Read back after setShortcut, so every action starts out at its default.
        action->setProperty("DefaultShortcut", action->shortcut().toString(QKeySequence::PortableText));
        actions.insert(action->objectName(), action);
    }
    return actions;
}

void shortcutsDialogBuilt(benchmark::State& state)
{
    tesk::testing::windowApplication();
    QObject owner;
    const auto actions = benchActions(owner);
    for (auto _ : state) {
        // The dialog is also destroyed within the pass, so the time covers building and tearing
        // down.
        tesk::dialogs::Shortcuts dialog(actions, nullptr);
        benchmark::DoNotOptimize(dialog.actions.size());
    }
    state.counters["rows"] = benchCommandCount;
}
BENCHMARK(shortcutsDialogBuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

void shortcutsSearchKeystroke(benchmark::State& state)
{
    tesk::testing::windowApplication();
    QObject owner;
    const auto actions = benchActions(owner);
    tesk::dialogs::Shortcuts dialog(actions, nullptr);
    bool longer = false;
    for (auto _ : state) {
        // The text differs from the previous pass each time, so no pass repeats the filter already
        // set.
        longer = !longer;
        dialog.filter(longer ? QStringLiteral("number 1") : QStringLiteral("number "));
    }
}
BENCHMARK(shortcutsSearchKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime();

void shortcutsCheckedForOk(benchmark::State& state)
{
    tesk::testing::windowApplication();
    QObject owner;
    const auto actions = benchActions(owner);
    tesk::dialogs::Shortcuts dialog(actions, nullptr);
    // Half the rows changed to shortcuts of their own: each of them is compared with every other row.
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::AltModifier, Qt::ShiftModifier | Qt::AltModifier, Qt::MetaModifier, Qt::MetaModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::MetaModifier, Qt::ShiftModifier | Qt::MetaModifier};
    for (int i = 0; i < 200; ++i) {
        auto* editor = dialog.findChild<QKeySequenceEdit*>(QStringLiteral("Shortcut_Bench_Command%1").arg(i));
        // The index i / 26 runs from 0 to 7, within the eight modifier sets: row 27 gets
        // Shift+Alt+B. No set is Ctrl alone, so the new shortcuts also differ from the old ones.
        editor->setKeySequence(QKeySequence(QKeyCombination(modifiers[i / 26], Qt::Key(Qt::Key_A + i % 26))));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog.collectShortcuts());
}
BENCHMARK(shortcutsCheckedForOk)->Unit(benchmark::kMicrosecond)->UseRealTime();

}
