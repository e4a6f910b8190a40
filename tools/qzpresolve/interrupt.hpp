// Ctrl-C and SIGTERM for the tool: the first one only asks the run to stop,
// so that CLP ends cleanly, the report of what was done is printed and no
// output file is left half written; a second one ends the process at once
// (after removing the temporary files of outputs in progress).
#pragma once

#include <csignal>
#include <stdexcept>

namespace qzclp {

// Installs the handlers of SIGINT and SIGTERM.
void installInterruptHandlers();

// The signal that asked the run to stop, 0 while none has.
int interruptSignal();

// Thrown where a run notices that it was asked to stop.
struct Interrupted : std::runtime_error {
  explicit Interrupted(int signal);
  int signal;
};

// Throws Interrupted when a signal asked the run to stop.
void stopIfInterrupted();

}  // namespace qzclp
