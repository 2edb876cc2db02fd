/*
 * Shows a two-level tree of MIDI programs in a fixed-size form and turns the chosen row, the bank
 * and two check boxes into an edited copy of the track. A row counts as a choice only when it
 * carries a program number under Qt::UserRole, and that one test gates the buttons, the double
 * click, the audition and the acceptance. `result` is assigned as the last step before closing, so
 * a cancelled dialog leaves it null. Sound goes out through the `listen` callback, which is set
 * after construction. The button box helper also serves the track properties dialog.
 */
#include "dialogs/track/instrument_dialog.h"

#include "dialogs/dialog_failure.h"
#include "editing/json_read.h"
#include "view/score_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tesk {

namespace {

constexpr const char* familyNames[16] = {
    "Piano", "Chromatic Percussion", "Organ", "Rivare", "Bass", "Strings", "Ensemble", "Brass",
    "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive", "Sound Effects"};

// A program past the end of the supplied names still gets a label: with 100 names, program 120
// reads "Program 120". Only the upper end is tested, so `program` must not be negative.
QString programNameOf(const QStringList& names, int program)
{
    return program < names.size() ? names.at(program) : QStringLiteral("Program %1").arg(program);
}

// Clamps in 64 bits before narrowing, so a stored 3000000000 becomes INT_MAX instead of wrapping
// to a negative program.
int instrumentIntOf(const Json& object, const char* key, int fallback)
{
    return int(std::clamp<std::int64_t>(editing::integerOr(object, key, fallback), INT_MIN, INT_MAX));
}

// Group headings never get user-role data, so their QVariant is invalid. Program 0 is a valid
// QVariant and passes, which a test of the number itself would get wrong.
bool holdsProgram(const QTreeWidgetItem* item)
{
    return item != nullptr && item->data(0, Qt::UserRole).isValid();
}

}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const std::vector<DrumKit>& drumKits()
{
    static const std::vector<DrumKit> kits = {
        {0, QStringLiteral("Standard")}, {8, QStringLiteral("Room")},     {16, QStringLiteral("Power")},
        {24, QStringLiteral("Electronic")}, {25, QStringLiteral("TR-808")}, {32, QStringLiteral("Jazz")},
        {40, QStringLiteral("Brush")},   {48, QStringLiteral("Orchestra")}, {56, QStringLiteral("Sound Effects")},
    };
    return kits;
}

// Call it before the dialog is shown, because changing a window flag hides a visible widget. The
// font is sized in pixels, not points, so the text keeps its proportion to the hard-coded
// rectangles whatever the screen's DPI.
void fixedDialogLook(QWidget* dialog, QSize size)
{
    // "Tahoma" is a Windows face; the metric-compatible Liberation Sans stands in for it.
    fonts::installSubstitutions();
    dialog->setFixedSize(size);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    dialog->setFont(font);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// The dialog owns the box as its child. In a horizontal rectangle 201 pixels wide, two 97-pixel
// buttons leave 7 pixels for the gap.
QDialogButtonBox* fixedButtonBox(QDialog* dialog, QRect rectangle, Qt::Orientation orientation)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
    box->setGeometry(rectangle);
    for (QAbstractButton* button : box->buttons())
        button->setFixedSize(97, 25);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    // accept() is virtual, so OK reaches the override of the derived dialog and not just
    // QDialog::accept.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
    return box;
}

InstrumentTreeStyle::InstrumentTreeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Handles branch indicators alone and passes every other element to Fusion. The option's state
// flags tell which parts of the connector a cell needs.
void InstrumentTreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (element != PE_IndicatorBranch) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    const int x1 = r.left();
    const int y1 = r.top();
    const int x2 = r.right();
    const int y2 = r.bottom();
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    const QColor mid = option->palette.color(QPalette::Mid);
    painter->save();
    painter->setPen(QPen(mid, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // With a further sibling below, the vertical line runs through the whole cell; the last item
    // stops at the middle, which makes an elbow.
    if (option->state & State_Sibling)
        painter->drawLine(cx, y1, cx, y2);
    else if (option->state & State_Item)
        painter->drawLine(cx, y1, cx, cy);
    if (option->state & State_Item)
        painter->drawLine(cx, cy, x2, cy);
    if (option->state & State_Children) {
        // The fill hides the connector under a 9 x 9 box. A one-pixel outline reaches one pixel
        // past its QRect on the right and bottom, so the outline ends at +3 to land on the fill's
        // edge at +4.
        painter->fillRect(QRect(QPoint(cx - 4, cy - 4), QPoint(cx + 4, cy + 4)), option->palette.brush(QPalette::Base));
        painter->drawRect(QRect(QPoint(cx - 4, cy - 4), QPoint(cx + 3, cy + 3)));
        painter->setPen(QPen(option->palette.color(QPalette::Text), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(cx - 2, cy, cx + 2, cy);
        if (!(option->state & State_Open))
            painter->drawLine(cx, cy - 2, cx, cy + 2);
    }
    painter->restore();
}

InstrumentDialog::InstrumentDialog(const Json& track, const QStringList& programNames, QWidget* parent, bool generalMidi)
    : QDialog(parent)
    , track(track)
{
    setObjectName(QStringLiteral("InstrumentDialog"));
    setWindowTitle(QStringLiteral("Instruments"));
    fixedDialogLook(this, QSize(566, 398));

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("InstrumentTree"));
    tree->setHeaderHidden(true);
    tree->setIndentation(16);
    tree->setUniformRowHeights(true);
    tree->setAnimated(false);
    auto* style = new InstrumentTreeStyle;
    // QWidget::setStyle does not take ownership, so the tree is made the parent and deletes the
    // style with itself.
    style->setParent(tree);
    tree->setStyle(style);
    tree->setGeometry(12, 13, 289, 324);

    const Json& channel = editing::memberOrNull(track, "channel");
    const int current = instrumentIntOf(channel, "instrument", 0);
    QTreeWidgetItem* selected = nullptr;
    // Adds a selectable row and remembers the first one whose program equals the track's, for the
    // initial selection.
    const auto addProgram = [&](QTreeWidgetItem* parentItem, int program, const QString& name) {
        auto* item = new QTreeWidgetItem(parentItem, QStringList{QStringLiteral("%1 - %2").arg(program).arg(name)});
        item->setData(0, Qt::UserRole, program);
        if (program == current && selected == nullptr)
            selected = item;
    };
    if (generalMidi && editing::flagOr(track, "isPercussionTrack", false)) {
        auto* kits = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Drum Kits")});
        for (const DrumKit& kit : drumKits())
            addProgram(kits, kit.program, kit.name);
    } else {
        // Sixteen groups of eight cover programs 0 to 127; family 4, for example, holds 32 to 39.
        for (int family = 0; family < 16; ++family) {
            const QString text = generalMidi ? QString::fromLatin1(familyNames[family])
                                             : QStringLiteral("Programs %1–%2").arg(8 * family).arg(8 * family + 7);
            auto* group = new QTreeWidgetItem(tree, QStringList{text});
            for (int program = 8 * family; program < 8 * family + 8; ++program)
                addProgram(group, program, programNameOf(programNames, program));
        }
    }
    // The track's program has no row, for example -1, or 5 on a percussion track, which is not a
    // kit number. An extra top-level row carries the value, so accepting without a new choice
    // writes the same program back.
    if (selected == nullptr) {
        const QString text = current < 0 ? QStringLiteral("Unassigned")
                                         : QStringLiteral("Drum kit (program %1)").arg(current + 1);
        selected = new QTreeWidgetItem(tree, QStringList{text});
        selected->setData(0, Qt::UserRole, current);
    }
    tree->setCurrentItem(selected);
    if (selected->parent() != nullptr)
        selected->parent()->setExpanded(true);
    tree->scrollToItem(selected);

    auto* bankLabel = new QLabel(QStringLiteral("MIDI Bank:"), this);
    bankLabel->setGeometry(317, 17, 140, 17);
    bank = new QSpinBox(this);
    bank->setObjectName(QStringLiteral("InstrumentBank"));
    // The range comes before the value: a new QSpinBox allows 0 to 99 and would cut a bank of 120
    // to 99.
    bank->setRange(0, 127);
    bank->setValue(instrumentIntOf(channel, "bank", 0));
    bank->setGeometry(481, 13, 61, 21);
    const Json& settings = editing::memberOrNull(track, "settings");
    autoLetRing = new QCheckBox(QStringLiteral("Auto Let Ring"), this);
    autoLetRing->setObjectName(QStringLiteral("InstrumentAutoLetRing"));
    autoLetRing->setChecked(editing::flagOr(settings, "autoLetRing", false));
    autoLetRing->setGeometry(317, 61, 225, 21);
    autoBrush = new QCheckBox(QStringLiteral("Auto Brush"), this);
    autoBrush->setObjectName(QStringLiteral("InstrumentAutoBrush"));
    autoBrush->setChecked(editing::flagOr(settings, "autoBrush", false));
    autoBrush->setGeometry(317, 88, 225, 21);
    listenButton_ = tesk::listenButton(this);
    listenButton_->setObjectName(QStringLiteral("InstrumentListen"));
    listenButton_->setGeometry(317, 313, 97, 25);
    buttons_ = fixedButtonBox(this, QRect(352, 352, 201, 25), Qt::Horizontal);

    connect(listenButton_, &QPushButton::clicked, this, [this] { dialogs::guardedReaction(*this, [&] { audition(); }); });
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // A double click on a group heading is left to the tree, which expands or collapses it. On a
    // program the row is made current first, because accept reads the current item.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!holdsProgram(item))
            return;
        tree->setCurrentItem(item);
        accept();
    });
    // The initial selection was made before the signal was connected, so the buttons are set once
    // by hand here, after both exist.
    updateButtons();
}

InstrumentDialog::~InstrumentDialog() = default;

void InstrumentDialog::updateButtons()
{
    const bool program = holdsProgram(tree->currentItem());
    listenButton_->setEnabled(program);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(program);
}

// Plays the values now in the form, saved or not. An empty `listen` is tested because calling an
// empty std::function throws.
void InstrumentDialog::audition()
{
    if (!holdsProgram(tree->currentItem()) || !listen)
        return;
    listen(tree->currentItem()->data(0, Qt::UserRole).toInt(), bank->value());
}

// Tests the row again, since accept can be called without going through the OK button.
void InstrumentDialog::accept()
{
    dialogs::guardedReaction(*this, [&] {
        QTreeWidgetItem* item = tree->currentItem();
        if (!holdsProgram(item))
            return;
        // Works on a copy, so members this dialog does not show are carried over. A "channel" or
        // "settings" that is missing or not an object is replaced first, because indexing a JSON
        // number or string by key throws.
        Json edited = track;
        if (!edited["channel"].is_object())
            edited["channel"] = Json::object();
        edited["channel"]["instrument"] = item->data(0, Qt::UserRole).toInt();
        edited["channel"]["bank"] = bank->value();
        if (!edited["settings"].is_object())
            edited["settings"] = Json::object();
        edited["settings"]["autoLetRing"] = autoLetRing->isChecked();
        edited["settings"]["autoBrush"] = autoBrush->isChecked();
        result = std::move(edited);
        QDialog::accept();
    });
}

}
