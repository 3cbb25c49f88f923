// A red-black tree whose nodes live inside the objects it orders. The tree owns no
// memory: a traits object reads and writes the links of a node, so one tree serves
// nodes linked by 32-bit offsets (free blocks inside a heap buffer) as well as nodes
// linked by pointers (chunk trailers). Only the root is kept outside the nodes; an
// empty tree has a null root and there is no sentinel node.
//
// The traits object provides:
//   typedef ... Node;                       a node handle (offset or pointer)
//   Node Null() const;                      the null handle
//   Node Left(Node), Right(Node), Parent(Node) const;
//   void SetLeft(Node, Node), SetRight(Node, Node) const;
//   void SetParent(Node, Node) const;       keeps the node's colour
//   bool IsBlack(Node) const;               a null node counts as black
//   void SetBlack(Node, bool) const;
//   Key KeyOf(Node) const;                  the ordering key
// Equal keys go to the right of an existing node.
#pragma once

namespace TLKR {

template <class Traits>
class TLIntrusiveRbTree {
 public:
  typedef typename Traits::Node Node;

  TLIntrusiveRbTree(const Traits& traits, Node& root) : t_(traits), root_(root) {}

  Node Root() const { return root_; }

  // Inserts a leaf ordered by its key: descend from the root, left when the node's
  // key is greater than the new key, otherwise right; then rebalance.
  void Insert(Node node) {
    Node parent = t_.Null();
    Node cur = root_;
    bool left = false;
    const auto key = t_.KeyOf(node);
    while (cur != t_.Null()) {
      parent = cur;
      left = key < t_.KeyOf(cur);
      cur = left ? t_.Left(cur) : t_.Right(cur);
    }
    InsertLeaf(node, parent, left);
  }

  // Links a leaf below parent (null: as the root) on the given side, then rebalances.
  // The new node is red; the root ends black.
  void InsertLeaf(Node node, Node parent, bool asLeftChild) {
    t_.SetLeft(node, t_.Null());
    t_.SetRight(node, t_.Null());
    t_.SetBlack(node, false);
    t_.SetParent(node, parent);
    if (parent == t_.Null()) {
      root_ = node;
    } else if (asLeftChild) {
      t_.SetLeft(parent, node);
    } else {
      t_.SetRight(parent, node);
    }
    RebalanceAfterInsert(node);
  }

  // Removes a node and rebalances.
  void Erase(Node z) {
    Node y = z;
    Node x;
    Node xParent;
    if (t_.Left(z) == t_.Null()) {
      x = t_.Right(z);
    } else if (t_.Right(z) == t_.Null()) {
      x = t_.Left(z);
    } else {
      y = t_.Right(z);
      while (t_.Left(y) != t_.Null()) y = t_.Left(y);
      x = t_.Right(y);
    }
    bool removedBlack;
    if (y != z) {
      // y (z's successor) takes z's place and colour.
      t_.SetParent(t_.Left(z), y);
      t_.SetLeft(y, t_.Left(z));
      if (y != t_.Right(z)) {
        xParent = t_.Parent(y);
        if (x != t_.Null()) t_.SetParent(x, xParent);
        t_.SetLeft(xParent, x);
        t_.SetRight(y, t_.Right(z));
        t_.SetParent(t_.Right(z), y);
      } else {
        xParent = y;
      }
      ReplaceInParent(z, y);
      t_.SetParent(y, t_.Parent(z));
      removedBlack = t_.IsBlack(y);
      t_.SetBlack(y, t_.IsBlack(z));
    } else {
      xParent = t_.Parent(z);
      if (x != t_.Null()) t_.SetParent(x, xParent);
      ReplaceInParent(z, x);
      removedBlack = t_.IsBlack(z);
    }
    if (removedBlack) RebalanceAfterErase(x, xParent);
  }

  // Puts replacement where node is: children, parent and colour carried over.
  void Replace(Node node, Node replacement) {
    Node l = t_.Left(node);
    Node r = t_.Right(node);
    t_.SetLeft(replacement, l);
    t_.SetRight(replacement, r);
    t_.SetBlack(replacement, t_.IsBlack(node));
    t_.SetParent(replacement, t_.Parent(node));
    if (l != t_.Null()) t_.SetParent(l, replacement);
    if (r != t_.Null()) t_.SetParent(r, replacement);
    ReplaceInParent(node, replacement);
  }

  Node Minimum() const { return root_ == t_.Null() ? root_ : Leftmost(root_); }
  Node Maximum() const {
    Node n = root_;
    if (n == t_.Null()) return n;
    while (t_.Right(n) != t_.Null()) n = t_.Right(n);
    return n;
  }

  // In-order neighbours; null past either end.
  Node Next(Node n) const {
    if (t_.Right(n) != t_.Null()) return Leftmost(t_.Right(n));
    Node p = t_.Parent(n);
    while (p != t_.Null() && n == t_.Right(p)) {
      n = p;
      p = t_.Parent(p);
    }
    return p;
  }
  Node Prev(Node n) const {
    if (t_.Left(n) != t_.Null()) {
      n = t_.Left(n);
      while (t_.Right(n) != t_.Null()) n = t_.Right(n);
      return n;
    }
    Node p = t_.Parent(n);
    while (p != t_.Null() && n == t_.Left(p)) {
      n = p;
      p = t_.Parent(p);
    }
    return p;
  }

  // The first node whose key is not below key, or null.
  template <class Key>
  Node LowerBound(const Key& key) const {
    Node found = t_.Null();
    Node cur = root_;
    while (cur != t_.Null()) {
      if (t_.KeyOf(cur) < key) {
        cur = t_.Right(cur);
      } else {
        found = cur;
        cur = t_.Left(cur);
      }
    }
    return found;
  }

  void RotateLeft(Node x) {
    Node y = t_.Right(x);
    t_.SetRight(x, t_.Left(y));
    if (t_.Left(y) != t_.Null()) t_.SetParent(t_.Left(y), x);
    t_.SetParent(y, t_.Parent(x));
    ReplaceInParent(x, y);
    t_.SetLeft(y, x);
    t_.SetParent(x, y);
  }

  void RotateRight(Node x) {
    Node y = t_.Left(x);
    t_.SetLeft(x, t_.Right(y));
    if (t_.Right(y) != t_.Null()) t_.SetParent(t_.Right(y), x);
    t_.SetParent(y, t_.Parent(x));
    ReplaceInParent(x, y);
    t_.SetRight(y, x);
    t_.SetParent(x, y);
  }

 private:
  Node Leftmost(Node n) const {
    while (t_.Left(n) != t_.Null()) n = t_.Left(n);
    return n;
  }

  // Points node's parent (or the root) at replacement instead of node.
  void ReplaceInParent(Node node, Node replacement) {
    Node p = t_.Parent(node);
    if (p == t_.Null()) {
      root_ = replacement;
    } else if (t_.Left(p) == node) {
      t_.SetLeft(p, replacement);
    } else {
      t_.SetRight(p, replacement);
    }
  }

  void RebalanceAfterInsert(Node x) {
    while (x != root_ && !t_.IsBlack(t_.Parent(x))) {
      Node p = t_.Parent(x);
      Node g = t_.Parent(p);
      if (p == t_.Left(g)) {
        Node u = t_.Right(g);
        if (u != t_.Null() && !t_.IsBlack(u)) {
          t_.SetBlack(p, true);
          t_.SetBlack(u, true);
          t_.SetBlack(g, false);
          x = g;
        } else {
          if (x == t_.Right(p)) {
            x = p;
            RotateLeft(x);
            p = t_.Parent(x);
          }
          t_.SetBlack(p, true);
          t_.SetBlack(g, false);
          RotateRight(g);
        }
      } else {
        Node u = t_.Left(g);
        if (u != t_.Null() && !t_.IsBlack(u)) {
          t_.SetBlack(p, true);
          t_.SetBlack(u, true);
          t_.SetBlack(g, false);
          x = g;
        } else {
          if (x == t_.Left(p)) {
            x = p;
            RotateRight(x);
            p = t_.Parent(x);
          }
          t_.SetBlack(p, true);
          t_.SetBlack(g, false);
          RotateLeft(g);
        }
      }
    }
    t_.SetBlack(root_, true);
  }

  bool Black(Node n) const { return n == t_.Null() || t_.IsBlack(n); }

  void RebalanceAfterErase(Node x, Node xParent) {
    while (x != root_ && Black(x)) {
      if (x == t_.Left(xParent)) {
        Node w = t_.Right(xParent);
        if (!Black(w)) {
          t_.SetBlack(w, true);
          t_.SetBlack(xParent, false);
          RotateLeft(xParent);
          w = t_.Right(xParent);
        }
        if (Black(t_.Left(w)) && Black(t_.Right(w))) {
          t_.SetBlack(w, false);
          x = xParent;
          xParent = t_.Parent(xParent);
        } else {
          if (Black(t_.Right(w))) {
            t_.SetBlack(t_.Left(w), true);
            t_.SetBlack(w, false);
            RotateRight(w);
            w = t_.Right(xParent);
          }
          t_.SetBlack(w, t_.IsBlack(xParent));
          t_.SetBlack(xParent, true);
          if (t_.Right(w) != t_.Null()) t_.SetBlack(t_.Right(w), true);
          RotateLeft(xParent);
          break;
        }
      } else {
        Node w = t_.Left(xParent);
        if (!Black(w)) {
          t_.SetBlack(w, true);
          t_.SetBlack(xParent, false);
          RotateRight(xParent);
          w = t_.Left(xParent);
        }
        if (Black(t_.Right(w)) && Black(t_.Left(w))) {
          t_.SetBlack(w, false);
          x = xParent;
          xParent = t_.Parent(xParent);
        } else {
          if (Black(t_.Left(w))) {
            t_.SetBlack(t_.Right(w), true);
            t_.SetBlack(w, false);
            RotateLeft(w);
            w = t_.Left(xParent);
          }
          t_.SetBlack(w, t_.IsBlack(xParent));
          t_.SetBlack(xParent, true);
          if (t_.Left(w) != t_.Null()) t_.SetBlack(t_.Left(w), true);
          RotateRight(xParent);
          break;
        }
      }
    }
    if (x != t_.Null()) t_.SetBlack(x, true);
  }

  const Traits& t_;
  Node& root_;
};

}  // namespace TLKR
