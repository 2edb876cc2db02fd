/*
 * Checks the colours and the style sheet made for the light and dark themes, how they are put on
 * the application, and how a change of the system's scheme is reported. buildPalette is the
 * source: the style sheet and the palettes for scroll bars, score area and track list are derived
 * from its result. All tests share one QApplication, whose theme outlives a test, so the test that
 * changes it ends by restoring the light one. The watcher tests drive an event filter on that
 * application by hand and remove it before the watcher is destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QEvent>

#include "tests/window/window_test_app.h"
#include "window/interface/interface_builder.h"
#include "window/interface/theme.h"

namespace {

TEST(ThemePalette, LightAndDarkColoursByRole)
{
    tesk::testing::windowApplication();
    const struct {
        QPalette::ColorRole role;
        const char* light;
        const char* dark;
    } cases[] = {{QPalette::Window, "#f0f1f3", "#2b2d30"}, {QPalette::Text, "#1e2023", "#ffffff"},
                 {QPalette::Highlight, "#386995", "#386995"}, {QPalette::Shadow, "#5a5d62", "#0e0f11"}};
    const QPalette light = tesk::theme::buildPalette(false);
    const QPalette dark = tesk::theme::buildPalette(true);
    // The light palette is read in its current colour group and the dark one in the Inactive
    // group, so a window that loses the focus must keep its dark colours.
    for (const auto& c : cases) {
        EXPECT_EQ(light.color(c.role).name(), QLatin1String(c.light));
        EXPECT_EQ(dark.color(QPalette::Inactive, c.role).name(), QLatin1String(c.dark));
    }
    EXPECT_EQ(dark.color(QPalette::Disabled, QPalette::ButtonText).name(), QStringLiteral("#878787"));
}

TEST(ThemeStyleSheet, TokensAreFilledAndTheMenuBarTakesTheWindowColour)
{
    tesk::testing::windowApplication();
    const QString sheet = tesk::theme::styleSheet(tesk::ui::baseStyleSheet(), tesk::theme::buildPalette(true));
    EXPECT_FALSE(sheet.contains(QStringLiteral("palette(")));
    // The menu bar rule has to come first and the rule for disabled combo boxes last, with palette
    // colours written out as numbers: #2b2d30 is the dark Window colour and #878787 the disabled
    // text colour of the test above.
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("QMenuBar { background: #2b2d30; color: #ffffff; }")));
    EXPECT_TRUE(sheet.endsWith(
        QStringLiteral(" QComboBox:disabled, QComboBox:disabled QLineEdit { color: #878787; background: #42454a; }")));
}

TEST(ThemeScrollBars, LightAndDarkWindowsGetTheirOwnGrooves)
{
    tesk::testing::windowApplication();
    // scrollBarPalette receives no dark flag, so it has to tell the two themes apart by the
    // palette alone.
    EXPECT_EQ(tesk::theme::scrollBarPalette(tesk::theme::buildPalette(false)).color(QPalette::Button).name(),
              QStringLiteral("#bec6d0"));
    const QPalette dark = tesk::theme::scrollBarPalette(tesk::theme::buildPalette(true));
    EXPECT_EQ(dark.color(QPalette::Button).name(), QStringLiteral("#70747c"));
    EXPECT_EQ(dark.color(QPalette::Window).name(), QStringLiteral("#242629"));
}

TEST(ThemeDesk, ScreenLayoutsAreWhiteAndPagesSitOnGrey)
{
    tesk::testing::windowApplication();
    // Only the Page layout depends on the theme. The screen layouts stay white even in a dark
    // window.
    const struct {
        bool dark;
        const char* layout;
        const char* desk;
    } cases[] = {{false, "Page", "#aaaeb4"}, {true, "Page", "#1b1d20"}, {false, "Horizontal", "#ffffff"},
                 {true, "Vertical", "#ffffff"}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::theme::scoreAreaPalette(tesk::theme::buildPalette(c.dark), c.dark, QLatin1String(c.layout))
                      .color(QPalette::Window)
                      .name(),
                  QLatin1String(c.desk))
            << c.layout;
    // The track list starts from the table palette and gets a grey highlight in place of the blue
    // #386995 of the general palette.
    const QPalette lightTable = tesk::theme::tablePalette(tesk::theme::buildPalette(false), false);
    EXPECT_EQ(tesk::theme::trackListPalette(lightTable, tesk::theme::buildPalette(false)).color(QPalette::Highlight).name(),
              QStringLiteral("#d8dce0"));
    const QPalette darkTable = tesk::theme::tablePalette(tesk::theme::buildPalette(true), true);
    EXPECT_EQ(tesk::theme::trackListPalette(darkTable, tesk::theme::buildPalette(true)).color(QPalette::Highlight).name(),
              QStringLiteral("#52555a"));
}

TEST(ThemeApplication, TheSameThemeTwiceDoesNotSetTheStyleSheetAgainAndAnEmptyTemplateReusesTheStoredOne)
{
    QApplication& application = tesk::testing::windowApplication();
    QComboBox combo;
    // This first call must bring the template, because the later ones pass an empty one and rely
    // on what was stored here.
    tesk::theme::applyToApplication(nullptr, tesk::theme::buildPalette(false), tesk::ui::baseStyleSheet());
    const QString first = application.styleSheet();
    tesk::theme::applyToApplication(nullptr, tesk::theme::buildPalette(false), QString());
    EXPECT_EQ(application.styleSheet(), first);
    // The combo box existed before the theme was applied, so widgets already created must take the
    // new palette too.
    EXPECT_EQ(combo.palette().color(QPalette::Window).name(), QStringLiteral("#f0f1f3"));
    tesk::theme::applyToApplication(nullptr, tesk::theme::buildPalette(true), QString());
    EXPECT_TRUE(application.styleSheet().startsWith(QStringLiteral("QMenuBar { background: #2b2d30;")));
    tesk::theme::applyToApplication(nullptr, tesk::theme::buildPalette(false), QString());
}

TEST(SystemScheme, AThemeChangeReportsOnlyAChangedDarkness)
{
    QApplication& application = tesk::testing::windowApplication();
    bool systemDark = false;
    QList<bool> reported;
    tesk::theme::SystemSchemeWatcher watcher([&] { return systemDark; }, [&](bool dark) { reported << dark; });
    application.installEventFilter(&watcher);
    QEvent change(QEvent::ThemeChange);
    // Still light, as at the start, so nothing is reported. Of the two dark events that follow,
    // only the first is a change, which leaves a single true in the list.
    QCoreApplication::sendEvent(&application, &change);
    systemDark = true;
    QCoreApplication::sendEvent(&application, &change);
    QCoreApplication::sendEvent(&application, &change);
    application.removeEventFilter(&watcher);
    EXPECT_EQ(reported, QList<bool>{true});
}

// A handler that throws must not leave the event filter: its message is shown and later changes still arrive.
TEST(SystemScheme, AFailingHandlerIsShownAndTheWatcherGoesOn)
{
    QApplication& application = tesk::testing::windowApplication();
    bool systemDark = false;
    bool askFails = false;
    QList<bool> reported;
    QStringList shown;
    tesk::theme::SystemSchemeWatcher watcher(
        [&] {
            if (askFails)
                throw std::runtime_error("the palette cannot be read");
            return systemDark;
        },
        [&](bool dark) {
            reported << dark;
            if (dark)
                throw std::runtime_error("the dark theme cannot be applied");
        });
    // Set before the filter is installed, so that even the first failure has somewhere to go.
    watcher.failed = [&](const QString& message) { shown << message; };
    application.installEventFilter(&watcher);
    QEvent change(QEvent::ThemeChange);
    systemDark = true;
    QCoreApplication::sendEvent(&application, &change);
    // The question itself now fails: its message is shown, and the handler is not called because
    // no darkness is known.
    askFails = true;
    QCoreApplication::sendEvent(&application, &change);
    askFails = false;
    systemDark = false;
    // Reported as a change only because the watcher had kept the dark state although its handler
    // threw. Had it gone back to light, this event would look like no change and the list would
    // end at true.
    QCoreApplication::sendEvent(&application, &change);
    application.removeEventFilter(&watcher);
    EXPECT_EQ(shown, (QStringList{"the dark theme cannot be applied", "the palette cannot be read"}));
    EXPECT_EQ(reported, (QList<bool>{true, false}));
}

}
