// The attach framework shared by characters and map objects: an owner keeps a list of
// small slots, each doing one recurring job (an effect or a sound at a body point, a
// fade, a timer, a light). Game code asks for a slot of a kind and key, configures it
// and forgets it; the owner's system updates every slot once a frame and destroys a
// slot once the slot says it has ended, or when a sweep or the owner's end drops it.
//
// Slots come from the engine's default heap (a few kinds need 16-byte alignment), are
// constructed in place, destroyed in place and returned to the heap that owns their
// address. Used on the thread that updates the world; no locks.
#pragma once

#include <new>
#include <utility>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;

class AttachSysSlotBaseImpl {
 public:
  // The kind word: bits 0-13 the kind, bit 14 in use (linked and running), bit 15 reused
  // (a request found the slot again; never cleared).
  enum : tl_uint16 { kKindMask = 0x3FFF, kInUse = 0x4000, kReused = 0x8000 };
  // The key constructors store until the requester writes its own.
  static constexpr tl_int16 kUnsetKey = 0xBAD;

  AttachSysSlotBaseImpl(tl_int32 kind, tl_int32 initialKey)
      : key(static_cast<tl_int16>(initialKey)), kindWord(static_cast<tl_uint16>(kind & kKindMask)) {}
  virtual ~AttachSysSlotBaseImpl() {}
  AttachSysSlotBaseImpl(const AttachSysSlotBaseImpl&) = delete;
  AttachSysSlotBaseImpl& operator=(const AttachSysSlotBaseImpl&) = delete;

  // Whether the slot survives the owner's death sweep.
  virtual bool KeepOnDeath() const { return false; }
  // Whether the slot survives a sweep; slots that hold effects or sounds release them
  // here before answering false.
  virtual bool KeepOnSweep() { return false; }

  tl_int32 GetKind() const { return kindWord & kKindMask; }
  tl_uint16 GetFlags() const { return kindWord; }
  tl_int32 GetKey() const { return key; }
  void SetKey(tl_int32 k) { key = static_cast<tl_int16>(k); }
  bool IsInUse() const { return (kindWord & kInUse) != 0; }
  bool IsReused() const { return (kindWord & kReused) != 0; }
  void MarkReused() { kindWord |= kReused; }
  // Ends the slot: it is no longer found and is destroyed where the list is next walked.
  void EndSlot() { kindWord &= static_cast<tl_uint16>(~kInUse); }
  void MarkInUse() { kindWord |= kInUse; }
  AttachSysSlotBaseImpl* GetNext() const { return next; }

  tl_int16 key;
  tl_uint16 kindWord;
  AttachSysSlotBaseImpl* next = nullptr;
  DbgMenuItemNode* debugNode = nullptr;
};

template <class Arg>
class AttachSysSlotBase : public AttachSysSlotBaseImpl {
 public:
  using AttachSysSlotBaseImpl::AttachSysSlotBaseImpl;
  // The frame's work; answers a chain of new slots (linked through `next`) to run after
  // this one in the same pass, or null.
  virtual AttachSysSlotBaseImpl* Update(tl_float32 dt, const Arg& arg) = 0;
};

// Slot memory: the default heap with the given alignment (null when short); freed by
// address.
void* AllocAttachSlot(tl_size size, tl_size alignment);
// Destroys the slot in place and returns its memory to the heap that owns it.
void DestroyAttachSlot(AttachSysSlotBaseImpl* slot);

class AttachSysBaseImpl {
 public:
  AttachSysBaseImpl() = default;
  AttachSysBaseImpl(const AttachSysBaseImpl&) = delete;
  AttachSysBaseImpl& operator=(const AttachSysBaseImpl&) = delete;

  // The first in-use slot in list order with the kind and key (signed); null if none.
  AttachSysSlotBaseImpl* FindSlot(tl_int32 kind, tl_int32 key) const;
  // Links a slot at the head of the list with the in-use bit; answers it.
  AttachSysSlotBaseImpl* LinkSlot(AttachSysSlotBaseImpl* slot);
  // Keeps the slots whose KeepOnSweep (KeepOnDeath) answers true, in reversed order,
  // and destroys the rest.
  void SweepSlots();
  void SweepSlotsOnDeath();
  // Destroys every slot in list order and leaves the list empty.
  void DestroyAllSlots();
  tl_int32 CountSlots() const;

  // A slot of class T made in the list: allocated, constructed with the arguments and
  // linked at the head; null (nothing linked) when memory is short.
  template <class T, class... A>
  T* AddSlotAligned(tl_size alignment, A&&... args) {
    void* block = AllocAttachSlot(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
    if (!block) return nullptr;
    T* slot = new (block) T(std::forward<A>(args)...);
    LinkSlot(slot);
    return slot;
  }
  // Find-or-add by key: a key of 0 or more finds an in-use slot of the kind (marked
  // reused); otherwise, and for a negative key, a new slot given that key.
  template <class T, class... A>
  T* RequestSlot(tl_int32 kind, tl_int32 key, A&&... args) {
    if (key >= 0) {
      if (AttachSysSlotBaseImpl* found = FindSlot(kind, key)) {
        found->MarkReused();
        return static_cast<T*>(found);
      }
    }
    T* slot = AddSlotAligned<T>(4, std::forward<A>(args)...);
    if (slot) slot->SetKey(key);
    return slot;
  }

  AttachSysSlotBaseImpl* head = nullptr;
  DbgMenuItemNode* debugParent = nullptr;

 protected:
  ~AttachSysBaseImpl() { DestroyAllSlots(); }

 private:
  template <bool (*Keep)(AttachSysSlotBaseImpl*)>
  void SweepWith();
};

template <class Arg>
class AttachSysBase : public AttachSysBaseImpl {
 public:
  virtual ~AttachSysBase() {}
  // Whether the slots run this frame.
  virtual bool PreUpdate(const Arg& arg) = 0;

  // The frame's pass: PreUpdate, then every in-use slot's Update in list order; a chain
  // a slot answers runs after it in the same pass; kept slots are pushed onto the front
  // (the order reverses each pass) and ended ones are destroyed.
  void UpdateSlots(tl_float32 dt, const Arg& arg) {
    if (!PreUpdate(arg)) return;
    AttachSysSlotBaseImpl* s = head;
    head = nullptr;
    while (s) {
      AttachSysSlotBaseImpl* n = s->next;
      if (s->IsInUse()) {
        if (AttachSysSlotBaseImpl* chain = static_cast<AttachSysSlotBase<Arg>*>(s)->Update(dt, arg)) {
          AttachSysSlotBaseImpl* last = chain;
          for (;; last = last->next) {
            last->MarkInUse();
            if (!last->next) break;
          }
          last->next = n;
          n = chain;
        }
      }
      if (s->IsInUse()) {
        LinkSlot(s);
      } else {
        DestroyAttachSlot(s);
      }
      s = n;
    }
  }
};

}  // namespace NS_ZARN
