/*
 * Limits the memory one thread may take while reading a file, with an allowance that grows with
 * the file's size. The latest budget constructed on the thread is the current one, which the free
 * functions consult; with none in force they let everything pass.
 */
#include "model/reading_budget.h"

#include "model/json_blocks.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tesk {

namespace {

thread_local ReadingBudget* currentReading = nullptr;

}

std::int64_t readingBudgetFor(std::int64_t fileBytes)
{
    // The largest file size whose allowance still fits in 64 bits; a negative size gets just the
    // floor.
    const std::int64_t most = (std::numeric_limits<std::int64_t>::max() - readingBudgetFloor) / readingBudgetPerFileByte;
    return readingBudgetFloor + std::clamp<std::int64_t>(fileBytes, 0, most) * readingBudgetPerFileByte;
}

ReadingBudget::ReadingBudget(std::int64_t fileBytes)
    : start_(json::threadBlockBytes())
    , limit_(readingBudgetFor(fileBytes))
    , outer_(currentReading)
{
    currentReading = this;
}

ReadingBudget::ReadingBudget(ReadingLimit limit)
    : start_(json::threadBlockBytes())
    , limit_(limit.bytes)
    , outer_(currentReading)
{
    currentReading = this;
}

ReadingBudget::~ReadingBudget()
{
    // Budgets nest, so they must end in reverse order, on the thread that began them.
    currentReading = outer_;
}

void ReadingBudget::check() const
{
    const std::int64_t taken = limit_ - bytesLeft();
    // Recorded before the test, so the peak includes an amount that is refused.
    mostTaken_ = std::max(mostTaken_, taken);
    if (taken > limit_)
        refuseReading();
}

std::int64_t ReadingBudget::bytesLeft() const
{
    // Negative once the limit is passed.
    return limit_ - (json::threadBlockBytes() - start_ + others_);
}

void checkReadingBudget()
{
    if (currentReading != nullptr)
        currentReading->check();
}

void countReadingBytes(std::int64_t bytes)
{
    if (currentReading != nullptr)
        currentReading->count(bytes);
}

std::int64_t readingBytesLeft()
{
    return currentReading != nullptr ? currentReading->bytesLeft() : std::numeric_limits<std::int64_t>::max();
}

void refuseReading()
{
    throw std::runtime_error(readingBudgetRefusal);
}

std::int64_t copyBlockBytes(const Json& value)
{
    const std::int64_t before = json::threadBlockBytes();
    // The copy must live until the difference is taken.
    const Json copy(value);
    return json::threadBlockBytes() - before;
}

}
