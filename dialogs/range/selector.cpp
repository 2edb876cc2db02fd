/*
 * Shows one row per string of the cursor's track and turns the ticked rows into an
 * editing::StringSelection, which applyStringSelection carries out on a copy of the song. The mode
 * table supplies names and headings, and the effect key decides whether a row offers Yes and No or
 * eight dynamics. Each row keeps its value in a hidden combo box that is kept in step with the
 * visible buttons. A caller with a range selection fills the selection fields first and then
 * checks useSelection. accept() leaves the changed song in result.
 */
#include "dialogs/range/selector.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/range/range_box.h"
#include "dialogs/tone_icons.h"
#include "tools/string_selection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesk::dialogs {

namespace {

// The key is compared with the effect key; the others are the dialog's object name, its window
// title and the heading over the value column.
struct SelectorMode {
    const char* key;
    const char* objectName;
    const char* title;
    const char* header;
};

const SelectorMode selectorModes[] = {
    {"letRing", "LetRingDialog", "Let Ring Setup", "Let Ring"},
    {"palmMute", "PalmMuteDialog", "Palm Mute Setup", "Palm Mute"},
    {"velocity", "DynamicOptionsDialog", "Dynamics Setup", "Dynamic value"},
};

// An unknown key throws std::invalid_argument. The constructor calls this before it adds any
// widget.
const SelectorMode& selectorModeOf(const QString& key)
{
    for (const SelectorMode& mode : selectorModes)
        if (key == QLatin1String(mode.key))
            return mode;
    throw std::invalid_argument("Unknown selector mode " + key.toStdString() + ".");
}

// The order counts: the position of a name determines its velocity in the constructor, and also
// names its icon and tooltip.
const char* const dynamicNames[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};

// The track's string count as the dialog shows it: none for a missing or non-array "strings".
int selectorStringCount(const Json& song, int track)
{
    const auto tracks = song.find("tracks");
    // A track index outside the array gives 0 strings instead of an exception.
    if (tracks == song.end() || !tracks->is_array() || track < 0 || track >= int(tracks->size()))
        return 0;
    const Json& entry = (*tracks)[std::size_t(track)];
    const auto strings = entry.is_object() ? entry.find("strings") : entry.end();
    return strings != entry.end() && strings->is_array() ? int(strings->size()) : 0;
}

}

Selector::Selector(const Json& songIn, int track, int bar, const QString& key, QWidget* parent)
    : QDialog(parent), song(songIn), effectKey(key), result(songIn)
{
    const SelectorMode& mode = selectorModeOf(key);
    const bool velocity = key == QLatin1String("velocity");
    setObjectName(QLatin1String(mode.objectName));
    setWindowTitle(QLatin1String(mode.title));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    // The box is created without a parent; adding it to the layout hands it to the dialog, which
    // then owns it.
    range = new Range(song, track, bar, nullptr);
    layout->addWidget(range);
    // Range starts at the cursor's bar and ends at the last one. Moving the start to 1 makes the
    // whole song the default.
    range->firstBar->setValue(1);
    // The track list is hidden but still in use: Range has checked the cursor's track in it, and
    // accept() reads the target tracks from those check marks.
    range->trackScope->hide();
    for (QPushButton* button : range->findChildren<QPushButton*>())
        button->hide();
    range->setTitle(QStringLiteral("Bar Range"));

    useSelection = new QCheckBox(QStringLiteral("Selection"), this);
    useSelection->setObjectName(QStringLiteral("UseSelection"));
    useSelection->setEnabled(false);
    layout->addWidget(useSelection);
    // While the selection is in use the bar boxes are locked and show its bars, converted from
    // 0-based to 1-based. Unchecking unlocks them but leaves those numbers in place.
    connect(useSelection, &QCheckBox::toggled, this, [this](bool checked) {
        range->firstBar->setEnabled(!checked);
        range->lastBar->setEnabled(!checked);
        if (checked) {
            range->firstBar->setValue(selectionFirstBar + 1);
            range->lastBar->setValue(selectionLastBar + 1);
        }
    });

    auto* strings = new QGroupBox(QStringLiteral("Strings to affect"), this);
    auto* grid = new QGridLayout(strings);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("String"), strings), 0, 0);
    grid->addWidget(new QLabel(QLatin1String(mode.header), strings), 0, 2);
    QStringList texts;
    QList<QVariant> values;
    int defaultIndex = 0;
    if (velocity) {
        for (int i = 0; i < 8; ++i) {
            texts << QLatin1String(dynamicNames[i]);
            // Steps of 16 from 15 to 127: "ppp" (0) is 15, "f" (5) is 95 and "fff" (7) is 127.
            values << QVariant(16 * i + 15);
        }
        // Index 5 is "f". The flag modes keep index 0, which is "Yes".
        defaultIndex = 5;
    } else {
        texts << QStringLiteral("Yes") << QStringLiteral("No");
        values << QVariant(true) << QVariant(false);
    }
    const int count = selectorStringCount(song, track);
    // Strings are numbered from 1, which also leaves grid row 0 to the headings. With no strings
    // there are no rows, and accept() then stops at its request for a string.
    for (int s = 1; s <= count; ++s) {
        auto* box = new QCheckBox(QString::number(s), strings);
        box->setObjectName(QStringLiteral("AffectedString_%1").arg(s));
        grid->addWidget(box, s, 0);
        auto* line = new QFrame(strings);
        line->setFrameShape(QFrame::HLine);
        line->setMinimumWidth(70);
        grid->addWidget(line, s, 1);
        // The combo box is never shown, but it is the one place accept() reads the value from, so
        // a button click must reach it.
        auto* combo = new QComboBox(strings);
        combo->setObjectName(QStringLiteral("StringValue_%1").arg(s));
        for (int i = 0; i < texts.size(); ++i)
            combo->addItem(texts[i], values[i]);
        combo->setCurrentIndex(defaultIndex);
        combo->hide();
        combo->setEnabled(false);

        auto* row = new QWidget(strings);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(1);
        auto* group = new QButtonGroup(row);
        group->setExclusive(true);
        for (int i = 0; i < texts.size(); ++i) {
            QAbstractButton* button = nullptr;
            if (velocity) {
                auto* tool = new QToolButton(row);
                tool->setCheckable(true);
                tool->setMinimumWidth(25);
                tool->setIconSize(QSize(20, 20));
                tool->setToolTip(texts[i]);
                tool->setAccessibleName(texts[i]);
                tool->setIcon(toneIcon(QStringLiteral("Note_") + texts[i] + QStringLiteral(".png"), 0));
                button = tool;
            } else {
                button = new QRadioButton(texts[i], row);
            }
            button->setObjectName(QStringLiteral("StringChoice_%1_%2").arg(s).arg(i));
            // The button's id equals the combo index, which is what lets the two connections below
            // pass it on unchanged.
            group->addButton(button, i);
            rowLayout->addWidget(button);
        }
        group->button(defaultIndex)->setChecked(true);
        row->setEnabled(false);
        grid->addWidget(row, s, 2);
        connect(box, &QCheckBox::toggled, this, [combo, row](bool checked) {
            combo->setEnabled(checked);
            row->setEnabled(checked);
        });
        // idClicked fires on a user's click and not on setChecked, so the connection back from the
        // combo box cannot start a loop.
        connect(group, &QButtonGroup::idClicked, combo, [combo](int id) { combo->setCurrentIndex(id); });
        connect(combo, &QComboBox::currentIndexChanged, group, [group](int index) {
            if (QAbstractButton* button = group->button(index))
                button->setChecked(true);
        });
        // Both lists grow together, so index s - 1 belongs to string s in each of them.
        stringBoxes << box;
        valueCombos << combo;
    }
    layout->addWidget(strings);

    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("DialogError"));
    errorLabel->setWordWrap(true);
    layout->addWidget(errorLabel);
    addButtonBox(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Selector::~Selector() = default;

void Selector::accept()
{
    guardedReaction(*this, [this] {
        // This is also true for an empty list. The dialog stays open with the message, and result
        // is left alone.
        if (std::none_of(stringBoxes.begin(), stringBoxes.end(), [](const QCheckBox* box) { return box->isChecked(); })) {
            errorLabel->setText(QStringLiteral("Select at least one string."));
            return;
        }
        editing::StringSelection selection;
        selection.effectKey = effectKey.toStdString();
        for (int i = 0; i < range->trackScope->count(); ++i)
            if (range->trackScope->item(i)->checkState() == Qt::Checked)
                selection.tracks.push_back(i);
        // The bars go on as displayed, 1-based, whereas the selection bars further down are passed
        // 0-based.
        selection.firstBar = range->firstBar->value();
        selection.lastBar = range->lastBar->value();
        selection.voices = range->voiceScope->currentIndex();
        for (int s = 0; s < stringBoxes.size(); ++s) {
            if (!stringBoxes[s]->isChecked()) {
                // An unticked string still adds an empty entry so that positions keep matching
                // strings: with strings 1 and 3 of 4 ticked, entries 0 and 2 hold values and
                // entries 1 and 3 are empty.
                selection.values.emplace_back();
                continue;
            }
            const QVariant data = valueCombos[s]->currentData();
            selection.values.emplace_back(effectKey == QLatin1String("velocity") ? Json(data.toInt()) : Json(data.toBool()));
        }
        selection.useSelection = useSelection->isChecked() && range->trackScope->count() > 0;
        selection.selectionFirstBar = selectionFirstBar;
        selection.selectionLastBar = selectionLastBar;
        selection.selectionFirstTick = selectionFirstTick;
        selection.selectionLastTick = selectionLastTick;
        // The edit works on a copy with the untouched song beside it. If it throws, result keeps
        // its former value and the dialog is not accepted.
        Json changed = song;
        editing::applyStringSelection(changed, song, selection);
        result = std::move(changed);
        QDialog::accept();
    });
}

}
