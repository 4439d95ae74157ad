/*
 * Checks before Qt starts whether a window system answers, by connecting to the Wayland socket or
 * the X server's Unix or TCP socket and closing again; DisplayProblem picks what to probe from
 * QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY. While the constructor builds QApplication,
 * held_messages points at its local list: the handler stores Qt's messages there and turns a fatal
 * one into one line and exit code kNoDisplayExitCode. Afterwards the messages are printed only in
 * display mode.
 */
#include "ui/qt/application_host.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace ordilan::qt {
namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kFirstX11Port = 6000;

// Owns one descriptor and closes it on scope exit, so each probe connection is dropped as soon as
// its function returns; copying is deleted so only one owner closes it.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // A filesystem path counts its closing zero, an abstract name exactly its leading zero and
  // characters: "/tmp/.X11-unix/X0" (17 characters) gives the header plus 18 either way.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                  path.size() + (abstract ? 0 : 1));
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return false;
  return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// A TCP connection within the time-out (a remote display behind ssh forwarding, for example).
bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* each = found; each != nullptr && !connected; each = each->ai_next) {
    // Non-blocking, so connect returns EINPROGRESS and poll bounds the wait to kConnectTimeoutMs
    // for each address tried.
    Socket socket(::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                           each->ai_protocol));
    if (socket.fd() < 0) continue;
    if (::connect(socket.fd(), each->ai_addr, each->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait{socket.fd(), POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      // A writable socket alone does not mean success; SO_ERROR holds the outcome of the connect.
      connected = ::poll(&wait, 1, kConnectTimeoutMs) == 1 &&
                  ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// DISPLAY is "[host]:number[.screen]".
bool X11Reachable(std::string_view display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string host(display.substr(0, colon));
  std::string_view number_text = display.substr(colon + 1);
  number_text = number_text.substr(0, number_text.find('.'));
  if (number_text.empty()) return false;
  int number = 0;
  for (char c : number_text) {
    if (c < '0' || c > '9' || number > 100000) return false;
    number = number * 10 + (c - '0');
  }
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The local X socket is tried as a file, then under the same name in the abstract namespace.
    return ConnectUnix(path, false) || ConnectUnix(path, true);
  }
  // A remote display n listens on TCP port 6000 + n: "host:2" tries 6002.
  return ConnectTcp(host, kFirstX11Port + number);
}

bool WaylandReachable(bool explicitly_chosen) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string socket_name = name != nullptr ? name : "";
  if (socket_name.empty()) {
    // Without WAYLAND_DISPLAY, Wayland is probed only when the platform names it, under the
    // default name.
    if (!explicitly_chosen) return false;
    socket_name = "wayland-0";
  }
  if (socket_name.front() == '/') return ConnectUnix(socket_name, false);
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_dir == nullptr || *runtime_dir == '\0') return false;
  return ConnectUnix(std::string(runtime_dir) + "/" + socket_name, false);
}

// Messages Qt gives while it starts: kept back, and shown only when the start succeeds.
std::vector<std::string>* held_messages = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::string reason = message.toStdString();
    // The first message Qt held back becomes the reason shown in place of the fatal one.
    if (held_messages != nullptr && !held_messages->empty()) reason = held_messages->front();
    std::fprintf(stderr, "ordilan: cannot open the display: %s\n", reason.c_str());
    std::fflush(stderr);
    // _Exit ends at once, without destructors or exit handlers, before Qt can abort.
    std::_Exit(kNoDisplayExitCode);
  }
  if (held_messages != nullptr) held_messages->push_back(message.toStdString());
}

}  // namespace

std::string DisplayProblem() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const std::string_view platform = chosen != nullptr ? chosen : "";
  const bool wants_wayland = platform.starts_with("wayland");
  const bool wants_x11 = platform.starts_with("xcb");
  if (!platform.empty() && !wants_wayland && !wants_x11) return {};
  // With no platform chosen, Wayland is tried first and X only when it fails.
  if (!wants_x11 && WaylandReachable(wants_wayland)) return {};
  if (wants_wayland) return "the Wayland display cannot be reached";
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    return "no window system: DISPLAY is not set and no Wayland display is running";
  }
  if (!X11Reachable(display))
    return "the X display \"" + std::string(display) + "\" cannot be reached";
  return {};
}

ApplicationHost::ApplicationHost(int& argc, char** argv, Mode mode) {
  // Set before QApplication reads it; a platform the user chose is left alone.
  if (mode == Mode::kHeadless && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  std::vector<std::string> messages;
  held_messages = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
  application_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  held_messages = nullptr;
  // Windows nobody sees need no start-up notes; the batch mode's standard error is for failures.
  if (mode == Mode::kDisplay) {
    for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  }
}

// Defined here, where QApplication is a complete type, since unique_ptr must see it to delete it.
ApplicationHost::~ApplicationHost() = default;

}  // namespace ordilan::qt
