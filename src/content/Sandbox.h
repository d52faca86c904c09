#pragma once
// The sandbox: a content scene for trying the platform pieces out (--scene sandbox).

namespace td {

class World;

void BuildSandbox(World& world);

}  // namespace td
