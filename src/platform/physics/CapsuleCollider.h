#pragma once
// CapsuleCollider lives with the other collider shapes.
#include "platform/physics/Collider.h"
