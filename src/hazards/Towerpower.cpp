#include "hazards/Towerpower.h"

// Towerpower only carries its number; the tower does the work.
