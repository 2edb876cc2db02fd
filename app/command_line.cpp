/*
 * Declares the program's options, reads them into a CommandLine and words the messages about them.
 * answerBeforeWindow works on the raw arguments: it drops the window system's options, parses the
 * rest with the options of configureParser and returns a text with an exit code, or nothing when
 * start-up may go on. commandLineFrom reads a parser that has already run, so both ways share one
 * set of options. The functions return their texts and leave the printing and exiting to the
 * caller.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

#include <algorithm>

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
    // The third argument makes this an option with a value, so "--capture" at the end of the line
    // is a parse error.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("capture")},
                                        QStringLiteral("Save a verification screenshot and exit"),
                                        QStringLiteral("path")));
    // The default makes value() return "0" when the option is absent. Only isSet can tell that
    // from a typed "--track 0", which is why CommandLine also has trackGiven.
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
    // Empty when the option is absent; when it is given more than once, value() returns the last
    // one.
    options.capturePath = parser.value(QStringLiteral("capture"));
    options.track = parser.value(QStringLiteral("track"));
    options.trackGiven = parser.isSet(QStringLiteral("track"));
    options.scores = parser.positionalArguments();
    return options;
}

int trackIndexFrom(const QString& text)
{
    bool ok = false;
    // "12" gives 12, while "abc", "0x10" and a number too large for int fail and give 0. A
    // negative number does parse: "-3" gives -3, which missingTrackText then reports as a track
    // the score lacks.
    const int index = text.toInt(&ok, 10);
    return ok ? index : 0;
}

bool validTrackText(const QString& text)
{
    bool ok = false;
    const int index = text.toInt(&ok, 10);
    // Stricter than trackIndexFrom: "-3" parses but is refused here, and "abc" is refused instead
    // of becoming 0.
    return ok && index >= 0;
}

QString ignoredScoresText(const QStringList& scores)
{
    // The first score is the one that opens, so there is something to tell only from the second
    // on.
    if (scores.size() < 2)
        return {};
    const auto quoted = [](const QString& name) { return QStringLiteral("\"%1\"").arg(name); };
    // A folder's worth of names from a shell pattern would fill the screen: three are named, the rest counted.
    const QStringList ignored = scores.mid(1);
    constexpr qsizetype named = 3;
    QStringList shown;
    for (qsizetype i = 0; i < std::min(named, ignored.size()); ++i)
        shown << quoted(ignored[i]);
    QString list;
    // With five ignored names b to f the list is "b", "c", "d" and 2 more; with exactly three it
    // is "b", "c" and "d", from the next branch. The arg() call binds to the last literal alone,
    // so a "%1" inside a file name is left as it is.
    if (ignored.size() > named)
        list = shown.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(ignored.size() - named);
    else if (ignored.size() > 1)
        list = QStringList(shown.mid(0, shown.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + shown.last();
    else
        list = shown.first();
    // The three texts go into one arg() call, which fills the places in a single pass. Chained
    // calls would also replace a "%2" that happens to stand in a file name.
    return QStringLiteral("%1 %2 not opened: Tesk Rivare opens one score at a time, the first named on the command "
                          "line (%3).")
        .arg(list, ignored.size() > 1 ? QStringLiteral("were") : QStringLiteral("was"), quoted(scores.first()));
}

QString missingTrackText(int track, int trackCount)
{
    if (track >= 0 && track < trackCount)
        return {};
    // Numbers start at 0, so the last one is the count less 1: asking for track 7 of 4 gives
    // "There is no track 7: the score has 4 tracks, numbered 0 to 3."
    const QString tracks = trackCount == 1 ? QStringLiteral("1 track, numbered 0")
                                           : QStringLiteral("%1 tracks, numbered 0 to %2").arg(trackCount).arg(trackCount - 1);
    return QStringLiteral("There is no track %1: the score has %2.").arg(track).arg(tracks);
}

namespace {

// What Qt's application objects take from the command line before the program reads it (one dash or two): the
// options followed by a value, those that stand alone, and those that carry their value after "=".
bool windowSystemOption(const QString& argument, bool& takesValue)
{
    static const QStringList valued{"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                    "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "display", "name",
                                    "visual", "session", "style", "stylesheet"};
    static const QStringList alone{"reverse", "testability", "widgetcount", "qdebug", "qdevel", "nograb", "dograb"};
    static const QStringList withEquals{"style=", "stylesheet=", "qmljsdebugger="};
    if (!argument.startsWith(QLatin1Char('-')))
        return false;
    // Qt accepts these options with one dash or two, so "-platform" and "--platform" both become
    // "platform" before the lists are searched.
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Set only for an argument that starts with a dash; the caller therefore starts it at false.
    takesValue = valued.contains(name);
    if (takesValue || alone.contains(name))
        return true;
    // "-style=fusion" is not the listed name "style", so it gets here with takesValue false and
    // the caller drops this one argument. "-style fusion" matches above and loses two.
    for (const QString& prefix : withEquals)
        if (name.startsWith(prefix))
            return true;
    return false;
}

// Drops Qt's own options, which the program's parser would report as unknown. The program path,
// "-platform", "offscreen", "--dark" and "a" become the path, "--dark" and "a". Index 0 is kept
// whatever it looks like, since the parser expects the program's path there.
QStringList withoutWindowSystemOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // After "--" every argument is a score, whatever it looks like.
        if (i > 0 && arguments[i] == QLatin1String("--")) {
            // The "--" itself is kept, because the parser needs it to read what follows as scores
            // and not as options.
            kept += arguments.mid(i);
            break;
        }
        bool takesValue = false;
        if (i > 0 && windowSystemOption(arguments[i], takesValue)) {
            // Skips the option's value too. If the option is the last argument, the index passes
            // the end and the loop stops.
            if (takesValue)
                ++i;
            continue;
        }
        kept << arguments[i];
    }
    return kept;
}

QString helpText(const QCommandLineParser& parser, const QStringList& arguments)
{
    QString text = parser.helpText();
    // Without an application object the parser cannot know the program's name.
    const QString program = arguments.isEmpty() ? QStringLiteral("tesk-rivare") : arguments.first();
    text.replace(QStringLiteral("<executable_name>"), program);
    return text;
}

EarlyAnswer commandLineError(const QString& message, const QCommandLineParser& parser, const QStringList& arguments)
{
    return EarlyAnswer{message + QStringLiteral("\n\n") + helpText(parser, arguments), exitCommandLineError, true};
}

}

std::optional<EarlyAnswer> answerBeforeWindow(const QStringList& arguments)
{
    QCommandLineParser parser;
    configureParser(parser);
    // parse() reports a mistake through its result, where process() would print it and end the
    // program. The result is held back until help and version have been looked at, so "--help"
    // beside an unknown option still gives the help and exit code 0.
    const bool parsed = parser.parse(withoutWindowSystemOptions(arguments));
    // Help and version answer even beside a mistake, as the parser of a started program would.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return EarlyAnswer{helpText(parser, arguments), 0};
    if (parser.isSet(QStringLiteral("version")))
        return EarlyAnswer{QStringLiteral("%1 %2\n").arg(QLatin1String(appInfo::name), QLatin1String(appInfo::version)), 0};
    // An unknown option or a missing value ends here, before the track is read from a parser that
    // failed.
    if (!parsed)
        return commandLineError(parser.errorText(), parser, arguments);
    // The parser takes any text as the option's value, so the number is tested here: "--track two"
    // and "--track -1" give the error, and an absent option is not tested.
    if (parser.isSet(QStringLiteral("track")) && !validTrackText(parser.value(QStringLiteral("track"))))
        return commandLineError(QStringLiteral("--track needs a track number from 0 (the first track), not \"%1\".")
                                    .arg(parser.value(QStringLiteral("track"))),
                                parser, arguments);
    return std::nullopt;
}

std::optional<EarlyAnswer> answerWithoutDisplay(const QStringList& arguments, bool displaySet)
{
    if (displaySet)
        return std::nullopt;
    // Index 0 is the program's path. The search ends at "--", after which "-platform" would be the
    // name of a score.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        // Naming a platform is enough to go on without a display; whether Qt can load it is not
        // tested here.
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            return std::nullopt;
    }
    return EarlyAnswer{QStringLiteral("Tesk Rivare needs a display to open its window, and none is set (DISPLAY or "
                                      "WAYLAND_DISPLAY). A capture can run without one: set "
                                      "QT_QPA_PLATFORM=offscreen.\n"),
                       exitCommandLineError, true};
}

}
