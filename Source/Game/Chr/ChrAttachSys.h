// The character's attach system: the slots that follow a character (effects, sounds,
// lights, fades, signs), renewed by the character's update while they are wanted and
// updated once a frame after it. The slot kinds derive from ChrAttachSysSlot.
#pragma once

#include "Source/Game/Field/AttachSys.h"

namespace NS_ZARN {

class ChrIns;

// Built by the character for each update: the owner, its model draw instance (may be
// null) and the owner again when it is a player (else null).
struct CHR_ATTACHSYS_SLOT_UPDATE_ARG {
  ChrIns* chr = nullptr;
  void* model = nullptr;
  ChrIns* player = nullptr;
};

class ChrAttachSysSlot : public AttachSysSlotBase<CHR_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  using AttachSysSlotBase::AttachSysSlotBase;
  // The slot's debug page goes with it.
  ~ChrAttachSysSlot() override;
};

class ChrAttachSys : public AttachSysBase<CHR_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  ChrAttachSys() = default;
  ~ChrAttachSys() override {}

  // The debug-page title of a character slot kind; null for the kinds no slot uses.
  static const tl_wchar* GetKindTitle(tl_int32 kind);
  // The slot's debug page under `debugParent`: a node titled by the kind, the key line
  // and the slot-type line. Nothing without a parent or a title, or when the node cannot
  // be added (the slot keeps a null page and works on).
  void BuildSlotDebugPage(AttachSysSlotBaseImpl* slot);

  // The Add of a kind: the slot made at the head of the list (16-byte aligned for the
  // kinds with vector fields) with its debug page; null when memory is short.
  template <class T, class... A>
  T* AddKindSlot(tl_size alignment, A&&... args) {
    T* slot = AddSlotAligned<T>(alignment, std::forward<A>(args)...);
    if (slot) BuildSlotDebugPage(slot);
    return slot;
  }
  // The Request of a keyed kind: a key of 0 or more finds the in-use slot (marked
  // reused); otherwise, and for a negative key, the kind's Add with the key written.
  // Single-instance kinds request key 0.
  template <class T, class... A>
  T* RequestKindSlot(tl_int32 kind, tl_int32 key, A&&... args) {
    if (key >= 0) {
      if (AttachSysSlotBaseImpl* found = FindSlot(kind, key)) {
        found->MarkReused();
        return static_cast<T*>(found);
      }
    }
    T* slot = AddKindSlot<T>(4, std::forward<A>(args)...);
    if (slot) slot->SetKey(key);
    return slot;
  }

  // False without a character: the frame's pass is skipped and the slots keep their
  // state. Otherwise the character's alpha scale returns to 1.0 and its camouflage bit
  // is cleared (the fading slots set them again during the pass); true.
  bool PreUpdate(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  // The update argument for a character.
  static CHR_ATTACHSYS_SLOT_UPDATE_ARG MakeArg(ChrIns& chr);
  // Whether the slots that show effects count the owner as shown: drawable, its entry
  // not dead, a generated entry suspended, the entry active and visible this frame.
  static bool IsOwnerShown(const ChrIns& chr);
};

// The draw layer's rules for a character's model: the draw-class flag from CHR_TYPE, the
// init attribute and the special-effect-134 bit, and the draw type number (0..21) from
// the bit, CHR_TYPE, the init attribute and the character's queries 185 and 180.
tl_int32 ChrDrawClassFlag(tl_int32 chrType, tl_int32 initAttribute, bool bit134);
tl_int32 ComputeChrDrawType(bool bit134, tl_int32 chrType, tl_int32 initAttribute, tl_int32 query185,
                            tl_int32 query180);

}  // namespace NS_ZARN
