// A caller's progress for the link tests: keeps the values the link
// reports as a progress bar would show them (a repeat of the value shown
// is no change), and asks the link to stop once told to (at once, or when
// a given value is reported).
#pragma once

#include "linkprogress.h"

#include <vector>

class RecordedProgress : public LinkProgress {
public:
    void report(int percent) override
    {
        if (values.empty() || values.back() != percent)
            values.push_back(percent);
        if (percent == stopAt_)
            stop_ = true;
    }
    bool stopRequested() override { return stop_; }

    // Stops from now on, or once the link reports this value.
    void stop() { stop_ = true; }
    void stopAt(int percent) { stopAt_ = percent; }

    int highest() const
    {
        int most = -1;
        for (const int value : values)
            most = value > most ? value : most;
        return most;
    }

    std::vector<int> values;

private:
    bool stop_ = false;
    int stopAt_ = -1;
};
