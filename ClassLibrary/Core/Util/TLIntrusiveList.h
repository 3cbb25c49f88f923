// Links of a node that can sit in one owner's list: the owner, the previous node and
// the next node; the owner keeps a pointer to its first node, which it hands out
// through `Node*& GetIntrusiveListHead()`.
#pragma once

namespace TLUT {

template <class Owner, class Node>
class TLIntrusiveListNode {
 public:
  // Puts this node at the front of the owner's list (after taking it out of any).
  void LinkFront(Owner* owner) {
    Unlink();
    Node*& head = owner->GetIntrusiveListHead();
    owner_ = owner;
    prev_ = nullptr;
    next_ = head;
    if (head) head->TLIntrusiveListNode::prev_ = static_cast<Node*>(this);
    head = static_cast<Node*>(this);
  }
  // Takes the node out of its owner's list; nothing happens without an owner.
  void Unlink() {
    if (!owner_) return;
    if (prev_) {
      prev_->TLIntrusiveListNode::next_ = next_;
    } else {
      owner_->GetIntrusiveListHead() = next_;
    }
    if (next_) next_->TLIntrusiveListNode::prev_ = prev_;
    owner_ = nullptr;
    prev_ = nullptr;
    next_ = nullptr;
  }
  Owner* GetOwner() const { return owner_; }
  Node* GetPrev() const { return prev_; }
  Node* GetNext() const { return next_; }

 private:
  Owner* owner_ = nullptr;
  Node* prev_ = nullptr;
  Node* next_ = nullptr;
};

}  // namespace TLUT
