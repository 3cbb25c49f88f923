/*
 * Queues function calls in linked lists and makes them a set number of runs later. Push takes an
 * entry from the free list, or from the heap when that is empty, and appends it to the list for
 * its delay; Run shifts the lists down by one and makes the calls of the first. The single
 * instance and the pair release hook are globals without a lock.
 */
#include "Source/Sys/DelayDeleteManImp.h"

#include "Source/Sys/MemMan.h"

namespace NS_ZARN {

namespace {

DelayDeleteManImp* g_delayDelete = nullptr;
DelayDeleteManImp::Function g_pairRelease = nullptr;

void DoNothing(void*) {}

}  // namespace

void DelayDeleteSetPairRelease(DelayDeleteManImp::Function release) { g_pairRelease = release; }

// PushPair asks for this when it queues, so a hook set later does not change pairs already
// waiting.
DelayDeleteManImp::Function DelayDeleteGetPairRelease() { return g_pairRelease ? g_pairRelease : &DelayDeleteReleasePair; }

// Only a is freed along with the record; b is left alone. A hook set instead receives the same
// record and has to free it.
void DelayDeleteReleasePair(void* record) {
  DelayDeletePair* pair = static_cast<DelayDeletePair*>(record);
  if (!pair) return;
  TLDeallocate(pair->a);
  TLDeallocate(pair);
}

DelayDeleteManImp::DelayDeleteManImp() {
  for (Entry& entry : pool_) {
    entry.next = nullptr;
    entry.argument = nullptr;
    entry.function = &DoNothing;
    Append(free_, &entry);
  }
}

DelayDeleteManImp::~DelayDeleteManImp() {
  for (tl_int32 n = 0; n < kLists; ++n) Run();
}

void DelayDeleteManImp::Append(List& list, Entry* entry) {
  entry->next = nullptr;
  if (list.tail) {
    list.tail->next = entry;
  } else {
    list.head = entry;
  }
  list.tail = entry;
}

void DelayDeleteManImp::Push(tl_int32 list, void* argument, Function function) {
  if (list < 0 || list >= kLists) return;
  Entry* entry = free_.head;
  if (entry) {
    free_.head = entry->next;
    // Without this, the next Append would link behind an entry in use and leave the head null.
    if (!free_.head) free_.tail = nullptr;
  } else {
    entry = static_cast<Entry*>(g_heapInGame->AllocateAligned(sizeof(Entry), alignof(Entry)));
    if (!entry) return;
  }
  entry->argument = argument;
  entry->function = function;
  Append(lists_[list], entry);
}

void DelayDeleteManImp::PushPair(void* a, void* b) {
  DelayDeletePair* record =
      static_cast<DelayDeletePair*>(g_heapInGame->AllocateAligned(sizeof(DelayDeletePair), alignof(DelayDeletePair)));
  if (!record) return;
  record->a = a;
  record->b = b;
  Push(kPairList, record, DelayDeleteGetPairRelease());
}

// A call pushed on list 2 moves to list 1 in the first run, to list 0 in the second, and is made
// in the third.
void DelayDeleteManImp::Run() {
  Entry* entry = lists_[0].head;
  for (tl_int32 n = 0; n + 1 < kLists; ++n) lists_[n] = lists_[n + 1];
  // The last list was copied down, so it must start empty or its entries would sit in two lists.
  lists_[kLists - 1] = List();
  // Calls queued from inside a call go to the lists of later runs.
  while (entry) {
    // Read first, because the entry is relinked or freed below.
    Entry* next = entry->next;
    if (entry->function) entry->function(entry->argument);
    // An entry is recycled only after its call, so a Push made inside that call cannot overwrite
    // it.
    if (InPool(entry)) {
      entry->argument = nullptr;
      entry->function = &DoNothing;
      Append(free_, entry);
    } else {
      TLDeallocate(entry);
    }
    entry = next;
  }
}

tl_int32 DelayDeleteManImp::CountFreeEntries() const {
  tl_int32 count = 0;
  for (const Entry* entry = free_.head; entry; entry = entry->next) ++count;
  return count;
}

DelayDeleteManImp* DelayDeleteManImp::Create() {
  if (!g_delayDelete) g_delayDelete = new (TLGetDefaultHeap()) DelayDeleteManImp();
  return g_delayDelete;
}

DelayDeleteManImp* DelayDeleteManImp::GetInstance() { return g_delayDelete; }

void DelayDeleteManImp::DestroyForTesting() {
  TLDelete(g_delayDelete);
  g_delayDelete = nullptr;
}

}  // namespace NS_ZARN
