// A test-only copy of the program's entry: the real entry (run_entry) around scripted bodies, with
// a dialog presenter that answers from a script. Used by the subprocess tests of the entry and
// the fatal-fault path.
//
//   KW_PROBE_SCRIPT   file of body modes, one per line; each run takes the first line (none: ok)
//   KW_PROBE_ANSWERS  file of dialog answers (yes, no, fail), one per dialog (none: no)
//
// Everything the probe reports goes to standard output as lines starting with "PROBE ".

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "app/async_runtime.h"
#include "app/entry.h"
#include "app/gui_application.h"
#include "common/log.h"
#include "decision/fault.h"
#include "decision/panic.h"
#include "platform/dialog.h"

namespace {

void say(const std::string& line) {
  std::string out = "PROBE " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Takes the first line of a script file, writing the rest back.
std::string pop_line(const char* env, const std::string& fallback) {
  const char* path = std::getenv(env);
  if (path == nullptr) return fallback;
  std::ifstream in(path);
  std::string first, rest, line;
  bool have = static_cast<bool>(std::getline(in, first));
  while (std::getline(in, line)) rest += line + "\n";
  in.close();
  if (!have) return fallback;
  std::ofstream(path, std::ios::trunc) << rest;
  return first;
}

class ScriptedPresenter final : public kw::platform::DialogPresenter {
 public:
  kw::platform::DialogAnswer ask_yes_no_warning(const std::string& title,
                                                const std::string& text) override {
    return answer("warning", title, text);
  }
  kw::platform::DialogAnswer show_error(const std::string& title,
                                        const std::string& text) override {
    return answer("error", title, text);
  }

 private:
  kw::platform::DialogAnswer answer(const char* kind, const std::string& title,
                                    const std::string& text) {
    std::string a = pop_line("KW_PROBE_ANSWERS", "no");
    say(std::string("dialog ") + kind + " answer=" + a + " title=" + escape(title) +
        " text=" + escape(text));
    if (a == "yes") return kw::platform::DialogAnswer::Yes;
    if (a == "fail") return kw::platform::DialogAnswer::Failed;
    return std::string(kind) == "error" ? kw::platform::DialogAnswer::Ok
                                        : kw::platform::DialogAnswer::No;
  }
};

std::string site(const kw::decision::SourceLocation& loc) {
  auto l = kw::decision::to_panic_location(loc);
  return l.file + ":" + std::to_string(l.line);
}

struct NotAText {
  int value;
};

std::optional<kw::decision::Fault> body(const std::string& mode) {
  say("body pid=" + std::to_string(::getpid()) + " mode=" + mode);
  if (mode == "ok") return std::nullopt;
  if (mode == "panic") {
    say("site " + site(kw::decision::SourceLocation::current())); kw::decision::panic("vault index went missing");
  }
  if (mode == "panic_any") {
    say("site " + site(kw::decision::SourceLocation::current())); kw::decision::panic_any(NotAText{7});
  }
  if (mode == "throw") throw std::runtime_error("map::at");
  if (mode == "worker_panic") {
    auto* rt = kw::app::AsyncRuntime::current();
    if (rt == nullptr) return kw::decision::make_fault("KW_PROBE_NO_RUNTIME", "no run time");
    say("main_thread " + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    rt->block_on([] { kw::decision::panic("worker lost its socket"); });
  }
  if (mode == "callback_panic") {
    QApplication* app = kw::app::gui_application();
    if (app == nullptr) return kw::decision::make_fault("KW_NATIVE_SHELL_FAILED", "no display");
    QTimer::singleShot(0, kw::decision::guard_callback([] {
                         kw::decision::panic("handler tripped over a missing row");
                       }));
    QApplication::exec();
    say("event loop returned");
    return std::nullopt;
  }
  if (mode == "unlink_self") {
    // The running file goes away, so a new copy cannot be started from it.
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::remove(exe);
    return kw::decision::make_fault("KW_NATIVE_SHELL_FAILED", "probe detail");
  }
  if (mode.starts_with("fault ")) return kw::decision::make_fault(mode.substr(6), "probe detail");
  if (mode.starts_with("report ")) {
    int r = kw::decision::report_fault(kw::decision::make_fault(mode.substr(7), "probe detail"));
    say("reported result=" + std::to_string(r));
    return std::nullopt;
  }
  return kw::decision::make_fault("KW_PROBE_UNKNOWN_MODE", mode);
}

}  // namespace

int main(int argc, char**) {
  kw::platform::set_dialog_presenter(std::make_unique<ScriptedPresenter>());
  std::string mode = pop_line("KW_PROBE_SCRIPT", "ok");
  say("start pid=" + std::to_string(::getpid()) + " argc=" + std::to_string(argc));
  kw::app::EntryOptions options;
  if (mode == "runtime_fail") {
    options.runtime.worker_count = 2;
    options.runtime.start_thread = [](std::function<void()>) -> std::thread {
      throw std::system_error(EAGAIN, std::generic_category(), "thread limit reached");
    };
  }
  if (mode == "double_logging") (void)kw::log::install_global();
  int rc = kw::app::run_entry([&] { return body(mode); }, options);
  say("end pid=" + std::to_string(::getpid()) + " rc=" + std::to_string(rc));
  return rc;
}
