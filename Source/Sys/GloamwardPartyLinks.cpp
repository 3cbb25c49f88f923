/*
 * Looks up characters through the world character manager on every call and keeps no pointer to
 * them between calls. With a handle of -1, no manager or a failed lookup, the actions do nothing
 * and the queries answer false, except IsGone, which then answers true.
 */
#include "Source/Sys/GloamwardPartyLinks.h"

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/WorldChrEntry.h"
#include "Source/Game/Chr/WorldChrManImp.h"

namespace NS_ZARN {

ChrIns* WorldPartyLinks::Chr(tl_int32 handle) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
}

bool WorldPartyLinks::IsReady(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  return chr && chr->IsResourceReady();
}

bool WorldPartyLinks::PlaysEventAnimation(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  return chr && chr->IsPlayingEventAnimation();
}

void WorldPartyLinks::PlayEventAnimation(tl_int32 handle, tl_int32 animId) {
  if (ChrIns* chr = Chr(handle)) chr->PlayEventAnimation(animId, 0);
}

bool WorldPartyLinks::IsDeathFinished(tl_int32 handle) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  // Goes through the entry because the death test is the entry's own. A handle without an entry,
  // or an entry without a character, gives false, so a vanished character shows in IsGone and not
  // here.
  const WorldChrEntry* entry = chrs && handle != -1 ? chrs->GetChrEntryByHandle(handle) : nullptr;
  return entry && entry->chr && entry->IsDead();
}

bool WorldPartyLinks::IsGone(tl_int32 handle) { return Chr(handle) == nullptr; }

void WorldPartyLinks::StartNpcEntrance(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  if (!chr) return;
  const bool whiteOfCategory3 = chr->chrType == 1 && GetCategory(handle) == 3;
  chr->PlayEventAnimation(whiteOfCategory3 ? kEntranceWhiteOfCategory3 : kEntrance, 0);
}

void WorldPartyLinks::ApplyEffect(tl_int32 handle, tl_int32 effectId, tl_int32 source) {
  ChrIns* chr = Chr(handle);
  // Only the target must exist; a source that does not resolve is passed on as null.
  if (chr) chr->ApplySpecialEffect(effectId, Chr(source), 0, 1.0f, 1.0f, 1.0f);
}

tl_int32 WorldPartyLinks::FindEntityHandle(tl_int32 entityId) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->FindChrHandleByEventEntityId(entityId) : -1;
}

void WorldPartyLinks::MakeWorldOwner(tl_int32 handle) {
  ChrIns* chr = Chr(handle);
  if (!chr) return;
  chr->chrType = 0;
  // Runs after the type is written, so the computation starts from type 0.
  chr->ComputeTeamType();
}

}  // namespace NS_ZARN
