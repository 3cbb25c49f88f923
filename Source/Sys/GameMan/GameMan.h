// The game manager: the one game-wide state record that outlives the task steps. It
// says where the next map starts and how the player got there, whether a save is
// wanted, running or finished and which slot is in use, keeps the own world's states
// while the player visits another world, owns the game-wide random generators and is
// the only gate to the save file (the save-load jobs and the save-slot image).
//
// Game code reads and writes the fields directly through the one instance; the named
// operations are the frequent forms. The companions that other subsystems own (event
// flags, game data, save/load, session, world managers) are reached only through
// GameManLinks. Everything here runs on the main thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Math/MathTypes.h"
#include "Math/Random.h"

namespace NS_ZARN {

class GameManLinks;
class DbgMenuItemNode;
class PartyMemberInfo;

// The small game-wide generator: two words.
struct SimpleRandom {
  tl_uint32 a = 0x74915435u;
  tl_uint32 b = 0xE8353554u;

  // a' = b + 133 a, b' = 5 a' + 7 b; returns a' xor b'.
  tl_uint32 Next();
  // The same step; (a' xor b') x 2^-32 as a float.
  tl_float32 NextFloat();
};

typedef MersenneTwister MtRandom;

// The level-up screen's mode, chosen by whoever opens it (0 level up, 1 heroic; any other
// value makes the screen refuse every change).
inline tl_int32 LevelUpMode = 0;
// The event entity id of the character whose sell shop the talk opened last, -1 none.
inline tl_int32 sellShopOwnerId = -1;

class GameMan {
 public:
  static constexpr tl_uint32 kSlotImageSize = 0x60000;
  // The bytes before the save library's 16-byte digest carry a copy of the profile
  // entry's own values (the game option bytes and the grade) with the local time the slot
  // was built: a file whose profile entry is lost gets them back from its newest character
  // when it is restored. The slot's content ends before them.
  static constexpr tl_uint32 kProfileCopySize = 48;
  static constexpr tl_uint32 kProfileCopyOffset = kSlotImageSize - 16 - kProfileCopySize;
  static constexpr tl_uint32 kSlotContentCapacity = kProfileCopyOffset;
  static constexpr tl_int32 kSlotHeaderWords = 21;
  static constexpr tl_int32 kSlotHeaderSize = kSlotHeaderWords * 4;
  static constexpr tl_int32 kSlotVersion = 57;
  static constexpr tl_int32 kOptionSlot = 10;
  static constexpr tl_int32 kDebugParentCount = 10;
  static constexpr tl_int32 kDebugSwitchCount = 14;

  GameMan();
  virtual ~GameMan();
  GameMan(const GameMan&) = delete;
  GameMan& operator=(const GameMan&) = delete;

  // ---- lifecycle
  // Creates the instance (its generator seeded from the tick count) and the companions
  // through the links; nothing when it exists. With the debug-menu root, the first debug
  // parent is a "GAME MAN" node under it, made before the companions so that they and the
  // world families made later hang their pages under it; the root must outlive the
  // instance, and every family that hangs a page under the parent must go before it.
  static void Create(DbgMenuItemNode* debugRoot = nullptr);
  // Destroys the companions and the instance and clears the global.
  static void Destroy();
  static GameMan* GetInstance();
  // The companions' gate; the program's own (all absent) when none is set. Tests set
  // fakes before Create and reset with null.
  static void SetLinks(GameManLinks* links);
  static GameManLinks& Links();

  void Update(tl_float32 dt);
  static void UpdateIfPresent(tl_float32 dt);

  void ResetPlayState();
  void ClearStartKinds();
  bool HasSpecialStart() const;

  // ---- world-state snapshots (own: the own world's pair, else the visited world's)
  void StoreChrState(bool own, tl_int32 size, const void* source);
  void StoreObjState(bool own, tl_int32 size, const void* source);
  void ReleaseChrState(bool own);
  void ReleaseObjState(bool own);
  bool HasChrState(bool own) const;
  bool HasObjState(bool own) const;
  const void* GetChrState(bool own, tl_int32* size) const;
  const void* GetObjState(bool own, tl_int32* size) const;

  // ---- save requests and tickets
  void SaveRequest(tl_uint8 arg);
  void SaveRequestProfile();
  void BeginSaveTicket();
  // The pending ticket's save is done: counted in completedSaves.
  void EndSaveTicket();
  // The pending ticket's save failed: the ticket ends without being counted, so what waits
  // for it waits for a later save that works.
  void DropSaveTicket();
  // A save in play ended with the code: a failure (not enough space, failed) is kept until
  // a later save in play works.
  void NotePlaySaveResult(tl_int32 code);
  bool IsSaveTicketDone(tl_int32 ticket) const;
  tl_int32 GetNextSaveTicket() const { return nextSaveTicket; }
  tl_uint32 GetCompletedSaves() const { return completedSaves; }

  // ---- save-load jobs (GameManJobs.cpp); false when refused
  bool RequestSlotSave(tl_int32 slot, tl_int32 flag, tl_int32 erase);
  bool RequestOptionSave(tl_int32 flag, tl_uint8 arg);
  bool RequestOptionLoad(tl_int32 flag);
  bool RequestSlotLoad(tl_int32 slot);
  bool RequestFormatSaveFile();
  tl_int32 PollLoad(tl_uint8 discard, tl_int32 code);
  tl_int32 PollSave(tl_float32 timeout);
  tl_int32 PollSaveDefault() { return PollSave(180.0f); }
  bool FinishSaveLoadJob(void* buffer);

  // ---- the save-slot image (GameManSlot.cpp), over kSlotImageSize bytes
  bool SerializeSaveSlot(void* buffer);
  // A failed read changes nothing, here or in a companion. The size is the image's
  // unless a caller knows it holds fewer bytes.
  bool DeserializeSaveSlot(const void* buffer, tl_uint32 size = kSlotImageSize);
  // The profile copy of a slot image (kSlotImageSize bytes) is taken into the game data
  // when the image has one written later than *newest (ticks of the local time, 0 for
  // none yet), which it then becomes. False, with nothing changed, for an image without
  // a copy (written before copies were kept, or erased) or with an older one.
  bool TakeProfileCopy(const void* buffer, tl_uint64* newest);

 private:
  void WriteProfileCopy(tl_uint8* at);
  void KeepProfileEntry(GameManLinks& links);

 public:

  // ---- random draws
  tl_uint32 RandomUInt32() { return simpleRandom.Next(); }
  tl_float32 RandomFloat() { return simpleRandom.NextFloat(); }
  // The script function "GetRandom": min + draw mod (max - min + 1), unsigned.
  tl_uint32 GetRandom(tl_uint32 min, tl_uint32 max);

  // ---- debug status texts: one line by kind appended to the text
  void GetSummonStateText(DbgMenuString& sink, tl_int32 kind) const;
  void GetSaveStateText(DbgMenuString& sink, tl_int32 kind) const;

  // ---- accessors with more than a field behind them
  tl_uint32 PopVisitValue();
  void SetVisitValue(tl_uint32 v);
  tl_uint32 PopSaveValue();
  void SetSaveValue(tl_uint32 v);
  void SetResume(const Vec4& pos, const Vec4& dir);
  void GetResume(Vec4* pos, Vec4* dir) const;
  void SetPending(const Vec4& pos);
  bool HasSaveSlot() const { return saveSlotIndex != -1; }
  bool IsSaving() const { return saveLoadState == 1; }
  bool IsLoading() const { return saveLoadState == 2; }
  bool IsSaveLoadIdle() const { return saveLoadState == 0; }
  void SetTimeTally(tl_uint64 t);
  void RebaseTimeTally(tl_uint64 t);
  // Switch n as the world managers read it (switch 10 is the master switch).
  bool GetDebugSwitch(tl_int32 n) const;
  DbgMenuItemNode* GetDebugParent(tl_int32 i) const;

  // The rule of the brightness option: byte 0..10 to a flip gamma 1.2..3.0.
  static tl_float32 GammaFromBrightness(tl_uint8 value);

  // ---- fields, in the record's order
  tl_uint8 savedDlcFlag = 0;
  tl_uint8 warpRequested = 0;
  // The warp words the event scripts leave for the game flow: the stay-in-session byte (a
  // map change keeps the session), the next-stage request, the default start with its
  // map id and the SOS-sign warp flag (the blood-mark destination takes the sign's map).
  tl_uint8 stayInSession = 0;
  tl_uint8 nextStageRequested = 0;
  tl_uint8 defaultStart = 0;
  tl_int32 defaultStartMapUid = -1;
  tl_uint8 sosSignWarp = 0;
  tl_int32 mapUid = -1;
  tl_int32 startEntityId = -1;
  tl_int32 camModeParamTargetId = -1;
  tl_int32 camModeParamTargetIdForBossLock = -1;
  // Two words the event files store for the game (their instructions 2003[20] and [23]).
  tl_int32 eventWordA = 0;
  tl_int32 eventWordB = 0;
  tl_int32 miniBlockIndex = -1;
  tl_uint8 startAtSummonedPos = 0;
  SimpleRandom simpleRandom;
  MtRandom mtRandom;
  tl_uint8 startAtBloodMessagePos = 0;
  Vec4 lastStartPos = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 lastStartDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 saveSlotIndex = -1;
  tl_uint8 startAtSosPos = 0;
  Vec4 sosSignPos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 sosSignDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 sosSignMapUid = -1;
  tl_int32 sosSignRefId = -1;
  Vec4 visitStartPos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 visitStartDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 keptMapUid = -1;
  Vec4 keptPos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 keptDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 startAtKeptPos = 0;
  tl_uint8 summoned = 0;
  tl_uint8 startAtReturnPoint = 0;
  tl_int32 returnPointEntityId = -1;
  tl_int32 returnPointOverrideId = -1;
  tl_uint8 tutorial = 0;
  tl_uint8 newGameInArea18 = 1;
  tl_uint8 startAtTutorialSummonedPos = 0;
  tl_uint8 profileSaveRequested = 0;
  tl_uint8 optionSaveRequested = 0;
  tl_uint8 optionSaveArg = 0;
  tl_int32 profileLoadRequestIndex = -1;
  tl_uint8 endingRequested = 0;
  tl_int32 saveLoadState = 0;
  TLDateTime lastProfileSaveTime;
  TLDateTime lastOptionSaveTime;
  // The profile copy the last slot image carried and its time: the time moves only when
  // the copied values change, so an autosave of an unchanged game builds the same image.
  tl_uint8 profileCopyValues[GameMan::kProfileCopySize] = {};
  tl_uint64 profileCopyTicks = 0;
  // The caller's byte the last option save gave the profile entry (1 before any).
  tl_uint8 profileEntryByte = 1;
  tl_uint8 saveEnabled = 1;
  // The play-state flag: 1 from construction and from every start of play (ResetPlayState);
  // while it is 0 the system menu offers no quitting.
  tl_uint8 playStateFlag = 1;
  tl_uint8 saveTicketPending = 0;
  tl_int32 nextSaveTicket = 1;
  tl_uint32 completedSaves = 0;
  // In play: the code of the last save that failed while none has worked since (0: the
  // last one worked, or none failed), the failures counted, and whether the game has said
  // so since that run of failures began.
  tl_int32 playSaveFailure = 0;
  tl_uint32 playSaveFailures = 0;
  tl_uint8 playSaveFailureShown = 0;
  tl_uint8 fpsDisconnected = 0;
  tl_uint8 onlineMode = 1;
  tl_uint8 networkWatch = 0;
  tl_uint8 inOwnWorld = 1;
  tl_uint8 visitValueSet = 0;
  tl_uint32 visitValue = 0;
  tl_uint8 saveValueSet = 0;
  tl_uint32 saveValue = 0;
  tl_uint8 returnToTitleRequested = 0;
  Vec4 resumePos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 resumeDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 hasResume = 0;
  tl_int32 resumeMapUid = -1;
  tl_uint8 applyResume = 0;
  tl_uint8 oneShotFlag = 0;
  Vec4 pendingPos = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 hasPending = 0;
  tl_uint8 saveBlockA = 0;
  tl_uint8 saveBlockB = 0;
  tl_uint8 discardWorldStates = 0;
  tl_int32 hostChrStateSize = 0;
  tl_uint8* hostChrState = nullptr;
  tl_int32 ownChrStateSize = 0;
  tl_uint8* ownChrState = nullptr;
  tl_int32 hostObjStateSize = 0;
  tl_uint8* hostObjState = nullptr;
  tl_int32 ownObjStateSize = 0;
  tl_uint8* ownObjState = nullptr;
  tl_int32 summonParam = 0;
  // The sign permission byte (the prompt at invitation signs while not in multiplayer)
  // and the sign value the sign menu stores when the player's sign goes out.
  tl_uint8 signPermission = 1;
  tl_int32 signValue = -1;
  // The force-summoned count (above 0 after a force summon) and the player-type memory
  // (word 1: the character type before the current life, 8 grey).
  tl_int32 forceSummonedCount = 0;
  tl_int32 playerTypeMemory[3] = {0, 0, 0};
  tl_uint8 summonByte = 0;
  // The party record belongs to the session code, which makes and advances it through
  // the links; null while that code is absent.
  PartyMemberInfo* partyMemberInfo = nullptr;
  // The bonfire the player last rested at through its talk (entity id + 1000), -1 none.
  tl_int32 lastBonfireId = -1;
  // How the player enters another world (the answered summon or an NPC invasion writes
  // them; the party record turns the code into the player's character type), and the
  // multiplay-visit and join-started flags that rule sets.
  tl_int32 joinCode = 0;
  tl_uint8 joinKind = 0;
  tl_uint8 multiplayVisit = 0;
  tl_uint8 joinStarted = 0;
  // Set when this player joined another player's world (the join hook raises it).
  tl_uint8 joinedSession = 0;
  // The multiplayer byte: the in-world step's network watch copies the session's
  // multiplay answer into it while no network error stands; the world's characters read it.
  tl_uint8 multiplayer = 0;
  // Where an NPC invasion set out from: the map and the two return positions.
  tl_int32 invasionMapUid = -1;
  Vec4 invasionPos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 invasionDir = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint32 timeTally = 0;
  tl_uint8 timeTallyFlag = 0;
  DbgMenuItemNode* debugParents[kDebugParentCount] = {};
  tl_float32 altPeriod = 0.0f;
  tl_float32 altCountdown = 0.0f;
  tl_int8 altMode = -1;
  tl_uint8 altModeEnabled[3] = {1, 1, 0};
  tl_uint8 debugSwitch[kDebugSwitchCount] = {};
  // The world's switches: while the map-part switch or break-capture mode is on, blocks
  // make no map part instances; a hiding value above 0 hides every map part model.
  tl_uint8 mapPartSwitch = 0;
  tl_uint8 breakCaptureSwitch = 0;
  tl_int8 mapPartHiding = 0;
  bool IsBreakCaptureMode() const { return breakCaptureSwitch != 0; }
  // The all-draw-groups debug switch: objects take every draw group as wanted.
  tl_uint8 allDrawGroupsSwitch = 0;
  bool IsAllDrawGroupsMode() const { return allDrawGroupsSwitch != 0 || breakCaptureSwitch != 0; }
  // Objects recorded in a block's breakable-object file start broken while this is on
  // (never in break-capture mode).
  tl_uint8 preBreakRecordedSwitch = 0;
  bool IsPreBreakRecordedObjects() const { return breakCaptureSwitch == 0 && preBreakRecordedSwitch != 0; }

 private:
  void UpdateAlternation(tl_float32 dt);
  // The buffer and size of one of the four snapshots.
  tl_uint8*& StateBuffer(bool chr, bool own);
  tl_int32& StateSize(bool chr, bool own);
  void StoreState(bool chr, bool own, tl_int32 size, const void* source);
  void ReleaseState(bool chr, bool own);
};

}  // namespace NS_ZARN
