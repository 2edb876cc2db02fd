#pragma once
// Gathers the action refreshes asked for while one command, key or history step runs into a single refresh at its
// end: each part of an edit (the new score, the cursor, the rhythm marks, the history) asks for one, and every
// refresh recomputes everything.
#include <functional>

namespace tesk::availability {

class RefreshBatch {
public:
    explicit RefreshBatch(std::function<void()> refresh);

    // Refreshes at once, unless a hold is open or `waitForStep` (a history step under way, whose end asks again):
    // then the request waits.
    void request(bool waitForStep);
    // Refreshes at once, which answers a waiting request too.
    void now();
    // A waiting request runs now, for a reader that needs the states as they are.
    void flush();

    // While one lives, requests wait; the last one to end runs the waiting request, once.
    class Hold {
    public:
        explicit Hold(RefreshBatch& batch);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        RefreshBatch& batch_;
    };

private:
    std::function<void()> refresh_;
    int holds_ = 0;
    bool pending_ = false;
};

}
