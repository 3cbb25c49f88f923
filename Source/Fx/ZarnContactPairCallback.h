// The contact callback that turns a contact between a game body and a map collision
// body into a pair registration with the event observer. Nothing installs it by name:
// whoever registers it with the physics world passes it as a function pointer.
#pragma once

class hkpCollidable;
class hkpWorldObject;

namespace NS_ZARN {

// What the world hands the callback: the two collidables of the contact and the body
// whose callback fires (its own collidable is one of the two).
struct ZarnContactEvent {
  const hkpCollidable* first;
  const hkpCollidable* second;
  const hkpWorldObject* body;
};

// The event observer's side (its pair registration adds the pair of the two objects'
// ids when both are known); the observer installs itself while it exists.
class ZarnContactPairObserver {
 public:
  virtual ~ZarnContactPairObserver() {}
  virtual void RegisterContactPair(void* ownObject, void* otherObject) = 0;
};
void ZarnSetContactPairObserver(ZarnContactPairObserver* observer);
ZarnContactPairObserver* ZarnGetContactPairObserver();

// Registers the pair when the own collidable belongs to a character-side object (owner
// kind 2), the other to a hit-side object (owner kind 0) whose shape is the kit's
// bounding-volume tree (type 10), and the observer exists; otherwise does nothing.
void ZarnContactPairCallback(const ZarnContactEvent& event);

}  // namespace NS_ZARN
