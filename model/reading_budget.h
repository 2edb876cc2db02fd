#pragma once
// How much memory reading one score may take: a fixed floor, which every everyday score stays far below,
// plus a bounded multiple of its file's size, above what real scores of that size need. A file that makes
// the reader build more (one bar reused by hundreds of master bars, counts at the format's limits) is
// refused long before it could take the machine's memory.
#include <cstdint>

namespace tesk {

inline constexpr std::int64_t readingBudgetFloor = std::int64_t(256) << 20;
// Real scores build documents of up to about 200 bytes per byte of their file (a version 4 file of dense
// notes); the multiple leaves room above that for files too large for the floor alone.
inline constexpr std::int64_t readingBudgetPerFileByte = 128;

inline constexpr const char* readingBudgetRefusal = "This score needs more memory than its file size allows.";

std::int64_t readingBudgetFor(std::int64_t fileBytes);

// While it lives, the document blocks its thread takes count against the budget of a file of fileBytes.
// Readings on one thread may nest (a save reads back what it wrote); each counts from its own start.
class ReadingBudget {
public:
    explicit ReadingBudget(std::int64_t fileBytes);
    ~ReadingBudget();
    ReadingBudget(const ReadingBudget&) = delete;
    ReadingBudget& operator=(const ReadingBudget&) = delete;

    // Throws std::runtime_error with readingBudgetRefusal once the reading has taken more than its budget.
    void check() const;
    // Counts memory the reading takes outside the document's blocks (records compiled as it reads).
    void count(std::int64_t bytes) { others_ += bytes; }

private:
    std::int64_t start_;
    std::int64_t others_ = 0;
    std::int64_t limit_;
    ReadingBudget* outer_;
};

// The check of the reading in progress on this thread, if there is one; readers call it for every beat
// and bar they build.
void checkReadingBudget();

// Counts bytes the reading in progress on this thread takes outside the document's blocks, if there is one.
void countReadingBytes(std::int64_t bytes);

}
