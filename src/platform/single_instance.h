#pragma once
// Reaching the window of another running copy of the program.
//
// A running copy serves a user-only local socket while its window is shown, one per process,
// named after its process id, in the user's runtime folder. Another launch connects to it to
// learn that the copy shows a window and to ask it to restore, show and raise that window.
// Only the socket's owner can connect; the server also checks the peer's user.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>

class QLocalServer;
class QLocalSocket;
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

// Serves this process's raise socket while `window` is visible (a minimised window counts as
// visible). A child of the window: it ends with it and its socket goes with it.
class WindowRaiseServer : public QObject {
  Q_OBJECT
 public:
  explicit WindowRaiseServer(QWindow* window);
  ~WindowRaiseServer() override;

  bool is_listening() const;
  std::filesystem::path socket_path() const { return path_; }

 Q_SIGNALS:
  // The window was restored or shown and raised on request.
  void raised();

 private:
  void set_listening(bool on);
  void accept_pending();
  void read_request(QLocalSocket* socket);

  QPointer<QWindow> window_;
  QLocalServer* server_ = nullptr;
  std::filesystem::path path_;
};

// Brings `window` forward: restored when minimised, shown otherwise, then raised and
// activated.
void bring_window_forward(QWindow* window);

}  // namespace kw::platform
