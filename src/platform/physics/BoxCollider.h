#pragma once
// BoxCollider lives with the other collider shapes.
#include "platform/physics/Collider.h"
