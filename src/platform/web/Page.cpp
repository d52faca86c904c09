/*
 * Connects the C++ game with its JavaScript host in both directions. Questions and notices go out
 * through small inline JavaScript functions, while the host calls in through exported C functions
 * that run the callback registered last. Until one is registered, they answer an empty string.
 */
#include "platform/web/Page.h"

#include <emscripten.h>

#include <utility>

namespace {

// Returned by reference, so ExposeDump replaces the same callback that troopdash_dump later runs.
std::function<std::string()>& DumpReport() {
  static std::function<std::string()> report;
  return report;
}

std::function<std::string(const std::string&)>& RectReport() {
  static std::function<std::string(const std::string&)> where;
  return where;
}

}  // namespace

// clang-format off
EM_JS(int, td_web_in_browser, (), {
  return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0;
});

EM_JS(int, td_web_online, (), {
  if (typeof window !== 'undefined') {
    // The events keep the answer; navigator.onLine is the start.
    if (Module.tdOnline === undefined) {
      // Only an explicit false starts as offline; an undefined onLine counts as online.
      Module.tdOnline = navigator.onLine !== false;
      window.addEventListener('online', function() { Module.tdOnline = true; });
      window.addEventListener('offline', function() { Module.tdOnline = false; });
    }
    return Module.tdOnline ? 1 : 0;
  }
  var interfaces = require('os').networkInterfaces();
  for (var name in interfaces) {
    if (interfaces[name].some(function(a) { return !a.internal; })) return 1;
  }
  return 0;
});

EM_JS(void, td_web_game_ended, (), {
  if (Module.onGameEnded) Module.onGameEnded();
});
// clang-format on

// The page hook's way in: a text owned here, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* troopdash_dump() {
  static std::string text;
  text = DumpReport() ? DumpReport()() : std::string();
  return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* troopdash_rect(const char* path) {
  static std::string text;
  // A null path gives the same empty text as an unknown object, and the callback is not run.
  text = RectReport() && path ? RectReport()(path) : std::string();
  return text.c_str();
}

namespace td::web {

bool InBrowser() { return td_web_in_browser() != 0; }
bool IsOnline() { return td_web_online() != 0; }
void ExposeDump(std::function<std::string()> report) { DumpReport() = std::move(report); }
void ExposeRect(std::function<std::string(const std::string&)> where) { RectReport() = std::move(where); }
void GameEnded() { td_web_game_ended(); }

}  // namespace td::web
