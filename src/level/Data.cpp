/*
 * Translates operations and obstacle kinds between numbers and member names, through one table of
 * names for each. A member's value is its index in the table, so the names must stand in the order
 * of the enumerators. Names are compared exactly, case included.
 */
#include "level/Data.h"

#include <array>

namespace td {

namespace {

constexpr std::array<std::string_view, Data::kIslemCount> kIslemNames{"Toplama", "Çarpma", "Bölme", "Çıkarma"};

// "Wall1" stands at index 21, the value of Data::Wall1. A list longer than kEngelsCount does not
// compile, but a shorter one does and leaves empty names at its end.
constexpr std::array<std::string_view, Data::kEngelsCount> kEngelsNames{
    "Enemy",
    "Hammer1",
    "Hammer2",
    "cogWheel",
    "CylinderWheel",
    "knifeVert",
    "knifeHoriz",
    "rotateKnife",
    "Ramp3blade",
    "Ramp3blade2",
    "LCogwheel",
    "RCogWheel",
    "DoubleCogWheel",
    "LCylinder",
    "RCylinder",
    "DoubleCylinder",
    "LeftCone",
    "RightCone",
    "CenterCone",
    "LatMovCog",
    "LatMovCylinder",
    "Wall1",
    "Wall2",
    "RampCone",
    "Ramp2Cone",
    "Tower",
    "Robo",
    "Pengu",
};

template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int32_t value) {
  return value >= 0 && value < static_cast<int32_t>(N) ? names[static_cast<size_t>(value)] : std::string_view{};
}

template <size_t N>
int32_t ValueOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

std::string_view Data::IslemName(int32_t value) { return NameOf(kIslemNames, value); }
std::string_view Data::EngelsName(int32_t value) { return NameOf(kEngelsNames, value); }
int32_t Data::IslemValue(std::string_view name) { return ValueOf(kIslemNames, name); }
int32_t Data::EngelsValue(std::string_view name) { return ValueOf(kEngelsNames, name); }

}  // namespace td
