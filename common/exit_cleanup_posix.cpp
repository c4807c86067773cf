// The signals that end a program run the clean-ups first.
#include "exit_cleanup.h"

#include <signal.h>

static const int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static struct sigaction gPreviousActions[NSIG];
static ExitCleanup gCleanups[EXIT_CLEANUP_MAX];
static volatile sig_atomic_t gnCleanups = 0;

// Faults raised by the kernel at an instruction come back as soon as the
// handler returns; every other signal is raised again.
static bool isFault(int sig, const siginfo_t* info)
{
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
}

static void cleanUpAndPassOn(int sig, siginfo_t* info, void*)
{
    for (int i = 0; i < gnCleanups; ++i)
        gCleanups[i]();
    sigaction(sig, &gPreviousActions[sig], nullptr);
    if (!isFault(sig, info))
        raise(sig);
}

static void installHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = cleanUpAndPassOn;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : EXIT_SIGNALS) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // an ignored signal ends nothing
        gPreviousActions[sig] = previous;
        sigaction(sig, &action, nullptr);
    }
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
