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

ReadingBudget::~ReadingBudget()
{
    currentReading = outer_;
}

void ReadingBudget::check() const
{
    if (json::threadBlockBytes() - start_ + others_ > limit_)
        throw std::runtime_error(readingBudgetRefusal);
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

}
