#pragma once
// The game's trigonometry, our own: every build (desktop, browser, any C library) gets the same
// bits from the same inputs, so a level check or a replay gives the same result everywhere.
// Each float function is within 1 ulp of the exact result (worked in double, rounded once);
// special values follow IEEE 754 (NaN in, NaN out; sin of infinity is NaN; acos beyond [-1, 1]
// is NaN). Only IEEE basic operations and sqrt are used, which every platform rounds alike.

namespace td::math {

float Sin(float radians);
float Cos(float radians);
float Tan(float radians);
// Angle of (x, y) in radians, in [-pi, pi], with the usual signed-zero and infinity cases.
float Atan2(float y, float x);
float Acos(float x);

// Double-precision atan2 for code that works in double (Euler angles); relative error about 1e-15.
double Atan2d(double y, double x);

}  // namespace td::math
