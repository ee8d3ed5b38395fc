// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the loops see a quit
// at their next look at the events, and a game for several says its goodbye to the others (the
// session's leaving) before the program ends, so nobody waits for a player who is gone.
#include <signal.h>

#include <csignal>
#include <string>

#include "shell/shell.h"

namespace korvat {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) { gStopSignal = sig; }

const char* signalName(int sig) {
    switch (sig) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "?";
    }
}

}  // namespace

void watchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a wait in progress wakes
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int stopSignal() { return int(gStopSignal); }

bool noticeStopSignal(Game& g) {
    const int sig = int(gStopSignal);
    if (sig == 0) return false;
    if (!g.shell.quit) {
        g.shell.quit = true;
        WriteLn(g, std::string("Signal ") + signalName(sig) + ": das Programm endet");
    }
    return true;
}

}  // namespace korvat
