#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLIntrusiveRbTree.h"
#include "ClassLibrary/Core/Kernel/tests/RbTreeCheck.h"

namespace {

struct TestNode {
  TestNode* left;
  TestNode* right;
  std::uintptr_t parentAndColour;  // bit 0: black
  int key;
  int serial;  // order of insertion, to see where equal keys go
};

struct PointerTraits {
  typedef TestNode* Node;
  Node Null() const { return nullptr; }
  Node Left(Node n) const { return n->left; }
  Node Right(Node n) const { return n->right; }
  Node Parent(Node n) const { return reinterpret_cast<Node>(n->parentAndColour & ~std::uintptr_t(3)); }
  bool IsBlack(Node n) const { return (n->parentAndColour & 1) != 0; }
  int KeyOf(Node n) const { return n->key; }
  void SetLeft(Node n, Node v) const { n->left = v; }
  void SetRight(Node n, Node v) const { n->right = v; }
  void SetParent(Node n, Node v) const {
    n->parentAndColour = reinterpret_cast<std::uintptr_t>(v) | (n->parentAndColour & 1);
  }
  void SetBlack(Node n, bool black) const { n->parentAndColour = (n->parentAndColour & ~std::uintptr_t(1)) | (black ? 1 : 0); }
};

typedef TLKR::TLIntrusiveRbTree<PointerTraits> Tree;

// Inserts, erases and replaces nodes at random (fixed seed) and checks the whole tree
// after every step: the colour rules, the parent links, the in-order sequence against
// a model, in-order neighbours, lower bounds, and that equal keys keep their order of
// insertion (each new equal key goes to the right).
TEST(IntrusiveRbTree, RandomizedRunKeepsInvariants) {
  std::mt19937 rng(20260416);
  std::vector<TestNode> pool(600);
  std::vector<TestNode*> freeNodes;
  for (auto& n : pool) freeNodes.push_back(&n);
  std::vector<TestNode*> live;
  TestNode* root = nullptr;
  PointerTraits traits;
  Tree tree(traits, root);
  int serial = 0;

  for (int step = 0; step < 6000; ++step) {
    int action = static_cast<int>(rng() % 10);
    if ((action < 5 || live.empty()) && !freeNodes.empty()) {
      TestNode* n = freeNodes.back();
      freeNodes.pop_back();
      n->key = static_cast<int>(rng() % 200);  // many equal keys
      n->serial = serial++;
      tree.Insert(n);
      live.push_back(n);
    } else if (action < 9) {
      size_t i = rng() % live.size();
      tree.Erase(live[i]);
      freeNodes.push_back(live[i]);
      live.erase(live.begin() + static_cast<long>(i));
    } else if (!freeNodes.empty()) {
      // Replace a node by a fresh one with the same key at the same position.
      size_t i = rng() % live.size();
      TestNode* n = freeNodes.back();
      freeNodes.pop_back();
      n->key = live[i]->key;
      n->serial = live[i]->serial;
      tree.Replace(live[i], n);
      freeNodes.push_back(live[i]);
      live[i] = n;
    }

    std::vector<TestNode*> order;
    std::string error = CheckRbTree(traits, root, &order);
    ASSERT_EQ("", error) << "step " << step;
    ASSERT_EQ(live.size(), order.size()) << "step " << step;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && order[i]->key == order[i - 1]->key) {
        ASSERT_LT(order[i - 1]->serial, order[i]->serial) << "equal keys out of insertion order, step " << step;
      }
      ASSERT_EQ(i + 1 < order.size() ? order[i + 1] : nullptr, tree.Next(order[i]));
      ASSERT_EQ(i > 0 ? order[i - 1] : nullptr, tree.Prev(order[i]));
    }
    if (!order.empty()) {
      ASSERT_EQ(order.front(), tree.Minimum());
      ASSERT_EQ(order.back(), tree.Maximum());
      int probe = static_cast<int>(rng() % 210);
      auto it = std::find_if(order.begin(), order.end(), [&](TestNode* n) { return n->key >= probe; });
      ASSERT_EQ(it == order.end() ? nullptr : *it, tree.LowerBound(probe));
    } else {
      ASSERT_EQ(nullptr, tree.Minimum());
    }
  }
}

TEST(IntrusiveRbTree, RotationsKeepOrderAndLinks) {
  TestNode n[3] = {};
  TestNode* root = nullptr;
  PointerTraits traits;
  Tree tree(traits, root);
  for (int i = 0; i < 3; ++i) {
    n[i].key = i;
    tree.Insert(&n[i]);
  }
  ASSERT_EQ(&n[1], root);
  tree.RotateLeft(&n[1]);
  EXPECT_EQ(&n[2], root);
  EXPECT_EQ(&n[1], n[2].left);
  EXPECT_EQ(&n[0], n[1].left);
  EXPECT_EQ(&n[2], traits.Parent(&n[1]));
  EXPECT_EQ(nullptr, traits.Parent(&n[2]));
  tree.RotateRight(&n[2]);
  EXPECT_EQ(&n[1], root);
  EXPECT_EQ(&n[0], n[1].left);
  EXPECT_EQ(&n[2], n[1].right);
  EXPECT_EQ(&n[1], tree.Next(&n[0]));
  EXPECT_EQ(&n[2], tree.Next(&n[1]));
}

}  // namespace
