// The characters a player's physics proxy touches: one entry per non-player character,
// kept while it is touched, letting the player pass through it for a while after the
// first touch. Filled by the proxy listener during the physics step and aged after it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;

struct ChrContactEntry {
  ChrIns* other = nullptr;
  tl_float32 pushFactor = 1.2f;  // counts down while touched; pass-through while above 0
  tl_uint8 passThrough = 1;
  tl_uint8 touchedLast = 1;
  tl_uint8 touched = 1;
  ChrContactEntry* next = nullptr;
};

class ChrContactList {
 public:
  ChrContactList() = default;
  ~ChrContactList() { Clear(); }
  ChrContactList(const ChrContactList&) = delete;
  ChrContactList& operator=(const ChrContactList&) = delete;

  ChrContactEntry* Find(const ChrIns* other) const;
  // Marks the entry of `other` touched this frame, adding it when absent; null when
  // memory is short.
  ChrContactEntry* Touch(ChrIns* other);
  // The frame's ageing: entries touched this frame or the last count down by dt; the rest go.
  void Age(tl_float32 dt);
  // Drops the entry of a character that goes away.
  void Remove(const ChrIns* other);
  void Clear();
  tl_int32 Count() const;

  ChrContactEntry* head = nullptr;
};

// Where a touched map hit part goes: the event system's touch notice and the active
// manipulator. Neither the event system's notices nor a manipulator operation for hit
// parts exist yet: the bases do nothing.
class ChrTouchLinks {
 public:
  virtual ~ChrTouchLinks() {}
  virtual void NoticeTouchHitPart(ChrIns& chr, void* hitPart) { (void)chr, (void)hitPart; }
  // Default: nothing: no manipulator operation takes a hit part (none is named), so a touched part of type
  // 11 reaches only the event system.
  virtual void HandHitPartToManipulator(ChrIns& chr, void* hitPart) { (void)chr, (void)hitPart; }
  // Whether the event system exists (none: no hit part counts by its event value): the
  // event manager is made.
  virtual bool EventSystemExists();
};

ChrTouchLinks& GetChrTouchLinks();
// Installs the links (null: the bases).
void SetChrTouchLinks(ChrTouchLinks* links);

}  // namespace NS_ZARN
