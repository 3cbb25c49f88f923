/*
 * Keeps a list of the active characters, the players first and then those of the world's current
 * block, and spreads refreshes over time slots. Each update steps the scheduler, but the list is
 * rebuilt only once the rebuild interval has passed. Between rebuilds the list holds plain
 * pointers, so a character that goes away has to be removed from it explicitly.
 */
#include "Source/AiTarget/TargetBankManImpl.h"

#include <algorithm>
#include <new>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

TargetBankManImpl* TargetBankManImpl::instance_ = nullptr;

namespace {

// The active characters of an entry table, in table order.
void AppendActive(std::vector<ChrIns*>& out, const WorldChrEntryTable& table) {
  for (tl_int32 i = 0; i < table.count; ++i) {
    const WorldChrEntry* entry = table.GetEntry(i);
    if (entry && entry->chr && entry->state == WorldChrEntry::kStateActive) out.push_back(entry->chr);
  }
}

}  // namespace

void RefreshScheduler::Step() {
  // The slot being left is emptied before the cursor moves on, so it starts from zero as the
  // farthest slot ahead.
  slots_[cursor_] = 0;
  cursor_ = (cursor_ + 1) % kSlots;
}

tl_float32 RefreshScheduler::ScheduleRefresh(tl_float32 interval) {
  const tl_int32 ahead = static_cast<tl_int32>(interval * 30.0f);
  // The second modulo brings a negative remainder back into range.
  tl_int32 slot = ((cursor_ + ahead) % kSlots + kSlots) % kSlots;
  if (disabled) {
    // While disabled, the slot's limit is ignored and the count stops at 255.
    if (slots_[slot] < 255) ++slots_[slot];
    return interval;
  }
  if (slots_[slot] < maxPerSlot) {
    ++slots_[slot];
    return interval;
  }
  // Looks for the next slot with room and adds a thirtieth of a second per slot moved. An interval
  // of 0.5 aims 15 slots ahead; if that slot and the next are full, the third is taken and the
  // result is 0.5 + 2/30, about 0.57.
  for (tl_int32 j = 1; j <= kSlots; ++j) {
    slot = (slot + 1) % kSlots;
    if (slots_[slot] < maxPerSlot) {
      ++slots_[slot];
      return interval + static_cast<tl_float32>(j) / 30.0f;
    }
  }
  // Every slot is full, so the refresh is put off by about 3.3 seconds and counted in none.
  return interval + 100.0f / 30.0f;
}

TargetBankManImpl* TargetBankManImpl::Create() {
  if (instance_) return instance_;
  instance_ = new (std::nothrow) TargetBankManImpl();
  if (instance_) {
    const GameMan* game = GameMan::GetInstance();
    instance_->BuildDebugPage(game ? game->GetDebugParent(0) : nullptr);
  }
  return instance_;
}

void TargetBankManImpl::Destroy() {
  if (instance_) instance_->RemoveDebugPage();
  delete instance_;
  instance_ = nullptr;
}

TargetBankManImpl* TargetBankManImpl::GetInstance() { return instance_; }

void TargetBankManImpl::Update(tl_float32 dt) {
  scheduler_.Step();
  sinceRebuild += dt;
  if (sinceRebuild < rebuildInterval) return;
  sinceRebuild = 0.0f;
  Rebuild();
}

void TargetBankManImpl::Rebuild() {
  ++rebuilds_;
  // Cleared before the world is looked up, so without a character manager the list ends up empty
  // rather than stale.
  characters_.clear();
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (!chrs) return;
  AppendActive(characters_, chrs->players);
  // The field's current block, by the world's current map id.
  const auto* world = dynamic_cast<const WorldRes*>(chrs->worldInfo);
  // Without a world the block is -1, and the range check below then leaves only the players.
  const tl_int32 block = world ? world->FindBlockIndexByMapId(world->GetCurrentMapId()) : -1;
  if (block >= 0 && block < chrs->blockCount && chrs->blocks) AppendActive(characters_, chrs->blocks[block].chrs);
}

void TargetBankManImpl::RemoveCharacter(const ChrIns* chr) {
  auto at = std::find(characters_.begin(), characters_.end(), chr);
  // Erasing keeps the order of the rest; a character not in the list is ignored.
  if (at != characters_.end()) characters_.erase(at);
}

}  // namespace NS_ZARN
