#pragma once
// The presentation around the run, as the level designers lay it out: the level progress bar,
// the feedback on gates and losses, the run's cues and the coins that fly at the results.
// All of it watches or listens and never reaches back: nothing here changes a count, a timing
// or a stored key, so a headless run prints the same with or without it.

namespace td {

class World;

namespace content {

// After the crowd, the track and the menus: it finds them by their paths. Adds "/Feedback"
// (sounds, gate feedback, loss bursts, cues), "/GateChange" (the change rising from the
// crowd), and two canvases, "/Hud" with the progress bar and "/Effects" with the coin sprites.
void BuildPresentation(World& world);

}  // namespace content
}  // namespace td
