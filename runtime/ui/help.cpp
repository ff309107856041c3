/*
 * Keeps the program's help file path behind a mutex so any thread can set or read it, and builds
 * the screen's help request: the window id, the action, the current file, and a topic from the
 * window definition for Help only.
 */
#include "runtime/ui/help.h"

#include <mutex>
#include <utility>

#include "runtime/ui/window.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {
std::mutex fileMutex;
std::string& file() {
  static std::string path;
  return path;
}
}  // namespace

void setHelpFile(std::string path) {
  std::lock_guard lock(fileMutex);
  file() = std::move(path);
}

std::string helpFile() {
  std::lock_guard lock(fileMutex);
  return file();
}

namespace detail {

screen::Standard helpRequest(Window& window, StandardAction action) {
  screen::Standard request{window.id(), action, helpFile(), {}};
  if (action == StandardAction::Help) request.topic = window.internals().definition.help;
  return request;
}

}  // namespace detail
}  // namespace rt
