/*
 * Turns SIGTERM, SIGINT and SIGHUP into a byte on a self-pipe that an event loop can watch.
 * CatchTerminationSignals creates the pipe and installs the handler. TerminationSignalFd hands out
 * the read end, and DrainTerminationSignals empties it and reports whether anything came.
 */
#include "ui/qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace ordilan::qt {
namespace {

constexpr int kCaughtSignals[] = {SIGTERM, SIGINT, SIGHUP};

int pipe_read = -1;
int pipe_write = -1;
// Counts every delivery and is never reset by draining, so any signal after the first in a run
// takes the default action.
std::atomic<int> signals_seen{0};

void OnTerminationSignal(int signal_number) {
  // A second request while the first is being served: the user means it.
  if (signals_seen.fetch_add(1) > 0) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  // write may change errno in whatever code the signal interrupted, so it is restored afterwards.
  const int saved_errno = errno;
  const char byte = 1;
  (void)!::write(pipe_write, &byte, 1);
  errno = saved_errno;
}

}  // namespace

void CatchTerminationSignals() {
  if (pipe_read >= 0) return;
  int ends[2];
  // A nonblocking pipe keeps the handler from blocking on a full pipe. O_CLOEXEC keeps the ends
  // out of started programs. On failure nothing is installed and the fd stays -1.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  pipe_read = ends[0];
  pipe_write = ends[1];
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : kCaughtSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

int TerminationSignalFd() { return pipe_read; }

bool DrainTerminationSignals() {
  if (pipe_read < 0) return false;
  bool any = false;
  char bytes[16];
  while (::read(pipe_read, bytes, sizeof bytes) > 0) any = true;
  return any;
}

}  // namespace ordilan::qt
