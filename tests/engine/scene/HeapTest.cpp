#include "engine/scene/Heap.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace td {
namespace {

// Equal keys, told apart by their tag: the order they come out in is the point.
struct Item {
  int key;
  int tag;
  bool operator>(const Item& o) const { return key > o.key; }
  bool operator<(const Item& o) const { return key < o.key; }
};

// The desktop's library is GCC's: ours must pop as its priority_queue always did, ties included.
template <class Compare>
void ExpectSameOrderAsTheDesktop(uint32_t seed, int keys) {
  Heap<Item, Compare> ours;
  std::priority_queue<Item, std::vector<Item>, Compare> theirs;
  std::mt19937 rng(seed);
  int tag = 0;
  for (int round = 0; round < 400; ++round) {
    const int pushes = static_cast<int>(rng() % 5), pops = static_cast<int>(rng() % 4);
    for (int i = 0; i < pushes; ++i) {
      const Item item{static_cast<int>(rng() % static_cast<uint32_t>(keys)), tag++};
      ours.push(item);
      theirs.push(item);
    }
    for (int i = 0; i < pops && !theirs.empty(); ++i) {
      ASSERT_EQ(ours.size(), theirs.size());
      ASSERT_EQ(ours.top().tag, theirs.top().tag) << "seed " << seed << ", round " << round;
      ours.pop();
      theirs.pop();
    }
  }
  while (!theirs.empty()) {
    ASSERT_EQ(ours.top().tag, theirs.top().tag);
    ours.pop();
    theirs.pop();
  }
  EXPECT_TRUE(ours.empty());
}

TEST(Heap, PopsEqualElementsInTheOrderTheDesktopLibraryDid) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    ExpectSameOrderAsTheDesktop<std::greater<Item>>(seed, 3);  // many ties
    ExpectSameOrderAsTheDesktop<std::greater<Item>>(seed, 1000);
    ExpectSameOrderAsTheDesktop<std::less<Item>>(seed, 2);
  }
}

TEST(Heap, ClearEmptiesIt) {
  Heap<int, std::greater<int>> heap;
  for (int v : {5, 1, 3}) heap.push(v);
  EXPECT_EQ(heap.top(), 1);
  heap.clear();
  EXPECT_TRUE(heap.empty());
  heap.push(7);
  EXPECT_EQ(heap.top(), 7);
}

}  // namespace
}  // namespace td
