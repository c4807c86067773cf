#include "ratemeter.h"

RateMeter::RateMeter(qint64 spanMs) : spanNs_(spanMs * 1000000)
{
    clock_.start();
}

// The oldest events go once the rest still span the time, so the rate
// follows a change within about that long.
void RateMeter::note()
{
    const qint64 now = clock_.nsecsElapsed();
    times_.push_back(now);
    while (times_.size() > 2 && now - times_.front() > spanNs_)
        times_.pop_front();
}

void RateMeter::clear()
{
    times_.clear();
}

bool RateMeter::hasRate() const
{
    return times_.size() >= 2 && times_.back() > times_.front();
}

double RateMeter::perSecond() const
{
    if (!hasRate())
        return 0;
    return 1e9 * static_cast<double>(times_.size() - 1) / static_cast<double>(times_.back() - times_.front());
}
