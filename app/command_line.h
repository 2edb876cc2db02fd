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

// Whether "track" names a track at all: a decimal number from 0.
bool validTrackText(const QString& text);

// What start-up says of the scores named after the first, which are not opened: only one score opens at a time.
// Empty when at most one is named.
QString ignoredScoresText(const QStringList& scores);

// What a track asked for on the command line says when the score has no such track; empty when it has.
QString missingTrackText(int track, int trackCount);

// What "help" and "version" print, or what is wrong with the command line, and the exit code.
struct EarlyAnswer {
    QString text;
    int exitCode = 0;
    bool toStandardError = false;  // an error, printed where errors go
};

inline constexpr int exitCommandLineError = 1;

// The answer to "help" or "version" among the raw arguments (the program's path first), or the error of an
// option the program does not know, a missing value or a track that is no number, with the usage: given before
// any window system is opened, so that all of them work without a display. The window system's own options
// ("-platform", "-style", ...) pass. Nothing when the program is to start.
std::optional<EarlyAnswer> answerBeforeWindow(const QStringList& arguments);

// What a command line that is right says when there is nowhere to open a window: no display, no Wayland
// compositor, and no window system named in QT_QPA_PLATFORM or with "-platform". Nothing when one is there.
// Without it the window system ends the program with an abort that tells a user nothing of what to do.
std::optional<EarlyAnswer> answerWithoutDisplay(const QStringList& arguments, bool displaySet);

}
