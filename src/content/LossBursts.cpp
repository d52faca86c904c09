/*
 * Turns members that vanish into particle bursts and a sound. LateUpdate first sweeps watched_ for
 * objects destroyed or gone, then has NoticeNewMembers add newcomers, and last asks for at most
 * one cue for the whole pass. known_ holds the keys of the entries in watched_, so the two must
 * change together.
 */
#include "content/LossBursts.h"

#include "content/FeedbackSounds.h"
#include "content/Palette.h"
#include "crowd/Crowd.h"
#include "hazards/RedAgent.h"
#include "engine/audio/Audio.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/ParticlePool.h"

namespace td {

namespace {
constexpr float kLostVolume = 0.3f;
constexpr float kLostGapSeconds = 0.06f;

Color ColourOf(const GameObject& member, Color fallback) {
  const FigureRenderer* figure = member.GetComponent<FigureRenderer>();
  return figure && figure->material ? figure->material->color : fallback;
}
}  // namespace

uint64_t LossBursts::Key(const GameObject& object) {
  // The index fills the high 32 bits: index 3 with generation 2 gives 0x300000002, and a new
  // generation gives a new key.
  return (static_cast<uint64_t>(object.id().index) << 32) | object.id().generation;
}

void LossBursts::IgnoreLossesThisFrame() { ignoredFrame_ = world().time().frameCount(); }

void LossBursts::Notice(GameObject& member, bool enemy) {
  const uint64_t key = Key(member);
  // A member the sweep has just dropped may still be a child; without the destroyed check it would
  // be noted again and counted twice.
  if (member.isDestroyed() || !known_.insert(key).second) return;
  watched_.push_back(
      {member, key, member.transform().position(), ColourOf(member, enemy ? palette::kEnemy : palette::kTroop), enemy});
}

void LossBursts::NoticeNewMembers() {
  if (origin)
    crowd::ForEachMember(*origin, [this](GameObject& member) {
      if (member.CompareTag("Agent")) Notice(member, false);
    });
  // The groups stand on the track from the first frame on; their members come 0.1 s later.
  if (!groupsFound_) {
    groupsFound_ = true;
    for (RedAgent* group : world().FindComponents<RedAgent>(true)) groups_.push_back(group->transform());
  }
  for (const Ref<Transform>& group : groups_) {
    if (!group) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      GameObject& child = group->GetChild(i).gameObject();
      if (child.CompareTag("Enemy")) Notice(child, true);
    }
  }
}

void LossBursts::LateUpdate() {
  ParticlePool* pool = world().Service<ParticlePool>();
  if (!pool && !world().Service<Audio>()) return;
  const bool ignored = world().time().frameCount() == ignoredFrame_;
  int losses = 0;
  std::erase_if(watched_, [&](Watched& w) {
    GameObject* object = w.object.get();
    if (object && !object->isDestroyed()) {
      w.lastSeen = object->transform().position();
      return false;
    }
    // Still reachable, so its final place and colour are read here; otherwise those kept from an
    // earlier pass serve.
    if (object) {
      w.lastSeen = object->transform().position();
      w.color = ColourOf(*object, w.color);
    }
    known_.erase(w.key);
    // Ignored troop members still leave both containers, only without a burst; enemy losses count
    // even in an ignored frame.
    if (!ignored || w.enemy) {
      ++losses;
      if (pool) pool->Burst(w.lastSeen, w.enemy ? palette::kEnemy : w.color, piecesPerLoss);
    }
    return true;
  });
  NoticeNewMembers();
  if (losses > 0 && sounds) sounds->Play("lost", kLostVolume, kLostGapSeconds);
}

}  // namespace td
