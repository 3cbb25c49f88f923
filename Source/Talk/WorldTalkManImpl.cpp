#include "Source/Talk/WorldTalkManImpl.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {
WorldTalkManImpl* g_talkMan = nullptr;
}  // namespace

WorldTalkManImpl::~WorldTalkManImpl() {
  while (queueHead_) PopTalkQueueFront();
}

WorldTalkManImpl* WorldTalkManImpl::Create() {
  if (g_talkMan) return nullptr;
  g_talkMan = new (TLGetDefaultHeap()) WorldTalkManImpl();
  return g_talkMan;
}

void WorldTalkManImpl::Destroy() {
  TLDelete(g_talkMan);
  g_talkMan = nullptr;
}

WorldTalkManImpl* WorldTalkManImpl::GetInstance() { return g_talkMan; }

tl_int32 WorldTalkManImpl::GetCurrentEntry() const {
  if (!entries_ || currentIndex_ < 0 || currentIndex_ >= entryCount_) return -1;
  return entries_[currentIndex_];
}

void WorldTalkManImpl::SetEntryTable(const tl_int32* entries, tl_int32 count) {
  entries_ = entries;
  entryCount_ = entries ? count : 0;
}

void WorldTalkManImpl::SetTalkValue(tl_int32 value) {
  previousTalkValue_ = talkValue_;
  talkValue_ = value;
}

bool WorldTalkManImpl::PushTalkQueueBack(tl_int32 value) {
  TalkQueueEntry* entry = new (TLGetDefaultHeap()) TalkQueueEntry();
  if (!entry) return false;
  entry->value = value;
  if (queueTail_) {
    queueTail_->next = entry;
  } else {
    queueHead_ = entry;
  }
  queueTail_ = entry;
  ++queueCount_;
  return true;
}

void WorldTalkManImpl::PopTalkQueueFront() {
  TalkQueueEntry* entry = queueHead_;
  if (!entry) return;
  queueHead_ = entry->next;
  if (!queueHead_) queueTail_ = nullptr;
  --queueCount_;
  TLDelete(entry);
}

}  // namespace NS_ZARN
