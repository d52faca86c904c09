#pragma once
// SphereCollider lives with the other collider shapes.
#include "engine/physics/Collider.h"
