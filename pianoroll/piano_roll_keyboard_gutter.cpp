/*
 * Paints the 128 piano keys beside the canvas and turns clicks on them into note entry or
 * selection. Row height, shown track, playable pitches and cursor pitch come from the canvas and
 * the vertical offset from the scroll area's scroll bar, so the keys line up with the canvas's
 * rows. Painting maps a pitch to a y position and a click runs the same formula backwards; the two
 * must change together.
 */
#include "pianoroll/piano_roll_keyboard_gutter.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <array>
#include <cmath>

#include "model/score.h"
#include "pianoroll/guarded_call.h"
#include "instruments/percussion_name.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_colors.h"

namespace {

// Takes a pitch class of 0 to 11 counted from C; the five listed are the sharps.
bool blackKeyClass(int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

}

PianoRollKeyboardGutter::PianoRollKeyboardGutter(PianoRollCanvas* canvas, QAbstractScrollArea* scrollArea,
                                                 QWidget* parent)
    : QWidget(parent), canvas_(canvas), scrollArea_(scrollArea)
{
    setFixedWidth(150);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

PianoRollKeyboardGutter::~PianoRollKeyboardGutter() = default;

QString PianoRollKeyboardGutter::label(int pitch)
{
    static constexpr std::array<const char*, 12> names{"C", "C#", "D", "D#", "E", "F",
                                                       "F#", "G", "G#", "A", "A#", "B"};
    // C++ keeps the sign of a remainder, so 12 is added before the second one: pitch -1 gives
    // class 11, not -1, and the array index stays valid.
    const int pitchClass = ((pitch % 12) + 12) % 12;
    // Subtracting the class first makes the division exact. For 61 that is (61 - 1) / 12 - 1 = 4,
    // hence "C#4".
    const int octave = (pitch - pitchClass) / 12 - 1;
    return QLatin1String(names[static_cast<std::size_t>(pitchClass)]) + QString::number(octave);
}

void PianoRollKeyboardGutter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    tesk::pianoRoll::guarded(reportError, [&] {
        const double row = canvas_->rowHeight();
        // The widget itself does not scroll, so the offset that painting subtracts is added back
        // here.
        const double y = event->position().y() + scrollArea_->verticalScrollBar()->value();
        const long long r = static_cast<long long>(std::floor(y / row));
        // Pitch 127 is the top row. With rows of 16 and a scroll of 800, a click at y = 100 gives
        // 900 / 16 = 56.25, row 56, pitch 71. Clicks above the first row count as 127, those below
        // the last as 0.
        const int pitch = r < 0 ? 127 : r >= 128 ? 0 : static_cast<int>(127 - r);
        if (event->button() == Qt::RightButton) {
            const bool additive = event->modifiers() & Qt::ShiftModifier;
            if (selectRequested)
                selectRequested(pitch, additive);
            else
                canvas_->selectPitch(pitch, additive);
        } else {
            canvas_->insertNote(pitch);
        }
    });
    // The gutter takes no focus of its own, so a click passes the keyboard to the canvas.
    canvas_->setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

void PianoRollKeyboardGutter::paintEvent(QPaintEvent*)
{
    try {
        const bool dark = tesk::pianoRoll::darkTheme(*this);
        const tesk::pianoRoll::GutterColors& colors = tesk::pianoRoll::gutterColors(dark);
        QPainter painter(this);
        const double row = canvas_->rowHeight();
        const int scroll = scrollArea_->verticalScrollBar()->value();
        const int W = width();
        const int h = height();
        painter.fillRect(rect(), colors.background.isValid() ? colors.background : palette().color(QPalette::Window));
        // Two thirds of the row, within 6 to 13 pixels: a row of 16 gives 10, a row of 8 is raised
        // to 6 and a row of 24 is held at 13.
        const int basePixels = std::clamp(static_cast<int>(std::floor(0.66 * row)), 6, 13);
        const tesk::Track* track = canvas_->shownTrack();
        const bool drums = track != nullptr && track->isPercussionTrack;
        const QFont baseFont = painter.font();
        // Matches the width of the text rectangle below, 136 at the fixed width of 150, and never
        // drops under 1.
        const int room = std::max(W, 15) - 14;
        for (int p = 0; p <= 127; ++p) {
            const double y = (127 - p) * row - scroll;
            if (y + row < 0 || y > h)
                continue;
            const bool playable = canvas_->isPitchPlayable(p);
            const bool black = blackKeyClass(p % 12);
            const bool lit = highlighted.count(p) > 0;
            // The highlight wins over the greying, so a lit key looks the same whether or not it
            // is playable.
            const QColor key = lit       ? colors.highlightedKey
                               : black   ? (playable ? colors.blackKey : colors.blackKeyUnplayable)
                                         : (playable ? colors.whiteKey : colors.whiteKeyUnplayable);
            painter.fillRect(QRectF(0, y, W - 1, row), key);
            // The line lies on the top edge of E's row, where E meets F: two white keys with no
            // black one between them, hence the stronger line.
            painter.setPen(p % 12 == 4 ? QPen(QBrush(colors.eKeySeparator), 1.5) : QPen(QBrush(colors.keySeparator), 1));
            painter.drawLine(QPointF(0, y), QPointF(W - 1, y));

            if (p % 12 == 0 || drums) {
                QString text;
                if (drums) {
                    text = tesk::percussionName(p);
                    // A drum name with this prefix is only a numbered placeholder, so the key
                    // stays blank.
                    if (text.startsWith(QLatin1String("MIDI note ")))
                        text.clear();
                } else {
                    text = label(p);
                }
                if (!text.isEmpty()) {
                    const QColor pen = lit         ? colors.highlightedLabel
                                       : !playable ? colors.unplayableLabel
                                       : black     ? colors.blackKeyLabel
                                                   : colors.whiteKeyLabel;
                    QFont font = baseFont;
                    int pixels = basePixels;
                    font.setPixelSize(pixels);
                    // Shrinks the text a pixel at a time until it fits the row and the width. The
                    // loop stops at 6 pixels even if the text is still too wide; eliding then
                    // shortens it.
                    while (pixels >= 7) {
                        const QFontMetrics metrics(font);
                        if (metrics.height() <= row - 1 && metrics.horizontalAdvance(text) <= room)
                            break;
                        font.setPixelSize(--pixels);
                    }
                    painter.setFont(font);
                    painter.setPen(pen);
                    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
                    painter.drawText(QRectF(6, y, W - 14, row), Qt::AlignRight | Qt::AlignVCenter, shown);
                }
            }
            if (lit) {
                painter.setBrush(Qt::NoBrush);
                // A 2-pixel pen centred one pixel inside the row stays within it, so the fill of
                // the next key up does not cut into the outline.
                painter.setPen(QPen(QBrush(colors.highlightOutline), 2));
                painter.drawRect(QRectF(1, y + 1, W - 3, row - 2));
            }
            if (playable && p == canvas_->cursorPitch()) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(QBrush(colors.cursorOutline), 1.5));
                // The deeper inset keeps the cursor frame inside the highlight outline, so both
                // can be seen on one key. Rows of 7 pixels or less still get a height of 1.
                painter.drawRect(QRectF(3, y + 3, W - 7, std::max(row - 6, 1.0)));
            }
        }
    } catch (const std::exception&) {
        // A paint shows no box; the next paint tries again.
    }
}
