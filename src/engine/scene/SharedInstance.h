#pragma once
// The one helper behind every shared instance (GameOver, VibrateIt, wifiCheck, DetectPole):
// the stored instance while its object lives; else any component of the class among the active
// objects of the loaded scene; else a new object named after the class carrying a new one.
// The stored reference is weak, so after a scene load it reads as empty and the next caller
// finds or makes the new scene's instance.

#include <string>
#include <string_view>
#include <typeindex>

#include "engine/scene/World.h"

namespace td {

template <class T>
T& SharedInstance(World& world, std::string_view className) {
  Ref<Component>& stored = world.sharedInstanceSlot(std::type_index(typeid(T)));
  if (Component* c = stored.get()) return static_cast<T&>(*c);
  T* instance = world.FindComponent<T>();
  if (!instance) instance = &world.Create(std::string(className)).AddComponent<T>();
  stored = Ref<Component>(static_cast<Component&>(*instance));
  return *instance;
}

}  // namespace td
