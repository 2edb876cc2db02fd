#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QFileOpenEvent>

#include <stdexcept>

#include "app/application.h"
#include "app/command_line.h"

namespace {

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
            EXPECT_EQ(answer->text, QStringLiteral("Tesk Rivare 1.4.25\n")) << c.name;
        }
    }
}

TEST(CommandLine, OptionsHaveNoShortNames)
{
    QCommandLineParser parser;
    tesk::configureParser(parser);
    EXPECT_FALSE(parser.parse({"tesk-rivare", "-d"}));
}

TEST(CommandLine, TrackTextsThatAreNotAnIntGiveTrackZero)
{
    const struct {
        const char* text;
        int track;
    } cases[] = {{"0", 0}, {"5", 5}, {"-1", -1}, {"two", 0}, {"", 0}, {"99999999999", 0}, {"0x1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::trackIndexFrom(QLatin1String(c.text)), c.track) << c.text;
}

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
    EXPECT_EQ(pending.size(), 2);
}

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

    QEvent other(QEvent::User);
    EXPECT_FALSE(tesk::handleFileOpenEvent(other, handler, pending, {}));
}

}
