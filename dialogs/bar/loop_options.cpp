/*
 * Builds the dialog that chooses what a loop repeats and how its tempo changes, and leaves the
 * answers in its widgets. The constructor first converts the caller's 0-based bars to the 1-based
 * numbers shown, then sets the starting choices and only afterwards connects the signals that
 * enable dependent fields, so it applies those states once by hand. The range buttons and the
 * playback buttons sit in separate group boxes, which makes each set exclusive on its own.
 * rangeMode() turns the checked range button back into the number the constructor takes.
 */
#include "dialogs/bar/loop_options.h"

#include "dialogs/bar_range_order.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

namespace {

// The range has to be set before the value, because a spin box limits its value to the current
// range: under the default maximum of 99, a value of 150 would become 99.
QSpinBox* loopSpinBox(QWidget* parent, const char* name, int width, int low, int high, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setFixedWidth(width);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

}

LoopOptions::LoopOptions(const Json& song, int cursorBar, QWidget* parent, bool speedTrainerOn, int start, int end,
                         int step, int mode, int first, int last, bool selectionAvailable)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PlayLoopedDialog"));
    setWindowTitle(QStringLiteral("Play Looped"));
    auto* layout = new QVBoxLayout(this);

    const Json* headers = song.is_object() && song.contains("measureHeaders") ? &song.at("measureHeaders") : nullptr;
    // At least 1, so the bar boxes have a valid range from 1 even when the song has no headers.
    const int barCount = std::max(headers != nullptr && headers->is_array() ? static_cast<int>(headers->size()) : 0, 1);

    auto* rangeBox = new QGroupBox(QStringLiteral("Loop Range"), this);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    wholeSong = new QRadioButton(QStringLiteral("Whole song"), rangeBox);
    wholeSong->setObjectName(QStringLiteral("LoopWholeSong"));
    barRange = new QRadioButton(QStringLiteral("Bar range"), rangeBox);
    barRange->setObjectName(QStringLiteral("LoopBarRange"));
    rangeLayout->addWidget(wholeSong);
    rangeLayout->addWidget(barRange);
    auto* barsRow = new QHBoxLayout;
    barsRow->addSpacing(24);
    // The given first bar wins over the cursor bar. With 10 bars, index 2 shows as 3, index 12 as
    // 10 and a negative one as 1.
    const int b = first >= 0 ? first : cursorBar;
    const int firstValue = b < 0 ? 1 : std::min(b + 1, barCount);
    // Without a last bar the range starts as the single first bar.
    const int lastValue = std::clamp(last >= 0 ? last + 1 : firstValue, 1, barCount);
    firstBar = loopSpinBox(rangeBox, "LoopFirstBar", 66, 1, barCount, firstValue);
    lastBar = loopSpinBox(rangeBox, "LoopLastBar", 66, 1, barCount, lastValue);
    barsRow->addWidget(firstBar);
    barsRow->addWidget(new QLabel(QStringLiteral("to"), rangeBox));
    barsRow->addWidget(lastBar);
    barsRow->addStretch();
    rangeLayout->addLayout(barsRow);
    selection = new QRadioButton(QStringLiteral("Current selection"), rangeBox);
    selection->setObjectName(QStringLiteral("LoopSelection"));
    selection->setEnabled(selectionAvailable);
    rangeLayout->addWidget(selection);
    layout->addWidget(rangeBox);

    keepBarRangeOrdered(firstBar, lastBar);
    // Mode 2 without a selection matches neither test and falls back to the whole song, so the
    // disabled button is never the one checked here.
    if (selectionAvailable && mode == 2)
        selection->setChecked(true);
    else if (mode == 1)
        barRange->setChecked(true);
    else
        wholeSong->setChecked(true);
    // The bar numbers can be edited only while "Bar range" is checked. The direct call after the
    // connections sets the first state, since the buttons were checked before anything listened.
    const auto enableBars = [this] {
        firstBar->setEnabled(barRange->isChecked());
        lastBar->setEnabled(barRange->isChecked());
    };
    for (QRadioButton* radio : {wholeSong, barRange, selection})
        connect(radio, &QRadioButton::toggled, this, enableBars);
    enableBars();

    auto* modeBox = new QGroupBox(QStringLiteral("Playback Mode"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    simpleLoop = new QRadioButton(QStringLiteral("Simple Loop"), modeBox);
    simpleLoop->setObjectName(QStringLiteral("SimpleLoop"));
    speedTrainer = new QRadioButton(QStringLiteral("Speed Trainer"), modeBox);
    speedTrainer->setObjectName(QStringLiteral("SpeedTrainer"));
    (speedTrainerOn ? speedTrainer : simpleLoop)->setChecked(true);
    modeLayout->addWidget(simpleLoop);
    modeLayout->addWidget(speedTrainer);
    auto* parameters = new QWidget(modeBox);
    parameters->setObjectName(QStringLiteral("SpeedTrainerParameters"));
    auto* grid = new QGridLayout(parameters);
    grid->setContentsMargins(16, 4, 0, 4);
    // Each row carries the address of the member that receives its spin box, so one loop builds
    // all three and fills the public fields. The tempos start at 1 percent, while the step may be
    // 0, which means no change per loop.
    struct Row {
        const char* label;
        const char* name;
        int low;
        int value;
        QSpinBox** field;
    } const rows[] = {
        {"Start Tempo:", "StartTempoPercent", 1, start, &startPercent},
        {"Final Tempo:", "EndTempoPercent", 1, end, &endPercent},
        {"Tempo Change per Loop:", "TempoStepPercent", 0, step, &stepPercent},
    };
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), parameters), r, 0);
        *row.field = loopSpinBox(parameters, row.name, 60, row.low, 999, row.value);
        grid->addWidget(*row.field, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), parameters), r, 2);
        ++r;
    }
    // The trainer button was checked before this connection existed, so its first state is applied
    // directly.
    parameters->setEnabled(speedTrainerOn);
    connect(speedTrainer, &QRadioButton::toggled, parameters, &QWidget::setEnabled);
    modeLayout->addWidget(parameters);
    layout->addWidget(modeBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("LoopButtons"));
    // commitTypedNumber runs while the dialog is still open, before accept() ends it and the
    // caller reads the spin boxes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        commitTypedNumber(*this);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Tests only two buttons: with one of the three checked, neither of these means the whole song.
int LoopOptions::rangeMode() const
{
    if (selection->isChecked())
        return 2;
    return barRange->isChecked() ? 1 : 0;
}

}
