#pragma once
// SphereCollider lives with the other collider shapes.
#include "platform/physics/Collider.h"
