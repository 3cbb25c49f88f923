// The player character: construction, Init, destruction, the statistics from the game
// data and the small replaced operations of the character core.
#include "Source/Chr/PlayerIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Chr/DbgMenuChrAsm.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/PlayerCtrl.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/ChrEffectOwner.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

const tl_wchar kPlayerModel[] = u"c0000";

// Serves as the fallback while no links are installed, so GetPlayerInsLinks has an object to
// return from the start.
PlayerInsLinks g_basePlayerLinks;
PlayerInsLinks* g_playerLinks = nullptr;

// Takes the pointer by reference so that the member itself becomes null. Later tests such as "if
// (aiManipulator)" then see that the object is gone.
template <class T>
void DeleteOwned(T*& p) {
  TLDelete(p);
  p = nullptr;
}

}  // namespace

bool PlayerInsLinks::HasEventObserver() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->observer;
}

PlayerInsLinks& GetPlayerInsLinks() { return g_playerLinks ? *g_playerLinks : g_basePlayerLinks; }
// The pointer is kept, not owned: the caller must keep the links alive while they are installed.
// Null brings back the base links.
void SetPlayerInsLinks(PlayerInsLinks* links) { g_playerLinks = links; }

// The manager, its proxy and the proxy's Lua state must all exist. Each is tested before the next
// is reached through it.
bool PlayerInsLinks::HasEventScriptState() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->proxy && man->proxy->GetLua();
}

// Without a manager or proxy the call is dropped silently. A caller that must know beforehand can
// ask HasEventScriptState.
void PlayerInsLinks::CallEventFunction(const char* name) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (man && man->proxy) man->proxy->CallLuaFunction(name);
}

// Shared by all players. StepChain copies it into chainTimer, so a new value counts from the next
// chain step and leaves a running timer alone.
tl_float32 g_chainTimer = 2.0f;

// ---- construction

PlayerIns::PlayerIns(WorldChrEntry* givenEntry, void* building, tl_int32 handle, tl_int32 number,
                     tl_int32 manipulatorKind, tl_int32 type, PlayerGameData* data, const void* peer,
                     const MsbPartRef* part, tl_int32 index, tl_int32 syncId)
    : ChrIns(givenEntry, building, handle, kPlayerModel, type, 0, part, index, syncId, 1) {
  // The number and game data must be in place before ConstructPlayer, which reads both: the number
  // through IsNpcPlayer, the data for equipment and statistics.
  playerNo = number;
  gameData = data;
  ConstructPlayer(manipulatorKind, peer);
}

PlayerIns::PlayerIns(WorldChrEntry* givenEntry, void* building, tl_int32 handle, tl_int32 type,
                     const MsbPartRef* part, tl_int32 index, tl_int32 syncId)
    : ChrIns(givenEntry, building, handle, kPlayerModel, type, 0, part, index, syncId, 1) {
  // ConstructPlayer does not run in this form: apart from the empty assembly, the player's fields
  // keep their defaults, such as playerNo -1 and a null gameData.
  chrAsm = new (4, TLGetDefaultHeap()) ChrAsm();
}

namespace {

// The part at the index of the character's part list, when there is one.
bool HasPartAt(const MsbPartRef& ref, tl_int32 index) {
  // The index must lie in 0..count-1. With 5 parts, 4 passes while 5 and -1 fail, so a player not
  // placed from a map is turned away here.
  return ref.layout && ref.part && index >= 0 && index < ref.layout->GetEntryCount(kMsbParts);
}

}  // namespace

// The order matters: the controller takes the active manipulator, the equipment step reads the
// peer handle and fills the assembly, the resistance limits depend on the worn armour, and the
// physics step needs the controller.
void PlayerIns::ConstructPlayer(tl_int32 kind, const void* peer) {
  const bool hasPart = HasPartAt(partRef, partIndex);
  // Manipulators.
  ChrManipulator* active = nullptr;
  if (kind == ChrManipulator::kKindCom) {
    // Tries the map part's own manipulator first. Without a part, or when that yields none, one is
    // made from the kind alone with both ids at -1.
    auto make = [this, hasPart](tl_int32 k) {
      ChrManipulator* m = hasPart ? CreateManipulator(&partRef, k) : nullptr;
      return m ? m : CreateManipulatorOfKind(*this, k, -1, -1);
    };
    aiManipulator = make(ChrManipulator::kKindCom);
    netAiManipulator = make(ChrManipulator::kKindNetAI);
    // The pair is kept whole or not at all. When either is missing both are dropped, and the
    // controller is then created with a null manipulator.
    if (!aiManipulator || !netAiManipulator) {
      DeleteOwned(aiManipulator);
      DeleteOwned(netAiManipulator);
    } else {
      aiManipulator->SetOwnerHandle(netSyncId);
      netAiManipulator->SetOwnerHandle(netSyncId);
    }
    // The AI manipulator starts as the active one; the network AI manipulator is only held beside
    // it.
    active = aiManipulator;
  } else if (kind >= 0 && kind < 7) {
    ownManipulator = CreateManipulatorOfKind(*this, kind, -1, -1);
    active = ownManipulator;
  }
  TakePartPlacement();

  // Controller.
  PlayerCtrl* playerCtrl = PlayerCtrl::Create(this, active, playerNo);
  SetCtrl(playerCtrl);

  // Must come before ConstructEquipment, which tells a remote player from a local one by this
  // handle.
  if (peer) SetPeerHandle(peer);
  chrAsm = new (4, TLGetDefaultHeap()) ChrAsm();

  ConstructEquipment();

  // Read after the equipment is loaded, because the limits follow the worn armour. The current
  // values start at their limits, and a negative limit gives 0: a limit of -1 leaves resistMax at
  // -1 and resist at 0.
  for (tl_int32 i = 0; i < 4; ++i) resistMax[i] = GetResistLimit(i);
  for (tl_int32 i = 0; i < 4; ++i) resist[i] = resistMax[i] < 0 ? 0 : resistMax[i];

  if (!IsSpecialType()) peerPollEnable = 1;

  CreatePhysicsChara(kind);
}

// Three cases: a special type or remote player returns early without statistics from the game
// data; another player without a map-block value loads assembly and statistics and sends a status
// packet; one with such a value loads both, sends nothing and then reads its map part.
void PlayerIns::ConstructEquipment() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (netSyncId < 0) {
    const bool special = IsSpecialType();
    const bool remote = links.IsPeerValid(peerHandle) && !links.IsLocalPeer(peerHandle);
    if (special || remote) {
      if (!special) {
        if (links.HasRemotePlayerSlot(peerHandle) && chrAsm) {
          ChrAsm::LoadFromGameData(links.GetEquipAsm(gameData), *chrAsm);
        }
        // While this timer is above 0, both untargetable tests answer true for the newly joined
        // remote player.
        joinGraceTimer = 10.0f;
      }
      return;
    }
    if (chrAsm) ChrAsm::LoadFromGameData(links.GetEquipAsm(gameData), *chrAsm);
    SendStatusPacket();
    LoadStatsFromGameData();
    return;
  }
  if (chrAsm) ChrAsm::LoadFromGameData(links.GetEquipAsm(gameData), *chrAsm);
  LoadStatsFromGameData();
  // An AI-driven player placed from the map takes its part's entity id and draw groups
  // (the start place came with the manipulators).
  MapPartCommon common;
  if (HasPartAt(partRef, partIndex) && ReadMapPartCommon(*partRef.layout, partRef.part.index, &common)) {
    eventEntityId = common.eventEntityId;
    // Four consecutive 32-bit words from byte 0x38 of the part entry: i = 3 reads at 0x38 + 12 =
    // 0x44.
    for (tl_uint32 i = 0; i < 4; ++i)
      drawGroup.words[i] = static_cast<tl_uint32>(partRef.layout->ReadS32(partRef.part.offset + 0x38 + 4 * i));
  }
}

// The description is filled even without a controller, so GetPhysicsDesc still answers. Groups A
// and B come out as 1 and 40 for an ordinary player, 2 and 40 for an AI-driven one, 53 and 53 for
// a special type, and 4 and 40 for a special type with an AI-driven number.
void PlayerIns::CreatePhysicsChara(tl_int32 kind) {
  PlayerPhysicsDesc& desc = physicsDesc;
  for (int i = 0; i < 4; ++i) {
    desc.position[i] = initialPosition[i];
    desc.angles[i] = initialAngles[i];
  }
  const bool special = IsSpecialType();
  if (special) {
    desc.groupA = IsNpcPlayer() ? 4 : 53;
    desc.groupB = IsNpcPlayer() ? 40 : 53;
  } else {
    desc.groupA = IsNpcPlayer() ? 2 : 1;
    desc.groupB = 40;
  }
  desc.flagByte = kind == ChrManipulator::kKindPad ? 44 : 12;
  if (!ctrl) return;
  GetPlayerInsLinks().CreatePhysicsChara(*this, ctrl, desc);
  ctrl->InitPhysics();  // the physics character of the description (none while physics is not linked)
}

// Users go before what they use: the effect controllers before the parameter reference and
// assembly they were built over, and the equipment editor before chrAsm. The game data is not
// owned and stays.
PlayerIns::~PlayerIns() {
  delete replayRecorder;
  replayRecorder = nullptr;
  ReleaseModel();
  ReleaseKeptRemoteEffects();
  DeleteOwned(ringEffectCtrl);
  DeleteOwned(weaponEffectCtrl);
  DeleteOwned(protectorEffectCtrl);
  DeleteOwned(npcEffectCtrl);
  DeleteOwned(npcParamRef);
  if (aiManipulator || netAiManipulator) {
    // The controller still points at the active manipulator, so its pointer is cleared before the
    // object is deleted.
    if (ctrl) ctrl->manipulator = nullptr;
    DeleteOwned(aiManipulator);
    DeleteOwned(netAiManipulator);
  }
  if (ownManipulator) {
    if (ctrl) ctrl->manipulator = nullptr;
    DeleteOwned(ownManipulator);
  }
  if (ctrl) ctrl->overrideManipulator = nullptr;
  DeleteOwned(debugChrAsm);
  DeleteOwned(chrAsm);
  bodyScale.Clear();
  peerHandle = nullptr;
}

// ---- statistics

void PlayerIns::LoadStatsFromGameData() {
  // Without game data all statistics keep their present values.
  if (!gameData) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  // Maxima are set before current values, so that the old MP and stamina can be held to the new
  // limits first. With a new maximum of 90, a stamina of 120 becomes 90; one of -150 becomes -100,
  // since stamina may go below zero that far. The stored current values are then set.
  SetMaxHp(links.GameDataWord(gameData, 16));
  maxMp = links.GameDataWord(gameData, 28);
  mp = mp < 0 ? 0 : (mp < maxMp ? mp : maxMp);
  maxStamina = links.GameDataWord(gameData, 44);
  stamina = stamina < -100 ? -100 : (stamina < maxStamina ? stamina : maxStamina);
  SetStamina(links.GameDataWord(gameData, 40));
  SetHp(links.GameDataWord(gameData, 12));
  SetMp(links.GameDataWord(gameData, 24));
  hpGainBase = maxHp;
  mpGainBase = maxMp;
  // Resistances 0, 2, 1, 3 from the words at 248, 252, 256 and 260.
  static const tl_int32 kOrder[4] = {0, 2, 1, 3};
  for (tl_int32 k = 0; k < 4; ++k) {
    SetResist(kOrder[k], links.GameDataWord(gameData, 248 + 4 * static_cast<tl_uint32>(k)));
  }
}

// Reads word 20, not word 16, which LoadStatsFromGameData makes the current maximum. The two can
// therefore differ.
tl_int32 PlayerIns::GetBaseMaxHp() const {
  return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 20) : maxHp;
}

tl_int32 PlayerIns::GetBaseMaxMp() const {
  return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 32) : maxHp;
}

tl_int32 PlayerIns::GetBaseMaxStamina() const {
  return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 48) : maxStamina;
}

// ---- Init

void PlayerIns::Init() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const bool local = IsLocalPlayer();
  const bool remote = IsRemotePlayer();
  if ((local || remote) && gameData) {
    for (tl_int32 i = 0; i < 9; ++i) {
      tl_int32 id = -1;
      tl_float32 scale = 1.0f;
      // An effect is added only when the record can be read and its id is not -1, the mark of an
      // empty record.
      if (links.GetStoredEffect(gameData, i, id, scale) && id != -1) AddSpecialEffectScaled(id, scale);
    }
    if (local) links.RunInitStep(gameData);
  }
  // The equipment effect controllers over the character's list, the character their
  // owner (what they attach is applied to the character itself).
  asmView.Bind(chrAsm);
  // The test on ringEffectCtrl keeps a second Init from making the controllers again and losing
  // the first set. Without a special-effect list none are made.
  if (specialEffect && !ringEffectCtrl) {
    SpecialEffectOwner* owner = effectOwner;
    ringEffectCtrl = new (4, TLGetDefaultHeap()) RingEquipCtrl(owner, specialEffect, &asmView);
    weaponEffectCtrl = new (4, TLGetDefaultHeap()) WepEquipCtrl(owner, specialEffect, &asmView);
    protectorEffectCtrl = new (4, TLGetDefaultHeap()) ProEquipCtrl(owner, specialEffect, &asmView);
    if (ringEffectCtrl) ringEffectCtrl->Init(2);
    if (weaponEffectCtrl) weaponEffectCtrl->Init(2);
    if (protectorEffectCtrl) protectorEffectCtrl->Init(5);
    if (npcParamRef) {
      npcEffectCtrl = new (4, TLGetDefaultHeap()) NPCSpEffectEquipCtrl(owner, specialEffect, npcParamRef);
      // The reference can exist without a row for its id; the eight slots are set up only when
      // there is a row.
      if (npcEffectCtrl && npcParamRef->row) npcEffectCtrl->InitEight();
    }
  }
  // The list is received before the core's Init, and the entries kept from it are applied after
  // that call, so that they outlast it.
  if (remote) {
    ReceiveRemoteEffects();
  } else {
    remoteEffectsAged = 1;
  }
  ChrIns::Init();
  ApplyKeptRemoteEffects();

  if (IsNpcPlayer() && charaInitId >= 0 && gameData) links.ApplyCharaInit(gameData, charaInitId);

  if (specialEffect && chrAsm) {
    const bool kinds114or192 = specialEffect->HasActiveState(114) || specialEffect->HasActiveState(192);
    if (kinds114or192 && chrAsm->equipIds[ChrAsm::kSlotHelmet] != 900000) links.UnequipSlot(gameData, ChrAsm::kSlotHelmet);
    if (kinds114or192 || specialEffect->HasActiveState(96)) {
      for (const SpecialEffectEntry* e = specialEffect->GetHead(); e; e = e->next) {
        // Inactive entries are passed over, except those of kind 69, which count whether active or
        // not.
        if (!(e->IsActive() || e->GetKind() == 69)) continue;
        if (!e->row.Bit(350, 3, false)) continue;
        ParamRowRef vfx;
        SoloSetRowRef(vfx, kSoloSpEffectVfxParam, e->GetKind());
        const tl_int32 word = vfx.row.S32(32, -1);
        if (!vfx.row || word < 0) continue;
        // Writes straight into the assembly's effect slots. When several entries choose the same
        // side, the last in list order wins.
        chrAsm->equipIds[vfx.row.Bit(46, 7, false) ? ChrAsm::kSlotEffectLeft : ChrAsm::kSlotEffectRight] = word;
      }
    }
  }
}

// ---- small operations

void PlayerIns::SetPeerHandle(const void* handle) { peerHandle = handle; }

// A negative id keeps the present reference. Init makes the NPC effect controller only when this
// reference exists, so the id has to be set before Init for that controller to appear. The team
// type is worked out again from the new parameters.
void PlayerIns::SetNpcParamId(tl_int32 id) {
  if (id < 0) return;
  DeleteOwned(npcParamRef);
  npcParamRef = new (4, TLGetDefaultHeap()) NpcParamRef();
  npcParamRef->Set(id);
  ComputeTeamType();
}

void PlayerIns::StepChain() {
  // Limiting before the addition stops the count at 255: 0 becomes 1, 254 becomes 255, and 255
  // stays 255.
  chainCount = (chainCount < 254 ? chainCount : 254) + 1;
  chainTimer = g_chainTimer;
}

void PlayerIns::OnStatusTriggered(tl_int32 kind) {
  // Each kind has its own bit, gathered until the flags are consumed: kind 2 adds 4, so kinds 0
  // and 2 together give 5. Kinds outside 0..3 are ignored.
  if (gameData && kind >= 0 && kind < 4) statFlagsPending = static_cast<tl_uint8>(statFlagsPending | (1u << kind));
}

void PlayerIns::CancelStateKind95() {
  if (specialEffect) specialEffect->CancelStateKind(95);
}

// Session players get ids from their role and number, not from the map: the local player is 10000,
// and a remote player with number 1 is 10002. Others answer the id taken from their map part, if
// one was read.
tl_int32 PlayerIns::GetEventEntityId() const {
  if (IsLocalPlayer()) return 10000;
  if (IsRemotePlayer()) return playerNo + 10001;
  return eventEntityId;
}

void PlayerIns::GetRideLocalPoint(tl_float32 out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = rideLocalPoint[i];
}

void PlayerIns::SetRideLocalPoint(const tl_float32 point[4]) {
  for (int i = 0; i < 4; ++i) rideLocalPoint[i] = point[i];
}

bool PlayerIns::IsUntargetable(bool flag) const { return ChrIns::IsUntargetable(flag) || joinGraceTimer > 0.0f; }

bool PlayerIns::IsUntargetableByEvent(bool flag) const {
  return ChrIns::IsUntargetableByEvent(flag) || joinGraceTimer > 0.0f;
}

// The object is only referenced; the destructor does not release it.
void PlayerIns::SetRideTarget(void* object, tl_int32 bodyIndex) {
  rideTargetObject = object;
  rideTargetBody = bodyIndex;
}

void PlayerIns::BuildDebugMenuRoot(DbgMenuItemNode* parent) {
  if (!parent) return;
  ChrIns::BuildDebugMenuRoot(parent);
}

// Makes the editor at most once, and only with a page and an assembly. Without game data it exists
// but is not filled here.
void PlayerIns::CreateDebugChrAsm(DbgMenuItemNode* page) {
  if (debugChrAsm || !page || !chrAsm) return;
  debugChrAsm = new (16, TLGetDefaultHeap()) DbgMenuChrAsm(chrAsm, page);
  if (!debugChrAsm || !gameData) return;
  // The cast limits the assignment to the ChrAsm part, so the editor's own menu state is
  // untouched.
  if (const ChrAsm* stored = GetPlayerInsLinks().GetEquipAsm(gameData)) *static_cast<ChrAsm*>(debugChrAsm) = *stored;
}

void PlayerIns::GetRecordedPointFirst(tl_float32 out[3]) const {
  GetPlayerInsLinks().GetRecordedPoint(*this, 0, out);
}

void PlayerIns::GetRecordedPointSecond(tl_float32 out[3]) const {
  GetPlayerInsLinks().GetRecordedPoint(*this, 1, out);
}

void PlayerIns::StoreChrAsmToGameData() {
  // Remote players and ghosts are left out, so their assemblies are not written back into game
  // data.
  if (!chrAsm || !(IsLocalPlayer() || IsNpcPlayer())) return;
  ChrAsm::StoreToGameData(*chrAsm, GetPlayerInsLinks().GetEquipAsm(gameData));
}

}  // namespace NS_ZARN
