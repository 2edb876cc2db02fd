#include "window/commands/refresh_batch.h"

#include <utility>

namespace tesk::availability {

RefreshBatch::RefreshBatch(std::function<void()> refresh)
    : refresh_(std::move(refresh))
{
}

void RefreshBatch::request(bool waitForStep)
{
    if (holds_ > 0 || waitForStep) {
        pending_ = true;
        return;
    }
    now();
}

void RefreshBatch::now()
{
    pending_ = false;
    refresh_();
}

void RefreshBatch::flush()
{
    if (pending_)
        now();
}

RefreshBatch::Hold::Hold(RefreshBatch& batch)
    : batch_(batch)
{
    ++batch_.holds_;
}

RefreshBatch::Hold::~Hold()
{
    if (--batch_.holds_ > 0 || !batch_.pending_)
        return;
    // A destructor has nowhere to send a failure: the refresh it runs reports its own.
    try {
        batch_.flush();
    } catch (...) {
    }
}

}
