#include "Source/Input/RumbleManImp.h"

#include <cstdio>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Input/ZarnSixaxis.h"

namespace NS_ZARN {

namespace {
RumbleManImp* g_instance = nullptr;
TLKR::TLAllocator* g_instanceHeap = nullptr;
const RumbleBankSource* g_bankSource = nullptr;
}  // namespace

const RumbleBankEntry* FindEntry(const RumbleBank* bank, tl_int32 id) {
  if (!bank || !bank->entries) return nullptr;
  for (tl_int32 i = 0; i < bank->count; ++i) {
    if (bank->entries[i].id == id) return &bank->entries[i];
  }
  return nullptr;
}

RumbleIns::RumbleIns()
    : position{0.0f, 0.0f, 0.0f, 1.0f},
      parameters{1.0f, 2.0f},
      positional(1),
      expires(1),
      groupMask(0),
      spare(0),
      entry(nullptr),
      elapsed(0.0f) {}

void RumbleIns::Start(const RumbleBankEntry* newEntry, const float (&newParameters)[2], tl_uint32 flags,
                      const float (&newPosition)[4]) {
  for (int i = 0; i < 4; ++i) position[i] = newPosition[i];
  parameters[0] = newParameters[0];
  parameters[1] = newParameters[1];
  positional = static_cast<tl_uint8>(flags);
  expires = static_cast<tl_uint8>(flags >> 8);
  groupMask = static_cast<tl_uint8>(flags >> 16);
  spare = static_cast<tl_uint8>(flags >> 24);
  entry = newEntry;
  elapsed = 0.0f;
}

bool RumbleIns::HasEntryTimeLeft() const { return entry && elapsed <= entry->duration; }

void RumbleIns::AddContribution(const float (&)[4], RumbleOutput&) const {
  if (!HasEntryTimeLeft()) return;
}

void RumbleIns::PrintLabel(EzDrawLink& drawer) const {
  if (!positional || !HasEntryTimeLeft()) return;
  char narrow[24];
  std::snprintf(narrow, sizeof narrow, "ID:%d", entry ? entry->id : -1);
  tl_wchar text[24];
  int i = 0;
  for (; narrow[i] != 0; ++i) text[i] = static_cast<tl_wchar>(narrow[i]);
  text[i] = 0;
  drawer.DrawLabel(position, text);
}

RumbleManImp::RumbleManImp() {
  for (tl_int32 i = 0; i < kCapacity; ++i) order_[i] = static_cast<tl_uint16>(i);
  if (g_bankSource) bank_ = g_bankSource->FindBank(u"Default");
}

RumbleManImp::~RumbleManImp() {}

RumbleManImp* RumbleManImp::Create(TLKR::TLAllocator* heap) {
  if (g_instance) return g_instance;
  void* memory = TLAllocate(sizeof(RumbleManImp), 16, heap);
  if (!memory) return nullptr;
  g_instance = new (memory) RumbleManImp();
  g_instanceHeap = heap;
  return g_instance;
}

RumbleManImp* RumbleManImp::GetInstance() { return g_instance; }

void RumbleManImp::Destroy() {
  if (!g_instance) return;
  RumbleManImp* instance = g_instance;
  g_instance = nullptr;
  TLDeleteToHeap(instance, g_instanceHeap);
  g_instanceHeap = nullptr;
}

void RumbleManImp::SetBankSource(const RumbleBankSource* source) { g_bankSource = source; }

void RumbleManImp::StartRumble(tl_int32 rumbleId, const float (&position)[4], const float (&parameters)[2],
                               tl_uint32 flags) {
  if (!bank_) return;
  const RumbleBankEntry* entry = FindEntry(bank_, rumbleId);
  if (!entry) return;
  if (activeCount_ == kCapacity) return;
  const tl_uint16 slot = order_[activeCount_];
  instances_[slot].Start(entry, parameters, flags, position);
  ++activeCount_;
}

void RumbleManImp::Update(float elapsed, tl_uint32 groupMask) {
  tl_int32 i = 0;
  while (i < activeCount_) {
    const tl_uint16 slot = order_[i];
    RumbleIns& rumble = instances_[slot];
    bool retire;
    if (rumble.groupMask & groupMask) {
      rumble.elapsed = static_cast<float>(static_cast<double>(rumble.elapsed) + elapsed);
      retire = rumble.expires && rumble.entry && rumble.elapsed > rumble.entry->duration;
    } else {
      retire = (rumble.groupMask & 2) != 0;
    }
    if (!retire) {
      ++i;
      continue;
    }
    --activeCount_;
    order_[i] = order_[activeCount_];
    order_[activeCount_] = slot;
  }
}

void RumbleManImp::GetOutput(RumbleOutput& out, tl_uint32 groupMask, const float (&listener)[4]) const {
  RumbleOutput sum;
  for (int i = 0; i < 16; ++i) sum.transform[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  sum.largeStrength = 0.0f;
  sum.smallStrength = 0.0f;
  for (tl_int32 i = 0; i < activeCount_; ++i) {
    const RumbleIns& rumble = instances_[order_[i]];
    if (rumble.groupMask & groupMask) rumble.AddContribution(listener, sum);
  }
  out = sum;
}

void RumbleManImp::DrawDebug(EzDrawLink& drawer) const {
  drawer.SetPrimaryColor(0.7f, 0.7f, 0.7f, 1.0f);
  drawer.SetSecondaryColor(0.7f, 0.7f, 0.7f, 1.0f);
  for (tl_int32 i = 0; i < activeCount_; ++i) {
    const RumbleIns& rumble = instances_[order_[i]];
    if (rumble.HasEntryTimeLeft() && rumble.positional) drawer.DrawSphere(rumble.position, rumble.parameters[1]);
  }
  if (drawer.GetTextSize() != 24.0f) drawer.SetTextSize(24.0f);
  for (tl_int32 i = 0; i < activeCount_; ++i) instances_[order_[i]].PrintLabel(drawer);
}

}  // namespace NS_ZARN
