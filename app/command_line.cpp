#include "app/command_line.h"

#include <QCommandLineParser>

#include "app/application.h"

namespace tesk {

void configureParser(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("preferences")},
                                        QStringLiteral("Open Preferences on startup")));
    parser.addPositionalArgument(QStringLiteral("score"), QStringLiteral("Rivare Pro 3/4/5/6/7/8 score"),
                                 QStringLiteral("[score]"));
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
    options.trackGiven = parser.isSet(QStringLiteral("track"));
    options.scores = parser.positionalArguments();
    return options;
}

int trackIndexFrom(const QString& text)
{
    bool ok = false;
    const int index = text.toInt(&ok, 10);
    return ok ? index : 0;
}

std::optional<EarlyAnswer> answerBeforeWindow(const QStringList& arguments)
{
    QCommandLineParser parser;
    configureParser(parser);
    // Options of the window system ("-platform", ...) are unknown here; they matter only once a window opens.
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help"))) {
        QString text = parser.helpText();
        // Without an application object the parser cannot know the program's name.
        const QString program = arguments.isEmpty() ? QStringLiteral("tesk-rivare") : arguments.first();
        text.replace(QStringLiteral("<executable_name>"), program);
        return EarlyAnswer{text, 0};
    }
    if (parser.isSet(QStringLiteral("version")))
        return EarlyAnswer{QStringLiteral("%1 %2\n").arg(QLatin1String(appInfo::name), QLatin1String(appInfo::version)), 0};
    return std::nullopt;
}

}
