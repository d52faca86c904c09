#include "platform/web/MainLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <utility>

// clang-format off
EM_JS(void, td_web_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

namespace td::web {

namespace {

using Clock = std::chrono::steady_clock;

struct Loop {
  std::function<bool(float)> frame;
  Clock::time_point last = Clock::now();
  bool hidden = false;
  bool shown = false;  // a first frame has been drawn
};


bool PageHidden() {
  EmscriptenVisibilityChangeEvent state{};
  return emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
  Loop& loop = *static_cast<Loop*>(data);
  loop.hidden = event->hidden;
  // The time spent hidden is not the game's: the next frame counts from the moment it shows.
  if (!loop.hidden) loop.last = Clock::now();
  return EM_FALSE;
}

void Step(void* data) {
  Loop& loop = *static_cast<Loop*>(data);
  // Some browsers keep a hidden page's animation frames running, more slowly.
  if (loop.hidden || PageHidden()) {
    loop.hidden = true;
    loop.last = Clock::now();
    return;
  }
  const auto now = Clock::now();
  const float seconds = std::chrono::duration<float>(now - loop.last).count();
  loop.last = now;
  const bool more = loop.frame(seconds);
  if (!loop.shown) {
    loop.shown = true;
    td_web_first_frame();
  }
  if (!more) {
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    delete &loop;
  }
}

}  // namespace

void RunMainLoop(std::function<bool(float)> frame) {
  auto* loop = new Loop{std::move(frame)};
  loop->hidden = PageHidden();
  emscripten_set_visibilitychange_callback(loop, EM_FALSE, &OnVisibilityChange);
  // 0 frames a second: the browser's animation frames; true: main() stops here for good.
  emscripten_set_main_loop_arg(&Step, loop, 0, true);
}

}  // namespace td::web
