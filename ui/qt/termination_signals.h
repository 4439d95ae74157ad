#pragma once
// Ending the program cleanly when the session or a user asks with a signal (SIGTERM at logout,
// SIGHUP when the terminal goes, SIGINT from Ctrl+C). Without this the signal's default action
// ends the process at once: the settings of the run are never written and a password copied to the
// clipboard is never cleared.
//
// The handler only writes a byte to a pipe; the runtime watches the pipe from its event loop and
// closes every window as the user would, without asking questions that nobody is there to answer.
// A second signal while that is under way ends the process at once, as the default action would.
namespace ordilan::qt {

// Installs the handlers (once; later calls do nothing). Call it as early as possible: a signal
// that arrives before the runtime watches the pipe waits in the pipe and is handled at its start.
void CatchTerminationSignals();

// The read end of the pipe, or -1 when the handlers are not installed.
int TerminationSignalFd();

// Reads what is waiting in the pipe; true when a signal arrived since the last call.
bool DrainTerminationSignals();

}  // namespace ordilan::qt
