#include "app/command_line.h"

#include <QCommandLineParser>

namespace tesk {

void configureParser(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("preferences")},
                                        QStringLiteral("Open Preferences on startup")));
    parser.addPositionalArgument(QStringLiteral("score"), QStringLiteral("Rivare Pro 3/4/5/6/7/8 score"));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("dark")}, QStringLiteral("Use dark mode")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("capture")},
                                        QStringLiteral("Save a verification screenshot and exit"),
                                        QStringLiteral("path")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("track")},
                                        QStringLiteral("Select zero-based track index"), QStringLiteral("index"),
                                        QStringLiteral("0")));
}

CommandLine commandLineFrom(const QCommandLineParser& parser)
{
    CommandLine options;
    options.preferences = parser.isSet(QStringLiteral("preferences"));
    options.dark = parser.isSet(QStringLiteral("dark"));
    options.capture = parser.isSet(QStringLiteral("capture"));
    options.capturePath = parser.value(QStringLiteral("capture"));
    options.track = parser.value(QStringLiteral("track"));
    options.scores = parser.positionalArguments();
    return options;
}

int trackIndexFrom(const QString& text)
{
    bool ok = false;
    const int index = text.toInt(&ok, 10);
    return ok ? index : 0;
}

}
