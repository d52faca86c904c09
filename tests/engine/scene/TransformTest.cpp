// Placement: world and local positions, rotations as quaternions and Euler angles, reparenting.

#include <gtest/gtest.h>

#include "engine/scene/World.h"

namespace td::test {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Transform, EulerAnglesRoundTripInZThenXThenYOrder) {
  struct Case {
    Vector3 in, out;
  };
  const Case cases[] = {
      {{-20, 0, 0}, {340, 0, 0}},
      {{0, 180, 0}, {0, 180, 0}},
      {{90, 0, 0}, {90, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{0, -90, 0}, {0, 270, 0}},
      {{10, 20, 350}, {10, 20, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 2e-3f);
  }
  // z first, then x, then y: a point on +z, turned 90 about x (to -y) then 90 about y, stays at -y.
  ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3{0, 0, 1}, {0, -1, 0});
  // Turning about y takes +z towards +x (left-handed, y up).
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
}

TEST(Transform, RotateTurnsAboutTheObjectsOwnAxis) {
  World world;
  Transform& t = world.Create("Hammer").transform();
  t.SetRotation(Quaternion::Euler(0, 180, 0));
  t.Rotate({0, 0, 1}, 30);
  // Own z points along world -z after the half turn, so the turn is about world -z.
  const Quaternion expected = Quaternion::Euler(0, 180, 0) * Quaternion::AngleAxis(30, {0, 0, 1});
  EXPECT_NEAR(t.rotation().x, expected.x, 1e-6f);
  EXPECT_NEAR(t.rotation().z, expected.z, 1e-6f);
  EXPECT_NEAR(t.rotation().w, expected.w, 1e-6f);
}

TEST(Transform, ComposedTurnsKeepTheirSignPastAHalfTurn) {
  World world;
  Transform& t = world.Create("Wheel").transform();
  for (int i = 0; i < 270; ++i) t.Rotate({0, 1, 0}, 1);
  // 270 degrees about y: (0, sin 135, 0, cos 135); the sign is not flipped to make w positive.
  EXPECT_NEAR(t.rotation().y, 0.70711f, 1e-4f);
  EXPECT_NEAR(t.rotation().w, -0.70711f, 1e-4f);
}

TEST(Transform, SetParentKeepsTheWorldPlacementAndAppendsAsLastChild) {
  World world;
  GameObject& origin = world.Create("PlayerOrigin");
  origin.transform().SetPosition({1, 0, 10});
  origin.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  origin.transform().SetLocalScale({2, 2, 2});
  world.Create("count", &origin);
  GameObject& member = world.Create("Member");
  member.transform().SetPosition({3, 1, 12});
  member.transform().SetRotation(Quaternion::Euler(0, 30, 0));

  member.transform().SetParent(&origin.transform());
  EXPECT_EQ(origin.transform().childCount(), 2);
  EXPECT_EQ(&origin.transform().GetChild(1), &member.transform());
  ExpectNear(member.transform().position(), {3, 1, 12});
  ExpectNear(member.transform().eulerAngles(), {0, 30, 0}, 1e-3f);
  ExpectNear(member.transform().lossyScale(), {1, 1, 1});

  origin.transform().SetPosition({1, 0, 20});  // the parent carries its children
  ExpectNear(member.transform().position(), {3, 1, 22});

  member.transform().SetParent(nullptr, false);
  ExpectNear(member.transform().position(), member.transform().localPosition());
  EXPECT_EQ(world.Find("/Member"), &member);
}

TEST(Transform, NegativeScaleMirrorsChildren) {
  World world;
  GameObject& road = world.Create("Road");
  road.transform().SetLocalScale({1, 1, -2});
  GameObject& end = world.Create("End", &road);
  end.transform().SetLocalPosition({0, 0, 5});
  ExpectNear(end.transform().position(), {0, 0, -10});
  end.transform().SetPosition({0, 0, 4});
  ExpectNear(end.transform().localPosition(), {0, 0, -2});
}

TEST(Lookups, PathsNamesTagsAndComponents) {
  World world;
  struct Marker : Behaviour<Marker> {
    TD_COMPONENT(Marker)
  };
  GameObject& canvas = world.Create("Canvas");
  GameObject& start = world.Create("Start", &canvas);
  GameObject& coin = world.Create("Coin", &start);
  coin.SetTag("UI");
  coin.AddComponent<Marker>();
  world.CreateTemplate("Coin").AddComponent<Marker>();  // templates are never found
  start.SetActive(false);

  EXPECT_EQ(world.Find("/Canvas/Start/Coin"), &coin);
  EXPECT_EQ(world.Find("Start/Coin"), &coin);
  EXPECT_EQ(world.Find("/Start/Coin"), nullptr) << "an absolute path starts at a root";
  EXPECT_EQ(world.Find("/Canvas/Missing"), nullptr);
  EXPECT_EQ(world.FindByName("Coin"), &coin);
  EXPECT_EQ(world.FindWithTag("UI"), &coin);
  EXPECT_EQ(world.FindComponent<Marker>(), nullptr) << "only active objects count";
  EXPECT_EQ(world.FindComponents<Marker>(true).size(), 1u);
  start.SetActive(true);
  EXPECT_EQ(world.FindComponent<Marker>(), coin.GetComponent<Marker>());
}

}  // namespace
}  // namespace td::test
