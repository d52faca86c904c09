/*
 * Takes one member out of the crowd in a fixed sequence: destroy, correct the label, vibrate, then
 * run the failure check.
 */
#include "crowd/MemberLoss.h"

#include <string>

#include "crowd/Crowd.h"
#include "crowd/Player.h"
#include "menu/VibrateIt.h"
#include "runend/GameOver.h"

namespace td::crowd {

LossCrowd CrowdOf(Player* leader) {
  if (!leader) return {};
  return {leader->PlayerOrigin.get(), leader->TotalAgentText.get(), leader};
}

void LoseMember(GameObject& member, const LossCrowd& crowd, Loss loss, int vibrationMs) {
  World& world = member.world();
  world.Destroy(member);
  // A Trade without a leader falls to the other branch, which can still write the label from
  // origin and label alone.
  if (loss == Loss::Trade && crowd.leader) {
    crowd.leader->RefreshCount();
  } else {
    if (crowd.origin && crowd.label) crowd.label->text = std::to_string(CountWithoutTheLost(*crowd.origin));
    if (crowd.leader) crowd.leader->RefreshLabelNextFrame();
  }
  VibrateIt::Instance(world).Vibrate(vibrationMs);
  GameOver::Instance(world).OverIt();
}

}  // namespace td::crowd
