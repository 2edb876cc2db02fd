#pragma once
// How much memory reading one score may take: a fixed floor, which every everyday score stays far below,
// plus a bounded multiple of its file's size, above what real scores of that size need. A file that makes
// the reader build more (one bar reused by hundreds of master bars, counts at the format's limits) is
// refused long before it could take the machine's memory.
#include "model/json.h"

#include <cstdint>

namespace tesk {

inline constexpr std::int64_t readingBudgetFloor = std::int64_t(256) << 20;
// Real scores build documents of up to about 200 bytes per byte of their file (a version 4 file of dense
// notes); the multiple leaves room above that for files too large for the floor alone.
inline constexpr std::int64_t readingBudgetPerFileByte = 128;

inline constexpr const char* readingBudgetRefusal = "This score needs more memory than its file size allows.";

std::int64_t readingBudgetFor(std::int64_t fileBytes);

// A budget of exactly so many bytes, whatever the file's size: for checking how a reader behaves at the edge.
struct ReadingLimit {
    std::int64_t bytes;
};

// While it lives, the document blocks its thread takes count against the budget of a file of fileBytes.
// Readings on one thread may nest (a save reads back what it wrote); each counts from its own start.
class ReadingBudget {
public:
    explicit ReadingBudget(std::int64_t fileBytes);
    explicit ReadingBudget(ReadingLimit limit);
    ~ReadingBudget();
    ReadingBudget(const ReadingBudget&) = delete;
    ReadingBudget& operator=(const ReadingBudget&) = delete;

    // Throws std::runtime_error with readingBudgetRefusal once the reading has taken more than its budget.
    void check() const;
    // Counts memory the reading takes outside the document's blocks (records compiled as it reads).
    void count(std::int64_t bytes) { others_ += bytes; }
    // What the reading may still take before check() refuses it; below zero once it has taken more.
    std::int64_t bytesLeft() const;
    // The most the reading had taken at any check so far: a reading under a budget of that many bytes passes
    // every check up to here.
    std::int64_t mostTaken() const { return mostTaken_; }

private:
    std::int64_t start_;
    std::int64_t others_ = 0;
    mutable std::int64_t mostTaken_ = 0;
    std::int64_t limit_;
    ReadingBudget* outer_;
};

// The check of the reading in progress on this thread, if there is one; readers call it for every beat
// and bar they build.
void checkReadingBudget();

// Counts bytes the reading in progress on this thread takes outside the document's blocks, if there is one.
void countReadingBytes(std::int64_t bytes);

// What the reading in progress on this thread may still take before its check refuses it; without one, more than
// any reading could take. A reader that can tell early, from what the file holds, that what it is about to build
// takes more than this refuses at once with refuseReading() rather than build it first.
std::int64_t readingBytesLeft();
[[noreturn]] void refuseReading();

// The document blocks a copy of the value takes (what it shares with the value, strings and key lists, is not
// counted): the least each record takes that a reader builds from such a copy and only adds to.
std::int64_t copyBlockBytes(const Json& value);

}
