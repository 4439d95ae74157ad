// Copies from mapped views that survive the file being cut beneath them.
//
// A shared mapping of a file that another program truncates raises SIGBUS on the next touch of a
// page past the new end; no check made beforehand closes that window, because the cut can come
// between the check and the copy. So the copy itself is guarded: the thread marks the bytes it is
// about to copy and a jump point, and a SIGBUS whose address lies in those bytes jumps back and
// the copy reports failure. Every other SIGBUS goes to whatever handler was there before (or ends
// the process as the default does). The mark is per thread, so copies on several threads are
// guarded independently. The common path costs no system call: sigsetjmp does not save the signal
// mask, which stays as it was because the handler runs with SA_NODEFER and an empty mask.
#include "storage/os/view_guard.h"

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "storage/os/file.h"

namespace ordilan::os {
namespace {

struct GuardedCopy {
  std::uintptr_t begin;  // the source's pages: a fault anywhere in them is the copy's
  std::uintptr_t end;
  sigjmp_buf resume;
};

thread_local GuardedCopy* current_copy = nullptr;
struct sigaction previous_action;

void PassOn(int signal, siginfo_t* info, void* context) {
  if (previous_action.sa_flags & SA_SIGINFO) {
    previous_action.sa_sigaction(signal, info, context);
    return;
  }
  if (previous_action.sa_handler == SIG_IGN && info->si_code <= 0) return;  // sent, and ignored
  if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal);
    return;
  }
  // A fault nobody handles: end the process as if this handler had never been installed.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  GuardedCopy* copy = current_copy;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (copy != nullptr && at >= copy->begin && at < copy->end) siglongjmp(copy->resume, 1);
  PassOn(signal, info, context);
}

std::uintptr_t PageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::uintptr_t>(size) : 4096;
}

}  // namespace

bool InstallViewGuard() {
  static const bool installed = [] {
    if (::sigaction(SIGBUS, nullptr, &previous_action) != 0) return false;
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK | SA_RESTART;
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  return installed;
}

bool CopyFromView(void* out, const std::uint8_t* view, std::size_t size) {
  if (size == 0) return true;
  if (!InstallViewGuard()) return false;
  static const std::uintptr_t page = PageSize();
  GuardedCopy copy;
  const auto first = reinterpret_cast<std::uintptr_t>(view);
  copy.begin = first & ~(page - 1);
  copy.end = (first + size + page - 1) & ~(page - 1);
  GuardedCopy* const outer = current_copy;
  current_copy = &copy;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (sigsetjmp(copy.resume, 0) != 0) {
    current_copy = outer;
    return false;
  }
  std::memcpy(out, view, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  current_copy = outer;
  return true;
}

}  // namespace ordilan::os
