/*
 * Offers a color as a combo box of named swatches followed by a "Custom" entry, with the color in
 * each item's data. The combo remembers its last settled index in a property: named entries are
 * recorded as soon as they become current, "Custom" only once a valid color was chosen. A
 * cancelled choice can thus return to the earlier entry. The icon engine draws the custom color,
 * or a question mark while there is none.
 */
#include "dialogs/track/color_combo.h"

#include "dialogs/modal_runner.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <exception>

namespace tesk {

namespace {

constexpr char lastIndexProperty[] = "LastColorIndex";

struct NamedSwatch {
    const char* text;
    int red;
    int green;
    int blue;
};

constexpr NamedSwatch namedSwatches[] = {
    {"Red", 255, 0, 0},      {"Orange", 255, 153, 51}, {"Yellow", 255, 255, 0}, {"Green", 64, 210, 110},
    {"Cyan", 32, 200, 220},  {"Blue", 0, 0, 255},      {"Purple", 170, 100, 255}, {"Pink", 255, 100, 180},
};

QIcon swatchIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Runs when the user picks an entry. For "Custom", always the last item, it asks for a color and
// stores it in the item; for a named entry it only records the index.
void chooseCustom(QComboBox* combo, QWidget* parent, const ColorChooser& chooser, int index)
{
    const int fallback = combo->property(lastIndexProperty).toInt();
    if (index == combo->count() - 1) {
        const QColor start = combo->itemData(index).value<QColor>();
        QColor chosen;
        try {
            chosen = chooser ? chooser(start, parent, QStringLiteral("Custom color"))
                             : QColorDialog::getColor(start, parent, QStringLiteral("Custom color"));
        } catch (const std::exception&) {
            // A chooser that failed chose nothing.
            chosen = QColor();
        }
        if (!chosen.isValid()) {
            // Goes back to the last settled entry, which is "Custom" itself if an earlier custom
            // color was accepted. Setting the index from code does not emit `activated`, so the
            // chooser does not open again.
            combo->setCurrentIndex(fallback);
            return;
        }
        combo->setItemData(index, chosen);
        combo->setItemIcon(index, QIcon(new CustomColorIconEngine(chosen)));
    }
    combo->setProperty(lastIndexProperty, index);
}

}

QComboBox* colorComboBox(QWidget* parent, const QColor& initial, const QString& objectName, ColorChooser chooser)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    combo->setMinimumWidth(145);
    int found = -1;
    for (const NamedSwatch& swatch : namedSwatches) {
        const QColor color(swatch.red, swatch.green, swatch.blue);
        combo->addItem(swatchIcon(color), QString::fromLatin1(swatch.text), color);
        if (found < 0 && initial.isValid() && color == initial)
            found = combo->count() - 1;
    }
    // An initial color that matches a swatch selects it and leaves "Custom" without a color: 255,
    // 0, 0 selects index 0. Any other color, or an invalid one, goes into "Custom", which is then
    // selected.
    const QColor custom = found >= 0 ? QColor() : initial;
    combo->addItem(QIcon(new CustomColorIconEngine(custom)), QStringLiteral("Custom"), custom);
    const int selected = found >= 0 ? found : combo->count() - 1;
    combo->setCurrentIndex(selected);
    combo->setProperty(lastIndexProperty, selected);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        // With eight swatches "Custom" is index 8, so only 0 to 7 are recorded here. Recording 8
        // already would lose the entry a cancelled choice has to return to.
        if (index >= 0 && index <= combo->count() - 2)
            combo->setProperty(lastIndexProperty, index);
    });
    // `activated` also fires when the current entry is picked again, so a custom color can be
    // changed by choosing "Custom" once more.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, parent, chooser = std::move(chooser)](int index) {
        chooseCustom(combo, parent, chooser, index);
    });
    return combo;
}

// The returned function holds the runner by reference, so the runner must outlive each combo box
// that uses it.
ColorChooser colorChooserThrough(const dialogs::ModalRunner& runner)
{
    return [&runner](const QColor& start, QWidget* parent, const QString& title) {
        QColorDialog dialog(start.isValid() ? start : QColor(Qt::white), parent);
        dialog.setObjectName(QStringLiteral("CustomColorDialog"));
        dialog.setWindowTitle(title);
        if (runner.run(dialog) != QDialog::Accepted)
            return QColor();
        return dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    };
}

void CustomColorIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    painter->save();
    const QPalette palette = QApplication::palette();
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    painter->setPen(QPen(palette.color(group, QPalette::Text), 1));
    painter->setBrush(color_.isValid() ? QBrush(color_) : QBrush(Qt::NoBrush));
    // One pixel is left free on each side for the outline: a 16 by 16 icon draws from 1 to 15, and
    // its right and bottom lines are not cut off.
    const QRect inner(rect.left() + 1, rect.top() + 1, rect.width() - 2, rect.height() - 2);
    painter->drawRect(inner);
    if (!color_.isValid()) {
        QFont font = QApplication::font();
        // The lower bound keeps the font size positive: height 16 gives 13 pixels, and heights of
        // 11 or less give 8.
        font.setPixelSize(std::max(rect.height(), 11) - 3);
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("?"));
    }
    painter->restore();
}

QPixmap CustomColorIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, and paint does not cover the margin or the inside of an
    // empty swatch.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

}
