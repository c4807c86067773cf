// How a link operation reports how far it has come and learns that the
// user wants it stopped.
//
// A caller hands its LinkProgress to the operations that take one
// (transfer, captureImage, writeLut, readLut): they report to it, and the
// LUT transfers look at stopRequested() between blocks, where a stop ends
// the transfer cleanly with 'x'. lumeye gives its text progress bar this
// way, with Ctrl-C as the stop.
//
// A caller may also install one as its thread's hook for the duration of
// an operation (LinkProgressScope), as the window's camera thread does.
// The link then reports to the hook where the caller gave no progress of
// its own, and looks at the hook's stop in more places: every reply it
// waits for (a stop ends the wait at once and the transfer fails), and the
// pauses of the result polling and of the controllers' opening.
#pragma once

class LinkProgress {
public:
    virtual ~LinkProgress() = default;
    // Percent done, 0..100, of the operation's current step. Called on the
    // link's thread.
    virtual void report(int percent) = 0;
    // True when the operation should stop now. Called on the link's thread,
    // often (about once a millisecond while a reply is awaited).
    virtual bool stopRequested() = 0;
};

// Installs hook as the calling thread's for the lifetime of the scope and
// restores the previous one after.
class LinkProgressScope {
public:
    explicit LinkProgressScope(LinkProgress* hook);
    ~LinkProgressScope();
    LinkProgressScope(const LinkProgressScope&) = delete;
    LinkProgressScope& operator=(const LinkProgressScope&) = delete;

private:
    LinkProgress* previous_;
};

// The calling thread's hook, or null.
LinkProgress* linkProgressHook();
