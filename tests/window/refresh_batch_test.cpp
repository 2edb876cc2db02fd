// The batching of action refreshes: a request outside a command refreshes at once, the requests of one command or
// history step become one refresh at its end, and a request that waits for a step runs when the step asks again.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "window/commands/refresh_batch.h"

namespace {

using tesk::availability::RefreshBatch;

TEST(RefreshBatch, GathersTheRequestsOfACommandIntoOneRefreshAtItsEnd)
{
    struct Case {
        const char* name;
        // Returns only after any Hold inside it has been destroyed, so a refresh made at a
        // command's end is already counted when the row is checked.
        std::function<void(RefreshBatch&)> run;
        int refreshes;
    };
    const Case cases[] = {
        {"a request alone", [](RefreshBatch& batch) { batch.request(false); }, 1},
        {"three requests in one command",
         [](RefreshBatch& batch) {
             const RefreshBatch::Hold command(batch);
             for (int i = 0; i < 3; ++i)
                 batch.request(false);
         },
         1},
        {"a command run by another",
         [](RefreshBatch& batch) {
             // The end of the inner hold must not refresh while the outer one stands; otherwise
             // this row would count two.
             const RefreshBatch::Hold outer(batch);
             batch.request(false);
             {
                 const RefreshBatch::Hold inner(batch);
                 batch.request(false);
             }
             batch.request(false);
         },
         1},
        {"a command that asks for nothing", [](RefreshBatch& batch) { const RefreshBatch::Hold command(batch); }, 0},
        {"requests during a step, then the step's end",
         [](RefreshBatch& batch) {
             // The two requests that pass true only wait. The third passes false and runs one
             // refresh that answers all three.
             batch.request(true);
             batch.request(true);
             batch.request(false);
         },
         1},
        {"a refresh now inside a command answers what waited",
         [](RefreshBatch& batch) {
             const RefreshBatch::Hold command(batch);
             batch.request(false);
             // Refreshes at once and clears the waiting request, so the end of the hold adds no
             // second refresh.
             batch.now();
         },
         1},
        {"a reader inside a command flushes what waited, and only that",
         [](RefreshBatch& batch) {
             const RefreshBatch::Hold command(batch);
             // Nothing waits yet, so this flush does nothing. The second one runs the refresh, and
             // the third and the end of the hold find nothing left.
             batch.flush();
             batch.request(false);
             batch.flush();
             batch.flush();
         },
         1},
    };
    for (const Case& c : cases) {
        int refreshes = 0;
        // Each row has its own batch and counter, so no waiting request carries over.
        RefreshBatch batch([&refreshes] { ++refreshes; });
        c.run(batch);
        EXPECT_EQ(refreshes, c.refreshes) << c.name;
    }
}

TEST(RefreshBatch, ARefreshThatThrowsAtTheEndOfACommandGoesNoFurther)
{
    int refreshes = 0;
    RefreshBatch batch([&refreshes] {
        ++refreshes;
        throw std::runtime_error("no score");
    });
    // The hold ends inside the macro's block, so its destructor runs the refresh there. An
    // exception leaving a destructor normally ends the program, so it has to be stopped inside.
    EXPECT_NO_THROW({
        const RefreshBatch::Hold command(batch);
        batch.request(false);
    });
    // Shows that the refresh was really tried, not skipped.
    EXPECT_EQ(refreshes, 1);
    EXPECT_THROW(batch.request(false), std::runtime_error) << "outside a command the caller hears of it";
}

}
