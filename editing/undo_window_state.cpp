// Turns the undo stack's state into the window's title, its modified mark and the enabled history and file actions.
#include "editing/undo_window_state.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace tesk::editing {

// The modified mark comes from comparing positions, not contents: with cleanIndex 3, index 4
// counts as modified and index 3 does not, whichever way the history got there.
WindowTitle windowTitle(const MemoryUndoStack& stack, const QString& currentPath, const std::string& scoreTitle)
{
    const QString name = currentPath.isEmpty()
                             ? QString::fromUtf8(scoreTitle.data(), static_cast<qsizetype>(scoreTitle.size()))
                             : QFileInfo(currentPath).fileName();
    // Qt shows "[*]" as an asterisk while the window is flagged modified and hides it otherwise,
    // so the marker must be in the title for the flag to show.
    return WindowTitle{stack.cleanIndex != stack.index, name + QStringLiteral("[*]")};
}

void applyWindowTitle(QWidget& window, const WindowTitle& title)
{
    if (window.isWindowModified() != title.modified)
        window.setWindowModified(title.modified);
    // windowTitle() returns the text with its "[*]" still in it, so it compares directly with the
    // title built above.
    if (window.windowTitle() != title.title)
        window.setWindowTitle(title.title);
}

EditActionStates editActionStates(const MemoryUndoStack& stack, bool scorePresent, const QString& currentPath,
                                  bool loadRunning, bool saveRunning)
{
    const bool busy = loadRunning || saveRunning;
    const bool changed = stack.cleanIndex != stack.index;
    // "song.gp4" can be saved without any change, "song.GP5" cannot, since the suffix test ignores
    // case. A new score has no path and so needs a change.
    const bool convertible =
        !currentPath.isEmpty() && !currentPath.endsWith(QStringLiteral(".gp5"), Qt::CaseInsensitive);
    EditActionStates states;
    states.pageEnabled = !loadRunning;
    states.undo = !busy && stack.index > 0;
    // The index stands between the steps: with 3 entries and index 2, Undo takes entry 1 and Redo
    // entry 2; at index 3 nothing is left to redo.
    states.redo = !busy && stack.index < static_cast<int>(stack.entries.size());
    states.save = !busy && scorePresent && (changed || convertible);
    states.saveAs = !busy;
    states.newScore = !busy;
    states.open = !busy;
    // The range check covers both ends of the history, where index - 1 is -1 or index equals the
    // number of entries; either gives an empty label.
    const auto label = [&stack](int entry) {
        if (entry < 0 || entry >= static_cast<int>(stack.entries.size()))
            return QString();
        // A label taken from a menu text keeps no mnemonic of its own.
        return stack.entries[static_cast<std::size_t>(entry)].command->text().remove(QLatin1Char('&'));
    };
    // The labels do not depend on the busy flag, so a load or save disables the actions without
    // changing their names.
    states.undoStep = label(stack.index - 1);
    states.redoStep = label(stack.index);
    return states;
}

void applyEditActions(const QHash<QString, QAction*>& actions, QWidget* page, const EditActionStates& states)
{
    if (page)
        page->setEnabled(states.pageEnabled);
    const std::pair<const char*, bool> rows[] = {
        {"Edit_Undo", states.undo},     {"Edit_Redo", states.redo},         {"File_Save", states.save},
        {"File_SaveAs", states.saveAs}, {"File_New", states.newScore},      {"File_Open", states.open},
    };
    for (const auto& [id, enabled] : rows)
        if (QAction* action = actions.value(QLatin1String(id)))
            action->setEnabled(enabled);
    // The tuples hold references to the strings in `states`, which the caller keeps alive for the
    // whole call.
    const std::tuple<const char*, const char*, const QString&> named[] = {
        {"Edit_Undo", "Undo", states.undoStep},
        {"Edit_Redo", "Redo", states.redoStep},
    };
    for (const auto& [id, verb, step] : named) {
        QAction* action = actions.value(QLatin1String(id));
        if (action == nullptr)
            continue;
        const QString name = step.isEmpty() ? QLatin1String(verb) : QLatin1String(verb) + QLatin1Char(' ') + step;
        // The ampersand makes the verb's first letter the menu mnemonic; the tool tip gets the
        // name without it.
        action->setText(QLatin1Char('&') + name);
        action->setToolTip(name);
    }
}

QString undoMemoryText(std::uint64_t totalCost, int undoCacheMiB, std::size_t steps, int droppedSteps)
{
    // An empty history that has dropped steps still gets a text, so the shortened notice stays
    // visible.
    if (steps == 0 && droppedSteps == 0)
        return {};
    const QString undo = droppedSteps > 0 ? QStringLiteral("Undo (shortened):") : QStringLiteral("Undo:");
    // Kilobytes are rounded up: 1024 bytes read as 1 KB and 1025 as 2 KB.
    if (totalCost < MemoryUndoStack::bytesPerMiB) {
        // Whole kilobytes, at least one while there is a step: a step always costs something.
        const std::uint64_t kib = steps == 0 ? 0 : std::max<std::uint64_t>(1, (totalCost + 1023) / 1024);
        return QStringLiteral("%1 %2 KB / %3 MB").arg(undo).arg(kib).arg(undoCacheMiB);
    }
    const double mib = static_cast<double>(totalCost) / static_cast<double>(MemoryUndoStack::bytesPerMiB);
    return QStringLiteral("%1 %2 / %3 MB").arg(undo, QString::number(mib, 'f', 1)).arg(undoCacheMiB);
}

QString undoMemoryToolTip(int droppedSteps)
{
    const QString tip = QStringLiteral(
        "Estimated undo-history memory in use; the two most recent edits are retained even above the limit.");
    if (droppedSteps <= 0)
        return tip;
    // One dropped step has its own wording; 3 give "The 3 oldest steps were dropped", and both run
    // on into the same ending below.
    const QString dropped = droppedSteps == 1 ? QStringLiteral("The oldest step was dropped")
                                              : QStringLiteral("The %1 oldest steps were dropped").arg(droppedSteps);
    return tip + QLatin1Char('\n') + dropped
           + QStringLiteral(" to stay within the limit, so Undo can no longer take the score all the way back.");
}

QString undoHistoryShortenedText()
{
    return QStringLiteral("Undo history shortened to fit the undo memory limit");
}

}
