/*
 * Builds a character, prepares it for play and takes it apart again, with small operations on HP,
 * team, position and control in between. The constructor ties the character to a world entry,
 * given or its own, reads the placed part and creates the helper objects. Init relies on those
 * helpers and links in the controller's flag block if ctrl is already set. The entry shares
 * pointers to the character, its special effects and that flag block, so the destructor clears the
 * latter two as their targets go. Helpers may be missing, and many operations test for them before
 * use.
 */
#include "Source/Chr/ChrIns.h"

#include "Source/DbgMenu/DbgMenuItem.h"

#include <new>

#include "Source/Chr/ChrEffectOwner.h"
#include "Source/Chr/ChrNavPosition.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Field/WorldInfo.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Chr/ThrowNode.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kEnemyPartType = 2;

// Allocates on the default heap with the alignment the caller names. Objects made through it are
// given back with TLDelete in the destructor.
template <class T, class... Args>
T* NewOnDefault(tl_size alignment, Args&&... args) {
  return new (alignment, TLGetDefaultHeap()) T(static_cast<Args&&>(args)...);
}

}  // namespace

// ---- placed parts

tl_uint32 MsbPartRef::GetMapId() const { return layout ? layout->GetMapId() : 0xFFFFFFFFu; }

// An empty reference gives -1, which matches no type the callers compare with, so they need no
// separate test.
tl_int32 MsbPartRef::GetPartType() const { return *this ? layout->GetEntryType(kMsbParts, part) : -1; }

// On failure out is left untouched, so callers set their default first.
bool MsbPartRef::ReadTypeData(tl_uint32 offset, tl_int32& out) const {
  if (!*this) return false;
  const tl_uint32 data = layout->GetPartData(part);
  if (data == 0) return false;
  out = layout->ReadS32(data + offset);
  return true;
}

// Reads the four characters after the first as a decimal number. A null name or one shorter than
// five characters gives -1; anything past the fifth is ignored, and the characters are not checked
// to be digits.
tl_int32 ModelIdFromName(const tl_wchar* name) {
  if (!name) return -1;
  for (int i = 0; i < 5; ++i) {
    if (name[i] == 0) return -1;
  }
  // Subtracting 1111 times the code of '0' removes the offset of all four digits at once: for
  // c1234 the sum is 54562, less 53328, which leaves 1234.
  return name[1] * 1000 + name[2] * 100 + name[3] * 10 + name[4] - 1111 * u'0';
}

// ---- construction and destruction

ChrIns::ChrIns(WorldChrEntry* givenEntry, void* building, tl_int32 handle, const tl_wchar* name, tl_int32 type,
               tl_int32 value, const MsbPartRef* part, tl_int32 index, tl_int32 syncId, tl_uint8 resFlag)
    : FieldInsBase(handle) {
  (void)building;
  // Only an entry made here is stored in ownedEntry, and only that one is deleted later; a given
  // entry stays with its owner.
  if (!givenEntry) {
    ownedEntry = NewOnDefault<WorldChrEntry>(8);
    if (ownedEntry) ownedEntry->chr = this;
  }
  entry = givenEntry ? givenEntry : ownedEntry;

  modelName = name ? name : u"";
  if (part) partRef = *part;
  partIndex = index;
  createValue = value;
  chrType = type;
  netSyncId = syncId;
  // Must be set before ComputeTeamType runs, because that method reads the old value and keeps a
  // 5.
  teamType = 0;

  if (entry) entry->chr = this;

  if (partRef) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (man && man->worldInfo) blockIndex = man->worldInfo->FindBlockIndexByMapId(partRef.GetMapId());
  }

  backup = NewOnDefault<ChrBackup>(16);
  res = NewOnDefault<ChrRes>(4, &partRef, partIndex, resFlag);

  // The type test comes first: it fails for an empty reference, so layout is not dereferenced
  // then. The index must also lie inside the parts list.
  if (partRef.GetPartType() == kEnemyPartType && partIndex >= 0 &&
      partIndex < partRef.layout->GetEntryCount(kMsbParts)) {
    tl_int32 word = 0;
    // Only values from 1 up replace charaInitId, while partDataValue takes whatever was read.
    if (partRef.ReadTypeData(24, word) && word >= 1) charaInitId = word;
    if (partRef.ReadTypeData(16, word)) partDataValue = word;
  }

  modelId = ModelIdFromName(modelName.c_str());

  // The qualified name calls this class's own version; during construction the derived part does
  // not exist yet.
  ChrIns::ComputeTeamType();

  animTable = NewOnDefault<ChrWeaponAnimTable>(4);
  eventCommand = NewOnDefault<ChrEventCommand>(16);

  // Has to exist before the equip controller below, which is built from this object and the effect
  // owner and is left out if either is missing.
  specialEffect = NewOnDefault<SpecialEffect>(4, nullptr, nullptr);
  if (entry) entry->specialEffect = specialEffect;
  // The tendency controller applies its effects to this character's own list.
  effectOwner = NewOnDefault<ChrEffectOwner>(4, *this);
  if (specialEffect && effectOwner) equipEffectCtrl = NewOnDefault<QwcSpEffectEquipCtrl>(4, effectOwner, specialEffect);

  // The navigation owner is the block of the placed part.
  WorldBlockInfo* navOwner = nullptr;
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (partRef && man && man->worldInfo)
    navOwner = man->worldInfo->GetBlockInfo(man->worldInfo->FindBlockIndexByMapId(partRef.GetMapId()));
  navPosition = NewOnDefault<ChrNavPosition>(4, this, navOwner);
  useRecord.owner = this;
  ladder.Init(this);
  if (!throwNode) {
    // The node comes from the throw manager, so the destructor hands it back there instead of
    // deleting it.
    if (ThrowManImpl* throwMan = ThrowManImpl::GetInstance()) throwNode = throwMan->CreateNode(this, resFlag != 0);
  }
}

ChrIns::~ChrIns() {
  // A body model still held goes with its character.
  if (model) GetChrModelLinks().ReleaseBodyModel(*this);
  ReleaseWorldLinks();
  TLDelete(res);
  res = nullptr;
  if (ctrl) {
    // The entry may outlive the character: it must not keep the controller's state block.
    if (entry && entry->actionFlags && entry->actionFlags == GetChrCtrlLinks().GetActionFlagBlock(ctrl))
      entry->actionFlags = nullptr;
    GetChrCtrlLinks().DestroyCtrl(ctrl);
    ctrl = nullptr;
  }
  // Both equip controllers were built on specialEffect, so they go before it.
  TLDelete(npcEquipEffectCtrl);
  npcEquipEffectCtrl = nullptr;
  TLDelete(navPosition);
  navPosition = nullptr;
  TLDelete(equipEffectCtrl);
  equipEffectCtrl = nullptr;
  TLDelete(effectOwner);
  effectOwner = nullptr;
  TLDelete(specialEffect);
  specialEffect = nullptr;
  // The entry can outlive the character and must not keep a pointer to the deleted effects.
  if (entry) entry->specialEffect = nullptr;
  TLDelete(animTable);
  animTable = nullptr;
  TLDelete(eventCommand);
  eventCommand = nullptr;
  TLDelete(backup);
  backup = nullptr;
  if (ThrowManImpl* throwMan = ThrowManImpl::GetInstance()) {
    // The character's own node goes first, then whatever else the manager still holds for this
    // character.
    if (throwNode) throwMan->RemoveNode(throwNode);
    throwMan->RemoveNodesOf(this);
  }
  throwNode = nullptr;
  // Comes late because entry may be this same object and is still written to above.
  TLDelete(ownedEntry);
  ownedEntry = nullptr;
  // ctrl, specialEffect and throwNode were set to null above, so this call passes over its steps
  // on them instead of touching freed objects.
  ChrIns::ReleaseDebugMenuItems();
}

// ---- operations

bool ChrIns::IsResourceReady() const { return res && res->IsReady(); }

void ChrIns::Init() {
  if (entry && ctrl) entry->actionFlags = GetChrCtrlLinks().GetActionFlagBlock(ctrl);
  // The tendency controller's two behaviours from the current area's and the character's
  // tendency, then its slots, which apply them.
  UpdateTendencyEffects();
  if (equipEffectCtrl) equipEffectCtrl->Init(2);
  // Players get no NPC equip controller, and neither does a character without an NPC parameter.
  if (!IsLocalPlayer() && !IsRemotePlayer()) {
    if (const NpcParamRef* npc = GetNpcParamRef()) {
      npcEquipEffectCtrl = NewOnDefault<NPCSpEffectEquipCtrl>(4, nullptr, specialEffect, npc);
      if (npcEquipEffectCtrl && npc->row) npcEquipEffectCtrl->InitSingle();  // the one id at row byte 104
    }
  }
  SweepSpecialEffects();
  UpdateSpecialEffects(kInitDt);
  // Each resistance starts full, with a negative limit counted as 0. The limits are copied as they
  // stand, so a later RefreshResistLimits does not change resist.
  for (int i = 0; i < 4; ++i) resist[i] = resistMax[i] < 0 ? 0 : resistMax[i];
}

void ChrIns::ClearControllerFlags() {
  if (ctrl) GetChrCtrlLinks().ClearFlags(ctrl);
}

// From the engine heap, not the physics kit's memory: a character can enter the world
// before (or without) the physics manager. ReleaseWorldLinks gives it back the same way.
ChrInsProxyListener* ChrIns::CreateProxyListener() {
  void* block = TLAllocate(sizeof(ChrInsProxyListener), 16, TLGetDefaultHeap());
  return block ? ::new (block) ChrInsProxyListener(this) : nullptr;
}

void ChrIns::SweepSpecialEffects() {}

void ChrIns::RefreshResistLimits() {
  for (tl_int32 i = 0; i < 4; ++i) resistMax[i] = GetResistLimit(i);
}

void ChrIns::GetModelPointWorld(tl_float32 out[4]) const { GetPosition(out); }

// With an NPC parameter the team comes from the character type or the parameter row; without one,
// the player rule decides.
void ChrIns::ComputeTeamType() {
  tl_int32 t = 0;
  if (const NpcParamRef* npc = GetNpcParamRef()) {
    if (chrType == 4) {
      t = 5;
    } else {
      // Indexed by the row's team byte: 1 gives 7 and 4 gives 0. Bytes above 9 give 0, and a
      // missing row reads as byte 0, which gives 6.
      static const tl_int32 kByNpcTeam[10] = {6, 7, 8, 9, 0, 10, 11, 12, 13, 14};
      const tl_uint8 b = npc->row ? npc->row.U8(303, 0) : 0;
      t = b > 9 ? 0 : kByNpcTeam[b];
    }
  } else {
    t = WorldChrManImp::PlayerTeamType(chrType, static_cast<tl_int8>(Query180()));
  }
  // Team 5 sticks: once set, a recomputation does not replace it.
  if (teamType != 5) teamType = t;
}

bool ChrIns::IsLocalPlayer() const {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man && man->localPlayer && static_cast<const ChrIns*>(man->localPlayer) == this;
}

void ChrIns::CancelStateKind95() {
  if (specialEffect) specialEffect->CancelStateKind(95);
}

void ChrIns::PostAiNotice(tl_int32 kind) {
  // Negative kinds are ignored. Otherwise the newest notice replaces the one before, as there is
  // no queue.
  if (kind < 0) return;
  aiNoticeKind = kind;  // handed on to the AI when it exists
}

void ChrIns::GetDebugName(TLTX::TLString& out) const { out = debugName; }

void ChrIns::ReleaseDebugMenuItems() {
  // The root holds the other nodes: taken out of the menu with them, so that no item
  // outlives the character it calls.
  DbgMenuItemNode* root = debugMenuNodes[0];
  // The animation controller's page lies under the "Animation" node: it lets go first.
  if (root && debugLabelNode && ctrl && ctrl->animCtrl) ctrl->animCtrl->RemoveDebugMenu();
  if (root && specialEffect) specialEffect->RemoveDebugPage();
  // The throw node's page lies under the root too: it goes with it.
  if (root && throwNode) {
    if (throwNode->selfEsc) throwNode->selfEsc->debugNode = nullptr;
    throwNode->debugNode = nullptr;
  }
  // Taken by reference so that the array entries themselves are cleared. This happens before the
  // tree is removed through the local root, so no member still points at a node when it goes.
  for (DbgMenuItemNode*& node : debugMenuNodes) node = nullptr;
  debugLabelNode = nullptr;
  for (DbgMenuItemNode*& page : debugSubPages_) page = nullptr;
  DbgMenuRemoveOwned(root);
  // Clears bit 7 only; the other debug flags keep their state.
  debugFlags3 = static_cast<tl_uint8>(debugFlags3 & ~0x80);
}

// Kind 6 needs a think id and an NPC id, found below; other kinds are made with -1 for both.
ChrManipulator* ChrIns::CreateManipulator(const MsbPartRef* part, tl_int32 kind) {
  if (kind != 6) return CreateManipulatorOfKind(*this, kind, -1, -1);
  tl_int32 npcId = -1;
  tl_int32 thinkId = -1;
  tl_int32 word24 = -1;
  // The part supplies both ids only if it is an enemy part and its word at 24 is not negative.
  // Otherwise the NPC parameter gives the NPC id, and without one no manipulator is made.
  if (part && part->GetPartType() == kEnemyPartType && part->ReadTypeData(24, word24) && word24 >= 0) {
    part->ReadTypeData(12, npcId);
    part->ReadTypeData(8, thinkId);
  } else {
    const NpcParamRef* npc = GetNpcParamRef();
    if (!npc) return nullptr;
    npcId = npc->id;
    tl_int32 word8 = 0;
    // A non-zero think id in the part still takes precedence over the row's default.
    if (part && part->ReadTypeData(8, word8) && word8 != 0) {
      thinkId = word8;
    } else {
      thinkId = npc->row ? npc->row.S32(4, -1) : -1;  // the row's default think id
    }
  }
  // The gate's form when it makes one, else the character's own AI manipulator.
  ChrManipulator* gate = GetChrCtrlLinks().CreateManipulator(*this, kind, thinkId, npcId);
  return gate ? gate : CreateAiManipulator(thinkId, npcId);
}

// A maximum of at least 1 keeps ratios against it defined. Current HP is pulled into the new
// range: 500 HP with a new maximum of 300 becomes 300, but raising the maximum does not heal.
void ChrIns::SetMaxHp(tl_int32 value) {
  maxHp = value < 1 ? 1 : value;
  hp = hp < 0 ? 0 : (hp < maxHp ? hp : maxHp);
}

void ChrIns::SetDamageRatio(tl_int32 damage) {
  // Healing arrives as negative damage and gives a ratio of 0. Otherwise 250 damage against 1000
  // gives 0.25, and anything above the maximum is held at 1.
  if (maxHp <= 0 || damage < 0) {
    damageRatio = 0.0f;
    return;
  }
  const tl_float32 r = static_cast<tl_float32>(damage) / static_cast<tl_float32>(maxHp);
  damageRatio = r > 1.0f ? 1.0f : r;
}

void ChrIns::GetPosition(tl_float32 out[4]) const {
  // Falls back to the initial position when there is no controller or it reports no physics
  // position.
  if (ctrl && GetChrCtrlLinks().GetPhysicsPosition(ctrl, out)) return;
  for (int i = 0; i < 4; ++i) out[i] = initialPosition[i];
}

}  // namespace NS_ZARN
