// The program's entry: the application object, the command line, and the start-up of the main window.
#include <QCommandLineParser>

#include "app/application.h"
#include "app/command_line.h"
#include "app/crash_diagnostics.h"
#include "app/previous_crash_dialog.h"
#include "app/startup.h"
#include "model/document_memory.h"
#include "view/score_text.h"
#include "window/main_window.h"

namespace {

// The main window as start-up sees it.
class StartupWindow : public tesk::startup::Window {
public:
    explicit StartupWindow(const QString& settingsPath) : window(settingsPath) {}
    // The window is a member of this object, so the pointer is valid only while this object lives
    // and must not be deleted.
    QWidget* widget() override { return &window; }
    void load(const QString& path, bool rememberFolder) override { window.load(path, rememberFolder); }
    void applyTheme(bool dark) override { window.applyTheme(dark); }
    void selectTrack(int track) override { window.selectTrack(track); }
    // Both tests are needed: a score that is present does not count as ready while loading is
    // still set.
    bool scoreReady() const override { return window.score != nullptr && !window.loading; }
    void setUpdateCheck(std::function<void(bool)> check) override { window.checkForUpdates = std::move(check); }

private:
    MainWindow window;
};

}

int main(int argc, char** argv)
{
    tesk::setUpDocumentMemory();
    // Makes Qt draw its own dialogs in place of the platform's; set before the application object
    // so that it holds from the start.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    TeskApplication application(argc, argv);
    // Name and version have to be set before the crash handlers are installed: the report folder's
    // path is derived from the application's name, and prepare copies the version into the crash
    // record.
    QCoreApplication::setApplicationName(QStringLiteral("Tesk Rivare"));
    QGuiApplication::setApplicationDisplayName(QLatin1String(tesk::appInfo::name));
    QCoreApplication::setApplicationVersion(QLatin1String(tesk::appInfo::version));
    QApplication::setStyle(QStringLiteral("Fusion"));
    tesk::fonts::installSubstitutions();

    tesk::crashDiagnostics::install();
    // Has to follow install, which stores the report folder that this call searches. install
    // leaves the old reason file in place, so it is still there to be collected.
    const tesk::startup::PreviousCrash previous = tesk::crashDiagnostics::collectPreviousCrash();

    QCommandLineParser parser;
    tesk::configureParser(parser);
    // process() ends the program itself for help, version or a mistake. The earlier crash has been
    // collected by then, so its report is written even when no window opens.
    parser.process(application);
    const tesk::CommandLine options = tesk::commandLineFrom(parser);

    tesk::startup::Services services;
    // A factory, so the window is built when start-up calls it and with the settings path it
    // passes, not here.
    services.makeWindow = [](const QString& settingsPath) -> std::unique_ptr<tesk::startup::Window> {
        return std::make_unique<StartupWindow>(settingsPath);
    };
    services.showPreviousCrash = [](const tesk::startup::PreviousCrash& crash, QWidget* parent) {
        tesk::crashDiagnostics::showPreviousCrashDialog(crash, parent);
    };
    return tesk::startup::run(options, previous, application.fileOpenHandler, application.pendingFiles,
                              std::move(services));
}
