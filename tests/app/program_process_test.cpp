// The program itself, started as a user or a script starts it: help and version without any display, and capture
// runs that end on their own with the right exit code and leave the user's settings and recent scores alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "formats/gp/song_codec.h"
#include "tests/common/child_program.h"
#include "tests/formats/gp/codec_song_builder.h"

namespace {

// The defaults describe a failed run, so a result that was never filled in cannot pass for a
// success.
struct Finished {
    bool inTime = false;
    int exitCode = -1;
    bool exitedNormally = false;
    QString out;
    QString error;
    qint64 milliseconds = 0;
};

// Runs the program built beside the tests with its own home folders.
class Program : public ::testing::Test {
protected:
    // New for each test and deleted afterwards, so settings written by one run do not reach
    // another test.
    QTemporaryDir home;

    QString program() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/tesk-rivare"); }

    // Where the program keeps its settings under this home: the configuration folder named after it.
    QString settingsFile() const
    {
        // Has to agree with XDG_CONFIG_HOME in environment(), which points to the config folder
        // under this home.
        return home.filePath(QStringLiteral("config/Tesk Rivare/TeskRivare.ini"));
    }

    // Starts from the environment of the tests, so that the program still finds its libraries, and
    // replaces what decides about displays and home folders.
    QProcessEnvironment environment(bool display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three have to go: any one left over from the developer's desktop could give the
        // program a display in a test that is about having none.
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(variable));
        // The offscreen platform of Qt draws into memory, so a run with a display needs no screen
        // or window system.
        if (display)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Sends settings, data and cache into the temporary home, which keeps the real files of
        // whoever runs the tests out of reach.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        return environment;
    }

    // Starts the program and waits for it for at most limitMs. Callers check inTime first, because
    // the exit code and output mean little for a run that did not end by itself.
    Finished run(const QStringList& arguments, bool display, int limitMs)
    {
        // An EXPECT rather than an ASSERT, since the fatal form can be used only in functions that
        // return void.
        EXPECT_TRUE(QFileInfo(program()).isExecutable()) << program().toStdString();
        QElapsedTimer clock;
        clock.start();
        const tesk::testing::ChildRun process =
            tesk::testing::runChildProgram(program(), arguments, limitMs, {environment(display).toStringList()});
        Finished result;
        result.milliseconds = clock.elapsed();
        result.inTime = process.inTime;
        result.exitCode = process.exitCode;
        result.exitedNormally = process.exitedNormally;
        result.out = QString::fromLocal8Bit(process.out);
        result.error = QString::fromLocal8Bit(process.error);
        return result;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.filePath(name);
        // Creates the parent folders too, which the settings file needs because it lies two
        // folders deep.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray validScore()
    {
        // The second argument gives the score three tracks, numbered 0 to 2; the tests that ask
        // for track 1 and track 99 rely on this.
        return tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(4 * 3 * 4, 3));
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty. Compared with the settings from
        // userSettings(), that counts as a difference, so a deleted file is noticed too.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Settings a user has: a saved view and recent scores.
    QByteArray userSettings()
    {
        // Returned so that a test can compare the file byte for byte after a run; even a
        // reordering of the same keys would then fail.
        const QByteArray bytes = "[View]\nMultitrack=true\n\n[Playback]\nMetronome=true\n\n[Files]\n"
                                 "RecentScores=/home/someone/song.gp5\n";
        write(QStringLiteral("config/Tesk Rivare/TeskRivare.ini"), bytes);
        return bytes;
    }
};

TEST_F(Program, HelpAndVersionAnswerWithoutAnyDisplay)
{
    // One row per expected piece of text, which is why --help is run twice.
    const struct {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"--help", "[score]"},
        {"--help", "--capture <path>"},
        {"--help-all", "--capture <path>"},
        {"--version", "Tesk Rivare 1.4.25"},
    };
    for (const auto& c : cases) {
        const Finished finished = run({QLatin1String(c.argument)}, false, 20000);
        ASSERT_TRUE(finished.inTime) << c.argument;
        EXPECT_TRUE(finished.exitedNormally) << c.argument << ": " << finished.error.toStdString();
        EXPECT_EQ(finished.exitCode, 0) << c.argument << ": " << finished.error.toStdString();
        EXPECT_TRUE(finished.out.contains(QLatin1String(c.expected))) << c.argument << ": " << finished.out.toStdString();
    }
}

// The message must open the error output, with the usage somewhere after it. Standard output stays
// empty, so a script that reads it does not take the complaint for a result.
TEST_F(Program, AMistakenCommandLineWithoutAnyDisplaySaysWhatIsWrongWithTheUsage)
{
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--frobnicate"}, "Unknown option 'frobnicate'."},
        {{"--track", "two", "song.gp5"}, "--track needs a track number from 0 (the first track), not \"two\"."},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        const Finished finished = run(c.arguments, false, 20000);
        ASSERT_TRUE(finished.inTime) << name;
        EXPECT_TRUE(finished.exitedNormally) << name << ": " << finished.error.toStdString();
        EXPECT_EQ(finished.exitCode, 1) << name;
        EXPECT_TRUE(finished.error.startsWith(QLatin1String(c.says))) << name << ": " << finished.error.toStdString();
        EXPECT_TRUE(finished.error.contains(QStringLiteral("[options] [score]"))) << name;
        EXPECT_TRUE(finished.out.isEmpty()) << name << ": " << finished.out.toStdString();
    }
}

TEST_F(Program, ARightCommandLineWithoutAnyDisplaySaysWhatItNeedsInsteadOfAborting)
{
    const QString score = write(QStringLiteral("song.gp5"), validScore());
    // The second command line also asks for a track that the score lacks. The answer is still
    // about the display, so that check comes before the one on the track.
    for (const QStringList& arguments : {QStringList{score}, QStringList{"--track", "99", "--capture",
                                                                          home.filePath("shot.png"), score}}) {
        const std::string name = arguments.join(' ').toStdString();
        const Finished finished = run(arguments, false, 20000);
        ASSERT_TRUE(finished.inTime) << name;
        EXPECT_TRUE(finished.exitedNormally) << name << ": " << finished.error.toStdString();
        EXPECT_EQ(finished.exitCode, 1) << name;
        EXPECT_TRUE(finished.error.contains(QLatin1String("needs a display"))) << name << ": "
                                                                                << finished.error.toStdString();
        // The message has to name the setting that lets the program run without a screen, not just
        // state the problem.
        EXPECT_TRUE(finished.error.contains(QLatin1String("QT_QPA_PLATFORM=offscreen"))) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("shot.png"))));
}

TEST_F(Program, ACaptureOfATrackTheScoreDoesNotHaveSaysSoAndEndsWithOne)
{
    const QString score = write(QStringLiteral("trio.gp5"), validScore());
    const QString picture = home.filePath(QStringLiteral("shot.png"));
    // Has a display, unlike the test above, so the run gets as far as comparing the track number
    // with the score.
    const Finished finished = run({QStringLiteral("--capture"), picture, QStringLiteral("--track"), QStringLiteral("99"), score},
                                  true, 30000);
    ASSERT_TRUE(finished.inTime);
    EXPECT_EQ(finished.exitCode, 1) << finished.error.toStdString();
    EXPECT_TRUE(finished.error.contains(QStringLiteral("There is no track 99: the score has 3 tracks, numbered 0 to 2.")))
        << finished.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(picture));
}

TEST_F(Program, ACaptureOfAScoreThatCannotBeShownEndsSoonWithAnErrorAndLeavesTheSettingsAlone)
{
    // Written before the runs, so that there are recent scores and a stored view that a capture
    // could disturb.
    const QByteArray settings = userSettings();
    // Three ways to fail: no file at all, a good score refused for its file name ending, and a
    // score cut off after 300 bytes.
    const struct {
        const char* name;
        QString path;
        const char* says;
    } cases[] = {
        {"missing file", home.filePath(QStringLiteral("missing.gp5")), "\"missing.gp5\" could not be opened."},
        {"valid score renamed .txt", write(QStringLiteral("renamed.txt"), validScore()),
         "Open a Rivare Pro 3, 4, 5, 6, 7 or 8 score."},
        {"damaged score", write(QStringLiteral("damaged.gp5"), validScore().left(300)),
         "\"damaged.gp5\" could not be opened. The file may be damaged or not a score."},
    };
    for (const auto& c : cases) {
        const QString picture = home.filePath(QStringLiteral("shot.png"));
        const Finished finished = run({QStringLiteral("--capture"), picture, c.path}, true, 10000);
        // A capture that waited for someone to close an error message would run into this limit.
        ASSERT_TRUE(finished.inTime) << c.name << " still running after 10 s";
        EXPECT_TRUE(finished.exitedNormally) << c.name;
        EXPECT_EQ(finished.exitCode, 1) << c.name << ": " << finished.error.toStdString();
        EXPECT_TRUE(finished.error.contains(QLatin1String(c.says))) << c.name << ": " << finished.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(picture)) << c.name;
        EXPECT_EQ(read(settingsFile()), settings) << c.name;
    }
}

TEST_F(Program, ACaptureOfAValidScoreSavesThePictureAndLeavesTheSettingsAlone)
{
    const QByteArray settings = userSettings();
    const QString score = write(QStringLiteral("trio.gp5"), validScore());
    const QString picture = home.filePath(QStringLiteral("shot.png"));
    const Finished finished = run({QStringLiteral("--capture"), picture, QStringLiteral("--track"), QStringLiteral("1"), score},
                                  true, 30000);
    ASSERT_TRUE(finished.inTime);
    EXPECT_EQ(finished.exitCode, 0) << finished.error.toStdString();
    // Loading the picture shows that it is complete enough to decode, which the mere existence of
    // the file would not.
    const QImage shot(picture);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 400);
    EXPECT_EQ(read(settingsFile()), settings) << "no recent score added, no view stored";
}

TEST_F(Program, ACaptureThatCannotWriteItsPictureSaysWhyAndEndsWithOne)
{
    // The folder is deliberately not created, so the picture has nowhere to go.
    const QString picture = home.filePath(QStringLiteral("no-such-folder/shot.png"));
    // No score is given: a capture does not need one, and the run still has to get as far as
    // writing the picture.
    const Finished finished = run({QStringLiteral("--capture"), picture}, true, 30000);
    ASSERT_TRUE(finished.inTime);
    EXPECT_EQ(finished.exitCode, 1);
    EXPECT_TRUE(finished.error.contains(QStringLiteral("cannot write the picture"))) << finished.error.toStdString();
}

}
