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
};

class ChrAttachSys : public AttachSysBase<CHR_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  ChrAttachSys() = default;
  ~ChrAttachSys() override {}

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

}  // namespace NS_ZARN
