#include "crowd/GateArithmetic.h"

#include <gtest/gtest.h>

namespace td {
namespace {

// The codes are written as numbers on purpose: they are the ones gates carry (1 add,
// 2 multiply, 3 divide, 4 subtract, 5 and 6 the fall markers), so renumbering them fails here.
TEST(GateArithmetic, WhatEachGateAddsRemovesAndKeeps) {
  struct Case {
    const char* name;
    int event, value, troops;
    int added, removed;
    float figure;
  };
  const Case cases[] = {
      {"+5", 1, 5, 10, 5, 0, 0},
      {"+-3 adds nothing", 1, -3, 10, 0, 0, 0},
      {"x3", 2, 3, 10, 20, 0, 20},
      {"x0", 2, 0, 10, 0, 0, -10},
      // 10 x (-2147483647) wraps round to +10 in 32 bits: still a factor below 1.
      {"x-2147483646", 2, -2147483646, 10, 0, 0, 10},
      {"/3 keeps 4 of 10", 3, 3, 10, 0, 6, 10.0f / 3.0f * 2.0f},
      {"/10 keeps 1", 3, 10, 10, 0, 9, 9},
      {"/1 keeps all", 3, 1, 10, 0, 0, 0},
      {"/20 on 10 keeps the four newest", 3, 20, 10, 0, 6, 10.0f / 20.0f * 19.0f},
      {"/5 on 3 keeps all", 3, 5, 3, 0, 0, 3.0f / 5.0f * 4.0f},
      {"/-2 changes nothing", 3, -2, 10, 0, 0, 15},
      {"-4", 4, 4, 10, 0, 4, 0},
      {"-15 keeps one", 4, 15, 10, 0, 9, 0},
      {"-(-3) changes nothing", 4, -3, 10, 0, 0, 0},
      {"a fall marker", 5, 0, 10, 0, 0, 0},
      {"an unknown code", 7, 4, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gate::Outcome o = gate::Apply(c.event, c.value, c.troops);
    EXPECT_EQ(o.added, c.added);
    EXPECT_EQ(o.removed, c.removed);
    EXPECT_FLOAT_EQ(o.figure, c.figure);
    EXPECT_EQ(gate::After(c.event, c.value, c.troops), c.troops + c.added - c.removed);
  }
}

// A division of 0 members by 0 is 0 / 0 in single precision: nothing goes, nothing is lost.
TEST(GateArithmetic, ZeroByZeroRemovesNobody) {
  const gate::Outcome o = gate::Apply(3, 0, 0);
  EXPECT_EQ(o.removed, 0);
  EXPECT_EQ(gate::After(3, 0, 10), 10);
}

}  // namespace
}  // namespace td
