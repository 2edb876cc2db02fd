/*
 * Adapts a MainWindow to the start-up interface, so start-up code can drive it through
 * tesk::startup::Window. Calls are forwarded to the window, with guards where something may be
 * absent: no score counts as zero tracks, and a warning without a showWarning handler is dropped.
 */
#pragma once
// The main window as start-up sees it: the few operations of the command line and capture mode.
#include <QString>

#include <functional>

#include "app/startup.h"
#include "model/score.h"
#include "window/main_window.h"

class StartupWindow : public tesk::startup::Window {
public:
    explicit StartupWindow(const QString& settingsPath) : window(settingsPath) {}
    StartupWindow(const QString& settingsPath, const QString& assetsDirectory) : window(settingsPath, assetsDirectory) {}

    QWidget* widget() override { return &window; }
    void load(const QString& path, bool rememberFolder) override { window.load(path, rememberFolder); }
    void applyTheme(bool dark) override { window.applyTheme(dark); }
    void selectTrack(int track) override { window.selectTrack(track); }
    int trackCount() const override { return window.score != nullptr ? int(window.score->tracks.size()) : 0; }
    void warn(const QString& title, const QString& text) override
    {
        if (window.showWarning)
            window.showWarning(title, text);
    }
    // A score alone is not enough: the answer stays false while loading is set.
    bool scoreReady() const override { return window.score != nullptr && !window.loading; }
    void setUpdateCheck(std::function<void(bool)> check) override { window.checkForUpdates = std::move(check); }
    void reportMessagesTo(std::function<void(const QString&, const QString&)> report) override
    {
        window.reportMessagesTo(std::move(report));
    }

    // Held by value, so the pointer from widget() is valid only during this object's lifetime and
    // must not be deleted.
    MainWindow window;
};
