#include "content/Sandbox.h"

#include "platform/scene/World.h"

namespace td {

void BuildSandbox(World& world) { world.Create("Sandbox"); }

}  // namespace td
