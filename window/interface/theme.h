#pragma once
// The program's light and dark themes: the palettes, the finished style sheet and their application to every
// widget; and whether the system's own palette is dark, for the "System" appearance.
#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace tesk::theme {

QPalette buildPalette(bool dark);

// The flat scroll-bar colours for a light or dark palette.
QPalette scrollBarPalette(const QPalette& palette);

// The template, the program's own rules, and every palette token filled with its colour.
QString styleSheet(const QString& styleTemplate, const QPalette& palette);

// Palette and style sheet for the whole application and every widget in it; an empty template reuses the one
// stored on the application by an earlier call.
void applyToApplication(QWidget* window, const QPalette& palette, const QString& styleTemplate);

// The palette the desk around the pages gets: white in the screen layouts, else dark or light grey.
QPalette scoreAreaPalette(const QPalette& palette, bool dark, const QString& layout);
// The tables of the track list and the overview.
QPalette tablePalette(const QPalette& palette, bool dark);
// The track list: the table palette with its selected row in the theme's grey.
QPalette trackListPalette(const QPalette& tablePalette, const QPalette& themePalette);

// Whether the platform's own palette (not the one the program set) has a dark window colour.
bool systemPaletteIsDark();

// Tells the owner when the system's palette turns from light to dark or back: the platform announces theme
// changes with QEvent::ThemeChange, which this filter watches on the application object.
class SystemSchemeWatcher : public QObject {
public:
    SystemSchemeWatcher(std::function<bool()> isDark, std::function<void(bool dark)> changed);
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool dark = false;
    // Shows the message when the change handler fails; without it the message goes to standard error.
    std::function<void(const QString& message)> failed;

private:
    std::function<bool()> isDark;
    std::function<void(bool)> changed;
};

}
