// The signals that end a program run the clean-ups first.
#include "exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

// Every signal whose default action ends the process, besides SIGKILL and
// the real-time signals (added in installHandlers).
static const int EXIT_SIGNALS[] = {
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
    SIGPROF, SIGIO,   SIGPWR,    SIGSYS,  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
static struct sigaction gPreviousActions[NSIG];
static ExitCleanup gCleanups[EXIT_CLEANUP_MAX];
static volatile sig_atomic_t gnCleanups = 0;

// Faults raised by the kernel at an instruction come back as soon as the
// handler returns; every other signal is raised again.
static bool isFault(int sig, const siginfo_t* info)
{
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
}

// SIGPIPE (a write to a pipe nobody reads) and SIGXFSZ (a write past the
// file-size limit) that the program's own write raised: that write fails
// with EPIPE or EFBIG, and the program reports it where it made it.  The
// kernel sends them as from the process itself; sent by another process,
// they end the program like any other signal.
static bool raisedByOwnWrite(int sig, const siginfo_t* info)
{
    return (sig == SIGPIPE || sig == SIGXFSZ) && info->si_code == SI_USER && info->si_pid == getpid();
}

static void cleanUpAndPassOn(int sig, siginfo_t* info, void*)
{
    if (raisedByOwnWrite(sig, info))
        return;
    for (int i = 0; i < gnCleanups; ++i)
        gCleanups[i]();
    sigaction(sig, &gPreviousActions[sig], nullptr);
    if (!isFault(sig, info))
        raise(sig);
}

static void handle(int sig, const struct sigaction& action)
{
    struct sigaction previous;
    if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;  // an ignored signal ends nothing
    gPreviousActions[sig] = previous;
    sigaction(sig, &action, nullptr);
}

static void installHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = cleanUpAndPassOn;
    // Restarted calls: a write that raised SIGPIPE still returns its error.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : EXIT_SIGNALS)
        handle(sig, action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        handle(sig, action);
}

void exit_cleanup_add(ExitCleanup cleanup)
{
    if (gnCleanups == 0)
        installHandlers();
    if (gnCleanups < EXIT_CLEANUP_MAX) {
        gCleanups[gnCleanups] = cleanup;
        gnCleanups = gnCleanups + 1;
    }
}
