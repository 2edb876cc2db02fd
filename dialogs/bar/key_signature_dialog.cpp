/*
 * Edits the tonic and mode of one bar header, with a staff preview that follows the choice, and
 * writes them back as two numbers. The tonic combo holds the key number, -7 for seven flats to 7
 * for seven sharps, as item data; the item texts are names that nameTonics() rewrites when the
 * mode changes. accept() builds the result from the kept header, so a cancelled dialog leaves it
 * equal to what came in. The "Apply To" choice is not written there and stays readable in its
 * button group.
 */
#include "dialogs/bar/key_signature_dialog.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "dialogs/dialog_failure.h"
#include "editing/json_read.h"
#include "view/bar_signs.h"
#include "view/music_outline.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Gap between neighbouring staff lines in the preview, before the painter's 1.6 scaling.
constexpr double previewStaffSpace = 5.858267784118652;

// Tonic names from 7 flats to 7 sharps.
const char* const majorTonics[] = {"C\u266D", "G\u266D", "D\u266D", "A\u266D", "E\u266D", "B\u266D", "F", "C",
                                   "G",       "D",       "A",       "E",       "B",       "F\u266F", "C\u266F"};
// Shares its index, key + 7, with majorTonics: index 7, without accidentals, is C major and A
// minor.
const char* const minorTonics[] = {"A\u266D", "E\u266D", "B\u266D", "F", "C", "G", "D", "A",
                                   "E",       "B",       "F\u266F", "C\u266F", "G\u266F", "D\u266F", "A\u266F"};

int clampedInteger(const Json& value, int fallback)
{
    if (!value.is_number() && !value.is_boolean())
        return fallback;
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    const double number = value.get<double>();
    return std::isfinite(number) ? static_cast<int>(std::clamp(number, -1e6, 1e6)) : fallback;
}

}

// Both numbers are read on their own, so [2] gives {2, 0} and ["x", 1] gives {0, 1}. The key may
// lie outside -7 to 7 here; the dialog clamps it for its combo box.
std::pair<int, int> storedKey(const Json& object, const char* member)
{
    const Json* signature = editing::memberOf(object, member);
    if (signature == nullptr || !signature->is_object())
        return {0, 0};
    const Json* value = editing::memberOf(*signature, "value");
    if (value == nullptr || !value->is_array())
        return {0, 0};
    const int key = value->size() > 0 ? clampedInteger((*value)[0], 0) : 0;
    const int mode = value->size() > 1 ? clampedInteger((*value)[1], 0) : 0;
    return {key, mode};
}

KeySignaturePreview::KeySignaturePreview(QString family, bool bass, QWidget* parent)
    : QWidget(parent)
    , fontFamily(std::move(family))
    , bassClef(bass)
{
}

KeySignaturePreview::~KeySignaturePreview() = default;

void KeySignaturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawRect(0, 0, width() - 2, height() - 2);
    painter.save();
    painter.translate(12, 28);
    painter.scale(1.6, 1.6);
    QPen staffPen(palette().color(QPalette::Mid), 0.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(staffPen);
    for (int k = 0; k < 5; ++k)
        painter.drawLine(QPointF(0, k * previewStaffSpace), QPointF(103, k * previewStaffSpace));
    // Without a pen drawPath only fills the glyph outlines; a stroke would thicken them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().brush(QPalette::Text));
    QPainterPath clef =
        engraving::musicOutline(fontFamily, bassClef ? QStringLiteral(";") : QStringLiteral(":"), 24.377952575683594);
    clef.translate(3, bassClef ? previewStaffSpace : 17.574803352355957);
    painter.drawPath(clef);
    // The field is public and can hold any number, so it is limited here again before it sets the
    // number of accidentals.
    const int clamped = std::clamp(key, -7, 7);
    if (clamped != 0) {
        QPainterPath accidentals;
        int slot = 0;
        bool bass = bassClef;
        const bool sharps = clamped > 0;
        // Key 3 runs i = 0, 1, 2 with sharps and key -2 runs i = 0, 1 with flats. The outlines
        // gather in one path that is then moved and drawn as a whole.
        for (int i = 0; i < std::abs(clamped); ++i)
            engraving::addKeySignatureAccidental({bass, fontFamily, slot, accidentals}, sharps ? 'D' : 'E', sharps, i);
        accidentals.translate(29, 0);
        painter.drawPath(accidentals);
    }
    painter.restore();
}

KeySignatureDialog::KeySignatureDialog(const Json& header_, QWidget* parent, QString musicFontFamily,
                                       bool bassClef)
    : QDialog(parent)
    , header(header_)
    , result(header_)
{
    setObjectName(QStringLiteral("KeySignatureDialog"));
    setWindowTitle(QStringLiteral("Key Signature"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    row->addLayout(left);
    row->addLayout(right);
    outer->addLayout(row);

    preview = new KeySignaturePreview(std::move(musicFontFamily), bassClef, this);
    preview->setObjectName(QStringLiteral("KeyPreview"));
    preview->setFixedSize(190, 104);
    left->addWidget(preview);
    tonic = new QComboBox(this);
    tonic->setObjectName(QStringLiteral("KeyTonic"));
    tonic->setAccessibleName(QStringLiteral("Tonic note"));
    tonic->setFixedWidth(preview->width());
    // Texts stay blank until nameTonics() runs. The order matters: row = key + 7 is also the index
    // into the name tables.
    for (int key = -7; key <= 7; ++key)
        tonic->addItem(QString(), key);
    left->addWidget(tonic);

    const auto [key, storedMode] = storedKey(header, "keySignature");
    // Key 3 selects row 10, and a stored -9 selects row 0. This comes before the connection below,
    // so it does not trigger the preview update.
    tonic->setCurrentIndex(std::clamp(key, -7, 7) + 7);

    auto* modeBox = new QGroupBox(QStringLiteral("Mode"), this);
    modeBox->setObjectName(QStringLiteral("KeyMode"));
    auto* modeLayout = new QVBoxLayout(modeBox);
    mode = new QButtonGroup(this);
    auto* major = new QRadioButton(QStringLiteral("Major"), modeBox);
    major->setObjectName(QStringLiteral("KeyMajor"));
    auto* minor = new QRadioButton(QStringLiteral("Minor"), modeBox);
    minor->setObjectName(QStringLiteral("KeyMinor"));
    mode->addButton(major, 0);
    mode->addButton(minor, 1);
    modeLayout->addWidget(major);
    modeLayout->addWidget(minor);
    if (storedMode == 0 || storedMode == 1) {
        mode->button(storedMode)->setChecked(true);
    } else {
        // A mode other than major or minor gets its own button instead of being lost: mode 5 shows
        // as "Imported (5)" with id 5, which accept() writes back if it stays checked. Its tonics
        // carry the major names.
        auto* imported = new QRadioButton(QStringLiteral("Imported (%1)").arg(storedMode), modeBox);
        imported->setObjectName(QStringLiteral("KeyImportedMode"));
        mode->addButton(imported, storedMode);
        modeLayout->addWidget(imported);
        imported->setChecked(true);
    }
    right->addWidget(modeBox);
    extent = barDialogs::addApplyToGroup(right, this, QStringLiteral("KeyExtent"));
    right->addStretch();

    connect(tonic, &QComboBox::currentIndexChanged, this, [this] {
        preview->key = tonic->currentData().toInt();
        preview->update();
    });
    // A change of mode toggles one button off and another on; only the second is handled. The
    // tonic name is kept rather than the accidentals, so it must be read before the renaming: C
    // major (key 0) becomes C minor (row 4, key -3). D flat has no entry among the minor names, so
    // its row stays and then reads B flat.
    connect(mode, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (!on)
            return;
        const QString remembered = tonic->currentText();
        nameTonics();
        const int same = tonic->findText(remembered, Qt::MatchExactly);
        if (same >= 0)
            tonic->setCurrentIndex(same);
        preview->key = tonic->currentData().toInt();
        preview->update();
    });

    barDialogs::addButtonBox(this, outer);
    // Needs a checked mode button to choose the names. The preview's key is set by hand next
    // because no signal has delivered it yet.
    nameTonics();
    preview->key = tonic->currentData().toInt();
    setFixedSize(sizeHint());
}

KeySignatureDialog::~KeySignatureDialog() = default;

void KeySignatureDialog::nameTonics()
{
    const bool minorNames = mode->checkedId() == 1;
    for (int i = 0; i < tonic->count(); ++i)
        tonic->setItemText(i, QString::fromUtf8(minorNames ? minorTonics[i] : majorTonics[i]));
}

// Rebuilds from the kept header, so its other members pass through unchanged. A signature that is
// not an object is replaced, one that is keeps its other members.
void KeySignatureDialog::accept()
{
    dialogs::guardedReaction(*this, [this] {
        result = header;
        Json& signature = result["keySignature"];
        if (!signature.is_object())
            signature = Json{{"$enum", "KeySignature"}};
        Json& value = signature["value"];
        if (!value.is_array())
            value = Json::array();
        // Pads a short array so both indexes below exist; entries after the second are kept.
        while (value.size() < 2)
            value.push_back(0);
        value[0] = tonic->currentData().toInt();
        value[1] = mode->checkedId();
        QDialog::accept();
    });
}

}
