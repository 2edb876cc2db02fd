/*
 * Checks how the command line becomes settings, which command lines are answered before a window
 * exists, and how file-open events reach their handler. Parsing tests go through the parse()
 * helper, while those for early answers hand the whole argument list, program name included, to
 * answerBeforeWindow(). Most tests are tables whose rows print a name or their input on failure.
 * The routing tests keep the handler and the pending list as local variables, so each starts with
 * an empty queue.
 */
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QFileOpenEvent>

#include <stdexcept>

#include "app/application.h"
#include "app/command_line.h"

namespace {

// The parser takes the first argument for the program's name, so one is put in front.
// QCommandLineParser::parse() reports a mistake through its result, where process() would end the
// test program.
tesk::CommandLine parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    tesk::configureParser(parser);
    EXPECT_TRUE(parser.parse(QStringList{QStringLiteral("tesk-rivare")} + arguments)) << parser.errorText().toStdString();
    return tesk::commandLineFrom(parser);
}

TEST(CommandLine, DefaultsWithoutArguments)
{
    const tesk::CommandLine options = parse({});
    EXPECT_FALSE(options.preferences);
    EXPECT_FALSE(options.dark);
    EXPECT_FALSE(options.capture);
    // The track is kept as text here; trackIndexFrom() is what turns it into a number.
    EXPECT_EQ(options.track, QStringLiteral("0"));
    EXPECT_TRUE(options.scores.isEmpty());
}

TEST(CommandLine, EveryOptionAndEveryScoreIsRead)
{
    const tesk::CommandLine options = parse({"--dark", "--preferences", "--capture", "shot.png", "--track", "2",
                                             "first.gp5", "second.gp5"});
    EXPECT_TRUE(options.dark);
    EXPECT_TRUE(options.preferences);
    EXPECT_TRUE(options.capture);
    EXPECT_EQ(options.capturePath, QStringLiteral("shot.png"));
    EXPECT_EQ(options.track, QStringLiteral("2"));
    EXPECT_EQ(options.scores, (QStringList{"first.gp5", "second.gp5"}));
}

// "--track 0" gives the same text as the default, so trackGiven alone tells a request for the
// first track from no request.
TEST(CommandLine, TheTrackCountsAsGivenOnlyWhenItIsOnTheLine)
{
    EXPECT_FALSE(parse({}).trackGiven);
    EXPECT_TRUE(parse({"--track", "0"}).trackGiven);
}

TEST(CommandLine, HelpAndVersionAreAnsweredBeforeAnyWindow)
{
    const auto help = tesk::answerBeforeWindow({"tesk-rivare", "--help"});
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->exitCode, 0);
    EXPECT_TRUE(help->text.contains(QStringLiteral("[options] [score]"))) << help->text.toStdString();
    EXPECT_TRUE(help->text.contains(QStringLiteral("--capture <path>")));

    // The "-platform" row shows that a window system option and its value are passed over and do
    // not hide the "--version" after them. Rows without an answer are those where the program goes
    // on to start.
    const struct {
        const char* name;
        QStringList arguments;
        bool answered;
    } cases[] = {
        {"version", {"tesk-rivare", "--version"}, true},
        {"after a window system option", {"tesk-rivare", "-platform", "xcb", "--version"}, true},
        {"a score", {"tesk-rivare", "song.gp5"}, false},
        {"capture", {"tesk-rivare", "--capture", "shot.png"}, false},
    };
    for (const auto& c : cases) {
        const auto answer = tesk::answerBeforeWindow(c.arguments);
        EXPECT_EQ(answer.has_value(), c.answered) << c.name;
        if (answer) {
            // Only the version rows get this far, so the text is compared whole, line end
            // included.
            EXPECT_EQ(answer->text, QStringLiteral("Tesk Rivare 1.4.25\n")) << c.name;
        }
    }
}

// A refused line gives exit code 1 and a text for standard error: the message, an empty line, then
// the usage. The table also holds lines that must pass: window system options with a separate
// value, with a value after "=", or with none, and a score name starting with a dash, which "--"
// keeps from being read as an option.
TEST(CommandLine, AMistakenCommandLineIsAnsweredWithTheErrorAndTheUsageBeforeAnyWindow)
{
    const struct {
        const char* name;
        QStringList arguments;
        const char* says;  // empty: the program starts
    } cases[] = {
        {"unknown option", {"tesk-rivare", "--frobnicate", "song.gp5"}, "Unknown option 'frobnicate'."},
        {"capture without its picture", {"tesk-rivare", "--capture"}, "Missing value after '--capture'."},
        {"track that is a word", {"tesk-rivare", "--track", "two", "song.gp5"},
         "--track needs a track number from 0 (the first track), not \"two\"."},
        {"track below the first", {"tesk-rivare", "--track=-1"},
         "--track needs a track number from 0 (the first track), not \"-1\"."},
        {"window system options with values", {"tesk-rivare", "-platform", "offscreen", "--style", "Fusion", "--dark"}, ""},
        {"window system options alone", {"tesk-rivare", "-reverse", "-stylesheet=a.qss", "--track", "2", "a.gp5"}, ""},
        {"a score whose name starts with a dash", {"tesk-rivare", "--", "-odd.gp5"}, ""},
    };
    for (const auto& c : cases) {
        const auto answer = tesk::answerBeforeWindow(c.arguments);
        // A row without a message expects no answer, so it must leave the loop before the checks
        // that read one.
        if (*c.says == '\0') {
            EXPECT_FALSE(answer.has_value()) << c.name << ": " << (answer ? answer->text.toStdString() : "");
            continue;
        }
        // ASSERT ends the test here, because the following lines dereference the answer.
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(answer->exitCode, 1) << c.name;
        EXPECT_TRUE(answer->toStandardError) << c.name;
        EXPECT_TRUE(answer->text.startsWith(QLatin1String(c.says) + QStringLiteral("\n\n"))) << answer->text.toStdString();
        EXPECT_TRUE(answer->text.contains(QStringLiteral("[options] [score]"))) << c.name;
    }
}

// Tracks count from 0, so with 3 tracks number 2 is the last valid one and yields an empty text. A
// score with one track has its own wording, without a range.
TEST(CommandLine, ATrackTheScoreDoesNotHaveIsNamedWithTheTracksItHas)
{
    const struct {
        int track;
        int count;
        const char* text;
    } cases[] = {
        {99, 3, "There is no track 99: the score has 3 tracks, numbered 0 to 2."},
        {1, 1, "There is no track 1: the score has 1 track, numbered 0."},
        {2, 3, ""},
        {0, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::missingTrackText(c.track, c.count), QLatin1String(c.text)) << c.track << " of " << c.count;
}

// The first score is the one opened and the rest are listed. At most three are named and the
// others counted: of six scores five are left over, giving three names and "2 more". One leftover
// takes "was", several take "were".
TEST(CommandLine, ScoresAfterTheFirstAreNamedAsNotOpened)
{
    const struct {
        QStringList scores;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"a.gp5"}, ""},
        {{"a.gp5", "b.gp4"},
         "\"b.gp4\" was not opened: Tesk Rivare opens one score at a time, the first named on the command line "
         "(\"a.gp5\")."},
        {{"a.gp5", "b.gp4", "tabs/c.gpx"},
         "\"b.gp4\" and \"tabs/c.gpx\" were not opened: Tesk Rivare opens one score at a time, the first named on the "
         "command line (\"a.gp5\")."},
        {{"a.gp5", "b.gp5", "c.gp5", "d.gp5"},
         "\"b.gp5\", \"c.gp5\" and \"d.gp5\" were not opened: Tesk Rivare opens one score at a time, the first named "
         "on the command line (\"a.gp5\")."},
        {{"a.gp5", "b.gp5", "c.gp5", "d.gp5", "e.gp5", "f.gp5"},
         "\"b.gp5\", \"c.gp5\", \"d.gp5\" and 2 more were not opened: Tesk Rivare opens one score at a time, the "
         "first named on the command line (\"a.gp5\")."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::ignoredScoresText(c.scores), QLatin1String(c.text)) << c.scores.join(' ').toStdString();
}

// "-d" must fail to parse and not pass as a short form of "--dark".
TEST(CommandLine, OptionsHaveNoShortNames)
{
    QCommandLineParser parser;
    tesk::configureParser(parser);
    EXPECT_FALSE(parser.parse({"tesk-rivare", "-d"}));
}

// Text that is no decimal int falls back to 0, including 99999999999, which does not fit an int,
// and "0x1". A negative number comes through unchanged: this function does not check the range,
// and "--track=-1" is refused by answerBeforeWindow().
TEST(CommandLine, TrackTextsThatAreNotAnIntGiveTrackZero)
{
    const struct {
        const char* text;
        int track;
    } cases[] = {{"0", 0}, {"5", 5}, {"-1", -1}, {"two", 0}, {"", 0}, {"99999999999", 0}, {"0x1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::trackIndexFrom(QLatin1String(c.text)), c.track) << c.text;
}

// With an empty handler the paths are queued in the order they arrive.
TEST(FileOpenRouting, PathsWaitUntilAHandlerExistsThenGoStraightToIt)
{
    QList<QString> pending;
    std::function<void(const QString&)> handler;
    tesk::routeFileOpen(QStringLiteral("a.gp5"), handler, pending);
    tesk::routeFileOpen(QStringLiteral("b.gp5"), handler, pending);
    EXPECT_EQ(pending, (QList<QString>{"a.gp5", "b.gp5"}));

    QStringList opened;
    handler = [&](const QString& path) { opened << path; };
    tesk::routeFileOpen(QStringLiteral("c.gp5"), handler, pending);
    EXPECT_EQ(opened, QStringList{"c.gp5"});
    // Routing a new path does not empty the queue: the two earlier paths stay until other code
    // takes them out.
    EXPECT_EQ(pending.size(), 2);
}

// The exception must not leave handleFileOpenEvent(): its text goes to the message callback, the
// event still counts as handled, and the path is not queued for another try.
TEST(FileOpenRouting, AFailingHandlerIsShownAndLeavesTheEventHandled)
{
    QList<QString> pending;
    QStringList shown;
    const std::function<void(const QString&)> handler = [](const QString& path) {
        throw std::runtime_error("Could not open score: " + path.toStdString());
    };
    QFileOpenEvent open(QStringLiteral("/scores/missing.gp5"));
    EXPECT_TRUE(tesk::handleFileOpenEvent(open, handler, pending, [&](const QString& message) { shown << message; }));
    EXPECT_EQ(shown, QStringList{"Could not open score: /scores/missing.gp5"});
    EXPECT_TRUE(pending.isEmpty());

    // An event of another type is reported as not handled.
    QEvent other(QEvent::User);
    EXPECT_FALSE(tesk::handleFileOpenEvent(other, handler, pending, {}));
}

}
