#pragma once
// Finding the note a tied note continues without scanning the track: notes are chained by string and pitch in the
// order they are collected, and a chain is walked back only as far as a note could still reach the tie.
#include <algorithm>
#include <vector>

namespace tesk::pianoRoll {

// The latest earlier note of the same string and pitch that starts before a tie and lasts at least up to it.
class TieFinder {
public:
    // Starts over for a track of that many strings, keeping the storage of the last collection.
    void reset(int strings)
    {
        last_.assign(static_cast<std::size_t>(std::clamp(strings, 1, 64)) * 128, -1);
        longest_.assign(last_.size(), 0);
        entries_.clear();
        found_ = -1;
    }

    // A note appended at listIndex, in collection order (bar by bar), ending its bar at barEnd.
    void add(int listIndex, int string, int pitch, long long tick, long long length, long long barEnd)
    {
        const int slot = slotOf(string, pitch);
        if (slot < 0)
            return;
        entries_.push_back({listIndex, last_[static_cast<std::size_t>(slot)], tick, length, barEnd});
        last_[static_cast<std::size_t>(slot)] = static_cast<int>(entries_.size()) - 1;
        longest_[static_cast<std::size_t>(slot)] = std::max(longest_[static_cast<std::size_t>(slot)], length);
    }

    // The list index of the continued note, or -1; remembers it for lengthen.
    int find(int string, int pitch, long long start)
    {
        found_ = -1;
        const int slot = slotOf(string, pitch);
        if (slot < 0)
            return -1;
        const long long longest = longest_[static_cast<std::size_t>(slot)];
        for (int e = last_[static_cast<std::size_t>(slot)]; e >= 0; e = entries_[static_cast<std::size_t>(e)].previous) {
            const Entry& entry = entries_[static_cast<std::size_t>(e)];
            if (entry.tick < start && entry.tick + entry.length >= start) {
                found_ = e;
                return entry.listIndex;
            }
            // Every earlier note of the chain starts before this one's bar ends and lasts at most `longest`.
            if (entry.barEnd + longest <= start)
                break;
        }
        return -1;
    }

    void lengthen(int string, int pitch, long long length)
    {
        if (found_ < 0)
            return;
        entries_[static_cast<std::size_t>(found_)].length = length;
        long long& longest = longest_[static_cast<std::size_t>(slotOf(string, pitch))];
        longest = std::max(longest, length);
    }

private:
    struct Entry {
        int listIndex;
        int previous;
        long long tick;
        long long length;
        long long barEnd;
    };

    int slotOf(int string, int pitch) const
    {
        const int slot = (string - 1) * 128 + pitch;
        if (string < 1 || pitch < 0 || pitch > 127 || slot >= static_cast<int>(last_.size()))
            return -1;
        return slot;
    }

    std::vector<int> last_;
    std::vector<long long> longest_;
    std::vector<Entry> entries_;
    int found_ = -1;
};

}
