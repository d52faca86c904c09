// troopdash: the game. Window mode and headless mode share one world and one store.

#include <cstdio>
#include <string>

#include "app/Options.h"
#include "content/Scenes.h"
#include "platform/scene/World.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqliteStore.h"
#include "state/StoredSettings.h"

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

int RunHeadless(td::World& world, td::SettingsStore& store, long frames) {
  for (long i = 0; i < frames; ++i) {
    world.Frame(kHeadlessFrame);
    store.Commit();  // a crash loses at most the current frame
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = td::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(td::HelpText().c_str(), stdout);
    return 0;
  }

  const auto dataDir = options->dataDir.empty() ? td::DefaultDataDir() : std::filesystem::path(options->dataDir);
  auto store = td::SqliteStore::Open(dataDir);
  td::StoredSettings::Use(store.get());

  td::World world;
  td::RegisterScenes(world);
  int first = td::kBootScene;
  if (!options->scene.empty()) {
    first = world.SceneIndex(options->scene);
    if (first < 0) {
      std::fprintf(stderr, "troopdash: no content scene named '%s'\n", options->scene.c_str());
      return 2;
    }
  }
  world.LoadSceneNow(first);

  const int rc = RunHeadless(world, *store, options->frames.value_or(60));
  td::StoredSettings::Use(nullptr);
  return rc;
}
