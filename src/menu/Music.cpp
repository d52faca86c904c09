#include "menu/Music.h"

#include "state/SceneIndex.h"
#include "state/StoredSettings.h"

namespace td {

void Music::Awake() {
  // One music player per launch: a second one (a second boot) goes.
  if (world().FindGameObjectsWithTag("music").size() > 1) world().Destroy(gameObject());
  world().DontDestroyOnLoad(gameObject());
}

void Music::Start() {
  audio = GetComponent<AudioSource>();
  world().LoadScene(kLevelScene);
}

void Music::LateUpdate() {
  if (audio) audio->SetEnabled(StoredSettings::ReadInt(keys::isSound) == 1);
}

}  // namespace td
