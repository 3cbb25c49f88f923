/*
 * Holds the behaviour of the targeting system without targets and the factory that gives a think
 * its system. Notification bytes gather until CollectEvents turns them into bits and ClearEvents
 * drops them, so clearing must follow collecting.
 */
#include "Source/Ai/AiThinkTargeting.h"

#include <new>

namespace NS_ZARN {

namespace {

AiThinkTargetingMaker g_maker = nullptr;

// Bit 34 lands in word 1 as bit 2, since 34 = 32 + 2. Other bits already in the words are kept.
void Raise(tl_uint32 out[2], tl_int32 bit) { out[bit / 32] |= 1u << (bit % 32); }

}  // namespace

bool AiThinkTargeting::ShouldReplanOnStateChange(bool hasRow, bool replanOnCaution, bool replanOnFind) const {
  // An unchanged state never replans, whatever the row says.
  if (totalState == previousTotalState) return false;
  if (totalState == kStateCaution) return !hasRow || replanOnCaution;
  if (totalState == kStateFind) return !hasRow || replanOnFind;
  return true;
}

void AiThinkTargeting::CollectEvents(tl_uint32 out[2]) {
  // Notification bytes 0-3 raise bits 6-9, bytes 6-8 bits 10-12, byte 4 bit 20 and byte
  // 5 bit 34; the parry timing bit 24.
  static const tl_int32 kBitOfByte[kNotificationBytes] = {6, 7, 8, 9, 20, 34, 10, 11, 12};
  for (tl_int32 i = 0; i < kNotificationBytes; ++i) {
    if (notification[i]) Raise(out, kBitOfByte[i]);
  }
  if (parryTiming) Raise(out, 24);
}

void AiThinkTargeting::ClearEvents() {
  for (bool& b : notification) b = false;
  parryTiming = false;
}

void AiThinkTargeting::RemoveAllTargets() {
  totalState = kStateNone;
  previousTotalState = kStateNone;
}

void AiThinkTargeting::GetTopTargetPosition(tl_float32 out[4]) const {
  for (tl_int32 i = 0; i < 4; ++i) out[i] = 0.0f;
}

void AiThinkTargeting::SetNotificationByte(tl_int32 i) {
  if (i >= 0 && i < kNotificationBytes) notification[i] = true;
}

void SetAiThinkTargetingMaker(AiThinkTargetingMaker maker) { g_maker = maker; }

AiThinkTargeting* MakeAiThinkTargeting(AiThink& think) {
  // A maker may return null, and the think then gets the base system. The result can still be null
  // if that allocation fails.
  AiThinkTargeting* made = g_maker ? g_maker(think) : nullptr;
  return made ? made : new (std::nothrow) AiThinkTargeting(&think);
}

}  // namespace NS_ZARN
