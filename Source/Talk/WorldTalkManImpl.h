// The world talk manager as far as the talk scripts' operations use it so far: the talk
// state the aim camera, the observer and the talk environment read, the talk value pair,
// the table of talk entries with its current index, and the talk queue. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// One queued talk request.
struct TalkQueueEntry {
  TalkQueueEntry* next = nullptr;
  tl_int32 value = 0;
};

class WorldTalkManImpl {
 public:
  WorldTalkManImpl() {}
  ~WorldTalkManImpl();
  WorldTalkManImpl(const WorldTalkManImpl&) = delete;
  WorldTalkManImpl& operator=(const WorldTalkManImpl&) = delete;

  // The one instance: null from Create when it exists.
  static WorldTalkManImpl* Create();
  static void Destroy();
  static WorldTalkManImpl* GetInstance();

  // The table entry at the current index; -1 without a table or outside it.
  tl_int32 GetCurrentEntry() const;
  // The table is the caller's and must outlive its use here (null clears it).
  void SetEntryTable(const tl_int32* entries, tl_int32 count);
  void SetCurrentIndex(tl_int32 index) { currentIndex_ = index; }

  // The current value becomes the previous one and the value the current one.
  void SetTalkValue(tl_int32 value);
  tl_int32 GetTalkValue() const { return talkValue_; }
  tl_int32 GetPreviousTalkValue() const { return previousTalkValue_; }

  // The queue: appended at the back, taken from the front. False when memory ran out.
  bool PushTalkQueueBack(tl_int32 value);
  const TalkQueueEntry* GetTalkQueueFront() const { return queueHead_; }
  tl_int32 GetTalkQueueCount() const { return queueCount_; }
  // Removes and frees the first entry; nothing when the queue is empty.
  void PopTalkQueueFront();

  // ---- talk state
  // Above 0 while a talk runs.
  tl_float32 talkTime = 0.0f;
  tl_uint8 talkMenu = 0;
  tl_uint8 talkActive = 0;
  tl_int32 openTalkCount = 0;
  // Cleared by the observer each frame, read by the talk environment.
  tl_uint8 talkOfferedThisFrame = 0;

 private:
  const tl_int32* entries_ = nullptr;
  tl_int32 entryCount_ = 0;
  tl_int32 currentIndex_ = 0;
  tl_int32 talkValue_ = 0;
  tl_int32 previousTalkValue_ = 0;
  TalkQueueEntry* queueHead_ = nullptr;
  TalkQueueEntry* queueTail_ = nullptr;
  tl_int32 queueCount_ = 0;
};

}  // namespace NS_ZARN
