// A recording fake of the gates the character's actions, launches, aim and time-act
// events use, and a bare enemy to act with.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/EnemyIns.h"

namespace chrtest {

using namespace NS_ZARN;

// Stands in for the services behind ChrActionLinks once a test installs it with SetChrActionLinks.
// Calls that ask for an effect are appended to vectors in call order, and queries are answered
// from public fields the test sets beforehand. Attacks also carry state between calls: creating
// one registers a handle, which the alive check looks up and ending it removes. Nothing is cleared
// between steps, so a test that counts calls must allow for earlier ones or clear the vector
// itself.
class FakeActionLinks : public ChrActionLinks {
 public:
  struct SpellReport {
    ChrIns* caster;
    tl_float32 position[4];
    tl_int32 vowType;
    tl_int32 mapId;
    tl_float32 height;
  };
  void ReportSpell(ChrIns& caster, const tl_float32* p, tl_int32 vowType, tl_int32 mapId, tl_float32 height) override {
    // The four position floats are copied, so the caller's buffer may go away, but the caster is
    // kept as a bare pointer and must outlive any look at the report.
    spellReports.push_back({&caster, {p[0], p[1], p[2], p[3]}, vowType, mapId, height});
  }
  std::vector<SpellReport> spellReports;
  // damage manager: live attacks by handle with their behaviour id
  bool IsAttackAlive(tl_int32 handle, tl_int32 behaviorId) override {
    auto it = attacks.find(handle);
    // Handle and behaviour must both match: with handle 100 created for 200001000, asking about
    // 100 with 200001001 answers false, as does an unknown handle.
    return it != attacks.end() && it->second == behaviorId;
  }
  void EndAttack(tl_int32 handle) override {
    // Logged even when the handle is not registered; the erase is then a no-op.
    ended.push_back(handle);
    attacks.erase(handle);
  }
  tl_int32 CreateAttack(ChrIns&, const ChrAttackRequest& r) override {
    created.push_back(r);
    attacks[nextHandle] = r.behaviorId;
    return nextHandle++;
  }
  void ThrowAttack(tl_int32 behaviorId, ChrIns&, ChrIns& partner, const tl_float32 offset[4]) override {
    throws.push_back({behaviorId, &partner, {offset[0], offset[1], offset[2], offset[3]}});
  }
  void SetBlend(ChrIns&, tl_int32 mode, tl_float32 weight) override { blends.push_back({mode, weight}); }
  tl_int32 CreateBullet(const DmyPolyAttachRecord& r) override {
    // Recorded before the refusal is decided, so a refused launch still shows up here. A refusal
    // returns -1 and uses up no id.
    bullets.push_back(r);
    return refuseBullets ? -1 : nextBullet++;
  }
  // Answers true for released ids too, so a test cannot make a bullet expire through this query.
  bool HasBullet(tl_int32) override { return true; }
  void ReleaseBullet(tl_int32 id) override { released.push_back(id); }
  tl_int32 GetSessionState() override { return sessionState; }
  void SendPacketToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) override {
    // Copies the bytes, so the packet can be read after the sender's buffer is gone.
    packets.push_back({kind, std::vector<tl_uint8>(data, data + size)});
  }
  tl_uint64 GetDateTimeMs() override { return nowMs; }
  void PostAiSound(tl_int32 kind, tl_int32, const tl_float32*, tl_float32 loudness, tl_float32, tl_float32) override {
    sounds.push_back({kind, loudness});
  }
  ChrIns* FindChrByHandle(tl_int32 handle) override {
    auto it = chrs.find(handle);
    return it == chrs.end() ? nullptr : it->second;
  }
  tl_int32 GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count) override {
    auto it = dummyPolys.find({&chr, id});
    // Without a registered polygon, or with no room for a matrix, out stays untouched. Otherwise
    // one matrix is written, however large count is.
    if (it == dummyPolys.end() || count < 1) return 0;
    for (int i = 0; i < 12; ++i) out[i] = it->second[i];
    return 1;
  }
  bool CastRay(const tl_float32*, const tl_float32*, tl_int32 filter, tl_float32 hit[4]) override {
    // The filter is logged before the hit is decided, so rays that miss count as well; on a miss,
    // hit keeps the caller's values.
    rays.push_back(filter);
    if (!rayHit) return false;
    for (int i = 0; i < 4; ++i) hit[i] = rayHitAt[i];
    return true;
  }
  tl_uint32 GetDeathWord(const ChrIns&) override { return deathWord; }
  bool GetTargetPosition(const ChrIns&, tl_float32 out[4]) override {
    if (!hasTarget) return false;
    for (int i = 0; i < 4; ++i) out[i] = target[i];
    return true;
  }
  // The animCtrl switch also answers HasMediator and decides whether PlayAnim hands out filled
  // handles, so a test cannot turn these on separately.
  bool HasAnimCtrl(const ChrIns&) override { return animCtrl; }
  bool HasMediator(const ChrIns&) override { return animCtrl; }
  bool HasActionCtrl(const ChrIns&) override { return actionCtrl; }
  // Slots named in `activeSlots` answer as given; the others as the base does.
  bool IsHandleActive(const ChrIns& chr, tl_int32 id, tl_int32 slot) override {
    auto it = activeSlots.find(slot);
    return it != activeSlots.end() ? it->second : ChrActionLinks::IsHandleActive(chr, id, slot);
  }
  tl_uint32 GetAnimEntryFlags(const ChrIns&, tl_int32, tl_int32 slot) override {
    auto it = entryFlags.find(slot);
    return it != entryFlags.end() ? it->second : 0u;
  }
  std::map<tl_int32, bool> activeSlots;
  std::map<tl_int32, tl_uint32> entryFlags;
  bool FindAnim(const ChrIns&, tl_int32 id) override {
    for (tl_int32 a : anims)
      if (a == id) return true;
    return false;
  }
  ChrPlayHandleValue PlayAnim(ChrIns&, tl_int32 id, tl_int32 slot, tl_int8 loop, tl_float32, tl_int32) override {
    played.push_back({id, slot, loop});
    ChrPlayHandleValue v;
    // The comma joins both assignments under the if. Without an animation controller the call is
    // still logged, but the caller gets a default handle.
    if (animCtrl) v.animId = id, v.slot = slot;
    return v;
  }
  void SetEventMode(ChrIns&, bool on) override { eventModes.push_back(on); }
  void StartSingleEffect(ChrIns&, tl_int32 key, tl_int32 a, tl_int32 b, tl_int32 effectId, tl_int32 v,
                         tl_int32 dummyPoly) override {
    singleEffects.push_back({key, a, b, effectId, v, dummyPoly});
  }
  void AddMagicUses(PlayerGameData*, tl_int32 magicId, tl_int32 delta) override { magicUses.push_back({magicId, delta}); }
  void UpdateMultiEffect(ChrIns&, tl_int32 key, tl_int32 mode, tl_int32 effectId, tl_int32 dummyPoly) override {
    // Shares the Single record with the single effects: mode lands in a, while b and value are
    // filled with 0.
    multiEffects.push_back({key, mode, 0, effectId, 0, dummyPoly});
  }
  // Key -1 marks a sound played by id, since this call has no key. These go to sounds2; sounds
  // holds what was posted for the AI.
  void PlaySoundById(tl_int32 type, tl_int32 number, const tl_float32*) override { sounds2.push_back({-1, type, number}); }
  void UpdateSingleSound(ChrIns&, tl_int32 key, tl_int32, tl_int32 type, tl_int32 number) override {
    sounds2.push_back({key, type, number});
  }

  struct Packet {
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  struct Sound {
    tl_int32 kind;
    tl_float32 loudness;
  };
  struct Play {
    tl_int32 id, slot, loop;
  };
  struct Single {
    tl_int32 key, a, b, effectId, value, dummyPoly;
  };
  // Live attacks, handle to behaviour id. Erasing an entry here makes an attack look expired
  // without logging it in ended.
  std::map<tl_int32, tl_int32> attacks;
  std::vector<ChrAttackRequest> created;
  std::vector<tl_int32> ended;
  tl_int32 nextHandle = 100;
  std::vector<DmyPolyAttachRecord> bullets;
  std::vector<tl_int32> released;
  bool refuseBullets = false;
  tl_int32 nextBullet = 7;
  tl_int32 sessionState = 0;
  std::vector<Packet> packets;
  tl_uint64 nowMs = 0;
  std::vector<Sound> sounds;
  std::map<tl_int32, ChrIns*> chrs;
  // Keyed by character and polygon id, so two characters can use the same id. Each vector needs at
  // least 12 floats, three rows of four with the translation at indices 3, 7 and 11.
  std::map<std::pair<const ChrIns*, tl_int32>, std::vector<tl_float32>> dummyPolys;
  std::vector<tl_int32> rays;
  bool rayHit = false;
  tl_float32 rayHitAt[4] = {};
  tl_uint32 deathWord = 0;
  bool hasTarget = false;
  tl_float32 target[4] = {};
  bool animCtrl = false, actionCtrl = false;
  std::vector<tl_int32> anims;
  std::vector<Play> played;
  std::vector<bool> eventModes;
  std::vector<Single> singleEffects;
  std::vector<std::pair<tl_int32, tl_int32>> magicUses;
  struct SoundCall {
    tl_int32 key, type, number;
  };
  struct ThrowCall {
    tl_int32 behaviorId;
    ChrIns* partner;
    // A vector rather than an array, so a test can compare the whole offset with one EXPECT_EQ.
    std::vector<tl_float32> offset;
  };
  std::vector<ThrowCall> throws;
  std::vector<std::pair<tl_int32, tl_float32>> blends;
  std::vector<Single> multiEffects;
  std::vector<SoundCall> sounds2;
};

// An enemy whose identity and equipment answers are plain fields.
class ActingChr : public EnemyIns {
 public:
  explicit ActingChr(tl_int32 handle = 0x10000000, tl_int32 npcId = -1)
      : EnemyIns(nullptr, nullptr, handle, u"c2300", npcId, nullptr, -1, -1) {}
  bool IsPlayerIns() const override { return player; }
  bool IsLocalPlayer() const override { return local; }
  bool IsRemotePlayer() const override { return remote; }
  // Slots -1 and 1 give the right weapon and any other slot the left, so the fixed attack hand of
  // 1 selects rightWeapon.
  tl_int32 GetEquipId(tl_int32 slot) const override { return slot == -1 || slot == 1 ? rightWeapon : leftWeapon; }
  tl_int32 GetAttackHand() const override { return 1; }
  PlayerGameData* GetPlayerGameData() const override { return gameData; }
  void OnHitRecord(ChrIns*, void* record) override {
    // Writes the victim's answer back into the caller's record. The cast is unchecked, so record
    // must point to a ChrThrowHitRecord.
    static_cast<ChrThrowHitRecord*>(record)->hitEffectKind = hitEffectKind;
  }
  // Independent flags: setting local or remote does not make the character a player, so a test
  // that needs both must set both.
  bool player = false, local = false, remote = false;
  tl_int32 rightWeapon = -1, leftWeapon = -1;
  PlayerGameData* gameData = nullptr;
  tl_int32 hitEffectKind = 0;
};

// The caller owns the result and must release it with TLDelete, since it comes from the default
// heap.
inline ActingChr* NewActingChr(tl_int32 handle = 0x10000000, tl_int32 npcId = -1) {
  return new (16, TLGetDefaultHeap()) ActingChr(handle, npcId);
}

}  // namespace chrtest
