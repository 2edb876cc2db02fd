// The program's entry: the application object, the command line, and the start-up of the main window.
#include <QCommandLineParser>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "app/application.h"
#include "app/command_line.h"
#include "app/crash_diagnostics.h"
#include "app/previous_crash_dialog.h"
#include "app/startup.h"
#include "model/document_memory.h"
#include "online/update_checker.h"
#include "view/score_text.h"
#include "window/interface/startup_window.h"

int main(int argc, char** argv)
{
    {
        // Help, version and a mistaken command line need no window system, so they are answered before the
        // application object opens one.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const bool displaySet = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                                !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                                !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
        std::optional<tesk::EarlyAnswer> answer = tesk::answerBeforeWindow(arguments);
        if (!answer)
            answer = tesk::answerWithoutDisplay(arguments, displaySet);
        if (answer) {
            std::fputs(answer->text.toLocal8Bit().constData(), answer->toStandardError ? stderr : stdout);
            return answer->exitCode;
        }
    }
    tesk::setUpDocumentMemory();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    TeskApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tesk Rivare"));
    QGuiApplication::setApplicationDisplayName(QLatin1String(tesk::appInfo::name));
    QCoreApplication::setApplicationVersion(QLatin1String(tesk::appInfo::version));
    QApplication::setStyle(QStringLiteral("Fusion"));
    tesk::fonts::installSubstitutions();

    tesk::crashDiagnostics::install();
    const tesk::startup::PreviousCrash previous = tesk::crashDiagnostics::collectPreviousCrash();

    QCommandLineParser parser;
    tesk::configureParser(parser);
    parser.process(application);
    const tesk::CommandLine options = tesk::commandLineFrom(parser);

    // A capture opens no box: without the handler the message goes to standard error.
    if (!options.capture)
        application.fileOpenFailed = [](const QString& message) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Score error"), message, QMessageBox::Ok,
                            QApplication::activeWindow());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };

    tesk::startup::Services services;
    // The one update checker of the run lives as long as the window, whose runner shows its dialogs.
    QPointer<UpdateChecker> updates;
    services.makeWindow = [&updates](const QString& settingsPath) -> std::unique_ptr<tesk::startup::Window> {
        auto window = std::make_unique<StartupWindow>(settingsPath);
        MainWindow& main = window->window;
        updates = new UpdateChecker(&main, settingsPath);
        updates->runDialog = [&main](QDialog& dialog) { return main.modalRunner.run(dialog); };
        return window;
    };
    services.checkForUpdates = [&updates](bool interactive, QWidget* parent) {
        if (updates)
            updates->check(interactive, parent);
    };
    services.showPreviousCrash = [](const tesk::startup::PreviousCrash& crash, QWidget* parent) {
        tesk::crashDiagnostics::showPreviousCrashDialog(crash, parent);
    };
    return tesk::startup::run(options, previous, application.fileOpenHandler, application.pendingFiles,
                              std::move(services));
}
