/*
 * Builds levels from hand-made records and compares the road pieces, gate pairs and obstacles that
 * come out with the slots, amounts and positions the rules give. A record is set up first, with
 * its falls and amounts, and a LevelScene then builds it; edits to the templates go in through a
 * callback, because the pass measures them while it builds. Most layouts are compared as a string
 * with one entry per slot, and the track plan is held to the same string. The mapping functions
 * and the choice of a playable level are static and are checked directly.
 */
#include "level/LevelGenerator1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "crowd/CheckZone.h"
#include "hazards/RedAgent.h"
#include "hazards/Towerpower.h"
#include "level/LevelScene.h"
#include "level/TrackPlan.h"
#include "state/LevelCycle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"

namespace td::test {
namespace {

using D = Data;

// In the layout string S is the start, E the end, P a plain piece, H the half piece at a fall and
// _ an empty slot; g and o mark a gate pair and an obstacle on the piece. The fall at 6 puts H
// there and leaves 7 empty, so the third gate pair lands on 8.
TEST(LevelGenerator1, LaysTheWorkedLayoutWithGatesOnEvenAndObstaclesOnOddSlots) {
  LevelScene scene;
  Data::Levels r = Record(10, {D::Toplama, D::Çarpma, D::Bölme}, {D::Hammer1, D::cogWheel});
  r.isFallPart = true;
  r.fallpart = 6;
  LevelGenerator1& g = scene.Build(r);
  // Nine pieces for ten slots, since slot 7 is empty, then three gate pairs and two obstacles.
  EXPECT_EQ(scene.Layout(g), "S P Pg Po Pg Po H _ Pg E");
  // Every clone hangs under the road origin.
  EXPECT_EQ(scene.world.Find("/RoadOrigi")->transform().childCount(), 9 + 3 + 2);
}

// A fall index counts only when its flag is set; the cases without a fall still carry a number
// there.
struct SlotCase {
  const char* name;
  int slots;
  bool fall1;
  int at1;
  bool fall2;
  int at2;
  const char* layout;
};

// The start and end rules win over a fall, but the slot after a fall stays empty even when the
// fall itself gave way, as with a fall at 0. Two falls at one index act as one, and of two
// neighbouring ones the second gives just its gap. With a fall at 2 of 12 slots the gates move to
// 4, 6, 8 and 10, and three of the four obstacles find room on 5, 7 and 9.
TEST(LevelGenerator1, FollowsTheSlotRulesAtTheEdges) {
  // Four gate pairs and four obstacles asked for: more than most of these tracks can take.
  const SlotCase cases[] = {
      {"one slot: the start alone", 1, false, 6, false, 6, "S"},
      {"two slots: start and end", 2, false, 6, false, 6, "S E"},
      {"no slots", 0, false, 6, false, 6, ""},
      {"fall at the last slot: the end rule wins", 8, true, 7, false, 6, "S P Pg Po Pg Po Pg E"},
      {"fall just before the end", 8, true, 6, false, 6, "S P Pg Po Pg Po H E"},
      {"fall at 0 leaves slot 1 empty", 6, true, 0, false, 6, "S _ Pg Po Pg E"},
      {"second fall on its own", 10, false, 3, true, 4, "S P Pg Po H _ Pg Po Pg E"},
      {"both falls at one index", 10, true, 4, true, 4, "S P Pg Po H _ Pg Po Pg E"},
      {"neighbouring falls leave two slots empty", 12, true, 4, true, 5, "S P Pg Po H _ _ Po Pg Po Pg E"},
      {"a taken slot moves its gate to the next even slot", 12, true, 2, false, 6, "S P H _ Pg Po Pg Po Pg Po Pg E"},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelScene scene;
    Data::Levels r = Record(c.slots, {D::Toplama, D::Toplama, D::Toplama, D::Toplama},
                            {D::cogWheel, D::cogWheel, D::cogWheel, D::cogWheel});
    r.isFallPart = c.fall1;
    r.fallpart = c.at1;
    r.isFallPart2 = c.fall2;
    r.fallpart2 = c.at2;
    EXPECT_EQ(scene.Layout(scene.Build(r)), c.layout);
    // The loader's plan of the same record agrees with what the pass built.
    const TrackPlan plan = PlanTrack(r);
    // The plan is written out in the notation of the built layout, so that the two can be compared
    // as text. The marks must follow the slot's letter, as in Pg.
    std::string planned;
    for (size_t i = 0; i < plan.slots.size(); ++i) {
      using S = TrackPlan::Slot;
      if (i) planned += ' ';
      const S s = plan.slots[i];
      planned += s == S::Start ? "S" : s == S::End ? "E"
                                   : s == S::Half  ? "H"
                                   : s == S::Empty ? "_"
                                                   : "P";
      for (int gs : plan.gateSlots) planned += gs == static_cast<int>(i) ? "g" : "";
      for (int os : plan.obstacleSlots) planned += os == static_cast<int>(i) ? "o" : "";
    }
    EXPECT_EQ(planned, c.layout);
  }
}

// Covers each operation on some gate, plus two values outside the enum, 7 and -1, which both turn
// into an addition.
TEST(LevelGenerator1, WritesOperationsAndOperandsBeforeTheGatesFirstRun) {
  LevelScene scene;
  Data::Levels r = Record(8, {D::Çarpma, D::Bölme, static_cast<D::Islem>(7)});
  r.EventNoR = {D::Çıkarma, D::Toplama, static_cast<D::Islem>(-1)};
  r.ValueNoL = {3, 2, 5};
  r.ValueNoR = {4, 10, 6};
  LevelGenerator1& g = scene.Build(r);
  // The loop below indexes three pairs, so a wrong count has to stop the test here.
  ASSERT_EQ(g.gatePairs().size(), 3u);
  struct Expect {
    int leftEvent, leftValue, rightEvent, rightValue;
    const char* leftLabel;
    const char* rightLabel;
  };
  const Expect expect[] = {{2, 3, 4, 4, "x3", "-4"}, {3, 2, 1, 10, "/2", "+10"}, {1, 5, 1, 6, "+5", "+6"}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Transform& pair = g.gatePairs()[k]->transform();
    // Child 0 of a pair is the left gate and child 1 the right.
    auto* left = pair.GetChild(0).gameObject().GetComponent<CheckZone>();
    auto* right = pair.GetChild(1).gameObject().GetComponent<CheckZone>();
    EXPECT_EQ(left->Event, expect[k].leftEvent);
    EXPECT_EQ(left->Value, expect[k].leftValue);
    EXPECT_EQ(right->Event, expect[k].rightEvent);
    EXPECT_EQ(right->Value, expect[k].rightValue);
    // The labels are written when the gates first run: they show the generator's values.
    EXPECT_EQ(left->Text->text, expect[k].leftLabel);
    EXPECT_EQ(right->Text->text, expect[k].rightLabel);
    EXPECT_EQ(pair.position().y, 0.96f);
  }
}

TEST(LevelGenerator1, LeavesSurplusGatePairsAndObstaclesUnread) {
  LevelScene scene;
  // Six slots: gate pairs on 2 and 4, one obstacle on 3. The lists beyond stop short of what
  // they ask for, which only matters if the pass reads them.
  Data::Levels r = Record(6, {D::Toplama, D::Toplama, D::Çarpma, D::Çarpma}, {D::Enemy, D::Tower, D::Enemy});
  // Two entries are just enough for the pairs on slots 2 and 4; reading for a third pair would run
  // past the end. The single enemy amount likewise covers the one obstacle that is placed.
  r.ValueNoL.resize(2);
  r.ValueNoR.resize(2);
  r.EventNoR.resize(2);
  r.enemyamounts = {7};
  LevelGenerator1& g = scene.Build(r);
  EXPECT_EQ(scene.Layout(g), "S P Pg Po Pg E");
  ASSERT_EQ(g.obstacles().size(), 1u);
  EXPECT_EQ(g.obstacles()[0]->GetComponent<RedAgent>()->EnemyAmount, 7);
}

// Enemy groups and towers count through their lists separately, and other obstacles use up
// nothing. Slots 3, 7, 9 and 11 get a group of 5, a tower of 13, a hammer and a group of 8, so 99,
// 21 and 34 stay unread.
TEST(LevelGenerator1, HandsEachEnemyGroupAndTowerTheNextAmountOfItsOwnList) {
  LevelScene scene;
  // The fall at 4 takes slot 5: the odd plain slots are 3, 7, 9 and 11, and the last three
  // entries find no slot.
  Data::Levels r = Record(14, {}, {D::Enemy, D::Tower, D::Hammer1, D::Enemy, D::Pengu, D::Enemy, D::Robo});
  r.isFallPart = true;
  r.fallpart = 4;
  r.enemyamounts = {5, 8, 99};
  r.toweramounts = {13, 21, 34};
  LevelGenerator1& g = scene.Build(r);
  ASSERT_EQ(g.obstacles().size(), 4u);
  EXPECT_EQ(g.obstacles()[0]->GetComponent<RedAgent>()->EnemyAmount, 5);
  EXPECT_EQ(g.obstacles()[1]->GetComponent<Towerpower>()->Power, 13);
  EXPECT_EQ(g.obstacles()[2]->name(), "Hammer1");
  EXPECT_EQ(g.obstacles()[3]->GetComponent<RedAgent>()->EnemyAmount, 8);
}

TEST(LevelGenerator1, MeasuresThePitchFromThePlainPieceAndPlacesAlongIt) {
  // A piece stands at -slot * pitch - 5 and its gates at the whole part of that, less 3. With
  // -20.25, slot 2 gives 40.5 - 5 = 35.5 and gates at 32. With 20.25 it gives -45.5, cut to -45,
  // and gates at -48, where rounding down would give -49.
  struct PitchCase {
    float scaleZ;     // of the plain template's root, over a unit box
    float piece2;     // z of the plain piece in slot 2
    float gatePair2;  // z of its gate pair
  };
  // The shipped piece gives -20.25: slot 2 at 35.5, its gates at 32. A positive pitch runs the
  // track backwards: the piece at -45.5 puts its gates at -48 (truncation toward zero).
  const PitchCase cases[] = {{content::kPlainPieceScaleZ, 35.5f, 32}, {18.68f, -45.5f, -48}};
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(c.scaleZ);
    LevelScene scene;
    auto table = std::make_shared<Data>();
    table->levels.push_back(Record(4, {D::Toplama}));
    // The scale is changed in the callback, which is before the pass measures the plain piece; set
    // afterwards it would not move anything.
    LevelGenerator1& g = scene.Build(table, 0, [&](World& w) {
      auto* generator = w.FindComponent<LevelGenerator1>(true);
      generator->yolTemplates[1]->transform().SetLocalScale({1, 1, c.scaleZ});
    });
    EXPECT_NEAR(g.pitch(), c.scaleZ + 1.57f, 1e-5f);
    EXPECT_NEAR(g.roadPieces()[2]->transform().position().z, c.piece2, 1e-4f);
    EXPECT_EQ(g.gatePairs()[0]->transform().position().z, c.gatePair2);
    // The start and end pieces have places of their own: the start is at -5 whatever the pitch,
    // and the end uses -3.6 in place of -5, which is 60.75 - 3.6 = 57.15 for the shipped piece.
    EXPECT_FLOAT_EQ(g.roadPieces()[0]->transform().position().z, -5.0f);
    EXPECT_FLOAT_EQ(g.roadPieces()[3]->transform().position().z, -3 * g.pitch() - 3.6f);
  }
}

// Several kinds share a template and differ just in their sideways offset: 3, 10 and 11 use
// template 3, and 16 and 17 use template 12. Kinds outside the known range, here 28 and -1, fall
// back to template 0 with no offset and no turn.
TEST(LevelGenerator1, MapsEveryObstacleKindToItsTemplateOffsetAndTurn) {
  struct Row {
    int engel, templateIndex;
    float x, y, rx, ry;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0},
      {1, 1, -3.8f, 0.8f, 0, 0},
      {2, 2, 3.5f, 0, 0, 180},
      {3, 3, 0, 0.2f, 0, 0},
      {4, 4, 0, 0, 0, 0},
      {5, 5, -3.8f, 0.4f, 90, 0},
      {6, 6, 3.6f, 0.4f, 0, 180},
      {7, 7, 0, 0.4f, 0, 0},
      {8, 8, 0, 0, 0, 0},
      {9, 9, 0, 0, 0, 0},
      {10, 3, -2.2f, 0.2f, 0, 0},
      {11, 3, 2.2f, 0.2f, 0, 0},
      {12, 10, 0, 0.2f, 0, 0},
      {13, 4, -2, 0, 0, 0},
      {14, 4, 2, 0, 0, 0},
      {15, 11, 0, 0, 0, 0},
      {16, 12, -2.6f, 0.2f, 0, 0},
      {17, 12, 0.8f, 0.2f, 0, 0},
      {18, 13, 0, 0.2f, 0, 0},
      {19, 14, 0, 0.2f, 0, 0},
      {20, 15, 0, 0.2f, 0, 0},
      {21, 16, 0.8f, -0.31f, 0, 0},
      {22, 17, 0.8f, -0.31f, 0, 0},
      {23, 18, 0, 0, 0, 0},
      {24, 19, 0, 0, 0, 0},
      {25, 20, 0, 0, 0, 0},
      {26, 21, 0, 0, 0, 0},
      {27, 22, 0, 0, 0, 180},
      {28, 0, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.engel);
    EXPECT_EQ(LevelGenerator1::ReturnEngel(row.engel), row.templateIndex);
    EXPECT_EQ(LevelGenerator1::ReturnEngelPosition(row.engel), (Vector2{row.x, row.y}));
    EXPECT_EQ(LevelGenerator1::ReturnEngelRotationx(row.engel), row.rx);
    EXPECT_EQ(LevelGenerator1::ReturnEngelRotationy(row.engel), row.ry);
  }
  // Values 1 to 3 move up by one and anything else becomes 1, so an unknown operation acts like an
  // addition. The loop runs past both ends of that range.
  for (int islem = -2; islem < 6; ++islem)
    EXPECT_EQ(LevelGenerator1::ReturnEvent(islem), islem >= 1 && islem <= 3 ? islem + 1 : 1) << islem;
}

TEST(LevelGenerator1, PlacesTheCloneAtItsOffsetTurnedAsMapped) {
  LevelScene scene;
  LevelGenerator1& g = scene.Build(Record(10, {}, {D::RightCone, D::Hammer2, D::knifeVert}));
  ASSERT_EQ(g.obstacles().size(), 3u);
  const Transform& cone = g.obstacles()[0]->transform();
  // The first obstacle is on slot 3: 60.75 - 5 = 55.75 is cut to 55, less 3 gives z 52.
  EXPECT_EQ(cone.position(), (Vector3{0.8f, 0.2f, static_cast<float>(static_cast<int>(-3 * g.pitch() - 5) - 3)}));
  // The clone carries the name of its template, which the left and right variants share, and not
  // that of the record's entry.
  EXPECT_EQ(g.obstacles()[0]->name(), "Cones");
  const Transform& hammer = g.obstacles()[1]->transform();
  EXPECT_EQ(hammer.position().x, 3.5f);
  EXPECT_EQ(hammer.position().y, 0.0f);
  ExpectTurn(hammer.rotation(), Quaternion::Euler(0, 180, 0));
  ExpectTurn(g.obstacles()[2]->transform().rotation(), Quaternion::Euler(90, 0, 0));
}

// A stored level inside the table is built as it is and a negative one becomes 0. Past the end of
// a long table the levels go on from 12: with 40 records 40 builds 12, and 57, which is 17
// further, builds 29. A table of three has no level 12, so 5 builds its last, 2. An empty table
// gives -1.
TEST(LevelGenerator1, BuildsAValidLevelForAStoredLevelOutsideTheTable) {
  struct Case {
    int stored, records, built;
  };
  const Case cases[] = {{0, 40, 0}, {39, 40, 39}, {40, 40, 12}, {57, 40, 29}, {-3, 40, 0}, {5, 3, 2}, {0, 0, -1}, {99, 100, 99}, {100, 100, 12}, {40, 100, 40}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelGenerator1::PlayableLevel(c.stored, c.records), c.built) << c.stored << " of " << c.records;
  // The start screen's way on and the builder agree: playing on from any stored level walks
  // the cycle, and a table of 100 records reaches every one of them.
  for (int records : {40, 100}) {
    std::vector<bool> reached(static_cast<size_t>(records));
    int level = 0;
    // Three table lengths of plays leave room for a full first walk and for the repeats after it.
    for (int played = 0; played < 3 * records; ++played) {
      reached[static_cast<size_t>(LevelGenerator1::PlayableLevel(level, records))] = true;
      level = levels::Next(level, records);
    }
    EXPECT_EQ(std::count(reached.begin(), reached.end(), true), records);
    // A stored level past the end must lead on to the same level as the one that was really built
    // for it, or the two sides would drift apart.
    for (int stored : {records, records + 5, 5 * records + 3})
      EXPECT_EQ(levels::Next(stored, records), levels::Next(LevelGenerator1::PlayableLevel(stored, records), records));
  }

  LevelScene scene;
  auto table = std::make_shared<Data>();
  // Each record has a different number of slots, 3 plus its index, so the number of road pieces
  // tells which one was built: stored level 57 builds record 29, with 32 pieces.
  for (int i = 0; i < 40; ++i) table->levels.push_back(Record(3 + i));
  EXPECT_EQ(scene.Build(table, 57).roadPieces().size(), 3u + 29u);
}

}  // namespace
}  // namespace td::test
