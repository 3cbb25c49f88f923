#include "Source/Event/ZarnEventMan.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/TalkLinks.h"

namespace NS_ZARN {

namespace {
TimedMessageQueue* g_timedMessageQueue = nullptr;
float g_timedMessageRemaining = 0.0f;

// Menu state 9: the talk message box word, 4 while a timed message shows.
constexpr tl_int32 kTalkMessageBoxState = 9;

void WriteDisplay(tl_int32 messageId, tl_int32 boxState) {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  if (!menu) return;
  menu->SetTalkMsgId(messageId);
  menu->SetIconEnable(0);
  menu->SetMenuState(kTalkMessageBoxState, boxState);
}
}  // namespace

void ZarnEventMan::UpdateSimpleTalks(SimpleTalkList* list, float frameTime) {
  if (!list) return;
  // A sequence's update never changes the list; index through it all the same.
  for (SimpleTalkList::size_type i = 0; i < list->size(); ++i) {
    if ((*list)[i]) (*list)[i]->Update(frameTime);
  }
}

TimedMessageQueue::TimedMessageQueue(TLKR::TLAllocator* heap)
    : entries_(TLKR::TLStdAllocator<TimedMessageEntry>(heap)), heap_(heap) {}

TimedMessageQueue::~TimedMessageQueue() { entries_.clear(); }

TimedMessageQueue* TimedMessageQueue::Create(TLKR::TLAllocator* heap) {
  if (g_timedMessageQueue) return g_timedMessageQueue;
  void* memory = TLAllocate(sizeof(TimedMessageQueue), alignof(TimedMessageQueue), heap);
  if (!memory) return nullptr;
  g_timedMessageQueue = new (memory) TimedMessageQueue(heap);
  return g_timedMessageQueue;
}

void TimedMessageQueue::Push(tl_int32 messageId, float duration) {
  const bool first = entries_.empty();
  entries_.push_back(TimedMessageEntry{messageId, duration});
  if (first && this == g_timedMessageQueue) g_timedMessageRemaining = duration;
}

void TimedMessageQueue::Step(float frameTime) {
  TimedMessageQueue* queue = g_timedMessageQueue;
  if (!queue) return;
  const float remaining = static_cast<float>(static_cast<double>(g_timedMessageRemaining) - frameTime);
  g_timedMessageRemaining = remaining;
  if (!queue->entries_.empty()) WriteDisplay(queue->entries_.front().messageId, 4);
  if (remaining > 0.0f) return;
  if (queue->entries_.size() > 1) {
    PopFront();
    g_timedMessageRemaining = queue->entries_.front().duration;
    return;
  }
  TLKR::TLAllocator* heap = queue->heap_;
  g_timedMessageQueue = nullptr;
  TLDeleteToHeap(queue, heap);
  WriteDisplay(-1, 0);
}

void TimedMessageQueue::Reset() {
  g_timedMessageRemaining = 0.0f;
  if (g_timedMessageQueue) g_timedMessageQueue->entries_.clear();
}

tl_int32 TimedMessageQueue::GetFrontMessageId() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return -1;
  return g_timedMessageQueue->entries_.front().messageId;
}

float TimedMessageQueue::GetFrontDuration() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return 0.0f;
  return g_timedMessageQueue->entries_.front().duration;
}

void TimedMessageQueue::PopFront() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return;
  g_timedMessageQueue->entries_.pop_front();
}

TimedMessageQueue* TimedMessageQueue::GetQueue() { return g_timedMessageQueue; }

float TimedMessageQueue::GetRemaining() { return g_timedMessageRemaining; }

}  // namespace NS_ZARN
