// Events per second over about the last stretch of time: the stream's
// pictures, the live results.
#pragma once

#include <QElapsedTimer>

#include <deque>

class RateMeter {
public:
    explicit RateMeter(qint64 spanMs);

    // One event, now.
    void note();
    void clear();
    // Two events at least, at different times: a rate to show.
    bool hasRate() const;
    double perSecond() const;

private:
    qint64 spanNs_;
    QElapsedTimer clock_;
    std::deque<qint64> times_;  // ns on clock_ of the recent events
};
