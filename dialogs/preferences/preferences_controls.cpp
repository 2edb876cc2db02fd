// The preferences record shown in the dialog's controls and read back from them, the colour and patch choosers,
// the wheel bindings that never share a modifier, and the two reset buttons.
#include "dialogs/preferences/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

#include "dialogs/modal_runner.h"
#include "dialogs/preferences/default_score_information_editor.h"

namespace {

// Members edited by a check box or a spin box, by object name.
const struct {
    // The key under which the checks hash holds the control. collectPreferences() uses the lookup
    // without a null test, so each entry needs a check box registered under exactly this name.
    const char* name;
    bool Preferences::*member;
} checkMembers[] = {
    {"ReopenLastFile", &Preferences::reopenLastFile},
    {"AutomaticBackup", &Preferences::automaticBackup},
    {"CheckUpdatesOnStartup", &Preferences::checkUpdates},
    {"AutoMultitrack", &Preferences::autoMultitrack},
    {"ShowHorizontalSidebar", &Preferences::showHorizontalSidebar},
    {"ShowDynamicNotes", &Preferences::showDynamics},
    {"FollowPlayback", &Preferences::followPlayback},
    {"PreviewNotes", &Preferences::previewNotes},
    {"MidiInputEnabled", &Preferences::midiInputEnabled},
    {"PianoRollInvertHorizontalScroll", &Preferences::invertHorizontalScroll},
    {"PianoRollInvertVerticalScroll", &Preferences::invertVerticalScroll},
    {"PianoRollInvertHorizontalZoom", &Preferences::invertHorizontalZoom},
    {"PianoRollInvertVerticalZoom", &Preferences::invertVerticalZoom},
};

// The same arrangement for the spins hash. A new number setting needs an entry here and a spin box
// of that name; loading and collecting then handle it without further code.
const struct {
    const char* name;
    int Preferences::*member;
} spinMembers[] = {
    {"UndoCacheMiB", &Preferences::undoCacheMiB},
    {"NoteSpacing", &Preferences::noteSpacing},
    {"ProgressiveScaling", &Preferences::progressiveScaling},
    {"PianoRollAlternateOpacity", &Preferences::alternateTrackOpacity},
    {"PianoRollKeyStripeOpacity", &Preferences::keyStripeOpacity},
    {"PianoRollScaleStripeOpacity", &Preferences::scaleStripeOpacity},
    {"MidiInputSensitivity", &Preferences::midiInputSensitivity},
};

// The position of a name is its button id in appearanceGroup. collectPreferences() stores the text
// of the checked button, so the button texts and these names have to agree.
const QStringList& appearanceNames()
{
    static const QStringList names{QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")};
    return names;
}

// Picks a text colour that stays readable on the background: white for a lightness below 128,
// black from 128 up. #777777 has 119 and gets white, #808080 has 128 and gets black.
QString colourButtonStyle(const QColor& colour)
{
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #777; border-radius: 3px; "
                          "padding: 4px 10px; }")
        .arg(colour.name(), colour.lightness() < 128 ? QStringLiteral("#ffffff") : QStringLiteral("#000000"));
}

// Bindings in the order horizontal zoom, vertical zoom, horizontal scroll, vertical scroll.
std::array<int, 4> wheelBindingsOf(const Preferences& record)
{
    return {record.horizontalWheel, record.verticalWheel, record.horizontalScroll, record.verticalScroll};
}

}

// Decides whether a load in this mode may touch the control. A null widget gives false, so callers
// can pass the result of a lookup without testing it first.
bool PreferencesDialog::visibleHere(const QWidget* widget, LoadMode mode) const
{
    return widget != nullptr && (mode == LoadMode::AllControls || widget->isVisibleTo(this));
}

void PreferencesDialog::showColour(LoadMode mode, QAbstractButton* button, QColor& target, const QColor& colour)
{
    if (!visibleHere(button, mode))
        return;
    // The button only displays the colour; the value that collectPreferences() reads is the one
    // kept in target. Both must change together.
    target = colour;
    button->setText(colour.name().toUpper());
    button->setStyleSheet(colourButtonStyle(colour));
}

// Selects the row whose data equals the value. Without a match the selection stays, unless
// addIfMissing is set.
void PreferencesDialog::selectItemData(LoadMode mode, QComboBox* combo, const QVariant& value, bool addIfMissing)
{
    if (!visibleHere(combo, mode))
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    if (addIfMissing) {
        // The added row carries the original value as its data, so a font or device that is absent
        // now is collected unchanged instead of being replaced by another row.
        combo->addItem(value.toString() + QStringLiteral(" (unavailable)"), value);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

void PreferencesDialog::checkId(QButtonGroup* group, int id, LoadMode mode)
{
    // An id without a button gives null, which visibleHere() rejects, so the group keeps its
    // choice.
    QAbstractButton* button = group->button(id);
    if (visibleHere(button, mode))
        button->setChecked(true);
}

// An invalid colour stands for no colour of its own: the button then reads Default and loses its
// style sheet.
void PreferencesDialog::showFontColour(FontRow& row)
{
    if (row.colour.isValid()) {
        row.colourButton->setText(row.colour.name().toUpper());
        row.colourButton->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                .arg(row.colour.name(), row.colour.lightness() < 128 ? QStringLiteral("#ffffff") : QStringLiteral("#000000")));
    } else {
        row.colourButton->setText(QStringLiteral("Default"));
        row.colourButton->setStyleSheet(QString());
    }
}

// Shows a record in the controls, or only in the visible ones when a filtered page is reset. A
// control that is skipped keeps its value, and so does the state kept beside it, such as the
// colours and the last patch names.
void PreferencesDialog::loadControls(const Preferences& record, LoadMode mode)
{
    const bool wasLoading = loading;
    loading = true;
    // Puts the flag back on every way out, an exception included. It returns to its earlier value
    // rather than to false, because restoreDefaults() calls this with loading already set and
    // still has work to do.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{loading, wasLoading};

    // The order must be that of the indices Paper, Text, Staff, Playhead, KeyStripe and
    // ScaleStripe, by which collectPreferences() reads the colours back.
    const QColor shown[] = {record.paperColor, record.textColor, record.staffColor, record.playheadColor,
                            record.keyStripeColor, record.scaleStripeColor};
    for (int c = 0; c < colourCount; ++c)
        showColour(mode, colourButtons[std::size_t(c)], colours[std::size_t(c)], shown[c]);

    for (std::size_t role = 0; role < fontRows.size(); ++role) {
        FontRow& row = fontRows[role];
        const tesk::fonts::FontChoice& choice = record.fonts.entries[role];
        selectItemData(mode, row.family, choice.family, true);
        if (visibleHere(row.size, mode))
            row.size->setValue(choice.size);
        selectItemData(mode, row.bold, choice.bold, false);
        selectItemData(mode, row.italic, choice.italic, false);
        if (visibleHere(row.colourButton, mode)) {
            row.colour = choice.color;
            showFontColour(row);
        }
    }

    for (const auto& entry : spinMembers)
        if (QSpinBox* spin = spins.value(QLatin1String(entry.name)); visibleHere(spin, mode))
            spin->setValue(record.*entry.member);
    for (const auto& entry : checkMembers)
        if (QCheckBox* check = checks.value(QLatin1String(entry.name)); visibleHere(check, mode))
            check->setChecked(record.*entry.member);

    loadWheelBindings(record, mode);

    // The input controls follow the enabling check whether or not it changed.
    QCheckBox* inputEnabled = checks.value(QStringLiteral("MidiInputEnabled"));
    for (QWidget* widget : {static_cast<QWidget*>(midiInputDevice), static_cast<QWidget*>(spins.value(QStringLiteral("MidiInputSensitivity"))),
                            static_cast<QWidget*>(midiInputChannels)})
        widget->setEnabled(inputEnabled->isChecked());
    selectItemData(mode, midiInputChannels, record.midiInputChannels, false);
    selectItemData(mode, midiInputDevice, record.midiInputDevice, true);

    // Two flags become one choice of three: 0 hides nothing, 1 hides the tab, 2 hides the standard
    // notation. If a record has both set, the standard notation flag wins, and collecting then
    // clears the other.
    checkId(notationGroup, record.hideStandardNotation ? 2 : (record.hideTab ? 1 : 0), mode);
    checkId(transpositionGroup, record.fixedTransposition ? 0 : 1, mode);
    selectItemData(mode, transpositionCombo, record.transpositionSemitones, false);
    // The number of semitones can be chosen only under fixed transposition, which is button 0.
    transpositionCombo->setEnabled(transpositionGroup->checkedId() == 0);

    for (std::size_t i = 0; i < 2; ++i) {
        if (visibleHere(metronomeNotes[i], mode))
            metronomeNotes[i]->setValue(record.metronomeNotes[i]);
        if (visibleHere(metronomeVelocities[i], mode))
            metronomeVelocities[i]->setValue(record.metronomeVelocities[i]);
    }

    // Thickness 1 to 5 is shown as row 0 to 4; a record with 7 is limited to 5 and selects row 4.
    // collectPreferences() adds the 1 back.
    if (visibleHere(playheadThickness, mode))
        playheadThickness->setCurrentIndex(std::clamp(record.playheadThickness, 1, 5) - 1);
    // An unknown name is found at -1, which becomes 0, the Light button.
    checkId(appearanceGroup, std::max<int>(0, static_cast<int>(appearanceNames().indexOf(record.appearance))), mode);
    if (visibleHere(zoomCombo, mode)) {
        // The zoom is found by its displayed text, so 100 looks for "100%". A value that has no
        // row leaves the selection as it was.
        const int index = zoomCombo->findText(QString::number(record.zoom) + QLatin1Char('%'));
        if (index >= 0)
            zoomCombo->setCurrentIndex(index);
    }
    // The reverse of the iconSizes table in collectPreferences(); a size other than 20 or 25
    // selects button 0, which is collected as 16.
    checkId(iconSizeGroup, record.iconSize == 20 ? 1 : (record.iconSize == 25 ? 2 : 0), mode);
    checkId(timelineGroup, std::clamp(record.timelineSize, 0, 2), mode);
    checkId(scrollModeGroup, record.screenScroll ? 0 : 1, mode);

    for (std::size_t p = 0; p < 4; ++p) {
        // The first port has a member of its own and the others sit in an array shifted by one, so
        // p = 2 reads outputDevices[1].
        const QString& device = p == 0 ? record.outputDevice : record.outputDevices[p - 1];
        selectItemData(mode, deviceCombos[p], device, true);
        listenButtons[p]->setEnabled(deviceCombos[p]->currentData().toString() != QLatin1String("@none"));
        QComboBox* patch = patchCombos[p];
        if (visibleHere(patch, mode)) {
            int index = patch->findData(record.patchSets[p]);
            // The import entry is an action and cannot stand as a choice, so a record that names
            // it falls back to General MIDI, just like a patch set that is not in the list.
            if (index < 0 || record.patchSets[p] == QLatin1String("@import"))
                index = patch->findData(QStringLiteral("General MIDI"));
            if (index >= 0) {
                patch->setCurrentIndex(index);
                // Kept as the row that importPatch() returns to when the import entry is picked.
                lastPatchNames[p] = patch->itemData(index).toString();
            }
        }
        if (visibleHere(delaySpins[p], mode))
            delaySpins[p]->setValue(record.outputDelays[p]);
    }
}

// Shows the wheel bindings while keeping the four of them distinct. A full load takes the record's
// bindings as they are; a load of visible controls changes a combo only if no hidden one would end
// up sharing its binding.
void PreferencesDialog::loadWheelBindings(const Preferences& record, LoadMode mode)
{
    const std::array<int, 4> target = wheelBindingsOf(record);
    if (mode == LoadMode::AllControls) {
        wheelBindings = target;
    } else {
        // Each visible combo follows the cycle of bindings it would displace; a cycle through a hidden combo
        // would leave two actions on one binding, so that combo keeps its own.
        std::array<int, 4> next = wheelBindings;
        bool broken = false;
        // With current bindings {1, 0, 2, 3} and target {0, 1, 2, 3}, combo 0 wants 0, held by
        // combo 1, which in turn wants 1, held by combo 0. The cycle closes, so both take their
        // target. If combo 1 is hidden, combo 0 keeps 1.
        for (int k = 0; k < 4; ++k) {
            if (!visibleHere(wheelCombos[std::size_t(k)], mode))
                continue;
            int j = k;
            for (int step = 0; step < 4; ++step) {
                const int wanted = target[std::size_t(j)];
                // Searches the bindings as they were, not the ones gathered in next, so the
                // outcome does not depend on the order in which the combos are visited.
                const int holder = int(std::find(wheelBindings.begin(), wheelBindings.end(), wanted) - wheelBindings.begin());
                if (holder == k) {
                    next[std::size_t(k)] = target[std::size_t(k)];
                    break;
                }
                // A holder of 4 means that no combo has the wanted binding, so the cycle cannot
                // close; this is treated like a hidden holder.
                if (holder >= 4 || !visibleHere(wheelCombos[std::size_t(holder)], mode)) {
                    broken = true;
                    break;
                }
                j = holder;
            }
        }
        // Reported once after the loop, however many combos had to keep their binding.
        if (broken && showInformation)
            showInformation(QStringLiteral("Default"),
                            QStringLiteral("Clear the filter to reset conflicting mouse wheel shortcuts together."));
        wheelBindings = next;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        QComboBox* combo = wheelCombos[k];
        if (!visibleHere(combo, mode))
            continue;
        // wheelBindings already holds the new state, so the combos are moved silently and no
        // change signal asks for a swap.
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(std::max(0, combo->findData(wheelBindings[k])));
        combo->blockSignals(blocked);
    }
}

// Reads every control into result. It starts from the initial record, so members that have no
// control here keep the value the dialog opened with.
void PreferencesDialog::collectPreferences()
{
    result = initial;
    for (const auto& entry : checkMembers)
        result.*entry.member = checks.value(QLatin1String(entry.name))->isChecked();
    for (const auto& entry : spinMembers)
        result.*entry.member = spins.value(QLatin1String(entry.name))->value();
    result.horizontalWheel = wheelCombos[0]->currentData().toInt();
    result.verticalWheel = wheelCombos[1]->currentData().toInt();
    result.horizontalScroll = wheelCombos[2]->currentData().toInt();
    result.verticalScroll = wheelCombos[3]->currentData().toInt();
    result.midiInputDevice = midiInputDevice->currentData().toString();
    result.midiInputChannels = midiInputChannels->currentData().toInt();
    result.transpositionSemitones = transpositionCombo->currentData().toInt();
    result.fixedTransposition = transpositionGroup->checkedId() == 0;
    result.appearance = appearanceGroup->checkedButton() != nullptr ? appearanceGroup->checkedButton()->text()
                                                                     : initial.appearance;
    // Indexed by button id. With nothing checked the id is -1, and the size from the initial
    // record stays.
    static constexpr int iconSizes[] = {16, 20, 25};
    if (const int id = iconSizeGroup->checkedId(); id >= 0 && id < 3)
        result.iconSize = iconSizes[id];
    result.timelineSize = std::max(0, timelineGroup->checkedId());
    result.hideStandardNotation = notationGroup->checkedId() == 2;
    result.hideTab = notationGroup->checkedId() == 1;
    result.screenScroll = scrollModeGroup->checkedId() == 0;
    QString zoom = zoomCombo->currentText();
    // Drops the percent sign: "150%" becomes "150" and then the number 150.
    zoom.chop(1);
    result.zoom = zoom.toInt();
    result.playheadThickness = playheadThickness->currentIndex() + 1;
    result.paperColor = colours[Paper];
    result.textColor = colours[Text];
    result.staffColor = colours[Staff];
    result.playheadColor = colours[Playhead];
    result.keyStripeColor = colours[KeyStripe];
    result.scaleStripeColor = colours[ScaleStripe];
    for (std::size_t role = 0; role < fontRows.size(); ++role) {
        const FontRow& row = fontRows[role];
        tesk::fonts::FontChoice& choice = result.fonts.entries[role];
        // The family comes from the row's data, not its text, which may carry the "(unavailable)"
        // suffix.
        choice.family = row.family->currentData().toString();
        choice.size = row.size->value();
        choice.bold = row.bold->currentData().toInt();
        choice.italic = row.italic->currentData().toInt();
        choice.color = row.colour;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        result.metronomeNotes[i] = metronomeNotes[i]->value();
        result.metronomeVelocities[i] = metronomeVelocities[i]->value();
    }
    for (std::size_t p = 0; p < 4; ++p) {
        const QString device = deviceCombos[p]->currentData().toString();
        (p == 0 ? result.outputDevice : result.outputDevices[p - 1]) = device;
        result.patchSets[p] = patchCombos[p]->currentData().toString();
        result.outputDelays[p] = delaySpins[p]->value();
    }
}

// Shows the page of a tree item, whose user data holds the index in the stack. Null means that the
// search left nothing, and the page for no matches is shown.
void PreferencesDialog::showCategory(QTreeWidgetItem* item)
{
    if (item == nullptr) {
        stack->setCurrentWidget(noMatchPage);
        categoryTitle->setText(QStringLiteral("Settings"));
        return;
    }
    // An item filtered out by the search is ignored and the page on show stays. findSetting()
    // therefore fills matchedItems before it calls this.
    if (!matchedItems.contains(item))
        return;
    stack->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
    categoryTitle->setText(item->text(0));
}

// Returns an invalid colour when the user cancels, which both callers test for. If a runner is
// set, it runs the dialog in place of exec().
QColor PreferencesDialog::chooseColourFrom(const QColor& start, const QString& title)
{
    QColorDialog chooser(start, this);
    chooser.setObjectName(QStringLiteral("PreferencesColorDialog"));
    chooser.setWindowTitle(title);
    const int answer = runner != nullptr ? runner->run(chooser) : chooser.exec();
    if (answer != QDialog::Accepted)
        return QColor();
    // Falls back on the colour currently shown when the dialog was accepted without a selected
    // colour.
    return chooser.selectedColor().isValid() ? chooser.selectedColor() : chooser.currentColor();
}

// Returns the path of one existing file, or an empty string when the user cancels.
QString PreferencesDialog::chooseFile(const QString& caption, const QString& filter)
{
    QFileDialog chooser(this, caption, QString(), filter);
    chooser.setObjectName(QStringLiteral("ImportPatchFileDialog"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    const int answer = runner != nullptr ? runner->run(chooser) : chooser.exec();
    if (answer != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return QString();
    return chooser.selectedFiles().constFirst();
}

// The reference serves as the starting colour and takes the answer; cancelling leaves it and the
// button untouched.
void PreferencesDialog::chooseColour(QAbstractButton* button, QColor& chosen)
{
    const QColor colour = chooseColourFrom(chosen, QStringLiteral("Select Color"));
    if (!colour.isValid())
        return;
    chosen = colour;
    button->setText(colour.name().toUpper());
    button->setStyleSheet(colourButtonStyle(colour));
}

void PreferencesDialog::chooseFontColour(int role)
{
    FontRow& row = fontRows[std::size_t(role)];
    // A row without a colour of its own opens the dialog at the general text colour.
    const QColor colour = chooseColourFrom(row.colour.isValid() ? row.colour : colours[Text], QStringLiteral("Font colour"));
    if (!colour.isValid())
        return;
    row.colour = colour;
    showFontColour(row);
    if (changedCallback)
        changedCallback();
}

// Keeps the four bindings distinct when the user picks one that another action holds: that action
// takes over the old binding. From {0, 1, 2, 3}, giving action 0 the binding 2 leads to {2, 1, 0,
// 3}.
void PreferencesDialog::swapWheelBinding(int action)
{
    if (loading)
        return;
    const std::size_t k = std::size_t(action);
    const int chosen = wheelCombos[k]->currentData().toInt();
    // The combo has already moved to the new row, so the previous binding can only be read from
    // wheelBindings.
    const int old = wheelBindings[k];
    if (chosen == old)
        return;
    for (std::size_t j = 0; j < 4; ++j) {
        if (j == k || wheelBindings[j] != chosen)
            continue;
        // Blocked so that moving the other combo does not start a swap of its own.
        const bool blocked = wheelCombos[j]->blockSignals(true);
        wheelCombos[j]->setCurrentIndex(std::max(0, wheelCombos[j]->findData(old)));
        wheelCombos[j]->blockSignals(blocked);
        wheelBindings[j] = old;
        // The bindings are distinct, so at most one other action can hold the chosen one.
        break;
    }
    wheelBindings[k] = chosen;
}

// Records the last real patch set of a port. Ports count from 1 here, while the arrays start at 0.
// The import entry is skipped, or importPatch() would have no set to go back to.
void PreferencesDialog::rememberPatch(int port, int index)
{
    QComboBox* combo = patchCombos[std::size_t(port - 1)];
    if (index < 0 || combo->itemData(index).toString() == QLatin1String("@import"))
        return;
    lastPatchNames[std::size_t(port - 1)] = combo->itemData(index).toString();
}

// Reacts only to the import entry: asks for a file, imports it and selects the new set for this
// port.
void PreferencesDialog::importPatch(int port, int index)
{
    QComboBox* combo = patchCombos[std::size_t(port - 1)];
    if (index < 0 || combo->itemData(index).toString() != QLatin1String("@import"))
        return;
    {
        // The combo returns to the last real set before the file dialog opens, so cancelling or a
        // failed import needs no clean-up. It moves silently because the port's choice has not
        // changed.
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(std::max(0, combo->findData(lastPatchNames[std::size_t(port - 1)])));
        combo->blockSignals(blocked);
    }
    const QString path = chooseFile(QStringLiteral("Import Instrument Patch"), QStringLiteral("Rivare Pro patches (*.gpp)"));
    if (path.isEmpty())
        return;
    try {
        const QString name = patchLibrary.importPatchFile(path);
        // reject() deletes the recorded files. A name that was already in existingPatchFiles is
        // left out, so cancelling does not remove a file the user had before.
        if (!existingPatchFiles.contains(name + QStringLiteral(".gpp")))
            importedPatchFiles.insert(patchLibrary.userFolder + QLatin1Char('/') + name + QStringLiteral(".gpp"));
        // The new set is offered on every port, one place above the last row. A combo that already
        // lists the name is skipped, so importing a set again adds no second row.
        for (QComboBox* patch : patchCombos) {
            if (patch->findData(name) >= 0)
                continue;
            const bool blocked = patch->blockSignals(true);
            patch->insertItem(patch->count() - 1, name, name);
            patch->blockSignals(blocked);
        }
        // The signals are live here, unlike above, so this counts as an ordinary change of the
        // combo.
        combo->setCurrentIndex(combo->findData(name));
    } catch (const std::exception& error) {
        if (showWarning)
            showWarning(QStringLiteral("Instrument Patch"), QString::fromUtf8(error.what()));
    }
}

// Loads a default-constructed record into all controls or only into the visible ones, then resets
// the score information and the shortcuts. Nothing is stored by this.
void PreferencesDialog::restoreDefaults(bool allSettings)
{
    const LoadMode mode = allSettings ? LoadMode::AllControls : LoadMode::VisibleControlsOnly;
    {
        const bool wasLoading = loading;
        // Covers all three resets, so that their change signals cause no live apply of a
        // half-reset dialog.
        loading = true;
        struct Restore {
            bool& flag;
            bool value;
            ~Restore() { flag = value; }
        } restore{loading, wasLoading};
        loadControls(Preferences(), mode);
        if (allSettings || scoreInformationEditor->isVisibleTo(this))
            scoreInformationEditor->restoreDefaults(mode);
        restoreShortcutDefaults(allSettings);
    }
    // Runs after the block has restored the flag, because liveApply() returns at once while
    // loading is set. The whole reset is thus reported as one change.
    if (changedCallback)
        changedCallback();
}
