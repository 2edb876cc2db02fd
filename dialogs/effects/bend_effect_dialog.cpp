/*
 * Edits one bend or tremolo-bar effect. The visible preset buttons and amount list write to the
 * hidden presetBox and amountBox, whose change signals reach applyPreset; that fills the point
 * model anew and copies it to the curve. Clicks on the curve go through pointClicked to the same
 * model, after which refresh copies the points back. The model is the source of the points and the
 * curve holds a copy, so a change to the model must be followed by such a copy. Finally effect()
 * lays the type, the points and, where due, the amount over the stored object.
 */
#include "dialogs/effects/bend_effect_dialog.h"

#include "dialogs/effects/bend_curve_preview.h"
#include "dialogs/effects/bend_point_model.h"
#include "dialogs/effects/effect_icons.h"
#include "dialogs/effects/effect_json.h"
#include "dialogs/dialog_failure.h"
#include "model/defaults.h"
#include "view/bend_notation.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

int roundedAway(double value)
{
    return static_cast<int>(std::lround(value));
}

tesk::Json bendPoint(int position, int value, bool vibrato)
{
    return {{"$type", "BendPoint"}, {"position", position}, {"value", value}, {"vibrato", vibrato}};
}

// The preset a dialog opens on: the mode's first shape for no effect, else the stored "type" (0 without one).
int openingPreset(const tesk::Json& effect, bool tremoloBar)
{
    if (!effect.is_object())
        return tremoloBar ? 6 : 1;
    return tesk::effects::nestedInt(effect, "type", "value").value_or(0);
}

}

BendEffectDialog::BendEffectDialog(const tesk::Json& effect, bool tremolo, QWidget* parent)
    : EffectDialogBase(effect, tremolo ? QStringLiteral("TremoloBarDialog") : QStringLiteral("BendEffectDialog"),
                       tremolo ? QStringLiteral("Tremolo Bar") : QStringLiteral("Bend Type"), parent)
    , tremoloBar(tremolo)
{
    resize(550, 510);
    addEnableCheckBox();
    // While this is set applyPreset returns at once, so filling the controls cannot replace stored
    // points with preset ones.
    loading = true;

    auto* row = new QHBoxLayout;
    content->addLayout(row);
    auto* presetColumn = new QVBoxLayout;
    auto* amountColumn = new QVBoxLayout;
    auto* curveColumn = new QVBoxLayout;
    row->addLayout(presetColumn, 0);
    row->addLayout(amountColumn, 0);
    row->addLayout(curveColumn, 1);
    presetColumn->addWidget(new QLabel(tremoloBar ? QStringLiteral("Tremolo bar type") : QStringLiteral("Bend type"), this));
    amountColumn->addWidget(new QLabel(QStringLiteral("Steps"), this));

    const tesk::effects::BendPresets presets = tesk::effects::bendPresets(tremoloBar);
    presetBox = tesk::dialogs::makeValueCombo(QStringLiteral("BendPreset"), presets.labels, presets.values,
                                              openingPreset(effect, tremoloBar));
    // List rows per whole step: a bend row is a quarter of a step, a tremolo row a half. An amount
    // of 1.5 is row 1.5 * 4 - 1 = 5 for a bend and 1.5 * 2 - 1 = 2 for a tremolo bar.
    const double stepsPerUnit = tremoloBar ? 2.0 : 4.0;
    amountBox = new QDoubleSpinBox;
    amountBox->setObjectName(QStringLiteral("BendAmount"));
    amountBox->setRange(tremoloBar ? 0.5 : 0.25, tremoloBar ? 6.0 : 3.0);
    amountBox->setDecimals(2);
    amountBox->setSingleStep(tremoloBar ? 0.5 : 0.25);
    const bool storedAmount = effect.is_object() && effect.contains("value") && effect["value"].is_number_integer();
    // The stored amount is in hundredths of a step, 150 being 1.5; the spin box forces it into its
    // range, and without an integer there the dialog starts at 1 step.
    amountBox->setValue(storedAmount ? tesk::effects::bendPointMember(effect, "value") / 100.0 : 1.0);
    amountBox->setSuffix(QStringLiteral(" steps"));
    presetBox->setParent(this);
    amountBox->setParent(this);
    presetBox->hide();
    amountBox->hide();

    presets_ = new QButtonGroup(this);
    presets_->setExclusive(true);
    // Row 0, "Custom", gets no button. A button's id is its combo row, so ids and indexes are
    // interchangeable in the two handlers below.
    for (int i = 1; i < presetBox->count(); ++i) {
        const int value = presetBox->itemData(i).toInt();
        auto* button = new BendPresetButton(value, presetBox->itemText(i), this);
        button->setObjectName(QStringLiteral("BendPresetButton%1").arg(value));
        presets_->addButton(button, i);
        button->setChecked(i == presetBox->currentIndex());
        presetColumn->addWidget(button);
    }
    presetColumn->addStretch();
    connect(presets_, &QButtonGroup::idClicked, this, [this](int id) {
        guarded([this, id] {
            // Choosing the current row again would emit no change signal, so a click on the
            // checked preset applies it directly and brings its points back after edits by hand.
            if (id == presetBox->currentIndex())
                applyPreset();
            else
                presetBox->setCurrentIndex(id);
        });
    });
    connect(presetBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // "Custom" has no button: every button goes off, which an exclusive group would refuse.
        presets_->setExclusive(false);
        for (QAbstractButton* button : presets_->buttons()) {
            const QSignalBlocker quiet(button);
            button->setChecked(presets_->id(button) == index);
        }
        presets_->setExclusive(true);
    });

    amounts_ = new QListWidget(this);
    amounts_->setObjectName(QStringLiteral("BendAmounts"));
    amounts_->setFixedWidth(70);
    amounts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int k = 1; k <= 12; ++k) {
        auto* item = new QListWidgetItem(
            tesk::bendNotation::amountText(tremoloBar ? k * 2 : k, !tremoloBar), amounts_);
        item->setTextAlignment(Qt::AlignCenter);
    }
    // Set before the handler is connected, so an amount between two rows marks the nearest row and
    // keeps its own value: 1.1 steps in a bend marks row 3.
    amounts_->setCurrentRow(roundedAway(amountBox->value() * stepsPerUnit) - 1);
    amountColumn->addWidget(amounts_);
    connect(amounts_, &QListWidget::currentRowChanged, this, [this, stepsPerUnit](int r) {
        if (r >= 0)
            guarded([this, r, stepsPerUnit] { amountBox->setValue((r + 1) / stepsPerUnit); });
    });
    connect(amountBox, &QDoubleSpinBox::valueChanged, this, [this, stepsPerUnit](double v) {
        // Without the blocker the list would report its new row back and round an in-between
        // amount to that row.
        const QSignalBlocker quiet(amounts_);
        amounts_->setCurrentRow(roundedAway(v * stepsPerUnit) - 1);
    });
    connect(presetBox, &QComboBox::currentIndexChanged, this, [this] { relabelAmounts(); });
    relabelAmounts();

    curve = new BendCurvePreview(this);
    curve->tremolo = tremoloBar;
    curveColumn->addWidget(curve, 1);
    curve->setMinimumSize(320, tremoloBar ? 285 : 245);

    points_ = new BendPointModel(tremoloBar, this);
    if (effect.is_object() && effect.contains("points") && effect["points"].is_array())
        points_->setPoints(effect["points"]);
    pointTable = new QTableView(this);
    pointTable->setObjectName(QStringLiteral("BendPoints"));
    pointTable->setModel(points_);
    pointTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pointTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pointTable->setMinimumHeight(120);
    content->addWidget(pointTable);

    auto* pointButtons = new QHBoxLayout;
    auto* addPoint = new QPushButton(QStringLiteral("Add point"), this);
    addPoint->setObjectName(QStringLiteral("BendAddPoint"));
    auto* removePoint = new QPushButton(QStringLiteral("Remove point"), this);
    removePoint->setObjectName(QStringLiteral("BendRemovePoint"));
    pointButtons->addWidget(addPoint);
    pointButtons->addWidget(removePoint);
    pointButtons->addStretch();
    content->addLayout(pointButtons);
    connect(addPoint, &QPushButton::clicked, this, [this] {
        guarded([this] {
            points_->append(bendPoint(12, 0, false));
            refresh();
        });
    });
    connect(removePoint, &QPushButton::clicked, this, [this] {
        const int row = pointTable->currentIndex().row();
        if (row < 0)
            return;
        guarded([this, row] {
            points_->removePoint(row);
            refresh();
        });
    });

    // Connected only now, after presetBox and amountBox hold their opening values, so loading a
    // stored effect neither applies a preset nor sets the "edited" mark that effect() reads.
    connect(presetBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { applyPreset(); }); });
    connect(amountBox, &QDoubleSpinBox::valueChanged, this, [this] {
        amountBox->setProperty("edited", true);
        guarded([this] { applyPreset(); });
    });
    curve->onClick = [this](int position, int value, bool rightButton) {
        guarded([this, position, value, rightButton] { pointClicked(position, value, rightButton); });
    };
    curveColumn->insertWidget(0, new QLabel(QStringLiteral("Click to add/remove points; right-click for vibrato"), this));

    pointTable->hide();
    addPoint->hide();
    removePoint->hide();

    loading = false;
    // A stored effect shows its own points, even when it has none. With no effect the points come
    // from the opening preset, which works only because loading is already false.
    if (!effect.is_null()) {
        curve->points = collectPoints();
        curve->update();
    } else {
        applyPreset();
    }
    enableBox->hide();

    addPreviewButtons();
    if (auto* listen = findChild<QToolButton*>(QStringLiteral("EffectPreview"))) {
        listen->setText(QStringLiteral("Listen"));
        listen->setIcon(tesk::effects::assetIcon(QStringLiteral("listen.png")));
        listen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    resize(650, tremoloBar ? 390 : 350);
}

void BendEffectDialog::guarded(const std::function<void()>& reaction)
{
    // A reaction that fails closes the dialog; the command that opened it shows why and commits nothing.
    tesk::dialogs::guardedReaction(*this, reaction);
}

tesk::Json BendEffectDialog::collectPoints() const
{
    return points_->points();
}

// The amount becomes quarter tones in both modes, unlike the list rows: 1.5 steps give 6, so a dip
// gets the values 0, -6, 0. The existing points all go, along with their vibrato and any members
// the dialog does not show.
void BendEffectDialog::applyPreset()
{
    if (loading)
        return;
    markEdited();
    const int amount = roundedAway(amountBox->value() * 4);
    const int type = presetBox->currentData().toInt();
    tesk::Json points = tesk::Json::array();
    for (const QPoint& point : tesk::effects::bendPresetPoints(type, amount))
        points.push_back(bendPoint(point.x(), point.y(), false));
    points_->setPoints(points);
    // Read back from the model rather than taken from points, so the curve shows the clamped and
    // sorted state.
    curve->points = collectPoints();
    curve->update();
}

// Presets 6, 7, 8 and 11 reach below zero, so their labels are made from negative amounts. Only
// the text changes: amountBox stays positive and bendPresetPoints negates the amount.
void BendEffectDialog::relabelAmounts()
{
    const int type = presetBox->currentData().toInt();
    const int sign = tremoloBar && (type == 6 || type == 7 || type == 8 || type == 11) ? -1 : 1;
    for (int k = 1; k <= 12 && k <= amounts_->count(); ++k)
        amounts_->item(k - 1)->setText(tesk::bendNotation::amountText(sign * (tremoloBar ? k * 2 : k), !tremoloBar));
}

// collectPoints returns a sorted copy, so when several points share a position the click acts on
// the first of them. A left click at (6, 4) on a free position adds a point there; a second click
// at (6, 4) removes it, while one at (6, 8) would move it to 8.
void BendEffectDialog::pointClicked(int position, int value, bool rightButton)
{
    tesk::Json points = collectPoints();
    auto found = std::find_if(points.begin(), points.end(),
                              [position](const tesk::Json& point) { return point["position"] == position; });
    if (found == points.end()) {
        points.push_back(bendPoint(position, value, rightButton));
    } else if (rightButton) {
        const auto vibrato = found->find("vibrato");
        (*found)["vibrato"] = !(vibrato != found->end() && vibrato->is_boolean() && vibrato->get<bool>());
    } else if ((*found)["value"] == value) {
        points.erase(found);
    } else {
        (*found)["value"] = value;
    }
    points_->setPoints(points);
    refresh();
}

void BendEffectDialog::refresh()
{
    markEdited();
    curve->points = collectPoints();
    curve->update();
}

tesk::Json BendEffectDialog::effect() const
{
    tesk::Json bend = initial.is_object() ? initial : tesk::Json{{"$type", "BendEffect"}};
    tesk::editing::setEnum(bend, "type", "BendType", presetBox->currentData().toInt());
    bend["points"] = collectPoints();
    // An untouched amount leaves the stored "value" as it was, even one outside the spin box's
    // range or missing altogether. Otherwise 1.25 steps are written as 125.
    if (!initial.is_object() || amountBox->property("edited").toBool())
        bend["value"] = roundedAway(amountBox->value() * 100);
    return bend;
}

namespace tesk::effects {

// Labels and values pair up by position, and "Custom" has to stay first because the button loop
// starts at row 1.
BendPresets bendPresets(bool tremoloBar)
{
    if (tremoloBar)
        return {{QStringLiteral("Custom"), QStringLiteral("Dip"), QStringLiteral("Dive"), QStringLiteral("Release up"),
                 QStringLiteral("Inverted dip"), QStringLiteral("Return"), QStringLiteral("Release down")},
                {0, 6, 7, 8, 9, 10, 11}};
    return {{QStringLiteral("Custom"), QStringLiteral("Bend"), QStringLiteral("Bend and release"),
             QStringLiteral("Bend, release and bend"), QStringLiteral("Prebend"), QStringLiteral("Prebend and release")},
            {0, 1, 2, 3, 4, 5}};
}

// With c = 4, a whole step, type 3 gives (0, 0), (4, 4), (8, 0), (12, 4). The types that go below
// zero negate c here, so callers pass it positive.
QList<QPoint> bendPresetPoints(int type, int c)
{
    switch (type) {
    case 1:
        return {{0, 0}, {6, c}, {12, c}};
    case 2:
    case 9:
        return {{0, 0}, {6, c}, {12, 0}};
    case 3:
        return {{0, 0}, {4, c}, {8, 0}, {12, c}};
    case 4:
        return {{0, c}, {12, c}};
    case 5:
    case 10:
        return {{0, c}, {12, 0}};
    case 6:
        return {{0, 0}, {6, -c}, {12, 0}};
    case 7:
    case 11:
        return {{0, 0}, {12, -c}};
    case 8:
        return {{0, -c}, {12, 0}};
    default:
        return {{0, 0}, {12, c}};
    }
}

}
