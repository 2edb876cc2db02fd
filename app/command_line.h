#pragma once
// The program's command line: a score to open, the dark theme, the preferences on start-up and the capture mode.
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace tesk {

struct CommandLine {
    bool preferences = false;
    bool dark = false;
    bool capture = false;
    QString capturePath;
    QString track = QStringLiteral("0");
    bool trackGiven = false;  // "track" was on the command line, not only its default
    QStringList scores;  // only the first is opened
};

// Adds help, version and the program's options, in their order, long names only.
void configureParser(QCommandLineParser& parser);

// The options of a parser that has processed or parsed the arguments.
CommandLine commandLineFrom(const QCommandLineParser& parser);

// The track of "track": a decimal int, anything else 0.
int trackIndexFrom(const QString& text);

// What "help" and "version" print, and the exit code.
struct EarlyAnswer {
    QString text;
    int exitCode = 0;
};

// The answer to "help" or "version" among the raw arguments (the program's path first), given before any
// window system is opened, so that both work without a display; nothing when neither is asked for.
std::optional<EarlyAnswer> answerBeforeWindow(const QStringList& arguments);

}
