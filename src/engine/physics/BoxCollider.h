#pragma once
// BoxCollider lives with the other collider shapes.
#include "engine/physics/Collider.h"
