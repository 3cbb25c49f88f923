/*
 * Turns the character parts of a map layout into live enemy and player objects, places them, and
 * runs the entry table that holds them from creation to release. Entry i of a table stands for
 * character part i, so one index links the layout, the handle, the sync id and the entry.
 * MakeForLayout sizes the table, StepCreate fills it in slices, and PlaceAll then positions each
 * character and initialises it. Teardown goes through ReleaseEntry, either at once with Clear or
 * spread out with ParkAll and repeated StepRelease calls. Resets and model reloads work through
 * bits in debugFlags3 and wait on the entry state.
 */
#include "Source/Chr/ChrInsFactory.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Both slice sizes cap the entries handled by one call, so a large table is built and torn down
// over several calls.
constexpr tl_int32 kCreateSlice = 10;
constexpr tl_int32 kReleaseSlice = 30;
constexpr tl_uint32 kNameUnits = 64;

// Layout names are 8-bit text; model names are plain ASCII, widened unit by unit (a name
// that is not plain is refused later, where it would become a path).
void WidenName(const char* name, tl_wchar (&out)[kNameUnits]) {
  // A null name gives an empty string, and at most 63 units are copied so that the terminator
  // fits. The cast through an unsigned byte stops sign extension: byte 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  tl_uint32 n = 0;
  for (; name && name[n] && n + 1 < kNameUnits; ++n) out[n] = static_cast<tl_wchar>(static_cast<tl_uint8>(name[n]));
  out[n] = 0;
}

// The class of a replacement decides whether the old object can take it in place: the
// same class has the same size.
template <class T>
bool IsExactly(const ChrIns* chr) {
  return chr && chr->GetRuntimeClass() == T::GetRuntimeClassStatic();
}

void DestroyChr(ChrIns* chr) { TLDelete(chr); }

// Neither pointer may be null. Equality is reported only when both strings end together, so
// "C0000" matches "c0000" but "c00001" does not.
bool HasModelNameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// The character's model name equals the narrow name (ASCII case folded).
bool HasModelName(const ChrIns& chr, const char* name) {
  // Reading stops at the first difference, and a terminator on one side alone is a difference, so
  // neither string is read past its end. The narrow side is widened unsigned, hence a wide unit
  // above 0xFF can never match.
  const tl_wchar* w = chr.modelName.c_str();
  for (tl_uint32 i = 0;; ++i) {
    tl_wchar a = w[i];
    char b = name[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<tl_wchar>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != static_cast<tl_wchar>(static_cast<tl_uint8>(b))) return false;
    if (!a) return true;
  }
}

}  // namespace

tl_int32 ReadChrPartWord(const MsbView& layout, MsbEntry part, tl_uint32 offset, tl_int32 fallback) {
  const tl_uint32 data = layout.GetPartData(part);
  // The check is made with offset + 4, the end of the 32-bit word, so a word starting at 8 asks
  // for 12 bytes. A part with no data block also yields the fallback.
  if (data == 0 || layout.ResolveEntryOffset(part, 0x5C, offset + 4) == 0) return fallback;
  return layout.ReadS32(data + offset);
}

// ---- creation

ChrIns* ChrInsFactory::CreateFromPart(tl_int32 i, tl_int32 slot, const MsbView* layout, ChrIns* old,
                                      WorldChrEntry* entry) {
  // This call takes over old on every path: it is either destroyed or rebuilt in place. The caller
  // must use only the returned pointer afterwards, even when that is null.
  if (!layout || !entry) {
    if (old) DestroyChr(old);
    return nullptr;
  }
  const MsbEntry part = layout->GetPartByIndex(kMsbCharacterPartType, i);
  if (!part) {
    TLTrace("ChrInsFactory: layout %08x has no character part %d", layout->GetMapId(), i);
    if (old) DestroyChr(old);  // a replaced character is never left over
    return nullptr;
  }
  // The part stores an index into the layout's model list, and that entry supplies the name an
  // enemy is built with.
  const tl_int32 modelIndex = static_cast<tl_int32>(layout->GetEntryField(part, 0x0C));
  const MsbEntry model = layout->GetEntry(kMsbModels, modelIndex);
  if (!model) {
    TLTrace("ChrInsFactory: character part %d of layout %08x names model %d, which it does not have", i,
            layout->GetMapId(), modelIndex);
    if (old) DestroyChr(old);
    return nullptr;
  }
  const tl_int32 charaInitId = ReadChrPartWord(*layout, part, kChrPartCharaInitId, -1);
  // Only a positive id makes a player-class character. Both 0 and the fallback -1 lead to an
  // enemy.
  if (charaInitId > 0) return CreateNpcPlayer(entry, old, slot, i, layout, part, charaInitId);
  return CreateEnemy(i, slot, old, entry, layout, part, model);
}

ChrIns* ChrInsFactory::CreateEnemy(tl_int32 i, tl_int32 slot, ChrIns* old, WorldChrEntry* entry,
                                   const MsbView* layout, MsbEntry part, MsbEntry model) {
  const tl_int32 handle = ChrFactoryHandle(slot, i);
  const tl_int32 syncId = ChrFactoryNetSyncId(slot, i);
  // i counts character parts only, while partIndex counts from the start of the whole part list:
  // with a first index of 40, part 3 becomes 43.
  const tl_int32 partIndex = i + layout->GetPartFirstIndex(kMsbCharacterPartType);
  tl_wchar name[kNameUnits];
  WidenName(layout->GetEntryName(model), name);
  const tl_int32 npcParamId = ReadChrPartWord(*layout, part, kChrPartNpcParamId, -1);
  MsbPartRef ref;
  ref.layout = layout;
  ref.part = part;
  // Rebuilding in place keeps the address and the allocation, so the destructor is run by hand and
  // nothing is freed. Any other class, a derived one included, is destroyed and newly allocated.
  if (IsExactly<EnemyIns>(old)) {
    old->~ChrIns();
    return ::new (static_cast<void*>(old)) EnemyIns(entry, nullptr, handle, name, npcParamId, &ref, partIndex, syncId);
  }
  if (old) DestroyChr(old);
  return new (16, TLGetDefaultHeap()) EnemyIns(entry, nullptr, handle, name, npcParamId, &ref, partIndex, syncId);
}

ChrIns* ChrInsFactory::CreateNpcPlayer(WorldChrEntry* entry, ChrIns* old, tl_int32 slot, tl_int32 i,
                                       const MsbView* layout, MsbEntry part, tl_int32 charaInitId) {
  ChrWorldLinks& links = GetChrWorldLinks();
  tl_int32 playerNo = -1;
  // The game data is obtained before any object is built, because the constructor needs both it
  // and the playerNo filled in here. If none is free, no character is made and old is still
  // destroyed.
  void* data = links.AllocAiPlayerData(charaInitId, playerNo);
  if (!data) {
    TLTrace("ChrInsFactory: no free AI-player game data for chara-init id %d", charaInitId);
    if (old) DestroyChr(old);
    return nullptr;
  }
  ParamRowRef init;
  SoloSetRowRef(init, kSoloCharaInitParam, charaInitId);
  tl_int32 chrType = 5;
  // A missing row reads as 0 and so gets type 5, the same as any value outside 1 to 3.
  switch (init.row ? init.row.U8(226, 0) : 0) {
    case 1: chrType = 7; break;
    case 2: chrType = 9; break;
    case 3: chrType = 4; break;
    default: chrType = 5; break;
  }
  // This comes after the switch because it overrides its result: on a multiplay client, the top
  // bit of byte 325 in the NPC row forces type 4.
  if (links.IsMultiplayClient()) {
    const tl_int32 npcId = ReadChrPartWord(*layout, part, kChrPartNpcParamId, -1);
    if (npcId >= 0) {
      NpcParamRef npc;
      npc.Set(npcId);
      if (npc.row && (npc.row.U8(325, 0) & 0x80)) chrType = 4;
    }
  }
  const tl_int32 handle = ChrFactoryHandle(slot, i);
  const tl_int32 syncId = ChrFactoryNetSyncId(slot, i);
  const tl_int32 partIndex = i + layout->GetPartFirstIndex(kMsbCharacterPartType);
  MsbPartRef ref;
  ref.layout = layout;
  ref.part = part;
  PlayerGameData* gameData = static_cast<PlayerGameData*>(data);
  PlayerIns* player = nullptr;
  if (IsExactly<PlayerIns>(old)) {
    old->~ChrIns();
    player = ::new (static_cast<void*>(old)) PlayerIns(entry, nullptr, handle, playerNo, ChrManipulator::kKindCom,
                                                       chrType, gameData, nullptr, &ref, partIndex, syncId);
  } else {
    if (old) DestroyChr(old);
    player = new (16, TLGetDefaultHeap()) PlayerIns(entry, nullptr, handle, playerNo, ChrManipulator::kKindCom, chrType,
                                                    gameData, nullptr, &ref, partIndex, syncId);
  }
  // Kept on the character because ResetChrs later passes it to RefillFromCharaInit.
  if (player) player->charaInitId = charaInitId;
  return player;
}

// ---- players not placed from a map

PlayerIns* ChrInsFactory::CreateLocalPlayer(WorldChrEntry* entry, tl_int32 handle, tl_int32 chrType,
                                            tl_int32 playerNo) {
  if (!entry) return nullptr;
  PlayerGameData* data = GetChrWorldLinks().GetLocalPlayerGameData();
  // There is no map part behind this character, so the part reference is null and the part index
  // and sync id are -1. Init runs here directly, whereas map characters get theirs at the end of
  // PlaceFromPart.
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(entry, nullptr, handle, playerNo, ChrManipulator::kKindPad, chrType, data, nullptr, nullptr, -1, -1);
  player->Init();
  return player;
}

PlayerIns* ChrInsFactory::CreateRemotePlayer(WorldChrEntry* entry, tl_int32 handle, tl_int32 playerNo,
                                             tl_int32 chrType, const void* peer) {
  if (!entry) return nullptr;
  PlayerGameData* data = GetChrWorldLinks().GetPlayerGameData(playerNo);
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(entry, nullptr, handle, playerNo, ChrManipulator::kKindNetwork, chrType, data, peer, nullptr, -1, -1);
  // The start position is applied before Init, the same order PlaceFromPart keeps for map
  // characters.
  PlaceAtInputSourceStart(player);
  player->Init();
  return player;
}

void ChrInsFactory::PlaceAtInputSourceStart(ChrIns* chr) {
  if (!chr) return;
  ChrCtrl* ctrl = chr->GetCtrl();
  ChrManipulator* source = ctrl ? ctrl->GetActiveManipulator() : nullptr;
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 angles{0.0f, 0.0f, 0.0f, 0.0f};
  // A non-null source implies a non-null ctrl, which is why ctrl is used below without a check.
  // When no warp is taken the character stays where it is, but physics is still synced to the
  // model.
  if (source && source->TakeWarp(&position, &angles, 0)) {
    const tl_float32 at[4] = {position.x, position.y, position.z, position.w};
    chr->WarpToPosition(at);
    ctrl->SetRotationAngles(angles);
  }
  chr->SyncPhysicsToModel();
}

// ---- placement

void ChrInsFactory::PlaceFromPart(tl_int32 i, const MsbView* layout, ChrIns* chr, tl_int32 hitKey) {
  if (!layout || !chr) return;
  const MsbEntry part = layout->GetPartByIndex(kMsbCharacterPartType, i);
  if (!part) return;
  // Enemies receive their NPC param id in the constructor. Players are built without it, so it is
  // set here, before Init.
  if (chr->IsPlayerIns()) {
    static_cast<PlayerIns*>(chr)->SetNpcParamId(ReadChrPartWord(*layout, part, kChrPartNpcParamId, -1));
  }
  const tl_int32 collision = ReadChrPartWord(*layout, part, kChrPartCollisionIndex, -1);
  // Index 0 is a valid collision part; only negative values, such as the fallback -1, mean there
  // is nothing to bind.
  if (collision >= 0) BindToCollisionPart(layout, collision, chr, hitKey);
  PlaceAtPart(*layout, part, chr);
  chr->Init();
}

void ChrInsFactory::BindToCollisionPart(const MsbView* layout, tl_int32 collisionIndex, ChrIns* chr,
                                        tl_int32 hitKey) {
  if (!layout || !chr) return;
  const MsbEntry part = layout->GetEntry(kMsbParts, collisionIndex);
  // The index runs over parts of all types, unlike the per-type index used for characters, so the
  // type has to be checked. On any failed lookup the character keeps its present attachment.
  if (!part || layout->GetEntryType(kMsbParts, part) != kMsbCollisionPartType) return;
  void* hit = GetChrWorldLinks().FindHitInstance(hitKey, layout->GetPartId(part));
  if (!hit) return;
  chr->SetAttachedObject(hit);
  chr->drawPartRef = hit;
}

void ChrInsFactory::PlaceAtPart(const MsbView& layout, MsbEntry part, ChrIns* chr) {
  if (!chr || !part) return;
  const tl_uint32 at = part.offset;
  // Position and angles are two runs of three floats, at 0x14 and 0x20 in the part entry. The
  // fourth component is 1 for the point and 0 for the angles.
  const tl_float32 position[4] = {layout.ReadF32(at + 0x14), layout.ReadF32(at + 0x18), layout.ReadF32(at + 0x1C), 1.0f};
  const tl_float32 angles[4] = {layout.ReadF32(at + 0x20), layout.ReadF32(at + 0x24), layout.ReadF32(at + 0x28), 0.0f};
  chr->SetInitialPlacement(position, angles);
  chr->SyncPhysicsToModel();
}

// ---- the entry operations

ChrIns* WorldChrEntryTable::ReleaseEntry(tl_int32 i) {
  WorldChrEntry* e = GetEntry(i);
  if (!e || !e->chr) return nullptr;
  ChrIns* chr = e->chr;
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) {
    // The debug selection holds a plain pointer, so it is dropped before the character can go
    // away.
    if (man->GetDebugSelection() == chr) man->SelectDebugChr(nullptr);
  }
  GetChrGameDataLinks().ReleaseChrData(*chr);
  e->Clear();
  return chr;
}

void WorldChrEntryTable::DeleteEntry(tl_int32 i) {
  if (ChrIns* chr = ReleaseEntry(i)) DestroyChr(chr);
}

// Looks only at chr, so a character parked by ParkAll is not found. As with ReleaseEntry,
// ownership passes to the caller.
ChrIns* WorldChrEntryTable::ReleaseChr(const ChrIns* chr) {
  if (!chr) return nullptr;
  for (tl_int32 i = 0; i < count; ++i) {
    if (entries[i].chr == chr) return ReleaseEntry(i);
  }
  return nullptr;
}

// Moving the pointers to releasing makes the entries look empty to every loop here that tests chr,
// while the objects stay alive until StepRelease reaches them.
void WorldChrEntryTable::ParkAll() {
  for (tl_int32 i = 0; i < count; ++i) {
    entries[i].releasing = entries[i].chr;
    entries[i].chr = nullptr;
  }
  releaseCursor = 0;
}

bool WorldChrEntryTable::StepRelease() {
  const tl_int32 end = releaseCursor + kReleaseSlice < count ? releaseCursor + kReleaseSlice : count;
  for (tl_int32 i = releaseCursor; i < end; ++i) {
    // DeleteEntry works on chr, so the parked pointer is moved back just before the call. With 70
    // entries, successive calls stop at 30, 60 and 70, and the last one frees the table and
    // returns true.
    entries[i].chr = entries[i].releasing;
    entries[i].releasing = nullptr;
    DeleteEntry(i);
  }
  releaseCursor = end;
  if (end != count) return false;
  Free();
  return true;
}

void WorldChrEntryTable::Clear() {
  for (tl_int32 i = 0; i < count; ++i) DeleteEntry(i);
  Free();
}

// Existing characters are deleted before the new allocation. A null layout gives a table of zero
// entries, for which StepCreate reports completion on its first call.
bool WorldChrEntryTable::MakeForLayout(const MsbView* layout) {
  Clear();
  const tl_int32 n = layout ? layout->GetPartCount(kMsbCharacterPartType) : 0;
  return Allocate(n);
}

bool WorldChrEntryTable::StepCreate(const MsbView* layout, tl_int32 slot, tl_int32 cursor) {
  // The caller keeps the cursor and advances it by the slice: with 25 entries, cursors 0, 10 and
  // 20 end at 10, 20 and 25, and only the third call returns true.
  const tl_int32 end = cursor + kCreateSlice < count ? cursor + kCreateSlice : count;
  ChrInsFactory factory;
  for (tl_int32 i = cursor < 0 ? 0 : cursor; i < end; ++i) {
    entries[i].Clear();
    factory.CreateFromPart(i, slot, layout, nullptr, &entries[i]);
  }
  return end == count;
}

void WorldChrEntryTable::PlaceAll(const WorldBlockInfo* block, tl_int32 hitKey) {
  // The layout is used only while the block is locked; otherwise nothing is placed or initialised.
  if (!block || !block->IsLocked() || !block->GetLayout()) return;
  ChrInsFactory factory;
  for (tl_int32 i = 0; i < count; ++i) {
    if (entries[i].chr) factory.PlaceFromPart(i, block->GetLayout(), entries[i].chr, hitKey);
  }
}

void WorldChrEntryTable::ResetChrs(const WorldBlockInfo* block, const MsbView* layout, tl_int32 slot) {
  ChrInsFactory factory;
  ChrWorldLinks& links = GetChrWorldLinks();
  (void)block;
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    if (!chr) continue;
    const NpcParamRef* npc = chr->GetNpcParamRef();
    // A character is rebuilt unless its NPC row exists and has bit 0x02 of byte 328 set, so a
    // missing row counts as respawning. FlagSuspended uses the same test, and the two must stay in
    // step.
    if (npc && !(npc->row && (npc->row.U8(328, 0) & 0x02))) {
      // Only an entry in kStateNone is rebuilt; in any other state the character is kept and just
      // flagged. FlagSuspended returning true means that no respawning character is in such a
      // state.
      if (entries[i].state == WorldChrEntry::kStateNone) {
        ChrIns* old = ReleaseEntry(i);
        chr = factory.CreateFromPart(i, slot, layout, old, &entries[i]);
        if (chr) factory.PlaceFromPart(i, layout, chr, slot);
      }
      // Set after the rebuild because the new object does not inherit the old one's flags. The
      // null check covers a failed creation, and ClearSuspended takes the bit off again.
      if (chr) chr->debugFlags3 = static_cast<tl_uint8>(chr->debugFlags3 | 0x08);
      continue;
    }
    // Characters that are not rebuilt are reset where they stand, with the ten effects 110 to 119
    // and, for players with game data and a chara-init id, a refill.
    for (tl_int32 effect = 110; effect <= 119; ++effect) links.AddSpecialEffect(*chr, effect);
    if (chr->IsPlayerIns() && chr->charaInitId >= 0 && static_cast<PlayerIns*>(chr)->gameData) {
      links.RefillFromCharaInit(*chr, chr->charaInitId);
    }
  }
}

// Can be called repeatedly until it returns true, since setting the bit again changes nothing. The
// loop does not stop at the first busy entry, so all respawning characters are flagged in the same
// pass.
bool WorldChrEntryTable::FlagSuspended(bool active) {
  if (!active) return true;
  bool allLeft = true;
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    if (!chr) continue;
    const NpcParamRef* npc = chr->GetNpcParamRef();
    const bool respawning = npc && !(npc->row && (npc->row.U8(328, 0) & 0x02));
    if (!respawning) continue;
    chr->debugFlags3 = static_cast<tl_uint8>(chr->debugFlags3 | 0x08);
    if (entries[i].state != WorldChrEntry::kStateNone) allLeft = false;
  }
  return allLeft;
}

// Returns true once nothing found here still holds the model's files, so it can be polled; each
// call sets the same lock and flags again. EndModelReload with the same name undoes both.
bool WorldChrEntryTable::BeginModelReload(const char* name) {
  if (!name) return true;
  bool released = true;
  if (HasModelNameText(name, "c0000")) {
    if (EneDatManImp* eneDat = ChrResGetLinks().GetEneDatMan()) {
      eneDat->playerModelLock = true;
      // For the player model, the shared player data and binders must be gone as well, whether or
      // not a matching character is in this table.
      released = !eneDat->GetPlayerData() && eneDat->ArePlayerBindersReleased();
    }
  }
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    if (!chr || !HasModelName(*chr, name)) continue;
    chr->debugFlags3 = static_cast<tl_uint8>(chr->debugFlags3 | 0x10);
    // A character with no res counts as released, but its entry must still be in kStateNone.
    if (entries[i].state != WorldChrEntry::kStateNone || (chr->res && !chr->res->FilesReleased())) released = false;
  }
  return released;
}

void WorldChrEntryTable::EndModelReload(const char* name) {
  if (!name) return;
  if (HasModelNameText(name, "c0000")) {
    if (EneDatManImp* eneDat = ChrResGetLinks().GetEneDatMan()) eneDat->playerModelLock = false;
  }
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = entries[i].chr;
    // Only bit 0x10 is removed, so a suspended character stays suspended: 0x18 becomes 0x08.
    if (chr && HasModelName(*chr, name)) chr->debugFlags3 = static_cast<tl_uint8>(chr->debugFlags3 & ~0x10);
  }
}

void WorldChrEntryTable::ClearSuspended(bool active) {
  if (!active) return;
  for (tl_int32 i = 0; i < count; ++i) {
    if (ChrIns* chr = entries[i].chr) chr->debugFlags3 = static_cast<tl_uint8>(chr->debugFlags3 & ~0x08);
  }
}

}  // namespace NS_ZARN
