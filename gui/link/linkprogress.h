// How a link operation that runs without a progress dialog (in the
// window's camera worker thread) reports how far it has come and learns
// that the user wants it stopped.
//
// The hook belongs to the calling thread: a LinkProgressScope installs one
// for the duration of an operation. The link consults it only where it has
// no dialog; a caller that passes its own dialog (lumeye) sees the link
// behave exactly as before.
//
// Where the link looks: every reply it waits for (a stop ends the wait at
// once and the transfer fails), the LUT transfer's block boundaries (a stop
// ends the transfer cleanly with 'x', as the dialog's button does), and the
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
