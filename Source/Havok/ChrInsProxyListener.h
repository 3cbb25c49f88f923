// The character proxy's listener. While the proxy integrates it lets a player pass
// through the characters the pair rule lets it, by moving their contact planes with the
// player, and records the field instances the character touched (map hits, characters,
// map objects). After the proxy step the character code flushes the list, which turns
// each touch into the game's touch reactions (through the installed ChrPhysicsLink).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkpCharacterProxy.h"

namespace NS_ZARN {

class ZarnPhysIns;

class ChrInsProxyListener : public hkReferencedObject, public hkpCharacterProxyListener {
 public:
  // The character (ChrIns) owns the proxy. Made from the kit's memory, with one reference.
  explicit ChrInsProxyListener(void* character);
  // Frees the touched list.
  ~ChrInsProxyListener() override;

  void processConstraintsCallback(const hkpCharacterProxy* proxy, const hkArray<hkpRootCdPoint>& manifold,
                                  hkpSimplexSolverInput& input) override;
  void characterInteractionCallback(hkpCharacterProxy* proxy, hkpCharacterProxy* other,
                                    const hkpContactPoint& contact) override;

  // Delivers every touch of the list in order (null entries skipped) and empties it.
  void FlushTouched();

  void* GetCharacter() const { return character_; }
  tl_int32 CountTouched() const;
  // The i-th entry of the list, or null.
  void* GetTouched(tl_int32 i) const;

 private:
  struct Node {
    void* field;
    Node* next;
  };
  // Appends the field instance; a failed allocation drops the touch.
  void Append(void* field);
  // Appends a map object that is enabled or reacts to touch.
  void CheckObject(const ZarnPhysIns* instance);
  void FreeList();

  void* character_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
};

// The enemies' listener: the same in every respect.
class EnemyInsProxyListener : public ChrInsProxyListener {
 public:
  using ChrInsProxyListener::ChrInsProxyListener;
};

}  // namespace NS_ZARN
