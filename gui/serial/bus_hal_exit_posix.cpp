// Signals that end the program give the port back first.
#include "bus_hal_exit.h"

#include <signal.h>

static const int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static struct sigaction gPreviousActions[NSIG];

// Faults raised by the kernel at an instruction come back as soon as the
// handler returns; every other signal is raised again.
static bool isFault(int sig, const siginfo_t* info)
{
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
}

static void releaseAndPassOn(int sig, siginfo_t* info, void*)
{
    bus_hal_release();
    sigaction(sig, &gPreviousActions[sig], nullptr);
    if (!isFault(sig, info))
        raise(sig);
}

void bus_hal_release_on_exit()
{
    struct sigaction action = {};
    action.sa_sigaction = releaseAndPassOn;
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
