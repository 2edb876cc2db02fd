/*
 * Lists commands in a table with one key editor per row and turns the edited rows into a map from
 * command id to key sequence. The constructor sorts the actions by description and fills `actions`
 * in the same order, so a row number leads to both editor and action; filtering therefore hides
 * rows and never removes them. Accepting runs collectShortcuts, which checks for clashes and fills
 * `shortcuts` without touching an action. editShortcuts then applies that map to the actions and
 * stores it, in that order. The editor class cuts each recording down to a single combination.
 */
#include "dialogs/shortcuts/shortcuts_dialog.h"

#include "dialogs/button_box.h"
#include "dialogs/modal_runner.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tesk::dialogs {

namespace {

// The rest of the id after the prefix as a number when it is one written in decimal digits only.
std::optional<int> shortcutIdNumber(const QString& id, QLatin1String prefix)
{
    // toInt alone would also take a sign or surrounding spaces, so the characters are checked
    // first: "12" gives 12, while "", "+1" and "P" give nothing.
    const QString rest = id.mid(prefix.size());
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // Digits too large for an int clear `ok` and also give no number.
    const int number = rest.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Makes the row of an editor that takes the focus the table's current row, so that "Clear selected shortcut"
// reaches the editor the user just clicked.
class ShortcutRowFocus : public QObject {
public:
    // The table owns the filter. The row number is fixed here, so it stays right only while rows
    // are neither moved nor removed.
    ShortcutRowFocus(QTableWidget* table, int row) : QObject(table), table(table), row(row) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && table->currentRow() != row)
            table->setCurrentCell(row, 1);
        // The event is passed on, so the editor still receives its focus.
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* table;
    int row;
};

// The cast relies on the constructor having put this editor type into column 1 of every row; the
// row must lie within the table.
DistinctKeypadShortcutEdit* shortcutEditorAt(QTableWidget* table, int row)
{
    return static_cast<DistinctKeypadShortcutEdit*>(table->cellWidget(row, 1));
}

// An action without the "DefaultShortcut" property yields an empty sequence, so restoring its
// default clears the shortcut.
QKeySequence defaultShortcutOf(const QAction* action)
{
    return QKeySequence(action->property("DefaultShortcut").toString(), QKeySequence::PortableText);
}

}

DistinctKeypadShortcutEdit::~DistinctKeypadShortcutEdit() = default;

// Digits are handled here in full; other keys go through the base editor with its signals blocked,
// and the outcome is then reported by hand. Either way a finished combination ends in finishWith.
void DistinctKeypadShortcutEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is kept along with the usual modifiers: Ctrl with keypad 5 and Ctrl with the
    // main 5 become two different sequences.
    const Qt::KeyboardModifiers kept = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        // The base editor drops the keypad flag; a digit is taken here with it.
        finishWith(QKeySequence(QKeyCombination(kept, Qt::Key(event->key()))));
        event->accept();
        return;
    }
    // The base editor would wait for up to four combinations and report each step; the first one is the
    // shortcut, reported once.
    const QKeySequence before = keySequence();
    {
        const QSignalBlocker quiet(this);
        QKeySequenceEdit::keyPressEvent(event);
    }
    const QKeySequence typed = keySequence();
    // Only the first combination is kept. An empty result that differs from the earlier sequence
    // means the base editor dropped the old one; listeners still have to hear of that, since its
    // own signal was blocked.
    if (typed.count() > 0)
        finishWith(QKeySequence(typed[0]));
    else if (typed != before)
        emit keySequenceChanged(typed);
}

// Listeners get one keySequenceChanged with the final sequence and never see the empty state in
// between. Both signals go out even when the same shortcut was typed again.
void DistinctKeypadShortcutEdit::finishWith(const QKeySequence& sequence)
{
    {
        // Clearing first ends the recording, so the next key starts a new shortcut.
        const QSignalBlocker quiet(this);
        clear();
        setKeySequence(sequence);
    }
    emit keySequenceChanged(sequence);
    emit editingFinished();
}

Shortcuts::Shortcuts(const QHash<QString, QAction*>& actionTable, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(QStringLiteral("Shortcuts Configuration"));
    resize(730, 530);

    // Each description is computed once and kept beside its action, so sorting does not rebuild
    // the texts. Null actions are dropped here, before the table's row count is taken from this
    // list.
    std::vector<std::pair<QString, QAction*>> described;
    described.reserve(std::size_t(actionTable.size()));
    for (QAction* action : actionTable)
        if (action != nullptr)
            described.emplace_back(shortcutDescription(action), action);
    std::sort(described.begin(), described.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });

    auto* layout = new QVBoxLayout(this);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("ShortcutSearch"));
    search->setPlaceholderText(QStringLiteral("Find a command"));
    layout->addWidget(search);

    table = new QTableWidget(int(described.size()), 2, this);
    table->setObjectName(QStringLiteral("ShortcutTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    table->setColumnWidth(1, 245);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < int(described.size()); ++row) {
        QAction* action = described[std::size_t(row)].second;
        // Must happen once per row and in row order: collectShortcuts and restoreDefaults look the
        // action up by row number.
        actions.push_back(action);
        auto* item = new QTableWidgetItem(described[std::size_t(row)].first);
        // The command id is shown as the tooltip and is also what filter searches besides the
        // description.
        item->setData(Qt::ToolTipRole, action->objectName());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, 0, item);
        auto* editor = new DistinctKeypadShortcutEdit(action->shortcut(), table);
        editor->setObjectName(QStringLiteral("Shortcut_") + action->objectName());
        // Without this, clicking into an editor could leave another row current, and the clear
        // button would empty the wrong shortcut.
        editor->installEventFilter(new ShortcutRowFocus(table, row));
        table->setCellWidget(row, 1, editor);
    }
    layout->addWidget(table, 1);

    auto* buttonRow = new QHBoxLayout;
    auto* clearButton = new QPushButton(QStringLiteral("Clear selected shortcut"), this);
    clearButton->setObjectName(QStringLiteral("ShortcutClear"));
    auto* defaultsButton = new QPushButton(QStringLiteral("Restore defaults"), this);
    defaultsButton->setObjectName(QStringLiteral("ShortcutRestoreDefaults"));
    // Enter in the search box or an editor must not press them.
    clearButton->setAutoDefault(false);
    defaultsButton->setAutoDefault(false);
    buttonRow->addWidget(clearButton);
    buttonRow->addWidget(defaultsButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    error = new QLabel(this);
    error->setObjectName(QStringLiteral("ShortcutError"));
    error->setWordWrap(true);
    // The message contains command descriptions, which must appear literally even if one looks
    // like markup.
    error->setTextFormat(Qt::PlainText);
    layout->addWidget(error);

    addButtonBox(this, layout);

    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { filter(text); });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        // currentRow is -1 while no cell is current; the button then does nothing.
        const int row = table->currentRow();
        if (row >= 0 && row < table->rowCount())
            shortcutEditorAt(table, row)->clear();
    });
    // Only rows the search leaves visible are reset, so searching for "Track" first limits the
    // reset to the matching commands.
    connect(defaultsButton, &QPushButton::clicked, this, [this] { restoreDefaults(true); });
}

Shortcuts::~Shortcuts() = default;

// Tries the fixed names first, then the id patterns, then the menu text. The order matters for ids
// that fit several: "Track_GoToP" gets its fixed name before the "Track_GoTo" pattern is tried.
QString Shortcuts::shortcutDescription(const QAction* action)
{
    static const QHash<QString, QString> overrides = {
        {QStringLiteral("File_New"), QStringLiteral("New Score")},
        {QStringLiteral("File_Open"), QStringLiteral("Open Score")},
        {QStringLiteral("File_Save"), QStringLiteral("Save Score")},
        {QStringLiteral("File_SaveAs"), QStringLiteral("Save Score As")},
        {QStringLiteral("Bar_First"), QStringLiteral("Go to First Bar")},
        {QStringLiteral("Bar_Previous"), QStringLiteral("Previous Bar")},
        {QStringLiteral("Bar_Next"), QStringLiteral("Next Bar")},
        {QStringLiteral("Bar_Last"), QStringLiteral("Go to Last Bar")},
        {QStringLiteral("Track_First"), QStringLiteral("Go to First Track")},
        {QStringLiteral("Track_Previous"), QStringLiteral("Previous Track")},
        {QStringLiteral("Track_Next"), QStringLiteral("Next Track")},
        {QStringLiteral("Track_Last"), QStringLiteral("Go to Last Track")},
        {QStringLiteral("Track_MoveUp"), QStringLiteral("Move Track Up")},
        {QStringLiteral("Track_MoveDown"), QStringLiteral("Move Track Down")},
        {QStringLiteral("Track_GoToP"), QStringLiteral("Previous Track (Selector)")},
        {QStringLiteral("Track_GoToN"), QStringLiteral("Next Track (Selector)")},
        {QStringLiteral("WahWah_Open"), QStringLiteral("Open Wah-Wah Pedal")},
        {QStringLiteral("WahWah_Close"), QStringLiteral("Close Wah-Wah Pedal")},
        {QStringLiteral("Transport_Play"), QStringLiteral("Play / Pause")},
        {QStringLiteral("Transport_PlayFromStart"), QStringLiteral("Play from Beginning")},
        {QStringLiteral("Transport_Stop"), QStringLiteral("Stop Playback")},
        {QStringLiteral("Note_SoundDuration"), QStringLiteral("Note Sound Duration")},
        {QStringLiteral("Rhythm_Rest"), QStringLiteral("Insert Rest")},
        {QStringLiteral("Rhythm_Dotted"), QStringLiteral("Toggle Dotted Rhythm")},
        {QStringLiteral("Beat_ChordDiagram"), QStringLiteral("Chord Diagram")},
        {QStringLiteral("Beat_Text"), QStringLiteral("Beat Text")},
        {QStringLiteral("Beat_MixTable"), QStringLiteral("Beat Mix Table")},
        {QStringLiteral("View_ResetToolbars"), QStringLiteral("Reset Toolbar Positions")},
        // Their menu texts name the step they would take.
        {QStringLiteral("Edit_Undo"), QStringLiteral("Undo")},
        {QStringLiteral("Edit_Redo"), QStringLiteral("Redo")},
    };
    const QString id = action->objectName();
    // Works on a copy of the text, so the menu keeps its mnemonic: "&Print" is listed as "Print".
    const QString label = action->text().remove(QLatin1Char('&')).trimmed();
    if (const auto found = overrides.constFind(id); found != overrides.constEnd())
        return found.value();
    if (id.startsWith(QLatin1String("File_Export_")))
        return QStringLiteral("Export Score as ") + id.mid(int(std::char_traits<char>::length("File_Export_")));
    // "Track_GoTo12" becomes "Go to Track 12"; an id with anything but digits after the prefix
    // falls through to the menu text.
    if (id.startsWith(QLatin1String("Track_GoTo")))
        if (const std::optional<int> track = shortcutIdNumber(id, QLatin1String("Track_GoTo")))
            return QStringLiteral("Go to Track %1").arg(*track);
    for (const bool left : {true, false}) {
        const QLatin1String prefix = left ? QLatin1String("Fingering_Left") : QLatin1String("Fingering_Right");
        if (!id.startsWith(prefix))
            continue;
        const std::optional<int> finger = shortcutIdNumber(id, prefix);
        // The range check protects the index into the five names: "Fingering_Left0" becomes
        // "Left-hand Fingering: Thumb", while a 5 falls through to the menu text.
        if (finger && *finger >= 0 && *finger <= 4) {
            static const char* const fingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
            return QStringLiteral("%1-hand Fingering: %2")
                .arg(left ? QStringLiteral("Left") : QStringLiteral("Right"), QLatin1String(fingers[*finger]));
        }
    }
    if (id.startsWith(QLatin1String("Rhythm_Tuplet_")))
        return QStringLiteral("Tuplet: ") + id.mid(int(std::char_traits<char>::length("Rhythm_Tuplet_")))
            + QStringLiteral(" notes");
    if (id.startsWith(QLatin1String("NoteEffect_TremoloPicking_")))
        return QStringLiteral("Tremolo Picking: ") + label;
    // "Settings_InterfaceSize" shares the prefix but is listed under its own menu text, as is the
    // bare "Tempo_Coefficient" below.
    if (id.startsWith(QLatin1String("Settings_Interface")) && id != QLatin1String("Settings_InterfaceSize"))
        return QStringLiteral("Toolbar Icon Size: ") + label;
    if (id.startsWith(QLatin1String("Tempo_Coefficient")) && id != QLatin1String("Tempo_Coefficient"))
        return QStringLiteral("Playback Speed: ") + label;
    if (id.startsWith(QLatin1String("View_Toolbar_")))
        return QStringLiteral("Toggle ") + label + QStringLiteral(" Toolbar");
    if (id.startsWith(QLatin1String("Toolbar_")))
        return label + QStringLiteral(" Toolbar");
    if (id.startsWith(QLatin1String("ToolbarMenu_")))
        return label + QStringLiteral(" Toolbar Menu");
    // An action without a text shows its id, so it can still be found in the table.
    return label.isEmpty() ? id : label;
}

bool Shortcuts::collectShortcuts()
{
    shortcuts.clear();
    error->clear();
    const int rows = table->rowCount();
    // All editors are read before any check, hidden rows included, because a clash can lie above
    // or below the row being checked.
    std::vector<QKeySequence> sequences;
    sequences.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row)
        sequences.push_back(shortcutEditorAt(table, row)->keySequence());
    for (int row = 0; row < rows; ++row) {
        const QKeySequence& sequence = sequences[std::size_t(row)];
        QAction* action = actions.at(row);
        // Only a row whose sequence differs from its action's current one is checked, so a
        // duplicate that two actions already share does not block the dialog. The comparison runs
        // against the other editors, not the other actions: swapping Ctrl+1 and Ctrl+2 between two
        // commands passes, while giving both Ctrl+1 is refused. Empty sequences never clash.
        if (!sequence.isEmpty() && sequence != action->shortcut()) {
            for (int other = 0; other < rows; ++other) {
                if (other == row || sequences[std::size_t(other)] != sequence)
                    continue;
                error->setText(QStringLiteral("That shortcut is also assigned to ") + table->item(other, 0)->text()
                               + QStringLiteral(". Clear or change one assignment."));
                return false;
            }
        }
        // Empty sequences are stored too; that is how a cleared shortcut reaches the action and
        // the settings file.
        shortcuts.insert(action->objectName(), sequence);
    }
    return true;
}

// Changes editors only, and does not look for clashes: a default put back into a shown row may
// match a hidden row's sequence, which is left for collectShortcuts to find.
void Shortcuts::restoreDefaults(bool visibleOnly)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (visibleOnly && table->isRowHidden(row))
            continue;
        DistinctKeypadShortcutEdit* editor = shortcutEditorAt(table, row);
        // Keeps each editor from reporting by itself; `changed` is called once after the loop
        // instead.
        const QSignalBlocker blocker(editor);
        editor->setKeySequence(defaultShortcutOf(actions.at(row)));
    }
    error->clear();
    // The callback is optional, and calling an empty std::function would throw.
    if (changed)
        changed();
}

// Hidden rows keep their editors and edits, so they still count in collectShortcuts. An empty text
// shows every row again.
void Shortcuts::filter(const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive)
            || item->data(Qt::ToolTipRole).toString().contains(text, Qt::CaseInsensitive);
        table->setRowHidden(row, !shown);
    }
}

void Shortcuts::accept()
{
    if (collectShortcuts())
        QDialog::accept();
}

// Ids that have no action in the table are skipped, and an empty sequence removes the action's
// shortcut.
void applyShortcuts(const QHash<QString, QAction*>& actions, const QHash<QString, QKeySequence>& shortcuts)
{
    for (auto entry = shortcuts.constBegin(); entry != shortcuts.constEnd(); ++entry)
        if (QAction* action = actions.value(entry.key()))
            action->setShortcut(entry.value());
}

bool saveShortcuts(const QString& settingsPath, const QHash<QString, QKeySequence>& shortcuts)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    // Portable text does not depend on the interface language. An empty value records a cleared
    // shortcut, which a missing key could not express.
    for (auto entry = shortcuts.constBegin(); entry != shortcuts.constEnd(); ++entry)
        settings.setValue(QStringLiteral("Shortcuts/") + entry.key(), entry.value().toString(QKeySequence::PortableText));
    // setValue only changes the settings object in memory; the write has to be forced here for the
    // status below to tell whether it worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString couldNotSavePreferencesText(const QString& settingsPath)
{
    return QStringLiteral("Could not save preferences to ") + QDir::toNativeSeparators(settingsPath);
}

bool editShortcuts(const ModalRunner& runner, const QHash<QString, QAction*>& actions, QWidget* parent,
                   const QString& settingsPath)
{
    Shortcuts dialog(actions, parent);
    if (runner.run(dialog) != QDialog::Accepted)
        return false;
    // accept filled `shortcuts` before the dialog reported Accepted, so the map holds every row
    // here.
    applyShortcuts(actions, dialog.shortcuts);
    if (!saveShortcuts(settingsPath, dialog.shortcuts))
        throw std::runtime_error(couldNotSavePreferencesText(settingsPath).toStdString());
    return true;
}

}
