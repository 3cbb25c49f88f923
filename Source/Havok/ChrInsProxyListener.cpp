/*
 * Gathers what a character runs into while its proxy is stepped and hands it to the game
 * afterwards. Physics objects are traced back to game objects through the ZarnPhysIns kept as
 * their user data, whose owner kind tells what its owner pointer refers to. The two callbacks
 * append those owners to a linked list, and FlushTouched later walks the list, dispatches on each
 * entry's kind and frees it. One link pointer is shared by all listeners, and while it is null the
 * callbacks record nothing.
 */
#include "Source/Havok/ChrInsProxyListener.h"

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Havok/ChrPhysicsLink.h"
#include "Source/Havok/ZarnPhysIns.h"

namespace NS_ZARN {

namespace {

// Borrowed: replacing or clearing it deletes nothing.
ChrPhysicsLink* g_link = nullptr;

// Append and FreeList both go through here, so a node returns to the heap it came from.
TLKR::TLAllocator* NodeHeap() { return TLKR::TLGameHeap1::GetAllocator(); }

// The collidable type decides whether the static cast to a rigid body is valid; other owners need
// the dynamic cast. An owner that is neither gives null, and its contact is then skipped.
const hkpShape* ShapeOf(const hkpCollidable* collidable) {
  const hkpWorldObject* owner = collidable ? collidable->getOwner() : nullptr;
  if (!owner) return nullptr;
  if (collidable->getType() == BROAD_PHASE_ENTITY) return static_cast<const hkpRigidBody*>(owner)->getShape();
  if (const auto* phantom = dynamic_cast<const hkpSimpleShapePhantom*>(owner)) return phantom->getShape();
  return nullptr;
}

const ZarnPhysIns* InstanceOf(const hkpCollidable* collidable) {
  const hkpWorldObject* owner = collidable ? collidable->getOwner() : nullptr;
  return owner ? GetPhysUserDataInstance(owner) : nullptr;
}

// The character that owns the instance, or null.
void* CharacterOf(const ZarnPhysIns* instance) {
  return instance && instance->GetOwnerKind() == ZarnPhysIns::kOwnerCharacter ? instance->GetOwner() : nullptr;
}

// A missing character counts as a true answer, which leaves the contact's constraint as it is.
bool PassThroughRule(ChrPhysicsLink* link, void* first, void* second) {
  if (!first || !second) return true;
  return link->PassThroughRule(first, second);
}

bool IsType2Player(ChrPhysicsLink* link, void* chr) { return link->IsPlayer(chr) && link->GetChrType(chr) == 2; }

}  // namespace

void SetChrPhysicsLink(ChrPhysicsLink* link) { g_link = link; }
ChrPhysicsLink* GetChrPhysicsLink() { return g_link; }

ChrInsProxyListener::ChrInsProxyListener(void* character) : character_(character) {}

ChrInsProxyListener::~ChrInsProxyListener() { FreeList(); }

// Duplicates are kept: a character met at two contact points is listed, and later delivered,
// twice. tail_ is read only when head_ is set.
void ChrInsProxyListener::Append(void* field) {
  void* block = TLAllocate(sizeof(Node), alignof(Node), NodeHeap());
  if (!block) return;
  Node* node = new (block) Node{field, nullptr};
  if (!head_)
    head_ = node;
  else
    tail_->next = node;
  tail_ = node;
}

// The next pointer is read before the node is freed. Resetting both ends lets the next Append
// start a new list.
void ChrInsProxyListener::FreeList() {
  for (Node* n = head_; n;) {
    Node* next = n->next;
    TLDeallocateToHeap(n, NodeHeap());
    n = next;
  }
  head_ = tail_ = nullptr;
}

tl_int32 ChrInsProxyListener::CountTouched() const {
  tl_int32 count = 0;
  for (const Node* n = head_; n; n = n->next) ++count;
  return count;
}

// With two entries, i = 1 steps once and returns the second, i = 2 runs off the end to null, and a
// negative i skips the loop and fails the i == 0 test.
void* ChrInsProxyListener::GetTouched(tl_int32 i) const {
  const Node* n = head_;
  for (; n && i > 0; --i) n = n->next;
  return n && i == 0 ? n->field : nullptr;
}

void ChrInsProxyListener::CheckObject(const ZarnPhysIns* instance) {
  ChrPhysicsLink* link = g_link;
  if (!link || !instance || instance->GetOwnerKind() != ZarnPhysIns::kOwnerMapObject || !instance->GetOwner()) return;
  void* object = instance->GetOwner();
  if (link->IsObjectEnabled(object) || link->ObjectReactsToTouch(object)) Append(object);
}

void ChrInsProxyListener::processConstraintsCallback(const hkpCharacterProxy* proxy,
                                                     const hkArray<hkpRootCdPoint>& manifold,
                                                     hkpSimplexSolverInput& input) {
  ChrPhysicsLink* link = g_link;
  if (!link) return;
  for (int i = 0; i < manifold.getSize(); ++i) {
    const hkpRootCdPoint& point = manifold[i];
    // The mesh side of the point, when either side carries a key.
    const hkpCollidable* mesh = point.m_shapeKeyA != HK_INVALID_SHAPE_KEY   ? point.m_rootCollidableA
                                : point.m_shapeKeyB != HK_INVALID_SHAPE_KEY ? point.m_rootCollidableB
                                                                            : nullptr;
    // A point with a shape key is finished in this branch, so it never reaches the character
    // handling or the velocity changes below.
    if (mesh) {
      const hkpShape* shape = ShapeOf(mesh);
      if (shape && shape->getType() == HK_SHAPE_BV_TREE) {
        const ZarnPhysIns* instance = InstanceOf(mesh);
        if (instance) {
          if (instance->GetOwnerKind() == ZarnPhysIns::kOwnerMapHit && instance->GetOwner() &&
              link->CanTouchMapHit(instance->GetOwner(), character_))
            Append(instance->GetOwner());
          CheckObject(instance);
        }
      }
      continue;
    }
    // Two plain bodies: the other one is the side that is not this character.
    const ZarnPhysIns* a = InstanceOf(point.m_rootCollidableA);
    const ZarnPhysIns* b = InstanceOf(point.m_rootCollidableB);
    if (!a || !b) continue;
    const ZarnPhysIns* other = a;
    // If side a is this character, b is the other; if both are, the point is dropped. Otherwise a
    // is taken without looking at b.
    if (character_ && CharacterOf(a) == character_) other = CharacterOf(b) == character_ ? nullptr : b;
    if (!other) continue;
    CheckObject(other);
    void* otherChr = CharacterOf(other);
    if (!otherChr) continue;
    Append(otherChr);
    const hkpSimpleShapePhantom* ownPhantom = proxy ? proxy->getShapePhantom() : nullptr;
    void* own = ownPhantom ? CharacterOf(GetPhysUserDataInstance(ownPhantom)) : nullptr;
    if (!own) continue;
    if (link->ManipulatorAnswersYes(own)) link->SetPushedByManipulator(otherChr);
    // The manifold index doubles as the constraint index, so points beyond the solver's
    // constraints stop here.
    if (i >= input.m_numConstraints) continue;
    // A false answer from the rule is what gives the plane this proxy's own velocity, so that it
    // moves along instead of blocking. The type 2 player is the second argument in both calls, and
    // a partner of type 4 is exempt. A non-null own implies a non-null proxy.
    if (IsType2Player(link, otherChr) && link->GetChrType(own) != 4 && !PassThroughRule(link, own, otherChr))
      input.m_constraints[i].m_velocity = proxy->getLinearVelocity();
    if (IsType2Player(link, own) && link->GetChrType(otherChr) != 4 && !PassThroughRule(link, otherChr, own))
      input.m_constraints[i].m_velocity = proxy->getLinearVelocity();
  }
}

void ChrInsProxyListener::characterInteractionCallback(hkpCharacterProxy* proxy, hkpCharacterProxy* other,
                                                       const hkpContactPoint& contact) {
  (void)contact;
  ChrPhysicsLink* link = g_link;
  if (!link || !proxy || !other || !proxy->getShapePhantom() || !other->getShapePhantom()) return;
  void* own = CharacterOf(GetPhysUserDataInstance(proxy->getShapePhantom()));
  void* otherChr = CharacterOf(GetPhysUserDataInstance(other->getShapePhantom()));
  if (!own || !otherChr) return;
  // Pairs without a type 2 player are not recorded here, while the constraint callback lists any
  // character and leaves that test to FlushTouched.
  if (IsType2Player(link, own) || IsType2Player(link, otherChr)) Append(otherChr);
}

// Without a link nothing is delivered, but the list is still emptied.
void ChrInsProxyListener::FlushTouched() {
  ChrPhysicsLink* link = g_link;
  for (Node* n = head_; n && link; n = n->next) {
    void* field = n->field;
    if (!field) continue;
    switch (link->GetFieldKind(field)) {
      case ChrPhysicsLink::kFieldMapHit:
        link->TouchMapHit(field, character_);
        break;
      case ChrPhysicsLink::kFieldCharacter:
        // The two directions are tested separately, so two type 2 players each get a reaction to
        // the other.
        if (IsType2Player(link, character_)) link->TouchCharacter(character_, field);
        if (IsType2Player(link, field)) link->TouchCharacter(field, character_);
        break;
      case ChrPhysicsLink::kFieldMapObject:
        link->UpdateTouchedObjectRecord(character_, field);
        // Asked again because CheckObject also lists objects that are merely enabled; those only
        // update the record.
        if (link->ObjectReactsToTouch(field)) link->OnObjectTouched(field);
        break;
      default:
        break;
    }
  }
  FreeList();
}

}  // namespace NS_ZARN
