#pragma once
// The button hit test and canvas rectangles live with the button; this header is a shortcut
// for code that only needs them (the input system).
#include "engine/ui/Button.h"
