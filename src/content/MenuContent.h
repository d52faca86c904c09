#pragma once
// The screens of the level scene under "/Canvas": the start screen (coins, level, upgrades,
// settings, colour wheel, gift offer, play button), the results panel, the failure panel, the
// gift and connection panels, and "/Advertisment" with the ad components.

namespace td {

class GameObject;
class MainMenu;
class World;

namespace content {

// Builds everything under `canvas` and puts MainMenu and GiftRew on it. The crowd
// ("/PlayerOrigin") must exist already.
MainMenu& BuildMenus(World& world, GameObject& canvas);
// "/Advertisment": interstitial, rewarded video and banner.
GameObject& BuildAdvertising(World& world);

}  // namespace content
}  // namespace td
