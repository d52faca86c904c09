#pragma once
// The browser's frame loop: the page calls back once per animation frame instead of main()
// looping. Only the browser build has it (main.cpp's window mode).
//
// Implements:
//  - one call of `frame` per animation frame, with the seconds since the last frame the page
//    showed; `frame` answers false to end the loop;
//  - a hidden page (another tab, a locked phone) passes no game time: no frame runs while it is
//    hidden, and the first frame after it shows again counts from then, not from the last one;
//  - main() does not return while the loop runs: its objects stay alive for the frames.
// Leaves out: a frame rate of its own (the browser paces the animation frames).

#include <functional>

namespace td::web {

// [Limit: seconds >= 0] Never returns in the browser.
void RunMainLoop(std::function<bool(float seconds)> frame);

}  // namespace td::web
