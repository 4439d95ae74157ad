#pragma once
// A forked child process for tests between real processes. The child runs `body` and ends with
// its result as exit code; parent and child take turns through two pipes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace ordilan::fwf::testing {

// A child process and two pipes: the child says "ready" once, the parent says "go" once.
class Child {
 public:
  pid_t pid() const { return pid_; }
  explicit Child(const std::function<int(Child&)>& body) {
    if (pipe(to_parent_) != 0 || pipe(to_child_) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(to_parent_[0]);
      close(to_child_[1]);
      _exit(body(*this));
    }
    close(to_parent_[1]);
    close(to_child_[0]);
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    close(to_parent_[0]);
    close(to_child_[1]);
  }

  // In the child.
  void Ready() { (void)!write(to_parent_[1], "r", 1); }
  void AwaitGo() {
    char byte;
    (void)!read(to_child_[0], &byte, 1);
  }
  // In the parent.
  bool AwaitReady() {
    char byte;
    return read(to_parent_[0], &byte, 1) == 1;
  }
  void Go() { (void)!write(to_child_[1], "g", 1); }
  bool Running() {
    int status = 0;
    if (waited_ || waitpid(pid_, &status, WNOHANG) == 0) return !waited_;
    waited_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  int Wait() {
    if (waited_) return exit_code_;
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
  }

 private:
  int exit_code_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  int to_parent_[2];
  int to_child_[2];
};

}  // namespace ordilan::fwf::testing
