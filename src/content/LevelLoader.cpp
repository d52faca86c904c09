/*
 * Switches to the scene numbered levelScene as soon as it starts.
 */
#include "content/LevelLoader.h"

#include "platform/scene/World.h"

namespace td {

void LevelLoader::Start() { world().LoadScene(levelScene); }

}  // namespace td
