// The character's handler of its animations' time-act events: each event active in the
// frame becomes attacks and throws, behaviour uses, effects and sounds through the
// attachment slots, special effects, model switches and the action flags the action
// state machines read this frame.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Anim/TaeEvent.h"

namespace NS_ZARN {

class ChrIns;
class ActionFlags;

// One active event as the handler sees it.
struct TaeEventCall {
  tl_uint32 type = 0;
  const tl_uint8* params = nullptr;  // null: nothing happens
  tl_uint32 paramSize = 0;           // bytes readable from `params`
  tl_float32 time = 0.0f;
  tl_uint8 begin = 0;                // the first frame in which the event is active
  tl_float32 span[2] = {};           // start and end time
};

// The bytes of the parameter block of an event type that the handler reads (0 for a
// type without parameters or without a handler).
tl_uint32 GetTaeParamSize(tl_uint32 type);

// The sound type of a time-act sound event: 1, 8 and 9 become 10 for CHR_TYPE 1, 2, 3, 4,
// 10, 11 and 12 and 1 for the others; other types stay.
tl_int32 RemapTaeSoundType(tl_int32 type, tl_int32 chrType);

class ChrTaeAnimEvent : public TaeAnimEvent {
 public:
  ChrTaeAnimEvent(void* animCtrl, ChrIns* owner) : TaeAnimEvent(owner), animCtrl_(animCtrl), owner_(owner) {}

  // The animation control's walk hands each active event here.
  void OnEvent(const TaeEventCursor& cursor) override;
  // An event whose parameter block is shorter than its type reads is ignored with a
  // trace.
  void Dispatch(const TaeEventCall& call);

  // The action flag block the events write (the controller's; a test's own when set).
  void SetActionFlagsForTest(ActionFlags* flags) { flagsOverride_ = flags; }

 private:
  ActionFlags* GetFlags() const;
  void OnActionFlag(const TaeEventCall& call, ActionFlags* flags);
  void OnConditionalFlag(const TaeEventCall& call, ActionFlags* flags);
  void OnBehavior(const TaeEventCall& call);
  void OnSound(const TaeEventCall& call);
  void OnHeroPointTransfer(const TaeEventCall& call);

  void* animCtrl_;
  ChrIns* owner_;
  ActionFlags* flagsOverride_ = nullptr;
};

}  // namespace NS_ZARN
