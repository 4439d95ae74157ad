#pragma once
// Starting Qt for the program. The header needs no Qt, so that the program's entry stays free of
// toolkit types.
//
// Where no window system can be reached, Qt would abort with several lines of plugin talk; the
// program instead asks DisplayProblem first and says so in one line. Should Qt still fail to open
// the display (an X server that refuses the connection), the host prints one line and ends the
// process with exit code 1 instead of aborting.
#include <memory>
#include <string>

class QApplication;

namespace ordilan::qt {

// Why no window system can be reached, in a few words; empty when one can, or when the platform
// chosen in QT_QPA_PLATFORM needs none (offscreen, minimal, vnc ...).
std::string DisplayProblem();

class ApplicationHost {
 public:
  enum class Mode {
    kDisplay,   // the user's display
    kHeadless,  // no windows shown (the batch mode): the offscreen platform unless one is chosen
  };
  ApplicationHost(int& argc, char** argv, Mode mode);
  ~ApplicationHost();
  ApplicationHost(const ApplicationHost&) = delete;
  ApplicationHost& operator=(const ApplicationHost&) = delete;

 private:
  std::unique_ptr<QApplication> application_;
};

// The exit code when the display cannot be reached.
inline constexpr int kNoDisplayExitCode = 1;

}  // namespace ordilan::qt
