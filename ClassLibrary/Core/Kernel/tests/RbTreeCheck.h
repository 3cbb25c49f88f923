// Checks every red-black property of an intrusive tree through its traits object:
// root black and parentless, no red node with a red child, equal black height on
// every path, parent links that match the child links, and keys in non-decreasing
// in-order sequence. Returns an empty string when the tree is sound.
#pragma once

#include <string>
#include <vector>

template <class Traits>
std::string CheckRbTree(const Traits& t, typename Traits::Node root,
                        std::vector<typename Traits::Node>* inOrder = nullptr) {
  typedef typename Traits::Node Node;
  std::string error;
  if (root == t.Null()) return error;
  if (!t.IsBlack(root)) return "red root";
  if (t.Parent(root) != t.Null()) return "root has a parent";
  std::vector<Node> order;
  // Returns the black height, or -1 after recording an error.
  struct Walker {
    const Traits& t;
    std::string& error;
    std::vector<Node>& order;
    int Walk(Node n, int depth) {
      if (n == t.Null()) return 1;
      if (depth > 128) {
        error = "tree too deep (cycle?)";
        return -1;
      }
      Node l = t.Left(n);
      Node r = t.Right(n);
      if (l != t.Null() && t.Parent(l) != n) error = "left child's parent link is wrong";
      if (r != t.Null() && t.Parent(r) != n) error = "right child's parent link is wrong";
      if (!t.IsBlack(n) && ((l != t.Null() && !t.IsBlack(l)) || (r != t.Null() && !t.IsBlack(r))))
        error = "red node with a red child";
      if (!error.empty()) return -1;
      int hl = Walk(l, depth + 1);
      if (hl < 0) return -1;
      order.push_back(n);
      int hr = Walk(r, depth + 1);
      if (hr < 0) return -1;
      if (hl != hr) {
        error = "black heights differ";
        return -1;
      }
      return hl + (t.IsBlack(n) ? 1 : 0);
    }
  } walker{t, error, order};
  if (walker.Walk(root, 0) < 0) return error;
  for (size_t i = 1; i < order.size(); ++i) {
    if (t.KeyOf(order[i]) < t.KeyOf(order[i - 1])) return "keys out of order";
  }
  if (inOrder) *inOrder = order;
  return error;
}
