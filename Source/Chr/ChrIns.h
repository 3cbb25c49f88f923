// The base class of every character in the world: the local and remote players
// (PlayerIns, with ReplayGhostIns below it) and every other character (EnemyIns). A
// character owns its vital values, type and team, controller, resources, special-effect
// list, attachments and debug state, and answers what events, AI, combat, menus and
// online play ask about it.
//
// The operations are numbered by their place in the class's table of operations,
// counted from FieldInsBase's first (GetRuntimeClass, 0). The order of declaration
// below is that order; operations the later character classes answer in their own way
// carry a position-numbered name until those classes define them. Sub-objects whose
// classes are not in this program yet (controller, resource record, time-act handler,
// throw node, equipment-effect controllers) stay null, and every user tests them.
//
// Main thread only, but for the proxy listener's contact callbacks during the physics
// step.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Chr/ChrAiSettings.h"
#include "Source/Chr/ChrAttachSys.h"
#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrLadder.h"
#include "Source/Chr/FieldInsBase.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrManipulator;
class ChrRes;
class EneDat;
class ChrTaeAnimEvent;
class ThrowNode;
struct ChrHitRecord;
struct BehaviorUseRequest;
class ChrInsProxyListener;
class PlayerGameData;
class SpecialEffect;
struct SpecialEffectEntry;
class QwcSpEffectEquipCtrl;
class ChrEffectOwner;
class NPCSpEffectEquipCtrl;
struct ChrAiSensingInfo;
struct ActPnt;
class MdlMtx;
class DbgMenuItemNode;
class DbgMenuItem;
struct DbgMenuInput;
class WorldBlockInfo;
struct NpcParamRef;
struct KindedParamRowRef;
struct AttackSource;
struct AttackInfo;
// Where an attack touched a map part or object: the contact point (w 1), the surface
// normal (w 0), the contact's material attribute and the attack's knock-back multiplier
// (the last of its six rates), as the damage manager's hit record carries them.
struct ChrFieldContact {
  tl_float32 point[4] = {0, 0, 0, 1};
  tl_float32 normal[4] = {};
  tl_int32 material = 0;
  tl_float32 knockbackRate = 1.0f;
};

// A placed part of a map layout: the layout and the part's entry.
struct MsbPartRef {
  const MsbView* layout = nullptr;
  MsbEntry part;

  explicit operator bool() const { return layout && part; }
  // The layout's map id (-1 without a layout).
  tl_uint32 GetMapId() const;
  // The part's type (2 an enemy part); -1 without a part.
  tl_int32 GetPartType() const;
  // The i32 of the part's type data at `offset`; false (out untouched) without type data.
  bool ReadTypeData(tl_uint32 offset, tl_int32& out) const;
};

// The play handle of an animation: {animation id, mediator slot}; {-1, 30} is none.
struct ChrPlayHandle {
  tl_int32 animId = -1;
  tl_int32 slot = 30;
};

// The character's weapon animation table: hold mode, four base animation ids and an
// object released through its own owner.
struct ChrWeaponAnimTable {
  tl_int32 holdMode = 1;
  tl_int32 baseAnimIds[4] = {48, 23, 0, 0};
  void* held = nullptr;
};

// The event command record: mode, count and limit, target position, remaining time,
// event index, a spare word, the total time and the timed-motion half.
struct ChrEventCommand {
  tl_int32 mode = 0;
  tl_int32 count = 0;
  tl_int32 limit = 0;
  tl_float32 targetPosition[4] = {};
  tl_float32 remainingTime = -0.1f;
  tl_int32 eventIndex = -1;
  tl_int32 spare = 0;
  tl_float32 totalTime = 0.0f;
  // The timed motion: active byte, linear velocity, angular velocity (x, y, z), its
  // duration and the time elapsed.
  tl_uint8 motionActive = 0;
  tl_float32 motionVelocity[4] = {};
  tl_float32 motionAngular[3] = {};
  tl_float32 motionDuration = 0.0f;
  tl_float32 motionElapsed = 0.0f;
};

// The backup record the debug page shows.
struct ChrBackup {
  tl_int32 throwAnimId = -1;
  tl_int32 eventAnimId = -1;
  tl_int32 eventAnimLoop = 0;
  tl_int32 animIdOffsets[4] = {};
  tl_int32 ragdollState = 0;
  tl_int32 ragdollInsState = 0;
  void* ragdollParams = nullptr;
  tl_int32 ragdollParamSize = 0;
  tl_uint32 ragdollDisableMask = 0;
  tl_uint8 useRagdollPartsDisableMapPose = 0;
  tl_uint8 spare = 0;
  tl_uint8 doReplanning = 0;
  tl_uint8 removeAllTarget = 0;
  tl_int32 changeThinkId = 0;
  tl_uint32 forceChangeTarget = 0xFFFFFFFFu;
  tl_uint32 normalChangeTarget = 0xFFFFFFFFu;
  tl_uint32 eventTarget = 0xFFFFFFFFu;
  tl_uint8 spare2[12] = {};
  tl_float32 eventMovePosition[4] = {};
  tl_float32 eventMoveAngles[3] = {};
  tl_float32 eventMoveRadius = 0.0f;
  tl_float32 eventRequests[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// The character's place on the navigation mesh (ChrNavPosition.h).
struct ChrNavPosition;

// The use record through which goods, spells and behaviours start.
struct ChrUseRecord {
  ChrIns* owner = nullptr;
  tl_int32 bulletEntry = -1;
  tl_int32 magicId = -1;
  tl_uint8 pending = 0;
  tl_int32 lastId = -1;
};

// An attack instance opened by a time-act event.
struct ChrAttackSlot {
  tl_int32 handle = -1;
  tl_uint8 active = 0;
};


class ChrIns : public FieldInsBase {
 public:
  static constexpr tl_int32 kAttackSlots = 8;
  static constexpr tl_float32 kInitDt = 0.033333335f;

  // The manager entry (null: the character makes its own), the object being built (unused
  // here), the handle, the model name ("c0000"), CHR_TYPE, the character id, the placed
  // part and its index, the network synchronisation id and the resource flag.
  ChrIns(WorldChrEntry* entry, void* building, tl_int32 handle, const tl_wchar* modelName, tl_int32 chrType,
         tl_int32 createValue, const MsbPartRef* partRef, tl_int32 partIndex, tl_int32 netSyncId, tl_uint8 resFlag);

  // ---- the table of operations; the position in front of each
  /* 0 */ TL_DECLARE_RUNTIME_CLASS() override;
  /* 1 */ ~ChrIns() override;
  /* 2 */ tl_int32 GetKind() const override { return kKindChr; }
  /* 3-5 are FieldInsBase's */
  /* 6 */ void GetDebugName(TLTX::TLString& out) const override;
  /* 7 */ virtual void ResetPresence() {}
  /* 8 */ virtual void EnterWorld();
  /* 9 */ virtual void LeaveWorld();
  /* 10 */ virtual bool IsResourceReady() const;
  /* 11 */ virtual tl_int32 GetFloorBlockIndex() const { return primaryId != -1 ? primaryId : fallbackId; }
  /* 12 */ virtual void Init();
  /* 13 */ virtual void SyncPhysicsToModel();
  /* 14 */ virtual void ClearControllerFlags();
  /* 15 */ virtual void BindToMapPartDraw(void* stream, void* payload);
  /* 16 */ virtual void UnbindFromMapPartDraw();
  /* 17 */ virtual void Hook17(tl_int32) {}
  /* 18 */ virtual void Hook18(tl_int32) {}
  /* 19 */ virtual void Update(tl_float32 dt);
  /* 20 */ virtual void PostUpdate(tl_float32 dt);
  /* 21 */ virtual void SyncModelTransform();
  /* 22 */ virtual void UpdateLight(tl_float32 dt, bool keepEffects);
  /* 23 */ virtual void UpdateSkipped(tl_float32 dt);
  /* 24 */ virtual void UpdateModelVisual(tl_float32 dt);
  /* 25 */ virtual void PreUpdate(tl_float32 dt) { (void)dt; }
  /* 26 */ virtual ChrInsProxyListener* CreateProxyListener();
  /* 27 */ virtual void SweepSpecialEffects();
  /* 28 */ virtual void UpdateSpecialEffects(tl_float32 dt);
  /* 29 */ virtual void RefreshResistLimits();
  /* 30 */ virtual void Hook30(tl_int32) {}
  /* 31 */ virtual ChrManipulator* GetAiManipulator() const { return nullptr; }
  /* 32 */ virtual const NpcParamRef* GetNpcParamRef() const { return nullptr; }
  /* 33 */ virtual void ApplyNpcParamStats(bool flag) { (void)flag; }
  /* 34 */ virtual tl_int32 GetThinkId() const { return 0; }
  /* 35 */ virtual bool Query35() const { return false; }
  /* 36 */ virtual void GetModelPointWorld(tl_float32 out[4]) const;
  /* 37 */ virtual bool Query37() const { return true; }
  /* 38 */ virtual void ComputeTeamType();
  /* 39 */ virtual bool IsPlayerIns() const { return false; }
  /* 40 */ virtual bool IsRemotePlayer() const { return IsPlayerIns() && !IsLocalPlayer() && !Query42(); }
  /* 41 */ virtual bool IsLocalPlayer() const;
  /* 42 */ virtual bool Query42() const { return false; }
  // A player whose character id is that of an AI-driven player (10000000..10000039).
  bool HasPlayerCharacterId() const { return IsPlayerIns() && Query42(); }
  /* 43 */ virtual PlayerGameData* GetPlayerGameData() const { return nullptr; }
  // 44: the behaviour id of a judge id for the weapon of a hand (-1 right, -2 left), with
  // the time-act attack's flags.
  /* 44 */ virtual tl_int32 ResolveBehaviorId(tl_int32 judgeId, tl_int32 hand = -1, tl_uint32 flags = 0) const {
    return (void)judgeId, (void)hand, (void)flags, -1;
  }
  /* 45 */ virtual tl_int32 Query45(tl_int32 value) const { return value; }
  /* 46 */ virtual tl_int32 GetBaseMaxHp() const { return maxHp; }
  /* 47 */ virtual tl_int32 GetBaseMaxMp() const { return maxHp; }  // the same body as 46
  /* 48 */ virtual tl_int32 GetBaseMaxStamina() const { return maxStamina; }
  /* 49 */ virtual tl_float32 GetMagicStatFraction() const { return 0.0f; }
  /* 50 */ virtual void StepChain() {}
  /* 51 */ virtual tl_int32 GetResistLimit(tl_int32 i) const { return i >= 0 && i < 4 ? resistMax[i] : 0; }
  /* 52 */ virtual void OnStatusTriggered(tl_int32 index) { (void)index; }
  // 53-55, 70, 74, 75 and 78-82: what the attack builders ask of an attacking character
  // about the attack they build (the attack source); the base writes nothing, answers 0
  // for numbers 4 and 5 and type 64, and 1.0 for the rate and the five factors.
  /* 53 */ virtual void GetAttackValues(const AttackSource& source, tl_float32 (&values)[4], tl_float32& fifth) const {
    (void)source, (void)values, (void)fifth;
  }
  /* 54 */ virtual void GetAttackNumber7(const AttackSource& source, tl_float32& out) const { (void)source, (void)out; }
  /* 55 */ virtual tl_float32 GetAttackNumber4(const AttackSource& source) const { return (void)source, 0.0f; }
  /* 56 */ virtual tl_float32 GetBehaviorStaminaCost(tl_int32 behaviorId) const { return (void)behaviorId, 0.0f; }
  // The stamina cost of a behaviour's attack from a base and a rate.
  /* 57 */ virtual tl_float32 GetAttackCost(tl_int32 behaviorId, tl_float32 base, tl_float32 rate) const {
    return (void)behaviorId, (void)base, (void)rate, 0.0f;
  }
  /* 58 */ virtual tl_float32 Query58() const { return 0.0f; }
  /* 59 */ virtual tl_int32 Query59() const { return 0; }
  /* 60 */ virtual tl_float32 Query60() const { return 0.0f; }
  /* 61 */ virtual tl_float32 Query61() const { return 1.0f; }
  // The four defences (physical, magic, fire, lightning) against a damage kind.
  /* 62 */ virtual void GetDefence(tl_float32 (&out)[4], tl_int32 kind) const { (void)out, (void)kind; }
  /* 63 */ virtual void Hook63(tl_int32, tl_int32, tl_int32, tl_int32, tl_int32, tl_int32) {}
  // The four shares of a guarded behaviour's damage that pass the guard (only with the
  // flag set).
  /* 64 */ virtual void GetGuardDamageRates(tl_int32 behaviorId, tl_float32 (&out)[4], tl_int32 kind, tl_float32 rate,
                                            bool enabled) const {
    (void)behaviorId, (void)out, (void)kind, (void)rate, (void)enabled;
  }
  /* 65 */ virtual tl_int32 Query65() const { return 0; }
  /* 66 */ virtual bool Query66() const { return false; }
  /* 67 */ virtual tl_int32 Query67() const { return 0; }
  /* 68 */ virtual bool Query68() const { return false; }
  /* 69 */ virtual tl_float32 GetStatusResistRate(tl_int32 source, tl_int32 index) const {
    return (void)source, (void)index, 0.0f;
  }
  /* 70 */ virtual tl_int32 GetAttackNumber5(const AttackSource& source) const { return (void)source, 0; }
  // The guard strength of a guarded behaviour.
  /* 71 */ virtual tl_int32 Query71(tl_int32 behaviorId) const { return (void)behaviorId, 0; }
  /* 72 */ virtual tl_int32 Query72() const { return 0; }
  /* 73 */ virtual tl_float32 Query73() const { return 0.0f; }
  /* 74 */ virtual tl_float32 GetAttackRate(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 75 */ virtual tl_float32 GetType64Value(const AttackSource& source) const { return (void)source, 0.0f; }
  /* 76 */ virtual tl_float32 Query76() const { return 0.0f; }
  /* 77 */ virtual bool Query77(tl_int32) const { return false; }
  /* 78 */ virtual tl_float32 GetAttackFactor1(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 79 */ virtual tl_float32 GetAttackFactor2(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 80 */ virtual tl_float32 GetAttackFactor3(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 81 */ virtual tl_float32 GetAttackFactor4(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 82 */ virtual tl_float32 GetAttackFactor5(const AttackSource& source) const { return (void)source, 1.0f; }
  /* 83 */ virtual tl_float32 Query83(tl_int32) const { return 0.0f; }
  /* 84 */ virtual tl_float32 Query84(tl_int32, tl_int32) const { return 1.0f; }
  /* 85 */ virtual void Hook85(tl_int32& a, tl_int32& b) const { (void)a, (void)b; }
  /* 86 */ virtual tl_float32 GetSpellFactorA(tl_int32 equipId) const { return (void)equipId, 1.0f; }
  /* 87 */ virtual tl_float32 GetSpellFactorB(tl_int32 equipId) const { return (void)equipId, 1.0f; }
  /* 88 */ virtual tl_float32 GetSuperArmorMax() const { return 0.0f; }
  /* 89 */ virtual tl_float32 Query89() const { return 0.0f; }
  /* 90 */ virtual tl_float32 GetSuperArmorRecoverTime() const { return 0.0f; }
  /* 91 */ virtual tl_int32 GetCurrentMagicId() const { return currentMagicId; }
  /* 92 */ virtual void Hook92(tl_int32) {}
  /* 93 */ virtual tl_int32 GetSelectedMagicId() const { return -1; }
  /* 94 */ virtual void Hook94(tl_int32) {}
  /* 95 */ virtual tl_int32 GetSelectedGoodsId() const { return -1; }
  /* 96 */ virtual void* GetChrAsm() { return nullptr; }
  /* 97 */ virtual const void* GetChrAsmConst() const { return nullptr; }
  /* 98 */ virtual bool CanUseGoodsFromMenu() const { return false; }
  /* 99 */ virtual bool Query99() const { return false; }
  /* 100 */ virtual void RequestItemUse() {}
  /* 101 */ virtual void EndItemUse() {}
  /* 102 */ virtual void ActivateItemUse() {}
  /* 103 */ virtual void ResetItemUse() {}
  /* 104 */ virtual bool Query104() const { return false; }
  /* 105 */ virtual bool Query105() const { return false; }
  /* 106 */ virtual bool Query106() const { return false; }
  /* 107 */ virtual void RequestMagicUse() {}
  /* 108 */ virtual void EndMagicUse() {}
  /* 109 */ virtual void ActivateMagicUse() {}
  /* 110 */ virtual void ResetMagicUse() {}
  /* 111 */ virtual bool Query111() const { return false; }
  /* 112 */ virtual bool Query112(tl_int32, tl_int32) const { return true; }
  /* 113 */ virtual tl_int32 GetAttackHand() const { return -1; }
  /* 114 */ virtual tl_int32 GetEquipId(tl_int32 slot) const { return (void)slot, -1; }
  /* 115 */ virtual tl_int32 Query115() const { return -1; }
  /* 116 */ virtual void ChangeDurability(tl_int32 hand, tl_int32 amount) { (void)hand, (void)amount; }
  /* 117 */ virtual void WearWeapon(tl_int32 slot, tl_int32 flag) { (void)slot, (void)flag; }
  /* 118 */ virtual void Hook118(tl_int32, tl_int32) {}
  /* 119 */ virtual void Hook119(tl_int32) {}
  /* 120 */ virtual tl_int32 Query120(tl_int32) const { return 0; }
  /* 121 */ virtual tl_int32 Query121(tl_int32) const { return 0; }
  /* 122 */ virtual bool Query122(tl_int32) const { return false; }
  /* 123 */ virtual void Hook123(tl_int32, tl_int32, tl_int32) {}
  /* 124 */ virtual bool Query124() const { return true; }
  /* 125 */ virtual bool ApplySpecialEffect(tl_int32 effectId, ChrIns* source, tl_int32 buildupSource = 0,
                                          tl_float32 rateA = 1.0f, tl_float32 rateB = 1.0f, tl_float32 scale = 1.0f,
                                          bool localOnly = false);
  /* 126 */ virtual bool Query126(tl_int32) const { return true; }
  /* 127 */ virtual void OnRemoteEffectFromLocal(tl_int32 effectId) { (void)effectId; }
  /* 128 */ virtual bool UseGoods(tl_int32 goodsId, tl_int32 value);
  /* 129 */ virtual void EmitAiSound(tl_int32 kind);
  /* 130 */ virtual void Hook130(tl_int32, tl_int32) {}
  /* 131 */ virtual void Hook131(tl_int32) {}
  /* 132 */ virtual tl_int32 Query132(tl_int32) const { return -1; }
  /* 133 */ virtual tl_int32 Query133() const { return 0; }
  /* 134 */ virtual void CancelStateKind95();
  /* 135 */ virtual tl_int32 GetDummyPolyMatrices(void* out, tl_int32 id, tl_int32 count);
  /* 136 */ virtual bool Query136(tl_int32) const { return false; }
  /* 137 */ virtual bool Query137(tl_int32) const { return false; }
  // The record of 138-141 is a ChrHitRecord (ChrHitRecord.h; ChrDamage.cpp, ChrHitSteps.cpp).
  /* 138 */ virtual void OnHitRecord(ChrIns* attacker, void* record);
  /* 139 */ virtual void ApplyHitRecord(ChrIns* attacker, void* record, bool mirrored);
  /* 140 */ virtual void OnGuardHit(ChrIns* attacker, void* record);
  /* 141 */ virtual bool TestThrowReaction(ChrIns* attacker, void* record);
  /* 142 */ virtual bool Query142(tl_int32, tl_int32) const { return true; }
  // 143 and 144: the attacker's reaction when its attack touches a map part or a map
  // object (the contact: the hit's point and surface normal; the last argument: the
  // part's attribute 16, or whether the object allows character hits); true goes on
  // with the hit.
  /* 143 */ virtual bool OnMapHit(FieldInsBase* part, const AttackInfo& record, const ChrFieldContact& contact,
                                  bool attribute16) {
    return (void)part, (void)record, (void)contact, (void)attribute16, true;
  }
  /* 144 */ virtual bool OnObjectHit(FieldInsBase* object, const AttackInfo& record, const ChrFieldContact& contact,
                                     bool allowed) {
    return (void)object, (void)record, (void)contact, (void)allowed, true;
  }
  /* 145 */ virtual void PostAiNotice(tl_int32 kind);
  /* 146 */ virtual bool PostAiNotice7();
  /* 147 */ virtual bool Query147() const { return false; }
  /* 148 */ virtual void Hook148(tl_int32, tl_int32) {}
  /* 149 */ virtual tl_int32 GetEventEntityId() const { return eventEntityId; }
  /* 150 */ virtual tl_int32 GetPartDataValue() const { return partDataValue; }
  /* 151 */ virtual bool Query151() const { return false; }
  /* 152 */ virtual tl_int32 GetRideBodyIndex() const { return -1; }
  /* 153 */ virtual void SetRideBodyIndex(tl_int32 index) { (void)index; }
  /* 154 */ virtual void GetRideLocalPoint(tl_float32 out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  }
  /* 155 */ virtual void SetRideLocalPoint(const tl_float32 point[4]) { (void)point; }
  /* 156 */ virtual bool IsUntargetable(bool flag) const;
  /* 157 */ virtual bool IsUntargetableByEvent(bool flag) const;
  // (ChrDeath.cpp)
  /* 158 */ virtual void ReviveAt(const tl_float32 position[4], const tl_float32 angles[4], bool resetController);
  /* 159 */ virtual void Hook159(tl_int32) {}
  /* 160 */ virtual bool Query160() const { return false; }
  /* 161 */ virtual void UpdateModelVisibility();
  /* 162 */ virtual bool Query162() const { return false; }
  /* 163 */ virtual void SetRideTarget(void* object, tl_int32 bodyIndex) { (void)object, (void)bodyIndex; }
  /* 164 */ virtual void* GetRideTargetObject() const { return nullptr; }
  /* 165 */ virtual tl_int32 GetRideTargetBodyIndex() const { return -1; }
  /* 166 */ virtual void OnRideBody(void* body, tl_int32 index) { (void)body, (void)index; }
  /* 167 */ virtual void OnRideNone() {}
  /* 168 */ virtual bool Query168() const { return false; }
  /* 169 */ virtual tl_int32 Query169() const { return 0; }
  /* 170 */ virtual tl_float32 Query170() const { return 0.0f; }
  /* 171 */ virtual tl_float32 GetAnimBlendRandom(bool flag, tl_int32 index);
  /* 172 */ virtual tl_float32 Query172() const { return 0.0f; }
  /* 173 */ virtual tl_float32 Query173() const { return 0.0f; }
  /* 174 */ virtual tl_float32 Query174() const { return 0.0f; }
  /* 175 */ virtual tl_float32 Query175() const { return 0.0f; }
  /* 176 */ virtual tl_float32 Query176() const { return 0.0f; }
  /* 177 */ virtual tl_float32 Query177() const { return 0.0f; }
  /* 178 */ virtual tl_float32 Query178() const { return 0.0f; }
  /* 179 */ virtual tl_float32 Query179() const { return 0.0f; }
  /* 180 */ virtual tl_int32 Query180() const { return 0; }
  /* 181 */ virtual tl_int32 Query181() const { return 0; }
  /* 182 */ virtual void Hook182(tl_int32 value) { (void)value; }
  /* 183 */ virtual tl_int32 Query183() const { return 0; }
  /* 184 */ virtual void Hook184(tl_int32 value) { (void)value; }
  /* 185 */ virtual tl_int32 GetVowType() const { return 0; }
  /* 186 */ virtual void Hook186(tl_int32) {}
  /* 187 */ virtual tl_int32 GetVowPoints(tl_int32 vowType) const { return (void)vowType, 0; }
  /* 188 */ virtual void Hook188(tl_int32, tl_int32) {}
  /* 189 */ virtual void Hook189() {}
  /* 190 */ virtual void Hook190() {}
  // A model parameter by index (time-act type 306 interpolates the value).
  /* 191 */ virtual void SetModelParam(tl_uint32 index, tl_float32 value) { (void)index, (void)value; }
  /* 192 */ virtual void SetModelFlagA(bool on) { (void)on; }
  /* 193 */ virtual void SetModelFlagB(bool on) { (void)on; }
  /* 194 */ virtual void SetModelFlagC(bool on) { (void)on; }
  /* 195 */ virtual void SetPositionAndAngles(const tl_float32 position[4], const tl_float32 angles[4], bool flag);
  /* 196 */ virtual void Hook196(tl_int32) {}
  /* 197 */ virtual tl_int32 Query197() const { return -1; }
  /* 198 */ virtual void Hook198(ChrIns*, tl_int32, tl_int32, tl_int32, tl_int32) {}
  /* 199 */ virtual bool Query199(tl_int32) const { return false; }
  /* 200 */ virtual void SetFlag200(bool) {}
  /* 201 */ virtual bool GetFlag201() const { return false; }
  /* 202 */ virtual void SetFlag202(bool) {}
  /* 203 */ virtual bool GetFlag203() const { return false; }
  /* 204 */ virtual void OnHeroPointGained() {}
  /* 205 */ virtual void Hook205(tl_int32) {}
  /* 206 */ virtual tl_int32 Query206() const { return -1; }
  // The debug page (ChrDebugPage.cpp).
  /* 207 */ virtual void BuildDebugMenuRoot(DbgMenuItemNode* parent);
  /* 208 */ virtual void BuildDebugMenuDetails();
  /* 209 */ virtual void BuildDebugMenuOther();
  /* 210 */ virtual void BuildDebugMenuBasicInfo(DbgMenuItemNode* node);
  /* 211 */ virtual void BuildDebugMenuDraw(DbgMenuItemNode* node);
  /* 212 */ virtual void ReleaseDebugMenuItems();
  // The debug label node ("Animation") goes to the animation controller's debug menu,
  // then to the controller's own page.
  /* 213 */ virtual void AttachDebugLabel();
  /* 214 */ virtual void DrawDebug();

  // ---- the manipulator factory (kinds 0..6) and the non-virtual members
  ChrManipulator* CreateManipulator(const MsbPartRef* part, tl_int32 kind);
  // `maxHp` = max(value, 1); `hp` = 0 when negative, else at most `maxHp`.
  void SetMaxHp(tl_int32 value);

  // ---- vital values, status resistances and super armour (ChrVitals.cpp)
  // HP: clamped to 0..maxHp, frozen both ways by No Damage; at 0 kept at 1 by the
  // event NoDead bit, the action controller's death block, IsNoDead, state kind 143 or
  // All No Dead.
  void SetHp(tl_int32 value);
  // MP and stamina: decreases blocked by the No MP / No Stamina Consume bit or switch;
  // MP clamped to 0..maxMp, stamina to -50..maxStamina.
  void SetMp(tl_int32 value);
  void SetStamina(tl_int32 value);
  void ZeroHp();
  void ChangeHp(tl_uint8 flag, tl_int32 delta);
  bool IsNoDead() const;
  bool CannotDie() const;
  void RecalcMaxHp();
  void RecalcMaxMp();
  void RecalcMaxStamina();
  void RecalcVitalMaxima();
  // The weight limits the player's game data keeps for the menus: the inventory-weight
  // limit (the effects' inventory rate times 10000) and the maximum equip weight (the
  // effects' equip rate times the endurance rule). Nothing without player data.
  void RefreshWeightLimits();
  // The rest of the derived values the player's game data keeps for the menus
  // (PlayerGameData::derived): the four weapon slots' attack ratings; the seven defences
  // and the super-armour total; the four resistance limits (the tolerances). Nothing
  // without player data or for a character that is no player.
  void RefreshAttackValues();
  void RefreshDefenceValues();
  void RefreshResistValues();
  void AddHeroPoint(tl_int32 delta);
  // resist[i] = 0 for a negative v, else min(v, resistMax[i]); answers the stored value.
  tl_int32 SetResist(tl_int32 i, tl_int32 v);
  // Lowers the resistance of the effect's status kind by its build-up; true asks the
  // caller to drop the entry just added (not triggered yet, or immune).
  bool ApplyStatusBuildup(tl_int32 effectId, tl_int32 source, tl_float32 scale);
  bool AddSpecialEffectEntry(tl_int32 effectId, tl_int32 argument, ChrIns* target, ChrIns* source,
                             tl_int32 buildupSource, tl_float32 rateA, tl_float32 rateB, tl_float32 scale);
  void AddOwnSpecialEffect(tl_int32 argument, tl_int32 effectId);
  void AddSpecialEffectScaled(tl_int32 effectId, tl_float32 scale);
  void AddSpecialEffectAged(tl_int32 effectId, tl_uint32 now, tl_float32 scale);
  // The super-armour maximum: the class's own plus the bonus of state kind 155.
  tl_float32 GetSuperArmorMaxTotal() const;
  void UpdateSuperArmor(tl_float32 dt);
  tl_int32 GetStatusRank(tl_int32 kind) const;
  // The share of `maxHp` a hit took, clamped to 0..1; 0 for maxHp <= 0 or a negative hit.
  void SetDamageRatio(tl_int32 damage);
  // The character's position (its controller's; the initial position without one).
  void GetPosition(tl_float32 out[4]) const;

  WorldChrEntry* GetEntry() const { return entry; }
  SpecialEffect* GetSpecialEffect() const { return specialEffect; }
  ChrCtrl* GetCtrl() const { return ctrl; }
  // Hands the character a controller it then owns (the character factory's step).
  void SetCtrl(ChrCtrl* c) { ctrl = c; }

  // ---- kind, team, identity and targeting queries (ChrQueries.cpp)
  // The CHR_TYPE tests: CHR_TYPE as unsigned, above 14 read as 14 (always false).
  bool IsChrType1() const;
  bool IsChrType2() const;
  bool IsChrType4() const;
  bool IsChrType8() const;
  bool IsSpecialChrType() const;  // 3, 4, 10, 11
  bool IsWideSetChrType() const;  // 1, 2, 3, 4, 8, 10, 11, 12
  tl_int32 GetChrType() const { return chrType; }
  bool IsChrType2OrInitAttribute2() const;
  // 15 while special-effect state 132 holds; `teamType` otherwise.
  tl_int32 GetTeamType() const;
  bool IsUnavailable() const;
  // The event entity id; else a player's number with bit 31; else -1 (also for null).
  static tl_int32 GetActorId(const ChrIns* chr);

  // The layout part record of the character (null without a part or out of the list);
  // its name, null without a record.
  MsbEntry GetMapPartRecord() const;
  const char* GetMapPartName() const;

  // ---- the per-frame update (ChrFrame.cpp)
  void UpdateAfterPhysics(tl_float32 dt);
  void UpdateFloor();
  // The controller's question during its update: does the character ride a moving map
  // object this frame? Answers whether a ride anchor was taken (the character warped
  // onto the object's ride point).
  bool RideMovingObject(tl_float32 dt, const tl_float32 position[4]);
  // The HP change of this frame's special effects, with its drain source and its cause.
  void ApplyEffectHpChange();
  // Acts on the map hit parts the physics contacts gathered this frame, then frees them.
  void ProcessTouchedHitParts();
  // Whether gravity is off this frame, and the plain-floor test of the frame.
  bool IsGravitySuspended();
  bool IsRestingOnStaticGround();
  // The character's position on the navigation mesh follows it (each Update).
  void UpdateNavPosition();
  // The whole super-armour step of a hit: the durability falls by the hit's damage
  // times its multiplier, then the extra durability; at 0 the armour breaks.
  struct SuperArmorHit {
    tl_int32 damage = 0;
    tl_float32 multiplier = 1.0f;
    bool isThrow = false;
    bool forceBreak = false;
    tl_float32* knockbackDistance = nullptr;  // replaced by the NPC row's break distance
  };
  void ApplySuperArmorDamage(const SuperArmorHit& hit);
  // The player game data's spell uses: whether n uses are left; their change by delta.
  bool HasMagicUses(tl_int32 magicId, tl_int32 n) const;
  tl_int32 ChangeMagicUses(tl_int32 delta, tl_int32 magicId);

  // ---- special-effect, parameter and AI shortcuts (ChrShortcuts.cpp)
  bool ApplySpecialEffectFromSelf(tl_int32 effectId);
  bool AddSpecialEffectTo(ChrIns* target, tl_int32 effectId);
  bool RemoveSpecialEffectById(tl_int32 effectId);
  bool HasSpecialEffectEntry(tl_int32 effectId) const;
  void CancelStateKind15();
  bool IsInStateKind15() const;
  bool IsInStateKind102() const;
  bool IsLocalPlayerInStateKind148() const;
  tl_int32 GetStatueState() const;
  bool AnyEffectPassesTest1() const;
  bool AnyEffectPassesTest2() const;
  void GetSpecialEffectFlagBits(tl_uint8 out[3]) const;
  bool HasSpecialEffectFlag(tl_int32 kind) const;
  // BehaviorParam rows of the character's kind: the row; the special effect it names
  // (reference kind 2) applied from this character; that effect removed again.
  bool HasBehaviorParamRow(tl_int32 behaviorId, KindedParamRowRef& out) const;
  bool ApplyBehaviorSpecialEffect(tl_int32 behaviorId);
  bool ApplyBehaviorSpecialEffect2(tl_int32 behaviorId, tl_int32 unused);
  bool RemoveBehaviorSpecialEffect(tl_int32 behaviorId);
  // The selected magic has a Magic row and position 112 lets it be cast.
  bool CanUseCurrentMagic();
  // The usability of the selected goods and magic for the VaRerez environment and the
  // time-act goods event (ChrUseQueries.cpp): false without a current item; the goods'
  // use animation (255: not usable); the magic's (254: not usable, -1: no such magic).
  bool CanUseSelectedGoods() const;
  // The AI think's route point chosen again (nothing without an AI input source or think).
  void ResetRoutePoint();
  tl_int32 GetSelectedGoodsUseAnim() const;
  tl_int32 GetSelectedMagicUseAnim() const;
  tl_int32 GetUseEffectBase() const;
  tl_int32 GetUseEffectId(tl_int32 id) const;
  tl_int32 AdjustKindForChrType(tl_int32 kind) const;
  // NpcParam row tests (false or 0 without a reference or row).
  tl_uint8 NpcParamByte320() const;
  tl_uint8 NpcParamByte322() const;
  bool NpcParamFlag325Bit4() const;
  // The character's death is not written to the saved character state.
  bool IsDeathNotSaved() const;
  bool SetAiThinkMode(tl_uint32 value);
  void RaiseAiThinkFlag();

  // ---- controller, flag and field accessors (ChrAccessors.cpp)
  ChrManipulator* GetActiveManipulator() const;
  void SetOverrideManipulator(ChrManipulator* m);
  // The active manipulator's kind (0 base, 1 pad, 6 AI); 0 without one.
  tl_int32 GetManipulatorKind() const;
  // The active manipulator is the AI manipulator (kind 6): the AI settings record may be
  // written.
  bool ManipulatorStateIs6() const { return GetManipulatorKind() == 6; }
  bool ManipulatorKindIs6() const { return GetManipulatorKind() == 6; }
  // An action request not yet taken: the ladder state of ChrLadder (a player that is not
  // AI-driven by its event command record, everyone else by the action controller's
  // ladder-state byte). The AI's on-ladder test.
  bool HasPendingActionRequest() const;
  void SetManipulatorTarget(const void* record);
  void ResetActionState();
  bool IsActionIdle() const;
  void SetActionRequest(tl_uint32 index, tl_int32 value);
  void ClearActionTarget();
  tl_int32 GetActionTarget() const;
  bool ActionFlagBit21() const;
  bool ActionFlagBit22() const;
  bool ActionFlagBit25() const;
  void SetPresenceTarget(tl_int32 kind);
  bool IsPresenceNone() const;
  void SetEntryHidden(bool flag);
  void SetEntryGenerated(bool flag);
  void SetDeadFlag(bool flag);
  void SetStateFlags3Bit3(bool flag);
  void SetDisableCollection(bool flag);
  // A vagrant enemy's slot while it carries no vagrant: hidden, the character is not
  // drawn, does not collide (its controller's collision as a dead one's) and takes no
  // part in play (its entry's hide bit: no hits, no targeting, counted inactive); shown,
  // all three come back (the collision stays off while it is dead).
  void SetVagrantHidden(bool hidden);
  bool IsVagrantHidden() const;
  void SetEventNoDamage(bool flag);
  bool IsEventNoDamage() const { return (eventFlags & 0x04) != 0; }
  void SetNoGravity(bool flag);
  bool IsNoGravity() const { return (stateFlags & 0x40) != 0; }
  void SetAimMode(bool flag);
  // Aim posture (bit 0x10 of the camera state byte) or an active state-kind-15 effect.
  bool IsAiming() const;
  // The player camera's aim matrix (axes in columns, translation in column 3) becomes the
  // aim transform, valid (bit 0x20 of the camera state byte) until the camera clears it.
  void SetAimCameraMatrix(const Mtx34& matrix);
  void ClearStateFlags3Bit0();
  void SetUpdateAuthorityBonus(tl_int32 value) { updateAuthorityBonus = value; }
  void SetGroupMasks(const DrawGroupMask& disp, const DrawGroupMask& draw);
  void SetHomePlacement(const tl_float32 angles[4], const tl_float32 position[4]);
  void SetAiNoticeKind(tl_int32 kind);
  tl_float32 GetHpRatio() const;
  tl_int32 GetNavMapId() const;
  WorldBlockInfo* GetNavBlockInfo() const;
  bool SetThrowNodeCount(tl_int16 value);
  tl_int32 GetThrowNodeCount() const;
  void ActivateAttackSlot(tl_uint32 index);
  void EndAttackSlot(tl_int32 index);
  void SweepAttachSlots() { attachSys.SweepSlots(); }
  bool CanActWithStamina(bool flag) const;
  void SetRotationAngles(const tl_float32 angles[4]);
  // The physics character's two height values: its capsule's height (the AI's eye
  // height, the aim height's base) and its radius; 0 without one.
  tl_float32 GetPhysicsHeightA();
  tl_float32 GetPhysicsHeightB();
  // Bit 0 / bit 1 of the controller's collision-state flags = not flag.
  void SetCollisionFlagBit0(bool flag);
  void SetCollisionFlagBit1(bool flag);
  // Generated once: the controller's generated collision bit with its filter, then the
  // entry's generate bit.
  void FlagAsGenerated();
  void SetEventCommand(const ChrEventCommand& command);
  ChrEventCommand* GetEventCommand() const { return eventCommand; }
  // The animation controller's time-act id offset with the backup's third offset, and
  // stateFlags4 bit 3; Clear puts 0 and clears the bit.
  void SetAnimIdOffset(tl_int32 value);
  void ClearAnimIdOffset();
  // The animation controller's offset word after it (the special-effect offset).
  tl_int32 GetAnimControllerWord() const;
  // Not untargetable, no throw going on, bits 14 and 15 of the second action-flag word
  // clear, and the action controller's word 122 not 255.
  bool IsActionReadyA();
  // False while word 121 is 255; value 0 accepts any other; else word 121 == value.
  bool IsActionWord121(tl_uint8 value);
  // The model's two id words (-1 without a model).
  tl_int32 GetModelValueA() const;
  tl_int32 GetModelValueB() const;
  // The enemy data of the resource record once it is ready; null before.
  EneDat* GetEnemyData() const;
  void SetTextureOverrideId(tl_int16 id);
  void SetModelOverrideId(tl_int16 id);
  void SetWholeModelOverrideId(tl_int16 id);
  // The model name the character's binders are filed under: that of the whole model its
  // enemy data was loaded as ("c" and the override's number, at least four digits, written
  // into `out`) when that names one, else the character's model name; null without either.
  const tl_wchar* GetBinderModelName(tl_wchar (&out)[16]) const;

  // ---- the remaining shortcuts and accessors (ChrFrameMembers.cpp)
  // UpdateSpecialEffects (position 28) while the list's enable byte is set.
  void UpdateSpecialEffectsIfEnabled(tl_float32 dt);
  // The concealed-forget divisor (5.0 at start) while the list's detection factor for
  // the mode is below 0.99995, else 1.0.
  tl_float32 GetDetectionScale(tl_uint8 mode) const;
  void FillAiSensingInfo(ChrAiSensingInfo& record);
  void PassObjectToAiThink(void* object);
  // Whether a touched map hit part concerns events: with the event system and a
  // character, an event entity id and an event value above 0; a part of hit type 11
  // always.
  static bool IsEventHitPart(const void* hitPart, const ChrIns* chr);
  // The equipment-effect controller's two behaviour ids from the world tendency of the
  // current area and the character tendency.
  void UpdateTendencyEffects();
  // The tendency-driven special effects start over: the equipment-effect controller's
  // effects removed and applied again (nothing without the controller).
  void ResetTendencySpEffect();
  // With bit 7 of the first action-flag word: bit 3 of the action controller's word 95
  // and the active manipulator's action-cancel notice; true when told.
  bool NotifyManipulatorIfFlag7();
  void RequestControllerReset();
  // Bit 0 of the controller's per-bone flag byte at the position (its ragdoll
  // parameters); false for a negative position or without them. The damage side asks
  // the same of a hit part through IsFlaggedPart (false without a character).
  bool ControllerFlagTableBit(tl_int32 position) const;
  static bool IsFlaggedPart(const ChrIns* chr, tl_int32 part) { return chr && chr->ControllerFlagTableBit(part); }
  void SetControllerFlagByteA(bool flag);
  void SetControllerFlagByteB(tl_uint8 value);
  MdlMtx* GetModelMdlMtx() const;
  void ResetNavPosition();
  // The AI manipulator for a think id and an NPC parameter id; null when memory is short.
  ChrManipulator* CreateAiManipulator(tl_int32 thinkId, tl_int32 npcParamId);
  // The first valid action point of the action-point slot (kind 16, key 0); null
  // without the slot.
  ActPnt* FindActionPointSlotPoint() const;

  // ---- world presence (ChrPresence.cpp)
  void UpdateWorldPresence(tl_float32 dt);
  bool CanEnterWorld() const;
  bool CanLeaveWorld() const;
  bool IsEntryInactive() const;
  tl_int32 GetEffectiveSkipLevel() const { return IsEntryInactive() ? -1 : skipLevel; }
  tl_int32 ComputeUpdatePriority() const;
  void AppendTouchedHit(void* part);
  void ClearTouchedHits();
  bool TouchedHitQualifies(const void* part) const;
  static bool IsSpecialHitType(tl_int32 hitType);
  // Whether the play-region hold is asked for: the player's flag, which comes with the
  // player's own code; no character asks yet. (Not in the table of operations, whose
  // positions stay as listed.)
  bool IsPlayRegionHoldRequested() const { return false; }

  // ---- physics contacts (ChrContacts.cpp): the character's side of the proxy
  // listener. A player touching a non-player: the entry's pass-through byte (touch: the
  // entry is touched, added when new); every other pair answers 1 and keeps nothing.
  tl_uint8 OnProxyContact(ChrIns* other, bool touch);
  void TouchContact(ChrIns* other);
  // After the physics step: ages the entries (two frames untouched: gone).
  void AgeContacts(tl_float32 dt);
  // A map hit part the proxy touched: reported to the event system, and a part of hit
  // type 11 handed to the active manipulator (through ChrTouchLinks, ChrContacts.h).
  void OnTouchHitPart(void* hitPart);
  // The special-effect states' attach slots (ChrStateAttach.cpp): the local player's
  // rescue signs and coliseum post while not in multiplay, and the statue slot's flag
  // while the statue state is 1 or 2.
  void RequestSignAndColiseumSlots();
  void RequestStatueSlot();

  // ---- attachments of the special effects' visuals (ChrStateAttach.cpp): per group
  // 1-4 only the lowest priority shows, group 0 shows all.
  // After the physics step: the soul-dead conditions, action points, the local player's
  // lantern and resonance, the visuals and the hand effects.
  void UpdateStateAttachments();
  void ApplyEffectVisuals();
  // The same over a list of entries in list order.
  void ApplyEffectVisualsOf(const SpecialEffectEntry* head);
  void ApplyEffectVisualRow(const SpecialEffectEntry& entry, const tl_uint8* visual);
  // The same for an entry alone, only when its special-effect row's byte 321 is 3 and the
  // row has a visual.
  void ApplyEffectVisualRowOfKind3(const SpecialEffectEntry& entry);

  // ---- placement (ChrPlacement.cpp)
  void WarpToPosition(const tl_float32 position[4]);
  void SetInitialPlacement(const tl_float32 position[4], const tl_float32 angles[4]);
  // The layout part's place and its rotation about the vertical axis into the initial
  // position and angles (nothing without a part).
  void TakePartPlacement();
  void GetFrontDirection(tl_float32 out[4]) const;
  void GetRightAxisNegated(tl_float32 out[4]) const;
  void GetRotationMatrix(tl_float32 out[12]) const;
  void GetPhysicsPosition(tl_float32 out[4]) const;
  void GetPhysicsAngles(tl_float32 out[4]) const;
  void UpdateEventCommandMotion(tl_float32 dt);

  // ---- floor, materials and model appearance (ChrFloor.cpp)
  tl_uint8 SetAttachedObject(void* part);
  void CopyFloorGroupsWhileInactive();
  void SetArmorMaterials(tl_uint16 se, tl_uint16 sfx);
  tl_uint8 GetCharaInitAttribute() const;
  void StartFadeOut(bool hide, tl_float32 startAlpha, tl_float32 seconds);
  void StartFadeIn(tl_float32 startAlpha, tl_float32 seconds);
  void SetModelDrawValue(tl_int32 value);
  void SetModelLightId(tl_int32 value);
  void SetModelFogId(tl_int32 value);
  void SetModelScatId(tl_int32 value);
  void SetModelDrawParamId(tl_int32 value);
  void RaiseModelSubFlag();
  void RaiseModelUpdateBit();
  void SetModelFlagBit7(bool on);
  void SetFloorMaterial(tl_uint32 value);
  tl_int32 GetFloorMaterialPlus(tl_int32 value) const { return (floorMaterial & 0xFF) + value; }
  tl_int32 ResolveMaterialId(tl_int32 kind, tl_int32 id) const;
  // (the model's draw value << 8) | its light, fog or scatter id; -1 when either is
  // negative; without a model the floor part's own query.
  void GetLightParamId(tl_int32& out) const;
  void GetFogParamId(tl_int32& out) const;
  void GetScatParamId(tl_int32& out) const;
  void SetSoundSpace(tl_int32 value) {
    if (value >= 0) soundSpace = static_cast<tl_uint8>(value);
  }

  // ---- fields, in the record's order
  WorldChrEntry* ownedEntry = nullptr;
  WorldChrEntry* entry = nullptr;
  tl_uint8 disableEventBackread = 0;
  ChrRes* res = nullptr;
  tl_int32 primaryId = -1;
  tl_int32 fallbackId = -1;
  void* model = nullptr;
  ChrCtrl* ctrl = nullptr;
  void* physicsObject = nullptr;
  ChrInsProxyListener* proxyListener = nullptr;
  TLTX::TLString modelName;
  MsbPartRef partRef;
  tl_int32 partIndex = -1;
  tl_int32 blockIndex = -1;
  ChrTaeAnimEvent* taeEvent = nullptr;
  tl_int32 createValue = 0;
  tl_int32 charaInitId = -1;
  tl_int32 modelId = -1;
  tl_int32 chrType = 0;
  tl_int32 teamType = 0;
  tl_int32 netSyncId = -1;
  tl_float32 initialTransform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  tl_float32 initialPosition[4] = {0, 0, 0, 1};
  tl_float32 homePosition[4] = {0, 0, 0, 1};
  tl_float32 initialAngles[4] = {};
  tl_float32 frameDt = -1.0f;
  tl_int32 skipLevel = 0;
  void* drawPartPayload = nullptr;
  ChrPlayHandle eventAnimHandles[2];
  ChrPlayHandle subEventAnimHandles[3];
  ChrWeaponAnimTable* animTable = nullptr;
  tl_uint8 aimPointSet = 0;
  tl_float32 aimPoint[4] = {0, 0, 0, 1};
  tl_int32 upAttackState = 0;
  tl_int32 newUpAttackState = 0;
  ChrEventCommand* eventCommand = nullptr;
  tl_float32 staminaRegenCarry = 0.0f;
  tl_float32 staminaRegenScale = 1.0f;
  tl_float32 dashStaminaTimer = 0.0f;
  tl_float32 dashDisableTimer = 0.0f;
  ChrUseRecord useRecord;
  tl_float32 aimTransform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  tl_float32 SADurability = 0.0f;
  tl_float32 saMaxLast = 0.0f;
  tl_float32 ExtraSADurability = 0.0f;
  tl_float32 recoverTime = 0.0f;
  tl_uint8 saBreak = 0;
  tl_uint8 saBreakPrev = 0;
  tl_int32 currentMagicId = -1;
  tl_int32 currentItemId = -1;
  tl_int32 aiNoticeKind = -1;
  SpecialEffect* specialEffect = nullptr;
  // The character as its tendency controller's owner (owned).
  ChrEffectOwner* effectOwner = nullptr;
  QwcSpEffectEquipCtrl* equipEffectCtrl = nullptr;
  void* pendingThrowHit = nullptr;
  tl_int32 killerHandle = -1;
  tl_uint8 actPntInvalidateMask = 0;
  tl_uint8 stateFlags = 0;
  tl_uint8 stateFlags2 = 0x80;
  tl_uint8 eventFlags = 0;
  tl_uint8 stateFlags3 = 0;
  tl_uint8 stateFlags4 = 0;
  tl_uint8 stateFlags5 = 0x02;
  tl_int32 updateAuthorityBonus = 0;
  tl_int32 eventEntityId = -1;
  ChrNavPosition* navPosition = nullptr;
  ChrAiSettings aiSettings;
  NPCSpEffectEquipCtrl* npcEquipEffectCtrl = nullptr;
  ChrAttackSlot attackSlots[kAttackSlots];
  tl_float32 fadeScale = 1.0f;
  tl_float32 alpha = 1.0f;
  tl_float32 fadeRate = 0.0f;
  tl_float32 alphaScale = 1.0f;
  DrawGroupMask drawGroup = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  DrawGroupMask dispGroup = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  tl_int32 playRegionId = -1;
  // The effect-variation offset (16-bit) the character's time-act effect events add to
  // effect ids; the throw writes it ("SFXバリエーションID" on the debug page).
  tl_int16 sfxVariationId = 0;
  tl_uint16 floorMaterial = 0;
  tl_uint16 armorSe = 0;
  tl_uint16 armorSfx = 0;
  tl_uint8 soundSpace = 0;
  tl_float32 floorSurfaceHeight = 0.0f;
  void* floorHit = nullptr;
  void* floorHitLast = nullptr;
  tl_float32 floorAlpha = -1.0f;
  tl_uint8 floorBindingLock = 0;
  tl_uint8 positionSet = 0;
  tl_uint8 positionSetAck = 0;
  // The settle-test value handed with positionSetAck by the manager's forced update.
  tl_uint8 positionSetAckValue = 0;
  void* touchedHitsHead = nullptr;
  void* touchedHitsTail = nullptr;
  tl_int32 hp = 1, maxHp = 1, mp = 1, maxMp = 1, stamina = 1, maxStamina = 1;
  tl_float32 damageRatio = 0.0f;
  tl_int32 hpGainBase = 1;
  tl_int32 mpGainBase = 1;
  tl_int32 resist[4] = {};
  tl_int32 resistMax[4] = {};
  tl_float32 resistRegenCarry[4] = {};
  ThrowNode* throwNode = nullptr;
  tl_float32 hitStopTimer = 0.0f, hitStopEnd = 0.0f, effectiveDt = 0.0f, lastDt = 0.0f;
  tl_uint8 hitStopPhase = 0;
  tl_int32 partDataValue = 0;
  ChrLadder ladder;
  // ---- debug page items (ChrDebugPage.cpp)
  // The text of a value item (into out, at most capacity units with the terminator).
  void GetDebugItemText(tl_int32 id, tl_wchar* out, tl_int32 capacity);
  void GetDebugBackupText(tl_int32 id, tl_wchar* out, tl_int32 capacity);
  void StepDebugItem(tl_int32 id, const DbgMenuInput& input);
  void RunDebugAction(tl_int32 action);
  DbgMenuItem* OpenDebugSubNode(tl_int32 which, const DbgMenuInput& input);
  // The entry "[ThrowNode](*)" that opens the throw node's page (ThrowNodeDebugPage.cpp).
  void AddThrowNodeDebugEntry(DbgMenuItemNode* parent);
  // The state marks after the root node's title.
  void GetDebugRootMarks(tl_wchar* out, tl_int32 capacity) const;
  void GetThrowStateName(tl_int32 which, TLTX::TLString& out) const;
  bool CanRespawnForDebug() const;
  // The global dummy-polygon filter of the debug page (0 all, below 0 and above 0 a set).
  static tl_int32& DebugDummyPolyFilter();
  DbgMenuItemNode* debugSubPages_[2] = {};
  tl_float32 groupSyncTimer = 1.0f;
  tl_uint8 groupSyncPending = 0;
  // The parts of the character's network update that go out every update (0: the normal
  // updates; 0xFFF: every part), as the event scripts request.
  tl_int32 netUpdateMask = 0;
  tl_float32 rideOffset[4] = {};
  tl_uint8 rideActive = 0;
  void* rideObject = nullptr;
  tl_int32 rideBodyIndex = -1;
  tl_int32 rideState = -1;
  tl_int32 effectSyncTick = 0;
  tl_int32 effectSyncSpan = 0;
  tl_uint8 playRegionHold = 0;
  DbgMenuItemNode* debugMenuNodes[3] = {};
  tl_uint8 debugMenuBuilt = 0;
  void* drawPartRef = nullptr;
  DbgMenuItemNode* debugLabelNode = nullptr;
  TLTX::TLString debugName;
  tl_uint8 debugFlags = 0;
  tl_uint8 debugFlags2 = 0;
  tl_uint8 debugFlags3 = 0;
  tl_uint8 debugFlags4 = 0;
  tl_int32 eventCommandIds[4] = {-1, -1, -1, -1};
  tl_int32 debugRequestWords[4] = {-1, -1, -1, -1};
  tl_int32 lastActionTarget = -1;
  tl_int32 actionRequests[4] = {-1, -1, -1, -1};
  tl_int32 actionTarget = -1;
  tl_int32 useItemId = 0;
  tl_int32 useMagicId = 0;
  tl_int32 staminaRegenPerSecond = 0;
  tl_int32 mpRegenPerSecond = 0;
  ChrBackup* backup = nullptr;
  ChrAttachSys attachSys;
  // A player's touched non-player characters (ChrContacts.cpp).
  ChrContactList contacts;
  // Bit 4: removed from the world character manager, waiting for its deferred deletion.
  tl_uint8 removalFlags = 0;
  // The presence requests: never in the world / always in the world, whatever its groups.
  tl_uint8 presenceOff = 0;
  tl_uint8 presenceAlways = 0;
  // The floor material's surface rule (ChrFloorSurface.cpp): when the HitMtrlParam row of
  // `floorMaterial` has mode 1 (the low two bits of its byte 12), the value becomes
  // `floorSurfaceHeight` and a point is put on that height.
  tl_float32 GetFloorMaterialOverride(tl_float32 value) const;
  void AdjustPointToFloorSurface(const tl_float32 point[4], tl_float32 out[4]) const;

  // The common part of leaving the world; every released pointer is cleared.
  void ReleaseWorldLinks();

  // ---- event animations and weapon animation ids (ChrEventAnim.cpp)
  void PlayEventAnimation(tl_int32 animId, tl_uint8 loop);
  void StopEventAnimation();
  void UpdateEventAnimation();
  bool IsPlayingEventAnimation() const;
  bool HasEventAnimation() const;
  bool PlaySubEventAnimation(tl_int32 animId);
  void StopSubEventAnimation();
  void UpdateSubEventAnimation();
  bool IsPlayingSubEventAnimation() const;
  tl_int32 GetEventAnimHandleId() const { return eventAnimHandles[0].animId; }
  // The flags word of the animation-table entry a play handle names (0 when none).
  tl_uint32 GetAnimEntryFlags(const ChrPlayHandle& h) const;
  tl_int32 GetSubEventAnimHandleId() const { return subEventAnimHandles[0].animId; }
  // The animation-queue entry behind the first event handle while its mediator slot
  // still carries it; the queue's null handle (0xFFFFFFFF) otherwise.
  tl_uint32 GetEventAnimQueueHandle() const;
  tl_int32 ResolveWeaponAnimId(tl_int32 hand, tl_int32 animId) const;
  tl_int32 GetHandWeaponValue(tl_int32 hand) const;
  bool IsBothHandMode() const { return animTable && (animTable->holdMode == 2 || animTable->holdMode == 3); }
  tl_int32 GetHandCategory(tl_int32 hand) const;
  void SetHandMode(tl_int32 mode);

  // ---- actions (ChrActions.cpp)
  bool StartAttack(tl_int32 behaviorId, tl_int32 attackKind, tl_int32 slot, tl_int32 flags);
  bool StartThrowAttack(tl_int32 behaviorId, tl_uint8 dummyPoly);
  // A throw's hit delivered by the throw node at its damage moment.
  static bool ApplyThrowHit(tl_int32 throwId, bool hasParam, ChrIns* thrower, ChrIns* victim, tl_uint8 network);
  // While HP is above 0 and the node's row has escape HP: escape HP += delta (not below
  // 0); a change is sent (packet 46); at 0 the partner escapes (ThrowNodeStep.cpp).
  void AddThrowEscHp(tl_int32 delta);
  bool CastMagic(tl_int32 magicId, tl_int32 value, tl_uint8 begin, tl_uint8 fromItem);
  bool ShootBehaviorAt(tl_int32 behaviorId, const tl_float32 position[4], const tl_float32 angles[4], tl_int32 value,
                       tl_int32 magicId);
  bool UseBehavior(tl_int32 behaviorId, tl_int32 value, tl_uint8 flag, tl_int32 hand, tl_int32 secondHand,
                   tl_uint8 begin, tl_uint8 fromItem);
  void SendSpecialEffectPacket(tl_int32 effectId);
  void EmitAiSoundAt(tl_int32 kind, tl_float32 loudness, const tl_float32 position[4]);
  // A notice of type 1 offered to every area AI; whether any took it.
  bool PostAiNotice1();

  // ---- damage reception (ChrDamage.cpp): the roles of a hit in a session, the damage
  // link, guards, throws, the damage rule's inputs, landing damage
  void ApplyHitBody(ChrIns* attacker, ChrHitRecord& hit, bool mirrored, bool throughImmunity);
  void ComputeHitDamage(ChrIns* attacker, ChrHitRecord& hit);
  void FinishHit(ChrIns* attacker, ChrHitRecord& hit, bool wasDead, bool mirrored);
  void ChangeThrowEscape(tl_int32 delta);
  void ResolveThrowHit();
  void ApplyLandingDamage();

  // ---- death and revival (ChrDeath.cpp)
  void KillNow();
  void KillByFall();
  void ResolveDeferredDeath();
  void PerformDeath();
  void DropItemLot();
  void GrantKillRewards();
  void KillByEvent(bool dropLot, bool grantRewards, bool applyTendency);
  void DropItemLotIfDead();
  void KillFromTimeAct();
  void KillFromAction();
  void ResetItemLot();
  void Kill();
  // The local player's death for the world databases, once per death when Kill has made it
  // dead: a previous own stain of more than 4 hero points leaves a humanity vagrant at its
  // place, the death counts (Hook190: the death count, online the stain for other players),
  // the own stain takes the player's place, hero points and souls, and a petrified or
  // crystallised player (GetStatueState 1 or 2) leaves its own statue.
  void OnLocalPlayerDeath();
  // Dead as a saved world state says: it died before the save, when its item lot dropped
  // and its rewards were given, so no later death check of this instance gives them again.
  void KillAsSaved();
  void ApplyKillTendency();
  void ClearDeathActionFlags();

  // ---- hit application steps and hit stop (ChrHitSteps.cpp)
  static bool AcceptsHitFrom(ChrIns* victim, ChrIns* attacker, const ChrHitRecord& hit, bool skipTeam);
  void ApplyHitDamage(ChrIns* attacker, ChrHitRecord& hit, bool noHp);
  void ApplyKnockback(ChrIns* attacker, ChrHitRecord& hit, bool skipPush, bool skipReaction);
  // On the victim: the attacker freezes for the hit's hit-stop time.
  void StartHitStop(ChrIns* attacker, ChrHitRecord& hit);
  void UpdateHitStop(tl_float32 dt);
  void StartHitStopDebug(tl_float32 end);
  bool SetUpThrowFromHit(ChrIns* attacker, ChrHitRecord& hit);
  bool ResetControllerSlide();
  void ReportDamageToHud(ChrIns* attacker, tl_int32 damage, bool bossOnly, bool suppress);

  // ---- hit cues (ChrHitCues.cpp): the attacker's cues on the character hit (the
  // attacker may be null)
  static void PlayHitCues(ChrIns* attacker, ChrIns* target, ChrHitRecord& hit, bool wasDead);
  void SpawnHitEffect(tl_int32 effectId, tl_int32 part, const tl_float32 transform[12], bool flag);

  // ---- dummy polygons, launch and aim transforms (ChrAim.cpp)
  void GetDummyPolyPosition(tl_int32 id, tl_float32 out[4]);
  void GetDummyPolyMatrix(tl_int32 id, tl_float32 out[12]);
  bool FindDummyPoly(tl_int32 id, tl_float32 out[12]);
  bool HasDummyPoly(tl_int32 id);
  // The 4x4 forms (axes in rows 0-2, position in row 3): the count found (0 or 1, out
  // untouched without one), and the matrix or identity.
  tl_int32 FindDummyPolyTransform(tl_int32 id, tl_float32 out[16]);
  void GetDummyPolyTransform(tl_int32 id, tl_float32 out[16]);
  void GetLaunchTransform(tl_float32 out[12], tl_int32 id, tl_float32 a, tl_float32 b, bool fixed);
  void ComputeAimTransform(tl_float32 out[12], const tl_float32 m[12], tl_float32 r, tl_float32 phi) const;
  void ComputeFreeAimTransform(const tl_float32 ref[12], const tl_float32 m[12], tl_float32 out[12],
                               tl_float32 length) const;
  tl_float32 ClampAimPitch(tl_float32 pitch) const;
  void SetAimPointMode(tl_uint8 value);
};

// The TEAM_TYPE of CHR_TYPE t for the value v (its bit v & 31 is what counts).
tl_int32 TeamTypeFor(tl_uint32 v, tl_uint32 t);
// A character by short reference: a negative one names a player by session slot (bit 31
// dropped); else slot = bits 11-15 and entry = bits 0-10 (the upper 16 bits unread).
ChrIns* FindChrByShortRef(tl_int32 ref);

// The four digits of a model name ("c2300" -> 2300): characters 2..5 weighted 1000, 100,
// 10 and 1, less 1111 times the digit zero; -1 for a name shorter than five characters.
tl_int32 ModelIdFromName(const tl_wchar* name);

// Whether the local player's HP is 0 or less; false without a local player.
bool IsLocalPlayerDead();

}  // namespace NS_ZARN
