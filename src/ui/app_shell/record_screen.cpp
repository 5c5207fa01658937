/*
 * Reports the story page's button presses as single lines on standard output, each after checking
 * that the window is still alive.
 */
#include "ui/app_shell/record_screen.h"

#include <cstdio>
#include <string>

namespace kw::ui {
namespace {

// Flushed after every line, so it appears at once even when output goes to a pipe or file.
void write_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void on_reflect(const AppShell& shell) {
  if (!shell.alive()) return;
  write_line("[record] reflect triggered");
}

void on_update_intent(const AppShell& shell) {
  if (!shell.alive()) return;
  write_line("[record] update intent triggered");
}

void on_open_artifact(const AppShell& shell, std::int32_t index) {
  if (!shell.alive()) return;
  write_line("[record] open artifact at index " + std::to_string(index));
}

}  // namespace kw::ui
