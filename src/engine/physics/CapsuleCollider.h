#pragma once
// CapsuleCollider lives with the other collider shapes.
#include "engine/physics/Collider.h"
