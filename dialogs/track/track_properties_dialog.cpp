/*
 * Edits one track's name, colour, notation options and, unless it is a percussion track, its
 * strings, tuning, frets and capo. The pitch boxes hold the tuning: presets, string count and
 * transposition all write to them, and syncTuningPreset then looks for the preset that matches.
 * Bulk writers raise `updating` so that this search runs once at the end and not after each
 * string. The instrument form must be built before updateStringRows and fillTuningPresets run, as
 * both use its widgets. On acceptance the form is checked, then written into a copy of the track
 * that becomes `result`.
 */
#include "dialogs/track/track_properties_dialog.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "dialogs/savable_text.h"
#include "dialogs/tone_icons.h"
#include "editing/json_read.h"
#include "model/checked_numbers.h"
#include "dialogs/track/color_combo.h"
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/tuning_widgets.h"
#include "model/settings_path.h"
#include "model/tuning_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tesk {

namespace {

const Json& propertiesMember(const Json& object, const char* key)
{
    return editing::memberOrNull(object, key);
}

bool propertiesBool(const Json& object, const char* key, bool fallback)
{
    return editing::flagOr(object, key, fallback);
}

// The clamp happens in 64 bits, so an oversized number in the file ends at INT_MIN or INT_MAX and
// does not wrap.
int propertiesInt(const Json& object, const char* key, int fallback)
{
    return int(std::clamp<std::int64_t>(editing::integerOr(object, key, fallback), INT_MIN, INT_MAX));
}

// Takes a bare value rather than an object's member. Anything that is not a number, such as a
// string in a tuning's list, gives the fallback.
int propertiesNumber(const Json& value, int fallback)
{
    return value.is_number() ? int(std::clamp<std::int64_t>(checked::integer(value), INT_MIN, INT_MAX)) : fallback;
}

// A missing component reads as -1 and fails the range test, so an incomplete colour, or one such
// as (300, 0, 0), yields an invalid QColor instead of a partly guessed one.
QColor trackColorOf(const Json& track)
{
    const Json& color = propertiesMember(track, "color");
    const int r = propertiesInt(color, "r", -1);
    const int g = propertiesInt(color, "g", -1);
    const int b = propertiesInt(color, "b", -1);
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return {};
    return QColor(r, g, b);
}

QLabel* fixedLabel(const QString& text, QWidget* parent, QRect rect)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    return label;
}

QToolButton* iconToolButton(QWidget* parent, const char* name, const QString& icon, QSize iconSize, QRect rect)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(dialogs::toneIcon(icon, 0));
    button->setIconSize(iconSize);
    button->setGeometry(rect);
    return button;
}

// `key` serves both as the JSON member and as the key in `options`; `newTrackState` is the initial
// tick for a new track, whose JSON is not consulted.
struct StyleOption {
    const char* key;
    const char* label;
    bool newTrackState;
};

// Table order is screen order. Rows are 23 pixels apart, so the seventh spans 161 to 179 in a
// group box 191 high; an eighth would end at 202, and the box would have to grow.
constexpr StyleOption styleOptions[] = {
    {"indicateTuning", "Indicate Tuning on the Score", false},
    {"showRhythm", "Show Rhythm with Tab", false},
    {"extendRhythmic", "Extend Rhythm inside the Tab", false},
    {"forceHorizontal", "Force Horizontal Beams", false},
    {"diagramList", "Chord Diagram at Top of Score", false},
    {"diagramsInScore", "Chord Diagrams in the Score", false},
    {"diagramsAreBelow", "Chord Names in the Score", true},
};

// A box changed by a button keeps no selected text, so typing starts afresh.
void deselectPitchText(QSpinBox* box)
{
    // QSpinBox keeps its text in an internal QLineEdit, which is reached here as a child object.
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->deselect();
}

// Tells which options are read from the track itself and not from its "settings". The string_view
// makes the comparison go by text; comparing the pointers would not.
bool isTopLevelOption(const char* key)
{
    return std::string_view(key) == "indicateTuning" || std::string_view(key) == "is12StringedRivareTrack"
        || std::string_view(key) == "isBanjoTrack";
}

}

AddTrackPropertiesDialog::AddTrackPropertiesDialog(const Json& track, QWidget* parent, const QString& settingsPath,
                                                   bool newTrack, const QStringList& programNames)
    : QDialog(parent)
    , track(track)
    , newTrack(newTrack)
    , settingsPath(settingsPath.isEmpty() ? tesk::settingsFilePath() : settingsPath)
    , programNames(programNames)
{
    // The parameter hides the member of the same name and may be empty; `this->` picks the member,
    // which has already fallen back to the default path.
    userLibrary = tuningLibrary::userEntries(this->settingsPath);
    program = propertiesInt(propertiesMember(track, "channel"), "instrument", 0);
    const bool percussion = propertiesBool(track, "isPercussionTrack", false);
    const Json& strings = propertiesMember(track, "strings");
    const int stringCount = strings.is_array() ? int(strings.size()) : 0;
    // At least seven rows are built even for a four-string track, so the string count can grow
    // without new widgets. A nine-string track gets nine.
    const int rows = std::max(7, stringCount);
    const int h = 20 * rows;

    setObjectName(percussion ? QStringLiteral("AddPercussionPropertiesDialog")
                             : QStringLiteral("AddInstrumentPropertiesDialog"));
    setWindowTitle(QStringLiteral("Track Properties"));
    // The instrument form grows with its rows: seven give h = 140 and a height of 396, eight give
    // 416. The controls below the tuning box are placed relative to h as well.
    setFixedSize(percussion ? QSize(415, 182) : QSize(710, h + 256));
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const Json& settings = propertiesMember(track, "settings");
    fixedLabel(QStringLiteral("Name of the track"), this, QRect(16, 12, 240, 16));
    nameBox = new QLineEdit(this);
    nameBox->setObjectName(QStringLiteral("TrackName"));
    nameBox->setMaxLength(40);
    const Json& name = propertiesMember(track, "name");
    nameBox->setText(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    nameBox->setGeometry(percussion ? QRect(16, 30, 220, 22) : QRect(16, 30, 240, 22));
    fixedLabel(QStringLiteral("Color"), this, percussion ? QRect(252, 12, 145, 16) : QRect(270, 12, 145, 16));
    colorCombo = colorComboBox(this, trackColorOf(track), QStringLiteral("TrackColor"));
    colorCombo->setGeometry(percussion ? QRect(252, 30, 145, 22) : QRect(270, 30, 145, 22));
    auto* notationBox = new QGroupBox(QStringLiteral("Notation"), this);
    notationBox->setGeometry(percussion ? QRect(16, 62, 381, 75) : QRect(432, 12, 262, 75));
    addOption("notation", QStringLiteral("Standard Notation"), notationBox, propertiesBool(settings, "notation", true))
        ->setGeometry(12, 26, 235, 18);
    addOption("tablature",
              percussion ? QStringLiteral("Tablature [fret = MIDI note]") : QStringLiteral("Tablature"), notationBox,
              propertiesBool(settings, "tablature", true))
        ->setGeometry(percussion ? QRect(12, 48, 340, 18) : QRect(12, 48, 235, 18));

    // The order matters: updateStringRows needs the overlay and the banjo box, and the presets are
    // filtered by the chosen string count. For a new track applyStringCount then replaces the
    // pitches with defaults and also sets the colour, so colorCombo must exist by now.
    if (!percussion) {
        buildInstrumentForm(rows, stringCount);
        updateStringRows();
        fillTuningPresets();
        if (newTrack)
            applyStringCount();
    }

    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("TrackProblem"));
    problemLabel->setWordWrap(true);
    // Plain text keeps Qt from reading anything in a message as markup.
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setGeometry(percussion ? QRect(16, 140, 170, 36) : QRect(124, h + 212, 360, 36));
    problemLabel->hide();

    fixedButtonBox(this, percussion ? QRect(194, 144, 201, 25) : QRect(493, h + 218, 201, 25), Qt::Horizontal);
    nameBox->selectAll();
    nameBox->setFocus();
}

AddTrackPropertiesDialog::~AddTrackPropertiesDialog() = default;

// Registers the box under its JSON key; acceptEdits writes back whatever is in `options`, so a box
// added here is saved without further code.
QCheckBox* AddTrackPropertiesDialog::addOption(const char* key, const QString& label, QWidget* parent, bool checked)
{
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(QStringLiteral("TrackOption_") + QString::fromLatin1(key));
    box->setChecked(checked);
    options[key] = box;
    return box;
}

// Creates the widgets, gives them the track's values and only then connects most of the signals.
// `shownStrings` is the number of strings in the track and must not exceed `rows`.
void AddTrackPropertiesDialog::buildInstrumentForm(int rows, int shownStrings)
{
    const int h = 20 * rows;
    const Json& strings = propertiesMember(track, "strings");
    const Json& settings = propertiesMember(track, "settings");
    fixedLabel(QStringLiteral("Strings"), this, QRect(16, 62, 45, 16));
    fixedLabel(QStringLiteral("Library tunings"), this, QRect(72, 62, 246, 16));
    stringsCombo = new QComboBox(this);
    stringsCombo->setObjectName(QStringLiteral("TrackStrings"));
    stringsCombo->setGeometry(16, 80, 48, 22);
    // A new track offers 4 to 7 strings. An existing one also offers its own count: three strings
    // give 3 to 7, nine give 4 to 9.
    const int firstCount = newTrack ? 4 : std::min(shownStrings, 4);
    const int lastCount = newTrack ? 7 : rows;
    for (int count = std::max(firstCount, 1); count <= lastCount; ++count)
        stringsCombo->addItem(QString::number(count), count);
    // A track without strings finds no entry, and the index becomes -1. chosenStringCount
    // recognises this and falls back to the track.
    stringsCombo->setCurrentIndex(stringsCombo->findData(shownStrings));
    presetCombo = new QComboBox(this);
    presetCombo->setObjectName(QStringLiteral("TrackTuningPreset"));
    presetCombo->setGeometry(72, 80, 306, 22);

    auto* tuningBox = new QGroupBox(QStringLiteral("Tuning"), this);
    tuningBox->setGeometry(16, 110, 362, h + 34);
    for (int k = 1; k <= rows; ++k) {
        auto* row = new QWidget(tuningBox);
        row->setObjectName(QStringLiteral("TrackStringRow_%1").arg(k));
        row->setGeometry(8, 22 + 20 * (k - 1), 344, 20);
        QToolButton* listen = iconToolButton(row, "", QStringLiteral("listen.png"), QSize(17, 17), QRect(0, 0, 22, 20));
        listen->setObjectName(QStringLiteral("TrackStringPreview_%1").arg(k));
        listen->setFocusPolicy(Qt::NoFocus);
        auto* line = new TuningStringLine(row);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setGeometry(28, 0, 223, 20);
        auto* box = new TuningPitchEdit(row);
        box->setObjectName(QStringLiteral("TrackString_%1").arg(k));
        // Set before the value, since the default upper limit of 99 would cut higher pitches.
        box->setRange(0, 127);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setGeometry(260, 0, 57, 20);
        // Rows beyond the track's strings start at falling placeholder pitches, 5 apart: row 5 of
        // a four-string track gets 65 - 20 = 45. They stay hidden until a larger count is chosen.
        const int pitch = k <= shownStrings ? propertiesInt(strings.at(std::size_t(k - 1)), "value", 0)
                                            : std::max(0, 65 - 5 * (k - 1));
        box->setValue(pitch);
        // Reads the pitch back from the box, so the drawn line follows the value after it has been
        // limited to 0 to 127.
        line->pitch = box->value();
        auto* up = new TuningStepButton(row, 1);
        up->setObjectName(QStringLiteral("TrackString_%1_Up").arg(k));
        up->setIconSize(QSize(9, 9));
        up->setGeometry(320, 0, 20, 10);
        auto* down = new TuningStepButton(row, -1);
        down->setObjectName(QStringLiteral("TrackString_%1_Down").arg(k));
        down->setIconSize(QSize(9, 9));
        down->setGeometry(320, 10, 20, 10);
        pitchBoxes.append(box);
        stringLines.append(line);

        // Every pitch change passes through here, whether typed, stepped or set by a preset.
        // syncTuningPreset ignores the call while a bulk change is under way.
        connect(box, &QSpinBox::valueChanged, this, [this, box, line](int value) {
            box->setToolTip(pitchName(value));
            if (line->pitch != value) {
                line->pitch = value;
                line->update();
            }
            syncTuningPreset();
        });
        connect(listen, &QToolButton::clicked, this, [this, box] {
            dialogs::guardedReaction(*this, [&] {
                if (pitchAudition)
                    pitchAudition(box->value());
            });
        });
        // The step only sets the value; the handler above does the rest. At 127 a step up is cut
        // back by the range, and nothing is signalled.
        for (TuningStepButton* step : {up, down})
            connect(step, &QToolButton::clicked, this, [box, step] {
                box->setValue(box->value() + step->step);
                deselectPitchText(box);
            });
    }
    addButton = iconToolButton(this, "TrackTuningAdd", QStringLiteral("Tuning_Add.png"), QSize(18, 18),
                               QRect(382, 80, 21, 22));
    removeButton = iconToolButton(this, "TrackTuningRemove", QStringLiteral("Tuning_Remove.png"), QSize(18, 18),
                                  QRect(405, 80, 21, 22));
    removeButton->setToolTip(QStringLiteral("Delete saved tuning"));
    QPushButton* preview = listenButton(this);
    preview->setObjectName(QStringLiteral("TrackTuningPreview"));
    preview->setGeometry(16, h + 218, 97, 25);
    auto* tuneUp = new TuningStepButton(this, 1);
    tuneUp->setObjectName(QStringLiteral("TrackTuningUp"));
    tuneUp->setIconSize(QSize(13, 13));
    tuneUp->setGeometry(382, 185, 26, 22);
    auto* tuneDown = new TuningStepButton(this, -1);
    tuneDown->setObjectName(QStringLiteral("TrackTuningDown"));
    tuneDown->setIconSize(QSize(13, 13));
    tuneDown->setGeometry(382, 210, 26, 22);
    fixedLabel(QStringLiteral("Frets"), this, QRect(16, h + 151, 45, 16));
    fixedLabel(QStringLiteral("Capo"), this, QRect(80, h + 151, 45, 16));
    fretsBox = new QSpinBox(this);
    fretsBox->setObjectName(QStringLiteral("TrackFrets"));
    fretsBox->setRange(1, 99);
    fretsBox->setValue(propertiesInt(track, "fretCount", 24));
    fretsBox->setGeometry(16, h + 170, 50, 22);
    capoBox = new QSpinBox(this);
    capoBox->setObjectName(QStringLiteral("TrackCapo"));
    capoBox->setRange(0, 36);
    capoBox->setValue(propertiesInt(track, "offset", 0));
    capoBox->setGeometry(80, h + 170, 50, 22);
    addOption("is12StringedRivareTrack", QStringLiteral("Simulate 12 String Rivare"), this,
              propertiesBool(track, "is12StringedRivareTrack", false))
        ->setGeometry(148, h + 154, 240, 18);
    addOption("isBanjoTrack", QStringLiteral("Short 5th Banjo String"), this, propertiesBool(track, "isBanjoTrack", false))
        ->setGeometry(148, h + 176, 240, 18);
    // Lies over the string rows, so it lets mouse events through to them and is raised above them.
    // It covers 20 pixels for each chosen string, 120 for six.
    capoOverlay = new TuningCapoOverlay(tuningBox);
    capoOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    capoOverlay->setGeometry(76, 22, 11, chosenStringCount() * 20);
    capoOverlay->capo = capoBox->value();
    capoOverlay->setVisible(capoBox->value() > 0);
    capoOverlay->raise();
    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    styleBox->setGeometry(432, 104, 262, 191);
    int i = 0;
    for (const StyleOption& option : styleOptions) {
        // A new track takes the table's defaults; an existing one reads each option from the place
        // where it is stored.
        const bool checked = newTrack ? option.newTrackState
                           : isTopLevelOption(option.key) ? propertiesBool(track, option.key, false)
                                                           : propertiesBool(settings, option.key, false);
        addOption(option.key, QString::fromLatin1(option.label), styleBox, checked)->setGeometry(12, 23 + 23 * i, 244, 18);
        ++i;
    }

    // The lines take their first state directly, because the check boxes were set before their
    // toggled signals were connected.
    for (TuningStringLine* line : stringLines)
        line->twelveString = options.at("is12StringedRivareTrack")->isChecked();
    if (stringLines.size() >= 5)
        stringLines.at(4)->shortFifth = options.at("isBanjoTrack")->isChecked();
    options.at("extendRhythmic")->setEnabled(options.at("showRhythm")->isChecked());
    for (TuningPitchEdit* box : pitchBoxes)
        box->setToolTip(pitchName(box->value()));

    connect(tuneUp, &QToolButton::clicked, this, [this] { transposeTuning(1); });
    connect(tuneDown, &QToolButton::clicked, this, [this] { transposeTuning(-1); });
    connect(preview, &QPushButton::clicked, this, [this] { dialogs::guardedReaction(*this, [&] { playTuning(); }); });
    // Connected after the combo boxes were filled. Earlier, selecting the track's own string count
    // would have run applyStringCount and overwritten its tuning with the defaults.
    connect(stringsCombo, &QComboBox::currentIndexChanged, this, [this] { applyStringCount(); });
    connect(presetCombo, &QComboBox::currentIndexChanged, this, [this](int index) { applyTuningPreset(index); });
    connect(addButton, &QToolButton::clicked, this,
            [this] { dialogs::guardedReaction(*this, [&] { editLibraryTuning(); }); });
    connect(removeButton, &QToolButton::clicked, this,
            [this] { dialogs::guardedReaction(*this, [&] { deleteLibraryTuning(); }); });
    connect(capoBox, &QSpinBox::valueChanged, this, [this](int value) {
        capoOverlay->capo = value;
        capoOverlay->setVisible(value > 0);
        capoOverlay->update();
    });
    connect(options.at("is12StringedRivareTrack"), &QCheckBox::toggled, this, [this](bool checked) {
        for (TuningStringLine* line : stringLines) {
            line->twelveString = checked;
            line->update();
        }
    });
    connect(options.at("isBanjoTrack"), &QCheckBox::toggled, this, [this](bool checked) {
        if (stringLines.size() >= 5) {
            stringLines.at(4)->shortFifth = checked;
            stringLines.at(4)->update();
        }
    });
    connect(options.at("showRhythm"), &QCheckBox::toggled, options.at("extendRhythmic"), &QWidget::setEnabled);
}

// The number of strings in use, never more than there are pitch boxes, so callers can index
// pitchBoxes up to it. Without a selected count, as on a percussion track, the track's own strings
// decide, limited in the same way.
int AddTrackPropertiesDialog::chosenStringCount() const
{
    if (stringsCombo == nullptr || stringsCombo->currentIndex() < 0) {
        const Json& strings = propertiesMember(track, "strings");
        return std::min(strings.is_array() ? int(strings.size()) : 0, int(pitchBoxes.size()));
    }
    return std::clamp(stringsCombo->currentData().toInt(), 0, int(pitchBoxes.size()));
}

// Looks the box up instead of using at(), because a percussion form has none and then answers
// false.
bool AddTrackPropertiesDialog::is12String() const
{
    const auto found = options.find("is12StringedRivareTrack");
    return found != options.end() && found->second->isChecked();
}

// The pitches of the chosen rows, string 1 first. Dumped as text, such as [43,38,33,28], they are
// compared with the presets.
Json AddTrackPropertiesDialog::currentPitches() const
{
    Json pitches = Json::array();
    const int count = chosenStringCount();
    for (int k = 0; k < count; ++k)
        pitches.push_back(pitchBoxes.at(k)->value());
    return pitches;
}

// Hides whole rows, since each pitch box's parent is its row widget; hidden boxes keep their
// values.
void AddTrackPropertiesDialog::updateStringRows()
{
    const int count = chosenStringCount();
    for (int k = 0; k < int(pitchBoxes.size()); ++k)
        pitchBoxes.at(k)->parentWidget()->setVisible(k < count);
    capoOverlay->stringCount = count;
    capoOverlay->setFixedHeight(count * 20);
    capoOverlay->update();
    QCheckBox* banjo = options.at("isBanjoTrack");
    // The short fifth string needs exactly five strings. Clearing the tick emits toggled, which
    // also resets the fifth line's drawing.
    banjo->setEnabled(count == 5);
    if (count != 5)
        banjo->setChecked(false);
}

// Replaces the tuning with defaults for the chosen count, and chooses a matching colour for new
// and existing tracks alike.
void AddTrackPropertiesDialog::applyStringCount()
{
    if (updating)
        return;
    updating = true;
    const int count = chosenStringCount();
    static const std::vector<int> four = {43, 38, 33, 28};
    static const std::vector<int> five = {43, 38, 33, 28, 23};
    static const std::vector<int> others = {64, 59, 55, 50, 45, 40, 35};
    // Four and five strings have lists of their own; other counts take the start of the long one,
    // so six get 64, 59, 55, 50, 45, 40. From an eighth string on, the pitch already in the box
    // stays.
    const std::vector<int>& defaults = count == 4 ? four : count == 5 ? five : others;
    if (count >= 1)
        for (int k = 0; k < std::min<int>(count, int(defaults.size())); ++k) {
            pitchBoxes.at(k)->setValue(defaults[std::size_t(k)]);
            deselectPitchText(pitchBoxes.at(k));
        }
    // Only a new track gets a program. In the instrument dialog's grouping, 34 falls under "Bass"
    // (32 to 39) and 30 under the group before it (24 to 31).
    if (newTrack)
        program = count < 6 ? 34 : 30;
    // If the combo box has no item of that exact colour, the current choice stays.
    const int colorIndex = colorCombo->findData(count < 6 ? QColor(255, 255, 0) : QColor(255, 0, 0));
    if (colorIndex >= 0)
        colorCombo->setCurrentIndex(colorIndex);
    // Lowered before the calls below, because fillTuningPresets ends in syncTuningPreset, which
    // does nothing while the flag is up.
    updating = false;
    updateStringRows();
    fillTuningPresets();
}

// Rebuilds the list for the chosen string count, so it has to run again after each change of
// count. Item 0 is blank and stands for a tuning that matches no preset.
void AddTrackPropertiesDialog::fillTuningPresets()
{
    const QSignalBlocker blocker(presetCombo);
    presetCombo->clear();
    presetCombo->addItem(QString());
    // The second user role tells where an item comes from: -2 for the blank one, -1 for stock, and
    // zero or more for an index into userLibrary.
    presetCombo->setItemData(0, -2, Qt::UserRole + 1);
    for (const Json& entry : tuningLibrary::stock())
        addTuningPreset(entry, -1);
    if (userLibrary.is_array())
        for (std::size_t i = 0; i < userLibrary.size(); ++i)
            addTuningPreset(userLibrary[i], int(i));
    syncTuningPreset();
}

void AddTrackPropertiesDialog::addTuningPreset(const Json& entry, int libraryIndex)
{
    // An entry with another number of strings is left out, so applying a listed preset never
    // changes the count.
    const Json& values = propertiesMember(entry, "values");
    if (!values.is_array() || int(values.size()) != chosenStringCount())
        return;
    const Json& name = propertiesMember(entry, "name");
    presetCombo->addItem(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    const int index = presetCombo->count() - 1;
    // Stored as JSON text, so that syncTuningPreset can match by comparing strings and
    // applyTuningPreset can parse the pitches back.
    presetCombo->setItemData(index, QString::fromStdString(values.dump()), Qt::UserRole);
    presetCombo->setItemData(index, libraryIndex, Qt::UserRole + 1);
    presetCombo->setItemData(index, propertiesBool(entry, "simulate12", false), Qt::UserRole + 2);
    presetCombo->setItemData(index, propertiesBool(entry, "banjo", false), Qt::UserRole + 3);
    const Json& instrument = propertiesMember(entry, "instrument");
    // Without an integer instrument the role stays unset. applyTuningPreset tests for that and
    // then leaves the program as it is.
    if (instrument.is_number_integer())
        presetCombo->setItemData(index, propertiesNumber(instrument, 0), Qt::UserRole + 4);
}

// Selects the preset that equals the current pitches, or the blank item, and sets the add and
// remove buttons to suit.
void AddTrackPropertiesDialog::syncTuningPreset()
{
    if (updating || presetCombo == nullptr)
        return;
    const QString pitches = QString::fromStdString(currentPitches().dump());
    int found = 0;
    // The first match wins. Stock entries are added first, so a saved tuning with the same pitches
    // as a stock one shows as the stock one.
    for (int i = 1; i < presetCombo->count(); ++i)
        if (presetCombo->itemData(i, Qt::UserRole).toString() == pitches) {
            found = i;
            break;
        }
    {
        // Without the block, stepping a string by hand into a known tuning would run
        // applyTuningPreset and change the 12-string and banjo ticks too.
        const QSignalBlocker blocker(presetCombo);
        presetCombo->setCurrentIndex(found);
    }
    const int library = presetCombo->itemData(found, Qt::UserRole + 1).toInt();
    // Add is open for an unknown tuning (-2) and, as edit, for a saved one; remove works for saved
    // ones only.
    addButton->setEnabled(library != -1);
    removeButton->setEnabled(library >= 0);
    addButton->setToolTip(library >= 0    ? QStringLiteral("Edit saved tuning")
                          : library == -1 ? QStringLiteral("Stock tuning cannot be edited")
                                          : QStringLiteral("Add this tuning to the library"));
}

void AddTrackPropertiesDialog::applyTuningPreset(int index)
{
    // Covers both -1, no item at all, and 0, the blank item; neither holds pitches.
    if (index < 1)
        return;
    updating = true;
    // Exceptions are turned off, so unreadable text gives a discarded value that fails the array
    // test and leaves the pitches alone.
    const Json values = Json::parse(presetCombo->itemData(index, Qt::UserRole).toString().toStdString(), nullptr, false);
    if (values.is_array())
        for (std::size_t i = 0; i < values.size() && int(i) < pitchBoxes.size(); ++i) {
            pitchBoxes.at(int(i))->setValue(propertiesNumber(values[i], 0));
            deselectPitchText(pitchBoxes.at(int(i)));
        }
    updating = false;
    if (const auto twelve = options.find("is12StringedRivareTrack"); twelve != options.end())
        twelve->second->setChecked(presetCombo->itemData(index, Qt::UserRole + 2).toBool());
    if (const auto banjo = options.find("isBanjoTrack"); banjo != options.end())
        banjo->second->setChecked(presetCombo->itemData(index, Qt::UserRole + 3).toBool());
    if (newTrack && presetCombo->itemData(index, Qt::UserRole + 4).isValid())
        program = presetCombo->itemData(index, Qt::UserRole + 4).toInt();
    // The handlers of the single boxes were held back while `updating` was set, so the selection
    // and buttons are brought up to date here.
    syncTuningPreset();
}

// Moves every chosen string by `step`; hidden rows are not touched. Each box applies its own 0 to
// 127 limit.
void AddTrackPropertiesDialog::transposeTuning(int step)
{
    updating = true;
    const int count = chosenStringCount();
    for (int k = 0; k < count; ++k) {
        pitchBoxes.at(k)->setValue(pitchBoxes.at(k)->value() + step);
        deselectPitchText(pitchBoxes.at(k));
    }
    updating = false;
    syncTuningPreset();
}

void AddTrackPropertiesDialog::playTuning()
{
    if (!tuningAudition)
        return;
    QList<int> pitches;
    const int count = chosenStringCount();
    for (int k = 0; k < count; ++k)
        pitches.append(pitchBoxes.at(k)->value());
    tuningAudition(pitches);
}

// Blocks until the nested dialog closes and returns its result code, through the runner when one
// is set.
int AddTrackPropertiesDialog::runNested(QDialog& dialog) const
{
    if (runner != nullptr)
        return runner->run(dialog);
    return dialog.exec();
}

void AddTrackPropertiesDialog::accept()
{
    dialogs::guardedReaction(*this, [&] { acceptEdits(); });
}

// Checks first and returns at the first problem with the dialog still open. No JSON is built
// before the checks pass.
void AddTrackPropertiesDialog::acceptEdits()
{
    problemLabel->hide();
    // A name of blanks alone counts as empty; the focus moves to the box and no message appears.
    if (nameBox->text().trimmed().isEmpty()) {
        nameBox->setFocus();
        return;
    }
    if (!options.at("notation")->isChecked() && !options.at("tablature")->isChecked()) {
        problemLabel->setText(QStringLiteral("Show the track as standard notation, tablature or both."));
        problemLabel->show();
        return;
    }
    // The save writes track names as Windows-1252; a name it cannot hold would make every later save fail.
    const QString problem = dialogs::savableTextProblem(QStringLiteral("The track name"), nameBox->text(), 40);
    if (!problem.isEmpty()) {
        problemLabel->setText(problem);
        problemLabel->show();
        nameBox->setFocus();
        return;
    }
    // A copy keeps the members this form does not show, and a failure part-way leaves both `track`
    // and `result` as they were.
    Json edited = track;
    edited["name"] = nameBox->text().toStdString();
    const QColor color = colorCombo->currentData(Qt::UserRole).value<QColor>();
    // Without a valid colour the track is saved as black, (0, 0, 0).
    edited["color"]["r"] = color.isValid() ? color.red() : 0;
    edited["color"]["g"] = color.isValid() ? color.green() : 0;
    edited["color"]["b"] = color.isValid() ? color.blue() : 0;
    if (newTrack)
        edited["channel"]["instrument"] = program;
    if (!edited["settings"].is_object())
        edited["settings"] = Json::object();
    edited["settings"]["forceChannels"] = false;
    // A key the track already holds at its top level is updated there; any other goes into
    // "settings".
    for (const auto& [key, box] : options) {
        if (edited.contains(key))
            edited[key] = box->isChecked();
        else
            edited["settings"][key] = box->isChecked();
    }
    // A percussion form has no strings combo box, so the track's strings, frets and capo stay as
    // they came.
    if (stringsCombo != nullptr) {
        const int count = chosenStringCount();
        Json strings = Json::array();
        for (int k = 1; k <= count; ++k)
            strings.push_back({{"$type", "RivareString"}, {"number", k}, {"value", pitchBoxes.at(k - 1)->value()}});
        edited["fretCount"] = fretsBox->value();
        edited["offset"] = capoBox->value();
        // Replaces the value the loop has just written: the box keeps its tick while disabled, but
        // without "showRhythm" the option is saved as false.
        edited["settings"]["extendRhythmic"] =
            options.at("showRhythm")->isChecked() && options.at("extendRhythmic")->isChecked();
        // The clef shift is worked out again only when the strings differ, so other edits keep the
        // stored one. The last string decides: 28 on a default four-string track is below 34 and
        // gives 12, while 40 on six strings gives 0.
        if (strings != propertiesMember(track, "strings"))
            edited["clefTranspose"] = count >= 1 && pitchBoxes.at(count - 1)->value() < 34 ? 12 : 0;
        edited["strings"] = std::move(strings);
    }
    result = std::move(edited);
    QDialog::accept();
}

void AddTrackPropertiesDialog::reject()
{
    QDialog::reject();
}

}
