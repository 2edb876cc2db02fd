/*
 * Shows a beat's mix-table change as rows of widgets and turns them back into JSON. The
 * constructor fills the rows and remembers what each started with; OK runs accept(), which checks
 * the tempo name, asks about tempos inside the beat and then has buildResult() write `result`
 * before the dialog closes. Until then `result` is the change as given, so cancelling leaves it as
 * it was. A row's index picks both its JSON key and its slot in the arrays of widgets and starting
 * values. showImportedTempos() has to run before OK, since the question and keepsImportedTempos()
 * rest on the tempos it stores.
 */
#include "dialogs/mix/mix_table_dialog.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/mix/mixer_slider.h"
#include "dialogs/savable_text.h"
#include "dialogs/track/instrument_dialog.h"
#include "editing/json_read.h"
#include "model/between_beats.h"
#include "model/defaults.h"
#include "model/spoken_list.h"
#include "playback/mix_automation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace tesk::dialogs {

namespace {

// One row of the dialog. `index` picks the key in mixing::keys and the slot in the 8-entry arrays,
// so it must stay within 0..7; `y` is the row's top in pixels, and `fallback` is the value taken
// when the JSON read for the row gives no integer.
struct MixRow {
    int index;
    const char* label;
    int y;
    int fallback;
};

// Slots 3 to 6 have no row, so their widget pointers stay null and a loop over a whole array has
// to test for that. The pan fallback of 8 is in stored units and shows as 0.
constexpr MixRow mixRows[] = {
    {0, "Instrument", 20, 24},
    {1, "Volume", 68, 13},
    {2, "Pan", 96, 8},
    {7, "Tempo", 130, 120},
};

// Clamps while the number still has 64 bits, so a stored 5000000000 becomes 2147483647 instead of
// wrapping to an unrelated value.
int mixInt(const Json& object, const char* key, int fallback)
{
    return int(std::clamp<std::int64_t>(editing::integerOr(object, key, fallback), INT_MIN, INT_MAX));
}

// The index is not checked; it has to come from mixRows or be a slot known to exist, such as 7 for
// the tempo.
const char* mixKey(int index)
{
    return mixing::keys[std::size_t(index)].data();
}

// "on beat 4", "an eighth after beat 4": a place in the bar as it follows a tempo in a sentence.
QString spokenPlace(const QString& where)
{
    return where.startsWith(QStringLiteral("beat ")) ? QStringLiteral("on ") + where : where;
}

// A row counts as set only when its key holds an object: a missing key and a null both mean that
// the change leaves this part of the mix alone.
bool itemPresent(const Json& change, int index)
{
    const Json* item = editing::memberOf(change, mixKey(index));
    return item != nullptr && item->is_object();
}

}

// Fills a row from the change when the change sets it, and otherwise from `values`, with its box
// unchecked and its widgets disabled. `programNames` may hold fewer than 128 names: program 57
// then reads "57 - Program 57". The loop over the rows has to come before the tempo name and "Hide
// Tempo" are wired, as both follow enableBoxes[7].
MixTable::MixTable(const Json& change, const QStringList& programNames, QWidget* parent, const Json& values,
                   bool percussion)
    : QDialog(parent)
    , initialChange(change)
    , result(change)
{
    setObjectName(QStringLiteral("MixTableChangeDialog"));
    setWindowTitle(QStringLiteral("Mix Table"));
    setFixedSize(423, 228);
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    auto* newValue = new QLabel(QStringLiteral("New value"), this);
    newValue->setAlignment(Qt::AlignCenter);
    newValue->setGeometry(105, 49, 94, 16);
    auto* transition = new QLabel(QStringLiteral("Transition"), this);
    transition->setAlignment(Qt::AlignCenter);
    transition->setGeometry(205, 49, 89, 16);

    const Json& templateItem = editing::defaults().at("MixTableItem");
    for (const MixRow& row : mixRows) {
        const int i = row.index;
        const char* key = mixKey(i);
        const bool present = itemPresent(change, i);
        // A row that is not set borrows the template for its duration and its "All Tracks" flag;
        // only its value comes from the mix in force.
        const Json& item = present ? change.at(key) : templateItem;
        const int value = present ? mixInt(item, "value", row.fallback) : mixInt(values, key, row.fallback);
        auto* enable = new QCheckBox(QString::fromLatin1(row.label), this);
        enable->setObjectName(QStringLiteral("MixEnable_%1").arg(QLatin1String(key)));
        // "Instrument" needs a few pixels more than 80 beside its box; the program list starts that much later.
        enable->setGeometry(13, row.y + 2, i == 0 ? 88 : 92, 19);
        enable->setChecked(present);
        enableBoxes[std::size_t(i)] = enable;
        // Kept in stored units (pan 8, not 0), because buildResult() compares in those units to
        // tell an edited row from an untouched one.
        initialValues[std::size_t(i)] = value;
        if (i == 0) {
            instrumentBox = new QComboBox(this);
            instrumentBox->setObjectName(QStringLiteral("MixValue_instrument"));
            instrumentBox->setGeometry(104, 20, 300, 22);
            if (percussion) {
                bool kit = false;
                for (const DrumKit& each : drumKits()) {
                    instrumentBox->addItem(QStringLiteral("%1 - %2").arg(each.program).arg(each.name), each.program);
                    kit = kit || each.program == value;
                }
                // A program that no listed kit has gets an entry of its own, so that findData()
                // below finds it and OK gives the same program back.
                if (!kit)
                    instrumentBox->addItem(QStringLiteral("Drum kit (program %1)").arg(value), value);
            } else {
                for (int k = 0; k < 128; ++k)
                    instrumentBox->addItem(
                        QStringLiteral("%1 - %2")
                            .arg(k)
                            .arg(k < programNames.size() ? programNames.at(k) : QStringLiteral("Program %1").arg(k)),
                        k);
            }
            // Outside percussion, a program beyond 127 makes findData() give -1, which leaves the
            // box blank. A stored 200 therefore survives OK, unless the user picks a program.
            instrumentBox->setCurrentIndex(instrumentBox->findData(value));
            instrumentBox->setEnabled(present);
            connect(enable, &QCheckBox::toggled, instrumentBox, &QWidget::setEnabled);
            // The instrument row ends here: it has no spin box, duration or "All Tracks" box, and
            // buildResult() must not reach for them at index 0.
            continue;
        }
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("MixValue_%1").arg(QLatin1String(key)));
        spin->setGeometry(i == 7 ? QRect(119, row.y, 65, 22) : QRect(160, row.y, 39, 22));
        // The range has to be set before the value: a new spin box ends at 99 and would cut a
        // tempo of 120 down to 99.
        if (i == 1)
            spin->setRange(0, 16);
        else if (i == 2)
            spin->setRange(-8, 8);
        else
            spin->setRange(1, 999);
        // Pan is stored from 0 and shown around 0: a stored 8 shows as 0 and a stored 3 as -5.
        // buildResult() adds the 8 back.
        spin->setValue(i == 2 ? value - 8 : value);
        valueBoxes[std::size_t(i)] = spin;
        // Volume and pan show a slider, but the hidden spin box remains the holder of the value
        // that buildResult() reads.
        if (i == 1 || i == 2) {
            spin->hide();
            auto* slider = new MixerSlider(this);
            slider->setFocusPolicy(Qt::StrongFocus);
            slider->setMinimumWidth(45);
            slider->setMaximumHeight(22);
            slider->setProperty("HandleWidth", 19);
            slider->setProperty("FillBothSides", i == 2);
            slider->setObjectName(QStringLiteral("MixSlider_%1").arg(QLatin1String(key)));
            slider->setGeometry(i == 1 ? QRect(105, row.y, 94, 22) : QRect(117, row.y, 76, 22));
            // Both need the same range, or one would bound a value that the other accepts and the
            // link below would change it.
            slider->setRange(spin->minimum(), spin->maximum());
            slider->setValue(spin->value());
            slider->setEnabled(present);
            // The two set each other without an endless loop, because setValue() emits nothing
            // when the value is already held.
            connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
            connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
            connect(enable, &QCheckBox::toggled, slider, &QWidget::setEnabled);
        }
        auto* duration = new QComboBox(this);
        duration->setObjectName(QStringLiteral("MixDuration_%1").arg(QLatin1String(key)));
        // Wide enough for "Immediately" beside the arrow, short of the "All Tracks" box at 309.
        duration->setGeometry(205, row.y, 98, 22);
        // The data of each entry is its number of beats, with 0 for a change at once;
        // buildResult() reads that and not the text.
        duration->addItem(QStringLiteral("Immediately"), 0);
        duration->addItem(QStringLiteral("%1 beat%2").arg(1).arg(QString()), 1);
        for (int k = 2; k <= 16; ++k)
            duration->addItem(QStringLiteral("%1 beat%2").arg(k).arg(QStringLiteral("s")), k);
        // The list stops at 16 beats, so a longer stored duration adds its own entry: 24 appears
        // as "24 beats" and is selected. Without it findData() would give -1, the empty selection
        // would read as 0, and OK would write 0 over the 24.
        const int stored = mixInt(item, "duration", 0);
        if (stored > 16)
            duration->addItem(QStringLiteral("%1 beats").arg(stored), stored);
        duration->setCurrentIndex(duration->findData(stored));
        durationBoxes[std::size_t(i)] = duration;
        initialDurations[std::size_t(i)] = stored;
        if (i == 1 || i == 2) {
            auto* all = new QCheckBox(QStringLiteral("All Tracks"), this);
            all->setObjectName(QStringLiteral("MixAll_%1").arg(QLatin1String(key)));
            all->setGeometry(309, row.y + 2, 103, 19);
            all->setChecked(editing::flagOr(item, "allTracks", false));
            all->setEnabled(present);
            allTracksBoxes[std::size_t(i)] = all;
            initialAllTracks[std::size_t(i)] = all->isChecked();
            connect(enable, &QCheckBox::toggled, all, &QWidget::setEnabled);
        }
        spin->setEnabled(present);
        duration->setEnabled(present);
        connect(enable, &QCheckBox::toggled, spin, &QWidget::setEnabled);
        connect(enable, &QCheckBox::toggled, duration, &QWidget::setEnabled);
    }

    tempoNameBox = new QComboBox(this);
    tempoNameBox->setObjectName(QStringLiteral("MixTempoName"));
    tempoNameBox->setEditable(true);
    tempoNameBox->setGeometry(119, 156, 175, 22);
    tempoNameBox->addItems({QString(), QStringLiteral("Slow"), QStringLiteral("Slower"), QStringLiteral("Moderate"),
                            QStringLiteral("Fast"), QStringLiteral("Faster"), QStringLiteral("Galloping"),
                            QStringLiteral("Blasting"), QStringLiteral("Magical"), QStringLiteral("In a High Speed Way")});
    // The text goes in after addItems(), because adding entries to an empty box selects the first
    // one and puts its text in the field.
    const Json& tempoName = editing::memberOrNull(change, "tempoName");
    tempoNameBox->setEditText(tempoName.is_string() ? QString::fromStdString(tempoName.get<std::string>()) : QString());
    tempoNameBox->lineEdit()->setMaxLength(64);
    tempoNameBox->lineEdit()->setPlaceholderText(QStringLiteral("<Blank>"));
    tempoNameBox->lineEdit()->setObjectName(QStringLiteral("MixTempoName"));
    hideTempoBox = new QCheckBox(QStringLiteral("Hide Tempo"), this);
    hideTempoBox->setObjectName(QStringLiteral("MixHideTempo"));
    hideTempoBox->setGeometry(309, 158, 103, 19);
    hideTempoBox->setChecked(editing::flagOr(change, "hideTempo", false));
    // The name and the flag belong to the tempo, so they can be edited only while the tempo row is
    // checked.
    QCheckBox* tempo = enableBoxes[7];
    tempoNameBox->setEnabled(tempo->isChecked());
    hideTempoBox->setEnabled(tempo->isChecked());
    connect(tempo, &QCheckBox::toggled, tempoNameBox, &QWidget::setEnabled);
    connect(tempo, &QCheckBox::toggled, hideTempoBox, &QWidget::setEnabled);

    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("ClearMixEvent"));
    clear->setGeometry(13, 190, 97, 25);
    // Only empties the widgets and notes that it was pressed; the change itself goes when OK
    // follows. Slots without a row are null and are passed over.
    connect(clear, &QPushButton::clicked, this, [this] {
        cleared = true;
        for (QCheckBox* box : enableBoxes)
            if (box != nullptr)
                box->setChecked(false);
        tempoNameBox->setEditText(QString());
        hideTempoBox->setChecked(false);
    });
    // A tempo name the save cannot hold is refused at OK; the line below the buttons says why.
    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("MixProblem"));
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setGeometry(13, 215, 397, 13);
    problemLabel->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setGeometry(205, 190, 201, 25);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

MixTable::~MixTable() = default;

// Chooses one of three texts: tempos beside a change that has none of its own, a single tempo of
// the change that stands after the beat's start, or several tempos with the change's own first.
void MixTable::showImportedTempos(const std::vector<ImportedTempo>& tempos, bool firstBetween, const QString& beatStart)
{
    // A single tempo that is the change's own and stands at the beat's start needs no line.
    // Returning here also stores nothing, so OK has no question to ask.
    const bool changeHasTempo = itemPresent(initialChange, 7);
    if (tempos.empty() || (tempos.size() == 1 && changeHasTempo && !firstBetween))
        return;
    importedTempos = tempos;
    // Only a tempo of the change itself can be moved to the beat's start, so the flag counts for
    // nothing when the change has none.
    firstTempoBetween = changeHasTempo && firstBetween;
    beatPlace = beatStart;
    if (betweenBeatsLabel == nullptr) {
        betweenBeatsLabel = new QLabel(this);
        betweenBeatsLabel->setObjectName(QStringLiteral("MixBetweenBeats"));
        betweenBeatsLabel->setTextFormat(Qt::PlainText);
        betweenBeatsLabel->setWordWrap(true);
    }
    if (!changeHasTempo) {
        // Tempos kept inside the beat beside a change of its own without one: OK changes none of them.
        QStringList each;
        for (const ImportedTempo& tempo : tempos)
            each << QStringLiteral("tempo %1 %2").arg(tempo.tempo).arg(spokenPlace(tempo.where));
        betweenBeatsLabel->setText(
            QStringLiteral("Inside this beat: %1. OK keeps %2 at %3 time, on a beat of %3 own where the note can be "
                           "cut there without changing how it plays.")
                .arg(spokenList(each), tempos.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                     tempos.size() == 1 ? QStringLiteral("its") : QStringLiteral("their")));
    } else if (tempos.size() == 1) {
        betweenBeatsLabel->setText(QStringLiteral("Between beats: tempo %1 %2. A beat holds its change at "
                                                  "its start, %3: OK moves the tempo there.")
                                       .arg(tempos.front().tempo)
                                       .arg(spokenPlace(tempos.front().where), beatStart));
    } else {
        QStringList each;
        for (const ImportedTempo& tempo : tempos)
            each << QStringLiteral("tempo %1 %2").arg(tempo.tempo).arg(spokenPlace(tempo.where));
        betweenBeatsLabel->setText(QStringLiteral("Inside this beat: %1. A beat holds one tempo change, at its "
                                                  "start, %2: OK keeps the first there and gives each of the others a "
                                                  "beat of its own at its time where one can start there without "
                                                  "changing how a note sounds, else keeps it inside this beat.")
                                       .arg(spokenList(each), beatStart));
    }
    // The text has to be set by now, as its wrapped height decides how far the window grows. The
    // label starts at 232, below the problem line that ends at 228; a height of 45 gives a window
    // of 238 + 45 = 283, with 6 pixels left under the label.
    const int height = std::max(30, betweenBeatsLabel->heightForWidth(397));
    betweenBeatsLabel->setGeometry(13, 232, 397, height);
    setFixedSize(423, 238 + height);
    betweenBeatsLabel->show();
}

bool MixTable::keepsImportedTempos() const
{
    // Turning off the tempo of a change that had one drops the tempos inside the beat with it.
    return !importedTempos.empty() && (enableBoxes[7]->isChecked() || !itemPresent(initialChange, 7));
}

// Asks either to drop every tempo or to move the first one, and stays empty when neither happens.
// Take a change with tempo 140 after the beat's start and a second tempo of 90: with the tempo row
// checked, `others` holds only the 90 and the question speaks of moving the first; with the row
// unchecked, it holds both and the question is whether to drop them.
QString MixTable::betweenBeatsQuestion() const
{
    if (importedTempos.empty())
        return {};
    const bool keeps = keepsImportedTempos();
    // With its tempo row the change keeps its own tempo, at the beat's start, and the others get beats of their
    // own; without it every one goes.
    QStringList others;
    for (std::size_t k = keeps ? 1 : 0; k < importedTempos.size(); ++k)
        others << QStringLiteral("to %1 %2")
                      .arg(importedTempos[k].tempo)
                      .arg(spokenPlace(importedTempos[k].where));
    const QString changes = others.size() == 1 ? QStringLiteral("the tempo change ") : QStringLiteral("the tempo changes ");
    if (!keeps)
        return others.isEmpty() ? QString() : QStringLiteral("Drop ") + changes + spokenList(others) + QLatin1Char('?');
    // When the first tempo already stands at the beat's start, or the change has none of its own,
    // nothing is moved, so OK goes ahead unasked.
    if (!firstTempoBetween)
        return {};
    // The number comes from the spin box, since the user may have edited the tempo; the place is
    // still the one where the first tempo stood.
    const QString move = QStringLiteral("Move the tempo change to %1 from %2 to the start of this beat, %3")
                             .arg(valueBoxes[7]->value())
                             .arg(importedTempos.front().where, beatPlace);
    if (others.isEmpty())
        return move + QLatin1Char('?');
    return move + QStringLiteral(", and give ") + changes + spokenList(others)
           + (others.size() == 1 ? QStringLiteral(" a beat of its own at its time where one can start there without "
                                                  "changing how a note sounds?")
                                 : QStringLiteral(" beats of their own at their times where one can start there "
                                                  "without changing how a note sounds?"));
}

// Each early return leaves the dialog open and `result` as it was. The name is checked before the
// question, so the user is not asked to confirm a change that would then be refused.
void MixTable::accept()
{
    guardedReaction(*this, [&] {
        const QString problem = savableTextProblem(QStringLiteral("The tempo name"), tempoNameBox->currentText());
        if (!problem.isEmpty()) {
            problemLabel->setText(problem);
            problemLabel->show();
            return;
        }
        // Declining keeps the dialog open, the change as it was.
        if (const QString question = betweenBeatsQuestion(); !question.isEmpty() && confirm && !confirm(question))
            return;
        // `result` has to be complete before QDialog::accept() ends the modal loop, as the caller
        // reads it after that. If building it throws, the accept is never reached.
        buildResult();
        QDialog::accept();
    });
}

// Writes the rows over a copy of the original change, so the parts that have no row here are
// carried along. The outcome is null when no row is checked and nothing else worth keeping
// remains.
void MixTable::buildResult()
{
    const Json& templates = editing::defaults();
    Json built = initialChange.is_null() ? templates.at("MixTableChange") : initialChange;
    placeOnItsBeat(built);
    bool anyChecked = false;
    for (const MixRow& row : mixRows) {
        const int i = row.index;
        const char* key = mixKey(i);
        // An explicit null, not a missing key, marks a row as not set; this also removes an item
        // that the change had there.
        if (!enableBoxes[std::size_t(i)]->isChecked()) {
            built[key] = nullptr;
            continue;
        }
        anyChecked = true;
        // Starting from the existing item keeps whatever members it has that the dialog does not
        // show; a newly checked row starts from the template.
        Json item = built.contains(key) && !built[key].is_null() ? built[key] : templates.at("MixTableItem");
        const bool present = itemPresent(initialChange, i);
        int value = 0;
        if (i == 0) {
            const QVariant data = instrumentBox->currentData();
            // Without a program chosen (a program outside 0..127), the stored value stays as it was.
            value = data.isValid() ? data.toInt() : initialValues[0];
        } else {
            value = valueBoxes[std::size_t(i)]->value() + (i == 2 ? 8 : 0);
        }
        // Written only when the row is new or its value differs, so an untouched item stays as it
        // came. The same test guards the two members below: an item without "duration" reads as 0
        // and still has no such member after OK.
        if (!(present && value == initialValues[std::size_t(i)]))
            item["value"] = value;
        if (i != 0) {
            const int duration = durationBoxes[std::size_t(i)]->currentData().toInt();
            if (!(present && duration == initialDurations[std::size_t(i)]))
                item["duration"] = duration;
        }
        if (i == 1 || i == 2) {
            const bool all = allTracksBoxes[std::size_t(i)]->isChecked();
            if (!(present && all == initialAllTracks[std::size_t(i)]))
                item["allTracks"] = all;
        }
        built[key] = std::move(item);
    }
    built["tempoName"] = tempoNameBox->currentText().toStdString();
    // Without a tempo item the ".gp5" file keeps no "hide tempo" of its own and reads it back as hidden: a shown
    // tempo there would make every later save fail its check, so the stored flag stays as it was (hidden).
    built["hideTempo"] = enableBoxes[7]->isChecked() ? hideTempoBox->isChecked()
                                                     : editing::flagOr(initialChange, "hideTempo", true);
    // One checked row is enough to keep the change, even after Clear: this test comes before the
    // one for `cleared`, so checking a row again outweighs the button.
    if (anyChecked) {
        if (!built.contains("wah") || built["wah"].is_null())
            built["wah"] = templates.at("WahEffect");
        result = std::move(built);
        return;
    }
    // Clear followed by OK without a checked row removes the whole change, including the parts
    // that have no row, such as a wah.
    if (cleared) {
        result = nullptr;
        return;
    }
    // No row is left, so a copy is stripped of what does not count as content: the tempo name, the
    // hide flag, and a wah with value -1 that is not displayed. A wah with value 50 stays in the
    // copy. `built` itself is not touched, as it may still become the result.
    Json bare = built;
    const Json& wah = editing::memberOrNull(bare, "wah");
    if (wah.is_object() && editing::integerOr(wah, "value", -1) == -1 && !editing::flagOr(wah, "display", false))
        bare["wah"] = nullptr;
    bare["tempoName"] = "";
    bare["hideTempo"] = true;
    // A copy equal to the template has nothing left to keep. A beat that had no change gets none
    // either, even if a tempo name was typed before the tempo row was unchecked.
    if (bare == templates.at("MixTableChange") || initialChange.is_null())
        result = nullptr;
    else
        result = std::move(built);
}

}
