/*
 * Draws the drum pads and runs the grid that holds them. The grid loads each pad's assignment from
 * the settings file, and a click on a pad ends in padPressed, which either reports the pad's note
 * and string to the owner or, in edit mode, opens the editor. An accepted edit goes to the pad
 * first, then to its texts and last to the file. The pads themselves hold the assignments, so
 * lighting, string lookup and clicks read the same values.
 */
#include "panels/percussion_pads.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QPushButton>

#include <exception>
#include <utility>

#include "panels/percussion_pad_editor.h"
#include "instruments/percussion_name.h"
#include "view/beep.h"

namespace tesk::panels {

namespace {

// The caption's font: 8 pixels, smaller down to 6 where the edit caption would not fit the pad's face, since a
// cut caption hides the string it is there to show.
QFont padCaptionFont(const QFont& base, const QString& text, double width)
{
    QFont caption = base;
    // Tries 8, 7 and 6 pixels and stops at the first that fits; a text too wide even at 6 keeps
    // that size.
    for (int pixels = 8; pixels >= 6; --pixels) {
        caption.setPixelSize(pixels);
        if (QFontMetricsF(caption).horizontalAdvance(text) <= width)
            break;
    }
    return caption;
}

}

PercussionPad::PercussionPad(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(76, 52);
    // Clicking a pad must not take the keyboard focus from the view being edited.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

PercussionPad::~PercussionPad() = default;

bool PercussionPad::setHighlighted(bool on)
{
    // Returns before the repaint when nothing changes, because the lit notes may be set again at
    // each playback update.
    if (lit == on)
        return false;
    lit = on;
    update();
    return true;
}

void PercussionPad::setEditMode(bool on)
{
    editing = on;
    update();
}

void PercussionPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled pad takes its colours from the palette's disabled group, apart from the fixed red
    // below.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    QColor base = palette().color(group, QPalette::Button);
    QColor text = palette().color(group, QPalette::ButtonText);
    // A pressed pad and a lit one share their colours; pressing also shifts the face, further
    // down.
    if (isDown() || lit) {
        // The palette's highlight reads well on a light window; on a dark one a deep red stands out better.
        if (palette().color(QPalette::Window).lightness() > 127) {
            base = palette().color(group, QPalette::Highlight);
            text = palette().color(group, QPalette::HighlightedText);
        } else {
            base = QColor(185, 48, 48);
            text = QColor(255, 245, 245);
        }
    }

    // On the 76 by 52 pad this is 73 by 49 from (1, 1), which leaves room for the shadow one pixel
    // lower. Shadow, body, face and text are painted in that order, each over the one before.
    const QRectF outer(1, 1, width() - 3, height() - 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 75));
    painter.drawRoundedRect(outer.translated(0, 1), 7, 7);

    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0, base.lighter(145));
    body.setColorAt(1, base.darker(190));
    painter.setBrush(body);
    painter.setPen(QPen(base.darker(180), 1));
    painter.drawRoundedRect(outer, 7, 7);

    // The face is 65 by 40 from (5, 5). Both text areas are derived from it, so the shift of a
    // pressed pad carries the texts along.
    QRectF inner(outer.x() + 4, outer.y() + 4, outer.width() - 8, outer.height() - 9);
    if (isDown())
        inner.translate(0, 1);
    QLinearGradient face(0, inner.top(), 0, inner.bottom());
    face.setColorAt(0, base.lighter(112));
    face.setColorAt(0.45, base);
    face.setColorAt(1, base.darker(120));
    painter.setBrush(face);
    painter.setPen(QPen(base.darker(140), 0.8));
    painter.drawRoundedRect(inner, 5, 5);

    painter.setPen(text);
    QFont name = font();
    name.setPixelSize(9);
    painter.setFont(name);
    // The 14 pixels taken from the height keep a wrapped name clear of the caption line at the
    // bottom.
    painter.drawText(QRectF(inner.x() + 3, inner.y() + 2, inner.width() - 6, inner.height() - 14),
                     Qt::AlignCenter | Qt::TextWordWrap, this->text());

    const QRectF captionArea(inner.x() + 2, inner.y() + 2, inner.width() - 4, inner.height() - 4);
    // In edit mode the caption also names the string; this longer text is the reason for the
    // shrinking font.
    const QString label = editing ? QStringLiteral("Edit: %1 / String %2").arg(pad.note).arg(pad.string)
                                  : QString::number(pad.note);
    painter.setFont(padCaptionFont(font(), label, captionArea.width()));
    painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignBottom, label);
}

PercussionPads::PercussionPads(QString settingsPath, DialogRunner runDialog, QWidget* parent)
    : QWidget(parent)
    , settingsPath(std::move(settingsPath))
    , runDialog(std::move(runDialog))
{
    setObjectName(QStringLiteral("PercussionPads"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    layout->addLayout(grid);

    // A push button, raised when off and sunk when on: the toolbar's style draws tool buttons flat, and a flat
    // "Edit" reads like a label.
    auto* toggle = new QPushButton(QStringLiteral("Edit"), this);
    toggle->setObjectName(QStringLiteral("PercussionEditMode"));
    toggle->setCheckable(true);
    toggle->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(toggle, 0, Qt::AlignTop);
    QObject::connect(toggle, &QPushButton::toggled, this, [this](bool on) { setEditMode(on); });

    // The constructor's parameter hides the member of the same name and has already been moved
    // from, so this-> is required here.
    const QSettings settings(this->settingsPath, QSettings::IniFormat);
    for (int i = 0; i < percussionPadCount; ++i) {
        auto* pad = new PercussionPad(this);
        pad->setObjectName(QStringLiteral("PercussionPad_%1").arg(i));
        pad->setAssignment(readPercussionPad(settings, i));
        // The pad has to be in the array before refreshPad, which finds it by index.
        pads[static_cast<std::size_t>(i)] = pad;
        refreshPad(i);
        // Eight pads to a row: pad 10 goes to row 1, column 2.
        grid->addWidget(pad, i / 8, i % 8);
        QObject::connect(pad, &QAbstractButton::clicked, this, [this, i] { padPressed(i); });
    }
    // Comes last, since the size hint counts only what is already in the layout.
    setFixedSize(sizeHint());
}

PercussionPads::~PercussionPads() = default;

PercussionPad* PercussionPads::pad(int index) const
{
    if (index < 0 || index >= percussionPadCount)
        return nullptr;
    return pads[static_cast<std::size_t>(index)];
}

PercussionPadAssignment PercussionPads::assignment(int index) const
{
    const PercussionPad* shown = pad(index);
    // An index outside the grid gives the default assignment, so callers need no check of their
    // own.
    return shown != nullptr ? shown->assignment() : PercussionPadAssignment{};
}

// Brings the name, tooltip and painted caption in line with the pad's assignment. Call it after
// each setAssignment, since the texts are derived from the assignment.
void PercussionPads::refreshPad(int index)
{
    PercussionPad* shown = pad(index);
    if (shown == nullptr)
        return;
    const PercussionPadAssignment assigned = shown->assignment();
    shown->setText(tesk::percussionName(assigned.note));
    shown->setToolTip(QStringLiteral("%1 (MIDI %2)\nPreferred string: %3")
                          .arg(shown->text())
                          .arg(assigned.note)
                          .arg(assigned.string));
    shown->update();
}

void PercussionPads::setEditMode(bool on)
{
    // The grid's flag decides what a click does, while each pad's own flag decides what its
    // caption shows, so both are set together.
    editing = on;
    for (PercussionPad* each : pads)
        each->setEditMode(on);
}

void PercussionPads::editPad(int index)
{
    PercussionPad* shown = pad(index);
    // Without a dialog runner there is no way to ask, and the pad stays as it is.
    if (shown == nullptr || !runDialog)
        return;
    PercussionPadEditor editor(shown->assignment(), this);
    // The editor lives on the stack and is read right after this call, so the runner has to return
    // the dialog's final result, not merely open it.
    if (runDialog(editor) != QDialog::Accepted)
        return;
    const PercussionPadAssignment chosen = editor.assignment();
    shown->setAssignment(chosen);
    refreshPad(index);
    // Opened just for this write; the settings object writes its changes to the file when it is
    // destroyed at the end of the function.
    QSettings settings(settingsPath, QSettings::IniFormat);
    writePercussionPad(settings, index, chosen);
}

void PercussionPads::setLitNotes(const std::set<int>& notes)
{
    // Matches by note, so pads assigned the same note light together, and a pad whose note is
    // absent goes dark.
    for (PercussionPad* each : pads)
        each->setHighlighted(notes.contains(each->assignment().note));
}

std::optional<int> PercussionPads::preferredString(int note) const
{
    // When several pads share the note, the lowest index decides the string; with no such pad the
    // result is empty.
    for (const PercussionPad* each : pads)
        if (each->assignment().note == note)
            return each->assignment().string;
    return std::nullopt;
}

void PercussionPads::padPressed(int index)
{
    // A click handler is an event boundary: whatever fails behind it ends here, with the beep of a refused edit.
    try {
        // In edit mode a click ends with the editor and never reaches padClicked, so changing a
        // pad does not write its note into the score.
        if (editing) {
            editPad(index);
            return;
        }
        if (padClicked) {
            const PercussionPadAssignment assigned = assignment(index);
            padClicked(assigned.note, assigned.string);
        }
    } catch (const std::exception&) {
        tesk::beep();
    }
}

}
