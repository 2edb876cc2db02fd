/*
 * Turns MIDI pitches into note names and back, and paints the strings, step arrows and capo bar of
 * a tuning. Every name comes from pitchName(), and typed text is read by searching those same
 * names, so what the pitch box shows can always be typed back. The painting code takes its state
 * from the widgets' public fields when a repaint comes; setting a field does not itself request
 * one. String thickness follows from the pitch alone, through one function that the drawing and
 * the 12-string layout share.
 */
#include "dialogs/track/tuning_widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// The order matters: pitchName() indexes the list with the pitch modulo 12, so C has to come
// first.
const QStringList& pitchClassNames()
{
    static const QStringList names = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}

// The lowest pitch whose name is the text, ignoring case; -1 when none.
int pitchOfName(const QString& text)
{
    // The search compares whole names, so "e4" finds 64, while a flat such as "Eb4" finds nothing
    // because only sharps are spelled.
    for (int pitch = 0; pitch <= 127; ++pitch)
        if (pitchName(pitch).compare(text, Qt::CaseInsensitive) == 0)
            return pitch;
    return -1;
}

void drawTuningString(QPainter& painter, int pitch, double centre, double left, double right, const QPalette& palette)
{
    const double thick = TuningStringLine::thickness(pitch);
    const QRectF rect(left, centre - thick / 2, right - left, thick);
    const QColor mid = palette.color(QPalette::Mid);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, mid.lighter(185));
    gradient.setColorAt(0.35, mid.lighter(145));
    gradient.setColorAt(1, mid.darker(155));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect, thick / 2, thick / 2);
    // Pitch 50 is the highest drawn as wound; from 51 up the string stays plain.
    if (pitch > 50)
        return;
    // Wound strings carry slanted windings.
    QColor winding = palette.color(QPalette::Shadow);
    winding.setAlpha(100);
    painter.setPen(QPen(winding, 0.6));
    for (double x = left + 2; x < right - 1; x += 2.8)
        painter.drawLine(QPointF(x, rect.top() + 0.2), QPointF(x - 1, rect.top() + thick - 0.2));
}

}

QString pitchName(int pitch)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 11, which is B. The floor below likewise puts -1 in octave -2 rather than -1.
    const int index = ((pitch % 12) + 12) % 12;
    const int octave = int(std::floor(pitch / 12.0)) - 1;
    return pitchClassNames().at(index) + QString::number(octave);
}

QValidator::State TuningPitchEdit::validate(QString& input, int&) const
{
    if (pitchOfName(input.trimmed()) >= 0)
        return QValidator::Acceptable;
    // Up to four characters may be the start of a name, and the longest names, such as "C#-1",
    // have four. Longer text that matches none is refused as it is typed.
    return input.size() < 5 ? QValidator::Intermediate : QValidator::Invalid;
}

int TuningPitchEdit::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    const int named = pitchOfName(trimmed);
    if (named >= 0)
        return named;
    bool number = false;
    const long long read = trimmed.toLongLong(&number);
    // Names are tried first, then plain numbers, so "64" means E4 and "300" is held to 127. Text
    // that is neither keeps the current value.
    if (number)
        return int(std::clamp<long long>(read, 0, 127));
    return value();
}

QString TuningPitchEdit::textFromValue(int value) const
{
    return pitchName(value);
}

TuningStepButton::TuningStepButton(QWidget* parent, int step)
    : QToolButton(parent)
    , step(step)
{
    // Clicking a step button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void TuningStepButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(QPen(palette().color(group, QPalette::ButtonText), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    // Y grows downwards, so a positive offset puts the tip above the ends: a step of 1 or more
    // points up, anything less points down.
    const double d = step >= 1 ? 1.5 : -1.5;
    const QPointF chevron[] = {{cx - 3, cy + d}, {cx, cy - d}, {cx + 3, cy + d}};
    painter.drawPolyline(chevron, 3);
}

double TuningStringLine::thickness(int pitch)
{
    // Pitch 64 is 1 pixel thick, and each 18 semitones down doubles that: 46 gives 2 and 28 gives
    // 4. The limits take hold from 76 up and from 17 down.
    return std::clamp(std::pow(2.0, (64 - pitch) / 18.0), 0.65, 6.0);
}

void TuningStringLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double right = width() - 0.5;
    // A short fifth string begins halfway across the widget.
    const double left = shortFifth ? width() / 2.0 : 0.5;
    if (!twelveString) {
        drawTuningString(painter, pitch, height() / 2.0, left, right, palette());
        return;
    }
    // The companion sounds an octave higher but is held to 127, so pitch 120 is paired with 127
    // and not 132.
    const int companion = std::min(pitch, 115) + 12;
    const double e = thickness(pitch);
    const double f = thickness(companion);
    // Centres the pair with 2 pixels between the strings. At a height of 20, pitch 64 needs 1 +
    // 0.65 + 2, which leaves 8.175 above and below.
    const double g = (height() - (e + f + 2)) / 2;
    drawTuningString(painter, pitch, g + e / 2, left, right, palette());
    drawTuningString(painter, companion, g + e + 2 + f / 2, left, right, palette());
}

void TuningCapoOverlay::paintEvent(QPaintEvent*)
{
    // The fret number only decides whether the bar is drawn; where it stands depends on the
    // widget's geometry.
    if (capo < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(57, 60, 64), 1));
    painter.setBrush(QColor(127, 133, 140));
    painter.drawRoundedRect(QRectF(0, 4, width() - 1, height() - 8), 3, 3);
    QColor highlight(217, 219, 221);
    highlight.setAlpha(110);
    painter.setPen(QPen(highlight, 1));
    painter.drawLine(QPointF(3, 7), QPointF(3, height() - 7));
}

}
