// The animation mediator: a character plays its animations by purpose, in 29 named
// mediator slots ("Upper Attack", "Lower Event", ...). Each update the mediator chooses,
// per body half, which requested slot wins and hands the winner's request to a queue of
// its `AnimQueueCtrl`; it also decides which playing animations fire their time-act
// events.
//
// Slots 0-12 form the upper half and 14-28 the lower half; slot 13 ("None") takes part
// in neither choice and is always active; slots 26 and 27 are active whenever they hold
// a request. An upper slot gives way to its lower pair while the pair is active; the two
// walk directions of a half always play together.
#pragma once

#include "Source/Anim/AnimQueue.h"

namespace NS_ZARN {

// {animation id, mediator slot}; valid while the slot is below 29 and the slot's
// requested id equals the id. {-1, 30} is the invalid handle.
struct MediatorHandle {
  tl_int32 animId = -1;
  tl_int32 slot = 30;

  bool operator==(const MediatorHandle& o) const { return animId == o.animId && slot == o.slot; }
};
constexpr MediatorHandle kInvalidMediatorHandle{-1, 30};

struct MediatorSubAnim {
  tl_int32 animId = -1;
  AnimQueueHandle queue = kInvalidAnimQueueHandle;
  tl_int8 loop = 0;
  tl_float32 blendTime = -1.0f;
  tl_int32 maskIndex = 0;
  tl_float32 masterWeight = -1.0f;
  tl_float32 startTime = -1.0f;
  tl_float32 playbackSpeed = -1.0f;
  tl_uint8 partial = 0;
};

struct MediatorSlot {
  tl_int32 animId = -1;
  AnimQueueHandle queue = kInvalidAnimQueueHandle;
  MediatorSubAnim sub[3];
  tl_int8 loop = 0;               // negative: the animation's own
  tl_float32 blendTime = -1.0f;   // -1.0: the animation's interpolate time
  tl_int32 maskIndex = 0;
  tl_float32 masterWeight = -1.0f;
  tl_float32 startTime = -1.0f;
  tl_float32 skipAdvance = -1.0f;
  tl_float32 playbackSpeed = -1.0f;
  tl_uint8 partial = 0;            // no root motion
  tl_uint8 sync = 0;
  tl_int32 syncSource = -1;        // -1: this slot
  tl_uint8 keepRequest = 0;
  tl_uint8 fireEvents = 0;
  tl_int32 pair = -1;
  tl_int32 sibling = -1;
  tl_uint8 active = 1;
  tl_uint8 requestChanged = 0;
  tl_float32 queueTime = 0.0f;

  bool HasRequest() const { return animId >= 0; }
};

class AnimMediator {
 public:
  static constexpr tl_int32 kSlotCount = 29;
  static constexpr tl_int32 kNoneSlot = 13;
  static constexpr tl_int32 kLowerWait = 14;
  static constexpr tl_int32 kExtraAnim = 26;
  static constexpr tl_int32 kTaeExtraAnim = 27;

  // With its `AnimCtrl`, from the heap (the default heap when null); null without a
  // controller or memory.
  static AnimMediator* Create(AnimCtrl* ctrl, TLKR::TLAllocator* heap = nullptr);
  static void Destroy(AnimMediator* mediator);

  // The slot's name, also its debug label ("" for a slot of 29 or more).
  static const tl_wchar* GetSlotName(tl_int32 slot);
  // The main queue a slot uses: 0 upper, 1 lower, 2 slot 26, 3 slot 27 (-1 past 28).
  static tl_int32 GetSlotQueueIndex(tl_int32 slot);

  // ---- requests
  MediatorHandle Request(tl_int32 slot, tl_int32 animId, tl_float32 blendTime, tl_float32 skipFactor, tl_int8 loop,
                         tl_int32 maskIndex);
  MediatorHandle RequestSynced(tl_int32 slot, tl_int32 animId, tl_int8 loop);
  MediatorHandle SetSubAnim(tl_int32 index, tl_int32 slot, tl_int32 animId, tl_int8 loop, tl_float32 masterWeight,
                            bool partial);

  // ---- setters by handle (ignored for an invalid one)
  void SetBlendTime(const MediatorHandle& h, tl_float32 t);
  void SetStartTime(const MediatorHandle& h, tl_float32 t);
  void SetPlaybackSpeed(const MediatorHandle& h, tl_float32 s);
  void SetMasterWeight(const MediatorHandle& h, tl_float32 w);
  void SetSyncSource(const MediatorHandle& h, tl_int32 sourceSlot);
  // The first sub-animation's values; the handle carries that sub-animation's id.
  void SetSubAnimStartTime(const MediatorHandle& h, tl_float32 t);
  void SetSubAnimPlaybackSpeed(const MediatorHandle& h, tl_float32 s);
  void SetSubAnimMasterWeight(const MediatorHandle& h, tl_float32 w);

  // ---- queries by handle
  bool IsHandleValid(const MediatorHandle& h) const;
  // The slot's queue has pending entries or its current animation is playing.
  bool IsHandleActive(const MediatorHandle& h) const;
  bool IsQueueAlive(const MediatorHandle& h) const;
  tl_int32 GetCurrentAnimId(const MediatorHandle& h) const;
  AnimPlayHandle GetPlayHandle(const MediatorHandle& h) const;
  tl_float32 GetLocalTime(const MediatorHandle& h) const;

  // ---- per frame
  void Update(tl_float32 dt);
  // Clears every busy queue's links, then fires the time-act events of the active
  // firing slots' current animations into the handler (none: only the clearing).
  void FireTimeActEvents(TaeAnimEvent* handler);

  // The owner's switches for one update.
  void SetNoBlend(bool on) { noBlend_ = on ? 1 : 0; }
  void SetKeepTime(bool on) { keepTime_ = on ? 1 : 0; }

  const MediatorSlot& GetSlot(tl_int32 slot) const { return slots_[slot]; }
  AnimQueueHandle GetMainQueue(tl_int32 index) const { return mainQueues_[index]; }
  AnimQueueHandle GetSubQueue(tl_int32 index) const { return subQueues_[index]; }
  AnimQueueCtrl* GetQueueCtrl() const { return queues_; }
  AnimCtrl* GetAnimCtrl() const { return ctrl_; }

  // The replace entry "[Animation Mediator](*)" under the parent; the page "Animation
  // Mediator" is built when it is first opened.
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuItem* GetDebugNode() const { return debugNode_; }
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  DbgMenuItemNode* BuildDebugPage();

 private:
  AnimMediator() {}
  ~AnimMediator();
  MediatorSlot* SlotOf(const MediatorHandle& h);
  const MediatorSlot* SlotOf(const MediatorHandle& h) const;
  void Choose();
  AnimQueueHandle Issue(tl_int32 animId, tl_int8 loop, tl_float32 blend, tl_int32 mask, tl_uint8 partial,
                        AnimQueueHandle previous);

  TLKR::TLAllocator* heap_ = nullptr;
  MediatorSlot slots_[kSlotCount];
  AnimCtrl* ctrl_ = nullptr;
  AnimQueueCtrl* queues_ = nullptr;
  AnimQueueHandle mainQueues_[4] = {kInvalidAnimQueueHandle, kInvalidAnimQueueHandle, kInvalidAnimQueueHandle,
                                    kInvalidAnimQueueHandle};
  AnimQueueHandle subQueues_[3] = {kInvalidAnimQueueHandle, kInvalidAnimQueueHandle, kInvalidAnimQueueHandle};
  tl_uint8 noBlend_ = 0;
  tl_uint8 keepTime_ = 0;
  DbgMenuItem* debugNode_ = nullptr;
  DbgMenuItemNode* debugPage_ = nullptr;
};

}  // namespace NS_ZARN
