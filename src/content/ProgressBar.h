#pragma once
// The level's progress along the top of the screen during a run: this level's number at the
// left end, the next one's at the right, and a fill that follows the crowd from where it
// starts on the start piece to the finish line on the end piece, full once a member has been
// thrown over it (the crowd itself stops just short of the line). Hidden on the start screen
// and once a run-end panel shows.

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace td {

class GameStart;
class finish;

class ProgressBar : public Behaviour<ProgressBar> {
 public:
  TD_COMPONENT(ProgressBar)

  Ref<Transform> origin;     // the crowd origin
  Ref<GameStart> gameStart;  // the run is on once it has started
  Ref<Image> resultsPanel;   // "/Canvas/Finished"
  Ref<Image> failurePanel;   // "/Canvas/LevelFailed"
  Ref<GameObject> bar;       // shown during the run
  Ref<Image> fill;
  Ref<Text> levelNow;
  Ref<Text> levelNext;
  Ref<Image> nextBadge;  // lights up when the crowd reaches the finish

  void Start() override;
  void LateUpdate() override;

  // [0, 1]: how far z lies from startZ towards endZ; 0 for a track with no length.
  static float Fill(float startZ, float endZ, float z);

 private:
  bool searched_ = false;
  float startZ_ = 0;
  Ref<finish> finishLine_;
};

}  // namespace td
