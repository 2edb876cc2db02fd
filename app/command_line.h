#pragma once
// The program's command line: a score to open, the dark theme, the preferences on start-up and the capture mode.
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace tesk {

struct CommandLine {
    bool preferences = false;
    bool dark = false;
    bool capture = false;
    QString capturePath;
    QString track = QStringLiteral("0");
    QStringList scores;  // only the first is opened
};

// Adds help, version and the program's options, in their order, long names only.
void configureParser(QCommandLineParser& parser);

// The options of a parser that has processed or parsed the arguments.
CommandLine commandLineFrom(const QCommandLineParser& parser);

// The track of "track": a decimal int, anything else 0.
int trackIndexFrom(const QString& text);

}
