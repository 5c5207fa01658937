#pragma once
// Reaching the window of another running copy of the program.
//
// A running copy serves a user-only local socket while its window is shown, one per process,
// named after its process id, in the user's runtime folder. Another launch connects to it to
// learn that the copy shows a window and to ask it to restore, show and raise that window.
// Only the socket's owner can connect; the server also checks the peer's user.

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
class QWindow;

namespace kw::platform {

// What one launch asks of another process's window. Tests install fakes.
class WindowLink {
 public:
  virtual ~WindowLink() = default;
  // True when process `pid` shows a visible top-level window.
  virtual bool has_visible_window(int pid) = 0;
  // Asks process `pid` to restore its window when minimised (else show it) and bring it to
  // the front. False when the request could not be delivered.
  virtual bool bring_to_front(int pid) = 0;
};

// The link through the raise sockets.
WindowLink& system_window_link();

// The link in use: the raise sockets unless a test installed another. Installing returns the
// one installed before (empty for the raise sockets); installing nothing restores them.
WindowLink& window_link();
std::unique_ptr<WindowLink> set_window_link(std::unique_ptr<WindowLink> link);

// The socket through which process `pid` takes raise requests. Empty when the user's runtime
// folder is unknown.
std::filesystem::path raise_socket_path(int pid);

// Removes the raise sockets that processes which no longer run left behind in the user's
// runtime folder (a killed copy cannot remove its own): files named like ours, that are
// sockets owned by this user, whose process has ended (or only waits to be reaped). Links,
// other users' files and the sockets of running processes stay. Returns how many went.
int remove_stale_raise_sockets();

// The request a client sends, one line.
inline constexpr char kRaiseRequest[] = "raise\n";

// How many connections to the raise socket are open at once; a new one closes the oldest.
inline constexpr std::size_t kMaxRaiseConnections = 8;
// How long a connection may stay open without a whole request before it is closed.
inline constexpr int kRaiseIdleMs = 2000;
// How long accepting pauses after the system refused a connection (no file descriptor left,
// no memory); the server itself stays.
inline constexpr int kRaiseAcceptRetryMs = 200;

// Serves this process's raise socket while `window` is visible (a minimised window counts as
// visible). A child of the window: it ends with it and its socket goes with it. Clients cannot
// exhaust it: at most kMaxRaiseConnections stay open, each at most kRaiseIdleMs, and a failed
// accept only pauses accepting.
class WindowRaiseServer : public QObject {
  Q_OBJECT
 public:
  explicit WindowRaiseServer(QWindow* window);
  ~WindowRaiseServer() override;

  bool is_listening() const { return listen_fd_ >= 0; }
  std::filesystem::path socket_path() const { return path_; }
  // Connections accepted and not yet closed.
  std::size_t open_connections() const { return connections_.size(); }

 Q_SIGNALS:
  // The window was restored or shown and raised on request.
  void raised();

 private:
  struct Connection;

  void set_listening(bool on);
  void accept_pending();
  void read_request(Connection* connection);
  void close_connection(Connection* connection);
  void close_idle_connections();

  QPointer<QWindow> window_;
  std::filesystem::path path_;
  int listen_fd_ = -1;
  // The identity of the socket file this server bound, so that only that file is removed.
  std::uint64_t bound_dev_ = 0;
  std::uint64_t bound_ino_ = 0;
  QSocketNotifier* listen_notifier_ = nullptr;
  bool accept_failing_ = false;  // warned once until an accept succeeds again
  QTimer* accept_retry_ = nullptr;
  QTimer* idle_sweep_ = nullptr;
  std::vector<std::unique_ptr<Connection>> connections_;  // oldest first
};

// Brings `window` forward: restored when minimised, shown otherwise, then raised and
// activated.
void bring_window_forward(QWindow* window);

}  // namespace kw::platform
