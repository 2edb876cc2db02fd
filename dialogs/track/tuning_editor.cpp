// The track dialog's tuning library buttons: saving the shown tuning under a name (or editing a saved one's name,
// score label and default instrument) and deleting a saved tuning. The library is written whole, and changes in
// memory only once the settings file took it.
#include "dialogs/track/track_properties_dialog.h"

#include "dialogs/track/instrument_dialog.h"
#include "model/tuning_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk {

namespace {

// An entry that is no object, lacks the key or holds something other than a string under it reads
// as empty text, so a malformed saved tuning shows up unnamed instead of throwing.
QString tuningEntryText(const Json& entry, const char* key)
{
    if (!entry.is_object())
        return {};
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Anything that is not a number under "instrument" gives the fallback, so the caller decides what
// an entry without an instrument means.
int tuningEntryProgram(const Json& entry, int fallback)
{
    if (!entry.is_object())
        return fallback;
    const auto found = entry.find("instrument");
    if (found == entry.end() || !found->is_number())
        return fallback;
    // A whole number is narrowed to -1..128 while still a long long, so that a huge value cannot
    // wrap in the cast: 5000 becomes 128. A fraction is cut towards zero, 24.9 to 24. The combo
    // box code clamps once more to the programs it lists.
    return found->is_number_float() ? int(found->get<double>()) : int(std::clamp<long long>(found->get<long long>(), -1, 128));
}

}

// Returns false only after the user has been told. Callers pass a changed copy and leave
// userLibrary as it was on false, so memory and file do not drift apart.
bool AddTrackPropertiesDialog::saveLibrary(const Json& library)
{
    if (tuningLibrary::writeUserLibrary(settingsPath, library))
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tuning Library"),
                    QStringLiteral("Could not save the tuning library to your settings file."), QMessageBox::Ok, this);
    runNested(box);
    return false;
}

void AddTrackPropertiesDialog::editLibraryTuning()
{
    if (presetCombo == nullptr)
        return;
    // This role holds the item's index in userLibrary. Missing data would read as 0, the first
    // saved tuning, so an item that stands for no saved tuning needs a negative value here.
    const int library = presetCombo->currentData(Qt::UserRole + 1).toInt();
    const int size = userLibrary.is_array() ? int(userLibrary.size()) : 0;
    // -1 marks an item with nothing to edit, while any lower value opens the editor for a new
    // tuning. With three saved tunings 0 to 2 are edited, and 3 is out of range and ignored.
    if (library == -1 || library >= size)
        return;
    const bool editing = library >= 0;
    const Json entry = editing ? userLibrary[std::size_t(library)] : Json::object();
    const QString title = editing ? QStringLiteral("Edit Tuning") : QStringLiteral("New Tuning");

    QDialog editor(this);
    editor.setObjectName(QStringLiteral("TuningEditorDialog"));
    editor.setWindowTitle(title);
    fixedDialogLook(&editor, QSize(468, 380));
    auto* group = new QGroupBox(title, &editor);
    group->setGeometry(16, 19, 436, 292);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(22, 27, 22, 18);
    layout->setSpacing(7);
    layout->addWidget(new QLabel(editing ? QStringLiteral("Choose a name for this tuning:")
                                         : QStringLiteral("Choose a name for this new tuning:"),
                                 group));
    auto* name = new QLineEdit(group);
    name->setObjectName(QStringLiteral("TuningName"));
    name->setMaxLength(100);
    name->setText(tuningEntryText(entry, "name"));
    layout->addWidget(name);
    layout->addSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Label on the score:"), group));
    auto* label = new QLineEdit(group);
    label->setObjectName(QStringLiteral("TuningScoreLabel"));
    label->setMaxLength(100);
    // An entry without a score label offers its name instead. A label that was saved empty is
    // still present and stays empty, which is why the test is for the key and not for the text.
    if (editing)
        label->setText(entry.contains("scoreLabel") ? tuningEntryText(entry, "scoreLabel") : tuningEntryText(entry, "name"));
    layout->addWidget(label);
    layout->addSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Default MIDI Instrument:"), group));
    auto* instrument = new QComboBox(group);
    instrument->setObjectName(QStringLiteral("TuningDefaultMidiInstrument"));
    for (int n = 0; n < 128; ++n)
        instrument->addItem(QStringLiteral("%1 - %2")
                                .arg(n)
                                .arg(n < programNames.size() ? programNames.at(n) : QStringLiteral("Program %1").arg(n)),
                            n);
    // The items are added in program order from 0, so the program number doubles as the index. The
    // clamp brings -1 to 0 and 128 to 127, so that an item is always chosen.
    instrument->setCurrentIndex(std::clamp(editing ? tuningEntryProgram(entry, program) : program, 0, 127));
    layout->addWidget(instrument);
    layout->addStretch();
    QDialogButtonBox* buttons = fixedButtonBox(&editor, QRect(160, 336, 292, 27), Qt::Horizontal);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // A name of blanks counts as empty. The first call is made by hand because the text was set
    // before the signal was connected.
    const auto enableOk = [name, ok] { ok->setEnabled(!name->text().trimmed().isEmpty()); };
    enableOk();
    connect(name, &QLineEdit::textChanged, &editor, enableOk);
    name->selectAll();
    name->setFocus();

    // The fields belong to the editor, which lives on this function's stack, so their contents can
    // still be read after it closes.
    if (runNested(editor) != QDialog::Accepted)
        return;
    const QString chosen = name->text().trimmed();
    if (chosen.isEmpty())
        return;
    // The edited entry is skipped, so a tuning can keep its name or change only its case. Any
    // other match, such as "drop d" against "Drop D", ends the edit with nothing stored.
    for (int i = 0; i < size; ++i)
        if (i != library && tuningEntryText(userLibrary[std::size_t(i)], "name").compare(chosen, Qt::CaseInsensitive) == 0) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Tuning Library"),
                            QStringLiteral("A saved tuning already has that name."), QMessageBox::Ok, this);
            runNested(box);
            return;
        }
    // Building on the old entry keeps any keys that are not set below.
    Json saved = entry.is_object() ? entry : Json::object();
    saved["name"] = chosen.toStdString();
    saved["scoreLabel"] = label->text().trimmed().toStdString();
    const int chosenProgram = instrument->currentData().toInt();
    saved["instrument"] = chosenProgram;
    // The pitches and the 12-string and banjo flags come from the track dialog, not from the
    // entry. Editing a saved tuning therefore also overwrites its strings with those shown at that
    // moment.
    saved["values"] = currentPitches();
    saved["simulate12"] = is12String();
    const auto banjo = options.find("isBanjoTrack");
    // find() is used because operator[] would add a null check box to the map; a form without the
    // option saves false.
    saved["banjo"] = banjo != options.end() && banjo->second->isChecked();
    // A library that is not an array is replaced by a fresh one, which push_back and the indexing
    // need.
    Json copy = userLibrary.is_array() ? userLibrary : Json::array();
    if (editing)
        copy[std::size_t(library)] = std::move(saved);
    else
        copy.push_back(std::move(saved));
    if (!saveLibrary(copy))
        return;
    userLibrary = std::move(copy);
    // Only a new track takes over the chosen instrument; a track being edited keeps its program.
    if (newTrack)
        program = chosenProgram;
    fillTuningPresets();
    if (libraryChanged)
        libraryChanged();
}

void AddTrackPropertiesDialog::deleteLibraryTuning()
{
    if (presetCombo == nullptr)
        return;
    const int library = presetCombo->currentData(Qt::UserRole + 1).toInt();
    const int size = userLibrary.is_array() ? int(userLibrary.size()) : 0;
    if (library < 0 || library >= size)
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Delete Tuning"),
                    QStringLiteral("Delete saved tuning \"%1\"?")
                        .arg(tuningEntryText(userLibrary[std::size_t(library)], "name")),
                    QMessageBox::Yes | QMessageBox::No, this);
    // The name comes from the settings file: shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    runNested(box);
    // The clicked button decides, not the result of the run, so closing the box in any way other
    // than Yes keeps the tuning.
    if (box.clickedButton() != box.button(QMessageBox::Yes))
        return;
    Json copy = userLibrary;
    // Erasing moves the later tunings down by one: after deleting 1, the former 2 is 1. The
    // indices held by the combo box items are then out of date until fillTuningPresets() runs.
    copy.erase(std::size_t(library));
    if (!saveLibrary(copy))
        return;
    userLibrary = std::move(copy);
    fillTuningPresets();
    if (libraryChanged)
        libraryChanged();
}

}
