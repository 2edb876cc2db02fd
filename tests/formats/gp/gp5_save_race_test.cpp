// Two saves of one opened score at once, in two windows of one program and in two programs: the later save is
// refused as changed on disk and the file holds the score of the earlier one. A save killed before its rename
// leaves files that the next save clears, and a lock that does not hold that save.
#include "formats/gp/gp5_save.h"

#include "formats/gp/gp5_encoder.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_lock.h"
#include "formats/gp/save_test_scores.h"
#include "tests/common/child_program.h"
#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

Json scoreTitled(const std::string& title)
{
    SaveScoreBuilder builder;
    builder.song()["title"] = title;
    builder.bars(2).beat(0, 0, 0, {{1, 0}, {2, 1}}).beat(0, 1, 0, {{6, 3}});
    return builder.build();
}

// What one save says: "" when it saved, else its refusal.
std::string outcome(const std::function<void()>& save)
{
    try {
        save();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

class Gp5SaveRace : public testing::ScratchFolder {
public:
    // The score on disk as a window opened it: our encoder's bytes with one more byte, so that an unedited save
    // would write them again.
    Json openScore(const QString& name) const
    {
        writeFile(name, encode(scoreTitled("As opened")) + QByteArray("!"));
        return readFile(path(name));
    }

    // The same opened score with a new title, as a window edits it.
    static Json retitled(Json document, const std::string& title)
    {
        document["song"]["title"] = title;
        return document;
    }

    std::string titleOnDisk(const QString& name) const { return readFile(path(name))["song"]["title"]; }

    // The second running editor, saving the document over name and stopping before its rename.
    std::unique_ptr<tesk::testing::ChildConversation> peerSaving(const Json& document, const QString& name,
                                                                  bool backUp = false) const
    {
        writeFile("peer-document.json", QByteArray::fromStdString(document.dump()));
        const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath()
            + QStringLiteral("/save_peer");
        QStringList arguments{path(name), path("peer-document.json")};
        if (backUp)
            arguments << QStringLiteral("backup");
        auto peer = std::make_unique<tesk::testing::ChildConversation>(program, arguments);
        EXPECT_TRUE(peer->started()) << peer->error.toStdString();
        return peer;
    }
};

// One latch that either of two things opens: the second save waits for the lock, or it ended without waiting.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    void release()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [this] { return open; });
    }
};

TEST_F(Gp5SaveRace, OfTwoWindowsSavingOneFileTheLaterIsRefusedAndTheFileHoldsTheEarlier)
{
    const Json opened = openScore("score.gp5");
    const Json first = retitled(opened, "Saved by the first window");
    const Json second = retitled(opened, "Saved by the second window");

    // The second window saves while the first is between its last check and its rename, the worst moment.
    Latch secondWaitsOrEnded;
    bool secondWaited = false;
    std::future<std::string> secondSave;
    SaveHooks firstHooks;
    firstHooks.beforeReplace = [&] {
        secondSave = std::async(std::launch::async, [&] {
            SaveHooks secondHooks;
            secondHooks.lockBusy = [&] {
                secondWaited = true;
                secondWaitsOrEnded.release();
            };
            std::string said = outcome([&] { saveFile(second, path("score.gp5"), path("score.gp5"), nullptr, false, secondHooks); });
            secondWaitsOrEnded.release();
            return said;
        });
        secondWaitsOrEnded.wait();
    };
    EXPECT_EQ(outcome([&] { saveFile(first, path("score.gp5"), path("score.gp5"), nullptr, false, firstHooks); }), "");
    ASSERT_TRUE(secondSave.valid());
    EXPECT_EQ(secondSave.get(), "The destination changed on disk. Reopen it or use Save As.");
    EXPECT_TRUE(secondWaited) << "the second save waited for the first to end";
    EXPECT_EQ(titleOnDisk("score.gp5"), "Saved by the first window");
    EXPECT_EQ(entries(), QStringList{"score.gp5"}) << "no temporary file, no lock";
}

TEST_F(Gp5SaveRace, OfTwoProgramsSavingOneFileTheLaterIsRefusedAndTheFileHoldsTheEarlier)
{
    const Json opened = openScore("score.gp5");
    const auto peer = peerSaving(retitled(opened, "Saved by the other program"), "score.gp5");
    ASSERT_EQ(peer->readLine(), QByteArray("checked")) << "the other program holds the file between check and rename";

    bool released = false;
    SaveHooks hooks;
    hooks.lockBusy = [&] { released = peer->send("rename now"); };
    const std::string said = outcome([&] {
        saveFile(retitled(opened, "Saved by this program"), path("score.gp5"), path("score.gp5"), nullptr, false, hooks);
    });
    EXPECT_TRUE(released) << "this save waited for the other program's lock";
    if (!released)
        peer->send("rename now");
    EXPECT_EQ(said, "The destination changed on disk. Reopen it or use Save As.");
    EXPECT_EQ(peer->readLine(), QByteArray("saved"));
    EXPECT_EQ(peer->finish(), 0);
    EXPECT_EQ(titleOnDisk("score.gp5"), "Saved by the other program");
    EXPECT_EQ(entries(), QStringList({"peer-document.json", "score.gp5"}));
}

TEST_F(Gp5SaveRace, ASaveKilledBeforeItsRenameLeavesNothingTheNextSaveKeepsAndDoesNotHoldIt)
{
    const Json opened = openScore("score.gp5");
    const QByteArray asOpened = contents("score.gp5");
    const auto peer = peerSaving(retitled(opened, "Never saved"), "score.gp5", true);
    ASSERT_EQ(peer->readLine(), QByteArray("checked"));
    peer->kill();
    // What the killed save left: its unfinished score, the copy meant for the ".bak" and its lock.
    const QStringList left = entries();
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^score\\.gp5\\.saving-[A-Za-z0-9]{6}$"))).size(), 1) << left.join(' ').toStdString();
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^score\\.gp5\\.bak\\.saving-[A-Za-z0-9]{6}$"))).size(), 1);
    EXPECT_TRUE(left.contains(QStringLiteral("score.gp5.lock")));

    EXPECT_EQ(outcome([&] {
                  saveFile(retitled(opened, "Saved after the crash"), path("score.gp5"), path("score.gp5"), nullptr, true);
              }),
              "");
    EXPECT_EQ(titleOnDisk("score.gp5"), "Saved after the crash");
    EXPECT_EQ(contents("score.gp5.bak"), asOpened);
    EXPECT_EQ(entries(), QStringList({"peer-document.json", "score.gp5", "score.gp5.bak"}));
}

// The opened score's file is gone and a save of it waits behind another save: a file that someone made under its
// name meanwhile is theirs and is not written over, while a file that went meanwhile is no loss.
TEST_F(Gp5SaveRace, AFileMadeUnderAGoneScoresNameDuringItsSaveIsKeptAndOneThatWentIsNoLoss)
{
    struct Case {
        const char* name;
        bool goneBefore;                 // the file is gone when the save starts
        void (*meanwhile)(Gp5SaveRace&); // done while the save waits for the lock
        const char* outcome;
        const char* onDisk;              // the title of the file afterwards
    };
    const Case cases[] = {
        {"a file made where the deleted score was", true,
         [](Gp5SaveRace& t) { t.writeFile("score.gp5", encode(scoreTitled("Somebody else's"))); },
         "The destination changed on disk. Reopen it or use Save As.", "Somebody else's"},
        {"the score deleted while it saves", false, [](Gp5SaveRace& t) { QFile::remove(t.path("score.gp5")); }, "",
         "Edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json opened = openScore("score.gp5");
        if (c.goneBefore)
            QFile::remove(path("score.gp5"));
        std::optional<SaveLock> otherSave;
        otherSave.emplace(path("score.gp5"), std::function<void()>());
        ASSERT_TRUE(otherSave->held());
        bool waited = false;
        SaveHooks hooks;
        hooks.lockBusy = [&] {
            waited = true;
            c.meanwhile(*this);
            otherSave.reset();
        };
        EXPECT_EQ(outcome([&] {
                      saveFile(retitled(opened, "Edited"), path("score.gp5"), path("score.gp5"), nullptr, false, hooks);
                  }),
                  c.outcome);
        EXPECT_TRUE(waited);
        EXPECT_EQ(titleOnDisk("score.gp5"), c.onDisk);
        EXPECT_EQ(entries(), QStringList{"score.gp5"}) << "no temporary file, no lock";
    }
}

}
}
