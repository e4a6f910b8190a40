#include "interrupt.hpp"

#include <string>

#include "atomic_file.hpp"

namespace qzclp {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onInterrupt(int signal) {
  if (g_signal != 0) {
    // Asked twice: stop now, as the default action would, without leaving
    // the temporary files behind.
    removeTemporaryFilesNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_signal = signal;
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interruptSignal() { return g_signal; }

Interrupted::Interrupted(int sig)
    : std::runtime_error(std::string("interrupted by ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT")),
      signal(sig) {}

void stopIfInterrupted() {
  if (g_signal != 0) throw Interrupted(g_signal);
}

}  // namespace qzclp
