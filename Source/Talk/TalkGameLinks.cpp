/*
 * Runs the talk manager in the field and answers what the talk code asks of the game. One
 * FieldTalkLinks object implements eight interfaces, is made just before the manager and is held
 * in g_links until both are torn down. Queries by talk id look the character up afresh through
 * WorldChrManImp, while the talk events get TalkChr wrappers that last until the next
 * UpdateFieldTalk. The world hooks turn block and area activation into load and release requests
 * on the manager. CreateFieldTalk comes first, UpdateFieldTalk then drives each frame, and
 * DestroyFieldTalk undoes the creation.
 */
#include "Source/Talk/TalkGameLinks.h"

#include <cmath>
#include <cstdio>
#include <list>
#include <string>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Ai/AiThink.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrInsFactory.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/User/ZarnTrophyMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Input/PadQuery.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Talk/TalkServices.h"
#include "Source/Talk/VaRerezTalkEnv.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {

namespace {

// TalkParam columns.
constexpr tl_uint32 kRowMessage = 0x00, kRowVoice = 0x04, kRowMotion = 0x08, kRowReturn = 0x0C, kRowPassFlag = 0x14,
                    kRowLoop = 0x18;

WorldChrManImp* Chrs() { return WorldChrManImp::GetInstance(); }

// Goes from talk id to handle to character on every call and keeps no pointer, so a character that
// has left its block is not reached through a stale one. The result is null without the character
// manager or when the id has no handle (-1); callers must test it.
ChrIns* NpcOf(tl_int32 talkId) {
  WorldChrManImp* chrs = Chrs();
  if (!chrs) return nullptr;
  const tl_int32 handle = chrs->FindChrHandleByTalkId(talkId);
  return handle == -1 ? nullptr : chrs->GetChrInsByHandleInBlocks(handle);
}

// The debug focus character when one is selected, else the local player.
ChrIns* PlayerChr() {
  WorldChrManImp* chrs = Chrs();
  if (!chrs) return nullptr;
  if (ChrIns* focus = chrs->GetFocusChr()) return focus;
  return chrs->localPlayer;
}

// GetPosition fills four floats; only the first three go out. Taking the output as a reference to
// an array of three makes the compiler reject a buffer of another size.
void Position(const ChrIns& chr, tl_float32 (&out)[3]) {
  tl_float32 p[4];
  chr.GetPosition(p);
  out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

void Front(const ChrIns& chr, tl_float32 (&out)[3]) {
  tl_float32 f[4];
  chr.GetFrontDirection(f);
  out[0] = f[0], out[1] = f[1], out[2] = f[2];
}

// Finds the nearest active character hostile to the team type.
class NearestHostile : public WorldChrManImp::Visitor {
 public:
  // The position is copied, so the caller's array need not outlive the constructor.
  NearestHostile(tl_int32 team, const tl_float32 (&at)[3]) : team_(team) {
    for (int i = 0; i < 3; ++i) at_[i] = at[i];
  }
  // Returns true for rejected characters as well as accepted ones; the result is gathered in best,
  // not in the return value.
  bool Visit(ChrIns* chr) override {
    // Hostility is asked from team_ towards the visited character. IsHostileToPlayer asks it from
    // the player's team towards the NPC, so the argument order matters if the relation is not
    // symmetric.
    if (!chr || chr->hp <= 0 || !IsTeamHostile(team_, chr->GetTeamType())) return true;
    tl_float32 p[3];
    Position(*chr, p);
    const tl_float32 dx = p[0] - at_[0], dy = p[1] - at_[1], dz = p[2] - at_[2];
    const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A negative best means nothing was found yet, so the first hostile is taken whatever its
    // distance. Distances 7, 3 and 5 in that order leave best at 7, then 3, then 3.
    if (best < 0.0f || d < best) best = d;
    return true;
  }
  tl_float32 best = -1.0f;

 private:
  tl_int32 team_;
  tl_float32 at_[3];
};

// A character as the talk events see it: the talk side keeps one per character it names
// (FieldTalkLinks::Wrap), so that the pointers of one event stay apart.
class TalkChr : public TalkCharacter {
 public:
  explicit TalkChr(ChrIns* chr) : chr_(chr) {}
  ChrIns* Get() const { return chr_; }
  tl_int32 GetTeamType() const override { return chr_->GetTeamType(); }
  // Overwrites the team type directly; ResetTeamType has the character compute it again.
  void SetTeamType(tl_int32 type) override { chr_->teamType = type; }
  void ResetTeamType() override { chr_->ComputeTeamType(); }
  tl_int32 GetChrType() const override { return chr_->GetChrType(); }
  tl_int32 GetEventEntityId() const override { return chr_->GetEventEntityId(); }
  void ApplySpecialEffect(tl_int32 effectId, TalkCharacter* source) override {
    // The static_cast relies on the source being a TalkChr. That holds for pointers handed out by
    // FieldTalkLinks, so another TalkCharacter implementation must not be mixed in here. A null
    // source is passed on as a null character.
    chr_->ApplySpecialEffect(effectId, source ? static_cast<TalkChr*>(source)->chr_ : nullptr);
  }
  // The counters and rest of the bonfires are not kept by the characters yet.
  tl_int32 GetPlayerCounter() const override { return 0; }
  void SetPlayerCounter(tl_int32) override {}
  bool ApplyBonfireRest(tl_int32) override { return false; }
  void SendStatusPacketIfLocal() override {
    // The IsPlayerIns test is what makes the downcast valid; for other characters nothing is sent.
    if (chr_->IsPlayerIns()) static_cast<PlayerIns*>(chr_)->SendStatusPacketIfLocal();
  }

 private:
  ChrIns* chr_;
};

// A single object stands behind all the talk interfaces, so state such as rested_ and the wrapper
// list is shared between them. Each base is a separate subobject, and the conversion from
// FieldTalkLinks* to the interface wanted picks the right one.
class FieldTalkLinks : public WorldTalkManImpl::Services,
                       public TalkWorldLink,
                       public TalkPlayerDataLink,
                       public TalkGameLink,
                       public TalkInsLink,
                       public TalkEnvWorld,
                       public TalkFlagLink,
                       public PadQueryTalkLink {
 public:
  // The world is borrowed and may be null: file requests then return null and releases do nothing.
  explicit FieldTalkLinks(WorldRes* world) : world_(world) {}

  // ---- Services
  FileCap* RequestFile(tl_int32 kind, const tl_wchar* path) override {
    if (!world_) return nullptr;
    // kFileEsd is requested as kEsd with the last argument false; any other kind is requested as
    // kTalkesdbnd with it true. Both choices hang on the same test, so a new kind needs both
    // conditions changed.
    return world_->GetFileSource().Request(
        kind == WorldTalkManImpl::kFileEsd ? WorldFileSource::kEsd : WorldFileSource::kTalkesdbnd, path, 0,
        kind != WorldTalkManImpl::kFileEsd);
  }
  void ReleaseFile(FileCap* capsule) override {
    if (world_ && capsule) world_->GetFileSource().Release(capsule);
  }
  EsdResCap* FindTalkScript(tl_int32 talkId) override {
    EsdMan* esds = EsdMan::GetInstance();
    if (!esds) return nullptr;
    char narrow[16];
    // Pads to at least six digits: talk id 1234 gives "t001234", and a longer id keeps all its
    // digits. Even a ten-digit id with a sign fits the 16 bytes together with the "t" and the
    // terminator.
    std::snprintf(narrow, sizeof narrow, "t%06d", talkId);
    // Widens character by character, which is enough because the name is plain ASCII. The string
    // must stay alive until FindEsd returns, since only its buffer is passed.
    std::u16string name(narrow, narrow + std::char_traits<char>::length(narrow));
    return esds->FindEsd(reinterpret_cast<const tl_wchar*>(name.c_str()));
  }
  // Reports the debug focus character's position when one is selected, as PlayerChr does. The
  // output is untouched on false.
  bool GetPlayerPosition(tl_float32 (&at)[3]) override {
    ChrIns* player = PlayerChr();
    if (!player) return false;
    Position(*player, at);
    return true;
  }
  bool GetNpcPosition(tl_int32 talkId, tl_float32 (&at)[3]) override {
    ChrIns* npc = NpcOf(talkId);
    if (!npc) return false;
    Position(*npc, at);
    return true;
  }
  tl_uint32 Random() override {
    GameMan* game = GameMan::GetInstance();
    // Without the game manager the answer is a constant 0, so callers must accept 0 as an ordinary
    // value.
    return game ? game->RandomUInt32() : 0;
  }
  // Gathers the talk ids of the block's character parts in layout order, without removing
  // duplicates. False means the block has no layout, with the count already set to 0; a layout
  // without talkers gives true and 0.
  bool CollectTalkIds(const WorldBlockInfo& block, tl_int32* ids, tl_int32 capacity, tl_int32* count) override {
    *count = 0;
    const MsbView* layout = block.GetLayout();
    if (!layout) return false;
    const tl_int32 n = layout->GetPartCount(kMsbCharacterPartType);
    for (tl_int32 i = 0; i < n; ++i) {
      const MsbEntry part = layout->GetPartByIndex(kMsbCharacterPartType, i);
      if (!part) continue;
      const tl_int32 talkId = ReadChrPartWord(*layout, part, kChrPartTalkId, 0);
      // Parts with a talk id of zero or less are not counted as talkers.
      if (talkId <= 0) continue;
      // The count goes on past the capacity while the writes stop. With a capacity of 4 and 6
      // talkers, ids holds the first 4 and the count is 6, so the caller must limit its reads to
      // the smaller of the two.
      if (*count < capacity) ids[*count] = talkId;
      ++*count;
    }
    return true;
  }

  // ---- TalkInsLink
  bool GetTalkParam(tl_int32 rowId, TalkParamRow* row) override {
    ParamRowRef ref;
    GetTalkParamRow(ref, rowId);
    // On a missing row the caller's structure is left as it was, so its fields are meaningful only
    // after true.
    if (!ref.row) return false;
    row->messageId = ref.row.S32(kRowMessage, -1);
    row->voiceId = ref.row.S32(kRowVoice, -1);
    row->motionId = ref.row.S32(kRowMotion, -1);
    row->returnRowId = ref.row.S32(kRowReturn, -1);
    row->passFlag = ref.row.S32(kRowPassFlag, -1);
    row->loopMotion = ref.row.U8(kRowLoop, 0);
    return true;
  }
  // Voices are the game sound system's sound type 'v' (category 7). Sound is available
  // once the sound library has started (it stays off for the run when it failed). A handle
  // carries the cue's id in its high word and the emitter's in its low word; 0 when
  // nothing plays (no voice id, sound off, or the library gave no cue).
  static constexpr tl_uint32 kVoiceCategory = 7;
  // Undoes the packing done by PlayVoice: 0x0000000500000009 gives cue 5 and emitter 9. Both
  // halves must stay in step with that method.
  static VCSoundHandle VoiceOf(tl_uint64 handle) {
    return VCSoundHandle(static_cast<tl_uint32>(handle >> 32), static_cast<tl_uint32>(handle & 0xFFFFFFFFu));
  }
  // The instance is tested first, so IsSoundOff is not asked before the sound system exists.
  bool IsSoundAvailable() override { return ZarnSoundSystem::GetInstance() && !ZarnSoundSystem::IsSoundOff(); }
  tl_uint64 PlayVoice(tl_int32 voiceId, const tl_float32 (&at)[3]) override {
    // Only negative ids mean no voice; id 0 is passed on to the sound system.
    if (voiceId < 0 || !IsSoundAvailable()) return 0;
    const Point3 position = {at[0], at[1], at[2]};
    const VCSoundHandle played =
        ZarnSoundSystem::PlaySoundCueAtPosition(TLVC::FormatSoundIdName(voiceId, kVoiceCategory), position);
    // The test comes before SetAwaitedCue so that the awaited cue is not replaced by one that
    // never started.
    if (played.GetCue().IsInvalid()) return 0;
    // The page waits on its voice's end.
    ZarnSoundSystem::SetAwaitedCue(played);
    // The cast to 64 bits must come before the shift, because shifting a 32-bit value by 32 is
    // undefined. Cue 5 with emitter 9 packs to 0x0000000500000009.
    return (static_cast<tl_uint64>(played.GetCue().GetId()) << 32) | played.GetEmitter().GetId();
  }
  void StopVoice(tl_uint64 handle) override {
    if (handle && IsSoundAvailable()) ZarnSoundSystem::StopHandle(VoiceOf(handle));
  }
  // A zero handle or unavailable sound counts as stopped, so a page that waits for its voice to
  // end is not held up when nothing could play.
  bool IsVoiceStopped(tl_uint64 handle) override {
    return !handle || !IsSoundAvailable() || ZarnSoundSystem::IsHandleStopped(VoiceOf(handle));
  }
  bool IsVoicePlaying(tl_uint64 handle) override {
    return handle && IsSoundAvailable() && VoiceOf(handle).GetCue().IsPlaying();
  }
  // The position goes even when the sound queue is nearly full.
  void MoveVoice(tl_uint64 handle, const tl_float32 (&at)[3]) override {
    if (!handle || !IsSoundAvailable()) return;
    const Point3 position = {at[0], at[1], at[2]};
    VoiceOf(handle).GetEmitter().SetPosition(position, true);
  }
  bool GetVoicePoint(tl_int32 talkId, tl_float32 (&at)[3]) override {
    ChrIns* npc = NpcOf(talkId);
    if (!npc) return false;
    // Zeroed first so that the copy below never reads indeterminate values, whatever the dummy
    // poly lookup writes.
    tl_float32 p[4] = {};
    npc->GetDummyPolyPosition(255, p);
    at[0] = p[0], at[1] = p[1], at[2] = p[2];
    return true;
  }
  // Position and front come from the same character looked up once, so they belong together.
  // Neither output is written on false.
  bool GetNpcPlacement(tl_int32 talkId, tl_float32 (&position)[3], tl_float32 (&front)[3]) override {
    ChrIns* npc = NpcOf(talkId);
    if (!npc) return false;
    Position(*npc, position);
    Front(*npc, front);
    return true;
  }
  bool GetPlayerPlacement(tl_float32 (&position)[3], tl_float32 (&front)[3]) override {
    ChrIns* player = PlayerChr();
    if (!player) return false;
    Position(*player, position);
    Front(*player, front);
    return true;
  }
  // The controllers keep no facing flags: talk motions start at once.
  bool IsFacingPlayer(tl_int32) override { return false; }
  void PlayEventAnim(tl_int32 talkId, tl_int32 animId, bool loop) override {
    // Looked up at the moment of the call; when the character has left, the request is simply
    // dropped.
    if (ChrIns* npc = NpcOf(talkId)) npc->PlayEventAnimation(animId, loop ? 1 : 0);
  }
  void StopEventAnim(tl_int32 talkId) override {
    if (ChrIns* npc = NpcOf(talkId)) npc->StopEventAnimation();
  }
  bool IsEventAnimPlaying(tl_int32 talkId) override {
    ChrIns* npc = NpcOf(talkId);
    // An absent character counts as not playing, so waiting for the animation's end also finishes
    // when the character goes away.
    return npc && npc->IsPlayingEventAnimation();
  }
  // The manipulators keep no talk partner.
  void DropTalkPartner(tl_int32) override {}
  bool IsHostileToPlayer(tl_int32 talkId) override {
    ChrIns* npc = NpcOf(talkId);
    ChrIns* player = PlayerChr();
    // The same character on both sides happens when the debug focus is on the NPC itself; it is
    // then never hostile.
    if (!npc || !player || npc == player) return false;
    return IsTeamHostile(player->GetTeamType(), npc->GetTeamType());
  }
  void SetControllerTalking(tl_int32, bool) override {}
  bool IsCharacterPresent(tl_int32 talkId) override { return NpcOf(talkId) != nullptr; }

  // ---- TalkEnvWorld
  bool GetNearestHostileDistance(tl_int32 talkId, tl_float32* distance) override {
    ChrIns* npc = NpcOf(talkId);
    WorldChrManImp* chrs = Chrs();
    if (!npc || !chrs) return false;
    tl_float32 at[3];
    Position(*npc, at);
    NearestHostile finder(npc->GetTeamType(), at);
    chrs->VisitChrs(finder, npc);
    *distance = finder.best;
    return finder.best >= 0.0f;
  }
  bool GetNpcHp(tl_int32 talkId, tl_int32* hp, tl_int32* maxHp) override {
    // The hp goes out unfiltered, so a dead but present character still gives true with its hp;
    // IsNpcInactive is the test for that state.
    ChrIns* npc = NpcOf(talkId);
    if (!npc) return false;
    *hp = npc->hp, *maxHp = npc->maxHp;
    return true;
  }
  bool GetPlayerHp(tl_int32* hp, tl_int32* maxHp) override {
    ChrIns* player = PlayerChr();
    if (!player) return false;
    *hp = player->hp, *maxHp = player->maxHp;
    return true;
  }
  // The talking character's think's top target (the talk queries of the AI).
  bool GetNpcAiTargetPosition(tl_int32 talkId, tl_float32 (&position)[3]) override {
    ChrIns* npc = NpcOf(talkId);
    // The target must be known to exist before its position is read, since the local array starts
    // uninitialised.
    if (!npc || !AiThink::HasTopTarget(npc)) return false;
    tl_float32 at[4];
    AiThink::GetTopTargetPosition(npc, at);
    for (int i = 0; i < 3; ++i) position[i] = at[i];
    return true;
  }
  bool IsPlayerHandle(tl_int32 handle) override {
    ChrIns* player = PlayerChr();
    // Compares with the focus character when one is selected. The -1 test keeps an unset handle
    // from matching a character whose own handle is -1.
    return player && handle != -1 && player->GetHandle() == handle;
  }
  tl_int32 GetLocalPlayerChrType() override {
    WorldChrManImp* chrs = Chrs();
    // Reads the local player directly and ignores the debug focus, unlike the queries that go
    // through PlayerChr.
    return chrs && chrs->localPlayer ? chrs->localPlayer->GetChrType() : -1;
  }
  bool IsNpcInactive(tl_int32 talkId) override {
    ChrIns* npc = NpcOf(talkId);
    // A missing character is reported as inactive, so callers that must tell absence from death
    // also need IsNpcPresent.
    return !npc || npc->hp <= 0;
  }
  bool IsNpcPresent(tl_int32 talkId) override { return NpcOf(talkId) != nullptr; }

  // ---- TalkWorldLink (the talk events' characters)
  TalkCharacter* FindChrByTalkId(tl_int32 talkId) override { return Wrap(NpcOf(talkId)); }
  // The talk events act on the real local player even while a debug focus character is selected;
  // only the position, facing, hp and hostility queries follow the focus.
  TalkCharacter* GetLocalPlayer() override {
    WorldChrManImp* chrs = Chrs();
    return Wrap(chrs ? chrs->localPlayer : nullptr);
  }
  TalkCharacter* GetChrByHandle(tl_int32 handle) override {
    WorldChrManImp* chrs = Chrs();
    // -1 is the "no handle" value and is stopped before the lookup. Wrap then carries a null
    // character through as a null TalkCharacter.
    return Wrap(chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr);
  }
  tl_int32 FindChrHandleByTalkId(tl_int32 talkId) override {
    WorldChrManImp* chrs = Chrs();
    return chrs ? chrs->FindChrHandleByTalkId(talkId) : -1;
  }
  TalkCharacter* GetChrByHandleInBlocks(tl_int32 handle) override {
    WorldChrManImp* chrs = Chrs();
    return Wrap(chrs && handle != -1 ? chrs->GetChrInsByHandleInBlocks(handle) : nullptr);
  }
  // Kept in this object, not in the character, so it survives ForgetCharacters but starts again
  // from 0 when the field talk is created anew.
  tl_int32 GetPlayerRested() const override { return rested_; }
  void SetPlayerRested(tl_int32 value) override { rested_ = value; }
  // The think of the character's AI manipulator: its targeting system takes the target
  // (none clears its targets) and its goal list the talk's goals.
  void SetAiTarget(TalkCharacter* character, TalkCharacter* target) override {
    // The cast back to TalkChr is valid for pointers that came from Wrap. They must also be from
    // the current frame, because ForgetCharacters destroys the wrappers.
    ChrIns* chr = character ? static_cast<TalkChr*>(character)->Get() : nullptr;
    if (!chr) return;
    if (target) {
      AiThink::EvForceChangeTarget(chr, static_cast<TalkChr*>(target)->Get());
    } else {
      AiThink::EvClearTarget(chr);
    }
  }
  bool ReplaceGoals(TalkCharacter* character, tl_int32 goalId, float life, const float (&parameters)[9]) override {
    // The null test on the wrapper comes first and short-circuits, so Get is not called through a
    // null pointer.
    return character && AiThink::ReplaceGoals(static_cast<TalkChr*>(character)->Get(), goalId, life, parameters);
  }
  bool IsGoalBusy(TalkCharacter* character) override {
    return character && AiThink::IsGoalBusy(GetAiThinkOfChrIns(static_cast<TalkChr*>(character)->Get()));
  }
  // 0x40000000 is the category GetItemCategoryOrInvalid gives for kind 3, goods. The item id plays
  // no part in the answer.
  bool IsStackable(tl_int32 category, tl_int32) override { return category == 0x40000000; }

  // ---- TalkPlayerDataLink (the local player's game data, inventory and gestures)
  tl_int32 GetSoulLevel() const override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->param.SoulLv : 0;
  }
  tl_int32 GetParamByIndex(tl_int32 kind) const override {
    return GetPlayerGameDataValue(FindLocalPlayerGameData(), kind);
  }
  void SetParamByIndex(tl_int32 kind, tl_int32 value) override {
    // The shared setter takes the value before the kind, the reverse of this method's order. Both
    // are tl_int32, so the compiler would not notice a swap.
    SetPlayerGameDataValue(value, kind, FindLocalPlayerGameData());
  }
  tl_int32 GetCounterByte(tl_int32 index) const override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    // The range test guards the array of seven: index 6 is the last one read, while 7 or -1
    // answers 0.
    return data && index >= 0 && index < 7 ? data->param.VowPoint[index] : 0;
  }
  void SetCounterByte(tl_int32 index, tl_int32 value) override {
    PlayerGameData* data = FindLocalPlayerGameData();
    if (data && index >= 0 && index < 7) data->SetVowPoint(index, value);
  }
  void AddSoul(tl_int32 amount) override {
    if (PlayerGameData* data = FindLocalPlayerGameData()) data->AddSoul(amount);
  }
  tl_int32 FindItemIndex(tl_int32 id, tl_int32 category) const override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    // -1 is the "not found" answer, since 0 can be a real inventory index.
    return data ? data->equipGameData.FindInventoryIndex(id, category) : -1;
  }
  tl_int32 GetItemCount(tl_int32 index) const override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->equipGameData.GetEntryQuantity(index) : 0;
  }
  // The goods rows carry no stack limit here: a stack takes what it is given, and the
  // inventory's own rules cap it, so a give never overflows into a drop.
  tl_int32 GetStackLimit(tl_int32) const override { return 0x7FFFFFFF; }
  void ConsumeItem(tl_int32 index, tl_int32 delta, bool noForce, bool changed, bool notify) override {
    // The flag is turned round on the way: noForce true passes false to the inventory's third
    // argument.
    if (PlayerGameData* data = FindLocalPlayerGameData()) data->equipGameData.ConsumeItem(index, delta, !noForce, changed, notify);
  }
  void AddItem(tl_int32 category, tl_int32 id, tl_int32 count, tl_int32 report, tl_int32 noAutoEquip) override {
    if (PlayerGameData* data = FindLocalPlayerGameData()) {
      data->equipGameData.AddItem(category, id, count, report != 0, noAutoEquip != 0);
    }
  }
  bool RemoveInventoryItem(tl_int32 index, tl_int32) override {
    PlayerGameData* data = FindLocalPlayerGameData();
    return data && data->equipGameData.RemoveInventoryItem(index, true);
  }
  tl_int32 FindEquipSlotOf(tl_int32 index) const override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->equipGameData.FindSlotOfInventoryIndex(index) : -1;
  }
  void UnequipSlot(tl_int32 slot) override {
    if (PlayerGameData* data = FindLocalPlayerGameData()) data->equipGameData.UnequipSlot(slot);
  }
  void ReplaceGoods(tl_int32 oldId, tl_int32 newId, bool keepCount) override {
    if (PlayerGameData* data = FindLocalPlayerGameData()) data->equipGameData.ReplaceGoods(oldId, newId, keepCount);
  }
  // The talk hands the gesture's action number (22 + the talk's argument): the first
  // entry whose gesture performs it is learnt.
  bool SetGestureLearned(tl_int32 gestureNumber) override {
    PlayerGameData* data = FindLocalPlayerGameData();
    GestureGameData* gestures = data ? data->GetGestures() : nullptr;
    // -1 is what GetGestureIdByKind returns for a kind outside 0..19, so an unknown gesture is
    // refused before the search. Kind 3, for example, arrives as 25.
    return gestures && gestureNumber != -1 && gestures->Acquire(gestureNumber);
  }

  // ---- TalkGameLink
  void SetLastBonfireId(tl_int32 id) override {
    if (GameMan* game = GameMan::GetInstance()) game->lastBonfireId = id;
  }
  void SetLevelUpMode(tl_int32 mode) override { LevelUpMode = mode; }
  void SetSellShopOwnerId(tl_int32 id) override { sellShopOwnerId = id; }
  void SetSoulCostTag(tl_int32 value) override {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetSoulCost(value);
  }
  // The online bonfire records (0 without the database or the record).
  tl_int32 GetBonfireLevel(tl_int32 bonfire) override { return ::NS_ZARN::GetBonfireLevel(bonfire); }
  tl_int32 LookupBonfireLevelValue(tl_int32 bonfire) override {
    ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
    return db ? db->LookupLevelValue(bonfire) : 0;
  }
  // The rests a bonfire still has to give: its record's additional spot points.
  tl_int32 GetBonfireRestValue(tl_int32 bonfire) override {
    ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
    const ZarnNetBonfireDbItem* item = db ? db->FindItem(bonfire) : nullptr;
    return item ? item->additionalPoints : 0;
  }
  // Nothing in the game defines what the signs' refresh does after the player's counter
  // moves; the request is traced once.
  void OnlineSignRefresh() override {
    if (!signRefreshTraced_) TLTrace("Talk: the online signs' refresh has no service; the request is dropped");
    signRefreshTraced_ = true;
  }
  // True means only that the request was handed over; false means the trophy manager or its
  // platform is absent and nothing was asked.
  bool RequestTrophyUnlock(tl_int32 index) override {
    ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance();
    if (!trophies || !trophies->GetPlatform()) return false;
    trophies->RequestUnlock(index);
    return true;
  }
  // The item the give could not stack goes to the ground at the player (the menu
  // manager's drop record).
  void SpawnItemFromGameDataSlot() override {
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->DropGameDataItem();
  }

  // ---- TalkFlagLink
  bool GetEventFlag(tl_int32 flag) const override { return ZarnEventFlagManImp::GetEventFlagOfStore(flag); }
  void SetEventFlag(tl_int32 flag, bool on) override { ZarnEventFlagManImp::SetEventFlagOfStore(flag, on); }

  // ---- PadQueryTalkLink
  float GetInputHoldTime() const override {
    WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
    return man ? man->GetTalkingTime() : 0.0f;
  }
  bool IsTalkRunning() const override {
    WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
    return man && man->IsTalking();
  }

 private:
  bool signRefreshTraced_ = false;
  // Gives the same wrapper for the same character for as long as the list is not cleared, so the
  // talk side can compare TalkCharacter pointers for identity. Naming A, B and A again makes two
  // wrappers, and the third call returns the first.
  TalkCharacter* Wrap(ChrIns* chr) {
    if (!chr) return nullptr;
    for (TalkChr& known : wrapped_) {
      if (known.Get() == chr) return &known;
    }
    wrapped_.emplace_back(chr);
    return &wrapped_.back();
  }

  WorldRes* world_;
  tl_int32 rested_ = 0;
  // One per character named so far; a list, so that the pointers stay put. Characters
  // come and go with their blocks: the wrappers are dropped whenever no talk runs.
  std::list<TalkChr> wrapped_;

 public:
  // Invalidates every TalkCharacter pointer handed out so far, so it must not run while a talk
  // event still holds one.
  void ForgetCharacters() { wrapped_.clear(); }
};

// Owns the links object; null means the field talk does not exist. CreateFieldTalk sets it and
// DestroyFieldTalk deletes it.
FieldTalkLinks* g_links = nullptr;

// Serves both block talk hooks and tells them apart by call.hook; any value other than the
// activation is treated as a release. It returns true even when the manager or the block
// information is missing, so the absence of talk is not reported as a failure.
bool TalkBlockHook(void*, const WorldHookCall& call) {
  WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
  if (!man || !call.block || !call.block->GetInfo()) return true;
  const tl_int32 index = call.block->GetInfo()->GetWorldBlockIndex();
  if (call.hook == kHookBlockTalkActivate) {
    // Loading needs the block's talk capsule as well as its index; releasing goes by the index
    // alone, so both requests must derive the index in the same way.
    man->RequestBlockLoad(index, call.block->GetTalkCap());
  } else {
    man->RequestBlockRelease(index);
  }
  return true;
}

// The area counterpart of TalkBlockHook, with the same split and the same true on missing data,
// but its load request takes only the area index.
bool TalkAreaHook(void*, const WorldHookCall& call) {
  WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
  if (!man || !call.area || !call.area->GetInfo()) return true;
  const tl_int32 index = call.area->GetInfo()->GetWorldAreaIndex();
  if (call.hook == kHookAreaTalkActivate) {
    man->RequestAreaLoad(index);
  } else {
    man->RequestAreaRelease(index);
  }
  return true;
}

}  // namespace

void CreateFieldTalk(WorldRes* world) {
  // Makes a second call harmless: the existing manager and its links stay as they are, even if
  // another world is passed.
  if (WorldTalkManImpl::GetInstance()) return;
  // Made before the manager because Create takes it as its services. The links are installed only
  // after Create succeeds, so a failure can delete the object without leaving any of them pointing
  // at it.
  g_links = new FieldTalkLinks(world);
  if (!WorldTalkManImpl::Create(world, g_links)) {
    delete g_links;
    g_links = nullptr;
    return;
  }
  TalkLinks::SetTalkIns(g_links);
  TalkLinks::SetFlags(g_links);
  TalkLinks::SetWorld(g_links);
  TalkLinks::SetPlayerData(g_links);
  TalkLinks::SetGame(g_links);
  TalkEnvLinks::SetWorld(g_links);
  PadQuery::SetTalkLink(g_links);
}

void DestroyFieldTalk() {
  if (!g_links) return;
  // The manager goes first, while the services and links it may use are still alive. The links are
  // cleared next and the object is deleted last.
  WorldTalkManImpl::Destroy();
  // The TalkLinks and TalkEnvLinks entries are cleared only while they still point at this object,
  // so one that was replaced in the meantime is kept.
  if (TalkLinks::GetTalkIns() == g_links) TalkLinks::SetTalkIns(nullptr);
  if (TalkLinks::GetFlags() == g_links) TalkLinks::SetFlags(nullptr);
  if (TalkLinks::GetWorld() == g_links) TalkLinks::SetWorld(nullptr);
  if (TalkLinks::GetPlayerData() == g_links) TalkLinks::SetPlayerData(nullptr);
  if (TalkLinks::GetGame() == g_links) TalkLinks::SetGame(nullptr);
  if (TalkEnvLinks::GetWorld() == g_links) TalkEnvLinks::SetWorld(nullptr);
  PadQuery::SetTalkLink(nullptr);
  delete g_links;
  g_links = nullptr;
}

void UpdateFieldTalk(tl_float32 dt) {
  // A wrapper names a character that may leave with its block: they are made again for
  // each frame's talk.
  if (g_links) g_links->ForgetCharacters();
  // Runs after the wrappers are dropped. Those made during this update stay valid until the next
  // call, so a TalkCharacter pointer must not be kept from one frame to the next.
  if (WorldTalkManImpl* man = WorldTalkManImpl::GetInstance()) man->Update(dt);
}

// Fills four slots and leaves the rest of the table alone. Each pair shares one function, which
// depends on the caller setting call.hook to the slot being run.
void InstallWorldTalkHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockTalkActivate] = &TalkBlockHook;
  hooks.fn[kHookBlockTalkRelease] = &TalkBlockHook;
  hooks.fn[kHookAreaTalkActivate] = &TalkAreaHook;
  hooks.fn[kHookAreaTalkRelease] = &TalkAreaHook;
}

}  // namespace NS_ZARN
