/*
 * Builds the light and dark palettes and applies them, with a matching style sheet, to the whole
 * application. buildPalette makes the base palette, and the functions for scroll bars, score area,
 * tables and track list each copy a given palette and replace a few roles. applyToApplication puts
 * the result into effect and remembers the sheet template in an application property, so a later
 * call can recolour without passing it again. SystemSchemeWatcher separately reports changes
 * between a light and a dark system through a callback.
 */
#include "window/interface/theme.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

#include "model/failure_log.h"

#include <array>
#include <exception>

namespace tesk::theme {

namespace {

struct RoleColours {
    QPalette::ColorRole role;
    const char* light;
    const char* dark;
};

// The count is written out, so it has to change with the rows: too small does not compile, and too
// large leaves rows with null colour strings.
constexpr std::array<RoleColours, 14> themeColours{{
    {QPalette::Window, "#f0f1f3", "#2b2d30"},
    {QPalette::WindowText, "#1e2023", "#ffffff"},
    {QPalette::Base, "#ffffff", "#333539"},
    {QPalette::AlternateBase, "#fafafb", "#2f3135"},
    {QPalette::Text, "#1e2023", "#ffffff"},
    {QPalette::Button, "#f0f1f3", "#42454a"},
    {QPalette::ButtonText, "#1e2023", "#ffffff"},
    {QPalette::Highlight, "#386995", "#386995"},
    {QPalette::HighlightedText, "#ffffff", "#ffffff"},
    {QPalette::Mid, "#a0a3a8", "#5f6267"},
    {QPalette::Light, "#ffffff", "#52555a"},
    {QPalette::Midlight, "#e3e5e8", "#46494e"},
    {QPalette::Dark, "#878a8f", "#191b1e"},
    {QPalette::Shadow, "#5a5d62", "#0e0f11"},
}};

// These follow the template in the sheet, so they win over its rules of equal specificity. Only
// the last one has the %1 and %2 places that styleSheet fills, so new rules go before it.
constexpr std::array<const char*, 12> programRules{{
    " QToolButton::menu-button { background: transparent; }",
    " QToolButton#TempoCoefficientButton { padding-left: 3px; padding-right: 14px; }",
    " QComboBox#TrackTuningPreset { background: palette(base); }",
    " QToolBar#Toolbar_Fretboard::handle, QToolBar#Toolbar_Keyboard::handle { image: none; width: 10px; }",
    " QToolBar { margin: 0px; padding: 0px 2px; border: none; } QToolBar QToolButton { padding-top: 0px; "
    "padding-bottom: 0px; } QMainWindow::separator { width: 2px; height: 2px; }",
    " QMenu::item { padding: 5px 14px 5px 4px; }",
    " QMenu::separator { height: 1px; background: #888888; border: none; padding: 0px; margin: 4px 8px; }",
    " QToolBar::separator { background: #888888; border: none; width: 1px; height: 1px; margin: 5px 5px; }",
    " QStatusBar { background: palette(window); color: palette(window-text); } QStatusBar QLabel { background: "
    "transparent; color: palette(window-text); }",
    " QTabWidget::pane { background: palette(window); border: 1px solid palette(mid); } QTabBar::tab { background: "
    "palette(window); color: palette(window-text); border: 1px solid palette(mid); padding: 5px 12px; } "
    "QTabBar::tab:selected { background: palette(base); border-bottom-color: palette(base); } "
    "QTabBar::tab:disabled { color: palette(mid); }",
    " QHeaderView#MixerHeader, QHeaderView#MixerHeader::section { background: palette(window); color: "
    "palette(window-text); } QHeaderView#MixerHeader::section { border: none; padding: 0px 2px; } "
    "QTableWidget#TrackMixer QTableCornerButton::section, QTableWidget#TrackOverview "
    "QTableCornerButton::section { background: palette(window); border: none; }",
    " QComboBox:disabled, QComboBox:disabled QLineEdit { color: %1; background: %2; }",
}};

struct Token {
    const char* name;
    QPalette::ColorRole role;
};

// The names that styleSheet replaces inside palette(...); a name not listed here stays in the
// sheet for Qt to resolve.
constexpr std::array<Token, 9> tokens{{
    {"window", QPalette::Window},
    {"window-text", QPalette::WindowText},
    {"button", QPalette::Button},
    {"button-text", QPalette::ButtonText},
    {"base", QPalette::Base},
    {"text", QPalette::Text},
    {"highlight", QPalette::Highlight},
    {"highlighted-text", QPalette::HighlightedText},
    {"mid", QPalette::Mid},
}};

void setAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    palette.setColor(QPalette::All, role, colour);
}

}

QPalette buildPalette(bool dark)
{
    // Roles missing from the table keep the colours of the current style.
    QPalette palette = QApplication::style()->standardPalette();
    for (const RoleColours& entry : themeColours)
        setAllGroups(palette, entry.role, QColor(QLatin1String(dark ? entry.dark : entry.light)));
    // Has to come after the table, since setAllGroups also writes the disabled group and would
    // undo this grey.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x87, 0x87, 0x87));
    // The standard link blue is hard to read on the dark window (the tempo dialog's "Mix Table" link).
    if (dark) {
        setAllGroups(palette, QPalette::Link, QColor(0x6c, 0xb4, 0xff));
        setAllGroups(palette, QPalette::LinkVisited, QColor(0xc0, 0x9c, 0xff));
    }
    return palette;
}

QPalette scrollBarPalette(const QPalette& palette)
{
    QPalette result = palette;
    // Light or dark is judged from the palette itself. The light window #f0f1f3 has a lightness of
    // about 241 and takes this branch; the dark #2b2d30 has about 45 and takes the other.
    if (palette.color(QPalette::Window).lightness() > 127) {
        setAllGroups(result, QPalette::Button, QColor(0xbe, 0xc6, 0xd0));
        setAllGroups(result, QPalette::Mid, QColor(0x91, 0x9b, 0xa8));
        setAllGroups(result, QPalette::Light, QColor(0xe7, 0xea, 0xef));
        setAllGroups(result, QPalette::Dark, QColor(0x80, 0x8b, 0x98));
    } else {
        setAllGroups(result, QPalette::Button, QColor(0x70, 0x74, 0x7c));
        setAllGroups(result, QPalette::Mid, QColor(0x88, 0x8c, 0x94));
        setAllGroups(result, QPalette::Light, QColor(0x74, 0x78, 0x7f));
        setAllGroups(result, QPalette::Base, QColor(0x24, 0x26, 0x29));
        setAllGroups(result, QPalette::Window, QColor(0x24, 0x26, 0x29));
        setAllGroups(result, QPalette::Dark, QColor(0x52, 0x56, 0x5c));
    }
    return result;
}

QString styleSheet(const QString& styleTemplate, const QPalette& palette)
{
    QString sheet = styleTemplate;
    // Stops one short of the end, because the last rule is formatted separately below.
    for (std::size_t i = 0; i + 1 < programRules.size(); ++i)
        sheet += QLatin1String(programRules[i]);
    // Only this rule goes through arg(), so a percent sign in the template or the other rules is
    // left untouched.
    sheet += QString::fromLatin1(programRules.back())
                 .arg(palette.color(QPalette::Disabled, QPalette::Text).name(),
                      palette.color(QPalette::Disabled, QPalette::Button).name());
    for (const Token& token : tokens) {
        // The closing bracket is part of the search text, so "palette(window)" cannot match inside
        // "palette(window-text)". With the dark palette, "palette(base)" becomes "#333539".
        const QString text = QStringLiteral("palette(%1)").arg(QLatin1String(token.name));
        sheet.replace(text, palette.color(token.role).name(), Qt::CaseSensitive);
    }
    return sheet;
}

void applyToApplication(QWidget* window, const QPalette& palette, const QString& styleTemplate)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    QString used = styleTemplate;
    // A new template is stored for later calls; an empty one means the stored template is used
    // again. If none was ever stored, the property reads as an empty string and the sheet holds
    // the program rules alone.
    if (!styleTemplate.isEmpty()) {
        application->setProperty("TeskThemeTemplate", styleTemplate);
        // A sheet set on the window itself would take precedence over the application's, so it is
        // cleared.
        if (window != nullptr && !window->styleSheet().isEmpty())
            window->setStyleSheet(QString());
    } else {
        used = application->property("TeskThemeTemplate").toString();
    }
    QApplication::setPalette(palette);
    const QString sheet = styleSheet(used, palette);
    // Setting a sheet makes Qt restyle the widgets, which is costly, so an unchanged text is not
    // set again.
    if (sheet != application->styleSheet())
        application->setStyleSheet(sheet);
    const QPalette scrollBars = scrollBarPalette(palette);
    // Existing widgets are set one by one, because a palette set on a widget earlier would
    // otherwise hide the new one. This also replaces special palettes, such as that of the score
    // area, so those have to be set again afterwards.
    for (QWidget* widget : QApplication::allWidgets()) {
        widget->setPalette(qobject_cast<QScrollBar*>(widget) != nullptr ? scrollBars : palette);
        widget->update();
    }
    if (window != nullptr) {
        window->setPalette(palette);
        window->update();
    }
}

QPalette scoreAreaPalette(const QPalette& palette, bool dark, const QString& layout)
{
    QPalette result = palette;
    const bool screen = layout == QLatin1String("Vertical") || layout == QLatin1String("Horizontal");
    // The two screen layouts get a white desk in both themes; any other layout name gets a dark or
    // mid grey by theme.
    const QColor desk = screen ? QColor(Qt::white) : dark ? QColor(0x1b, 0x1d, 0x20) : QColor(0xaa, 0xae, 0xb4);
    setAllGroups(result, QPalette::Window, desk);
    setAllGroups(result, QPalette::Base, desk);
    return result;
}

// Only the light theme gets its own row colours; the dark palette is returned unchanged.
QPalette tablePalette(const QPalette& palette, bool dark)
{
    QPalette result = palette;
    if (!dark) {
        setAllGroups(result, QPalette::Base, QColor(0xf6, 0xf7, 0xf9));
        setAllGroups(result, QPalette::AlternateBase, QColor(0xed, 0xef, 0xf2));
    }
    return result;
}

QPalette trackListPalette(const QPalette& tablePalette, const QPalette& themePalette)
{
    QPalette result = tablePalette;
    // The theme palette decides this, not the table palette, whose colours serve only as the
    // starting point.
    const bool darkWindow = themePalette.color(QPalette::Window).lightness() < 128;
    setAllGroups(result, QPalette::Highlight, darkWindow ? QColor(0x52, 0x55, 0x5a) : QColor(0xd8, 0xdc, 0xe0));
    // Selected rows keep the normal text colour, which suits the grey highlight set above.
    setAllGroups(result, QPalette::HighlightedText, themePalette.color(QPalette::Text));
    return result;
}

// Asks the platform theme because the application's palette is the one applyToApplication has set,
// and would describe the program's theme instead of the system's. Without a platform theme or
// system palette the answer is light. This relies on Qt's private headers, which may change
// between Qt versions.
bool systemPaletteIsDark()
{
    const QPlatformTheme* platform = QGuiApplicationPrivate::platformTheme();
    const QPalette* system = platform != nullptr ? platform->palette(QPlatformTheme::SystemPalette) : nullptr;
    if (system == nullptr)
        return false;
    return system->color(QPalette::Window).lightness() < 128;
}

SystemSchemeWatcher::SystemSchemeWatcher(std::function<bool()> isDark, std::function<void(bool)> changed)
    : isDark(std::move(isDark)), changed(std::move(changed))
{
    // Takes the first reading without reporting it, so changed hears only of later switches. The
    // this-> is needed: the plain name is the parameter, which has already been moved from.
    dark = this->isDark ? this->isDark() : false;
}

// Takes effect once installed on an object as an event filter. ThemeChange can arrive without a
// switch between light and dark, so the new reading is compared with the last one.
bool SystemSchemeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ThemeChange && isDark) {
        try {
            const bool now = isDark();
            if (now != dark) {
                // Stored before the callback runs, so a ThemeChange sent while the callback
                // applies the theme finds no difference and does not start it again.
                dark = now;
                if (changed)
                    changed(now);
            }
        } catch (const std::exception& error) {
            // Exceptions must not pass through Qt's event delivery, so they end here as a reported
            // failure.
            reportFailure(failed, "Appearance", QString::fromUtf8(error.what()));
        }
    }
    // The event is passed on, so the watched object still handles it.
    return QObject::eventFilter(watched, event);
}

}
