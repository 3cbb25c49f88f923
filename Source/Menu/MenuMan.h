// The game's menu singleton: the blackboard of 500 menu states through which game code,
// talk and event scripts, the menu machines and the dialogs talk, the data the menus
// and the heads-up display read every frame, and the small menu-side managers it makes
// and destroys. Main thread only.
//
// Game code asks for a menu by writing a state and learns the outcome by polling it;
// nothing calls back into the game. The subsystems it reads (players, map regions,
// game data, movies, fades, the menus of other subsystems) are reached through
// MenuManLinks; what is absent answers "none" and its steps are skipped.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/HudRecords.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/MenuManSlotHolder.h"
#include "Source/Menu/MenuRecallTexts.h"
#include "Source/Menu/MenuTalkLink.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
struct DbgMenuInput;
class VcBankResCap;
class DbgMenuStaticLabelNode;

struct GenDlgCtrl;
class ZarnMenuSys;

class MenuMan {
 public:
  static constexpr tl_int32 kStates = 500;
  static constexpr tl_int32 kTextEffectSlots = 17;
  static constexpr tl_int32 kMaxTextEffectCode = 17;
  static constexpr tl_int32 kNameLength = 16;  // characters of a player or entry name

  struct PlayerNotice {
    tl_int16 msgId = 0;
    tl_int16 kind = 0;
    tl_int32 msgId2 = 0;
    tl_int32 value = 0;
    tl_int16 counters[6] = {};
    tl_wchar name[kNameLength + 1] = {};
    tl_uint8 isKind2 = 0;
    tl_uint8 isKind7 = 0;
    tl_uint8 isKind10 = 0;
  };
  struct BloodMessage {
    tl_int16 mainId = 0;
    tl_int16 insertCategory = 0;
    tl_int32 insertId = 0;
    tl_int32 assessUp = 0;
    tl_int32 assessDown = 0;
    tl_uint8 assessable = 0;
  };
  // What SetBloodMessageInfo reads of a message record.
  struct BloodMessageRecord {
    tl_int32 serialId = -1;
    tl_int16 mainId = 0;
    tl_int16 insertCategory = 0;
    tl_int32 insertId = 0;
  };
  // The gauges over other players (the screen feed fills them).
  using FloatingGauge = FloatingPlayerRecord;
  struct TargetSite {
    tl_float32 x = 0.0f, y = 0.0f, z = 0.0f;
    tl_int32 targetId = -1;
    bool visible = false;
    bool forceVisible = false;
  };
  struct Caption {
    tl_int32 msgId = -1;
    tl_int16 alpha = -1;
    tl_uint8 talkFlag = 0;
  };
  struct NamedEntry {
    tl_wchar name[kNameLength + 1] = {};
    tl_int32 values[4] = {0, 0, -1, 0};
  };
  // A boss gauge: the boss's name id and character (-1 none), the damage total of the
  // display, the last damage and the flag that restarts the display time.
  struct BossGauge {
    tl_int32 nameId = -1;
    tl_int32 chrHandle = -1;
    tl_int32 ownDamage = 0;  // the damage total
    tl_int32 netDamage = 0;  // the last damage
    tl_int32 fifth = 0;      // the reset flag
  };
  using BossGaugeRecord = BossGauge;

  static MenuMan* GetInstance();
  // Creates the manager and its companions once (the message-tag cache, the menu sound,
  // the mouse manager, the slot holder, the general-dialog record and the companions of
  // other subsystems); the debug pages go under the debug root when there is one.
  static void Create(DbgMenuNode* debugRoot = nullptr);

  MenuMan(DbgMenuNode* debugRoot);
  virtual ~MenuMan();
  MenuMan(const MenuMan&) = delete;
  MenuMan& operator=(const MenuMan&) = delete;

  // The per-frame step with the fixed time step.
  void Update(tl_float32 dt);

  // ---- states
  // 0 outside 0..499 (script indices reach it).
  tl_int32 GetState(tl_int32 index) const { return index >= 0 && index < kStates ? states_[index] : 0; }
  // The state's word for the debug pages' tweakers (null outside the states).
  tl_int32* GetStateAddress(tl_int32 index) { return index >= 0 && index < kStates ? &states_[index] : nullptr; }
  // The value records of the status tags the world writes as tracked numbers (one per tag
  // id below kStates): the value last written and whether one was; ClearAllStates resets
  // them. Get is false outside the records.
  bool GetValueRecord(tl_int32 tag, tl_float32* held, bool* tracked) const {
    if (tag < 0 || tag >= kStates) return false;
    if (held) *held = valueRecords_[tag].value;
    if (tracked) *tracked = valueRecords_[tag].tracked;
    return true;
  }
  void SetValueRecord(tl_int32 tag, tl_float32 value) {
    if (tag < 0 || tag >= kStates) return;
    valueRecords_[tag].value = value;
    valueRecords_[tag].tracked = true;
  }
  // Ignores an index outside 0..499.
  void SetState(tl_int32 index, tl_int32 value) {
    if (stateWriteObserver_) stateWriteObserver_(index, value);
    if (index >= 0 && index < kStates) states_[index] = value;
  }
  // Told of every write asked for through SetState, its index inside 0..499 or not (the
  // menu tests watch what the menus write); null: nobody is told.
  static void SetStateWriteObserver(void (*observer)(tl_int32 index, tl_int32 value)) {
    stateWriteObserver_ = observer;
  }
  void ClearAllStates();
  // The character the window received last (WM_CHAR), taken by a text entry; 0 none.
  void SetLastChar(tl_uint16 code) { lastChar_ = code; }
  tl_uint16 GetLastChar() const { return lastChar_; }
  bool IsBusy() const;
  bool IsMenuOrDialogOpen() const;
  bool IsBlockingDialogOpen() const;
  // The general dialog has an answer: its answer word 0, 1 or 2, or state 136 set.
  bool IsGeneralDialogAnswered() const;
  tl_uint32 GetMenuStateFlags() const;
  bool IsFullscreenMenu() const;
  void ResetTransientFlags();
  void CloseMenusForMode(tl_int32 mode);
  tl_int32 CloseGeneralDialog();

  // ---- text effects
  bool PushMenuRequest(tl_int32 code);
  tl_int32 PopMenuRequest();
  bool IsMenuRequestQueueEmpty() const;
  tl_int32 GetTextEffectReadIndex() const { return textEffectRead_; }
  tl_int32 GetTextEffectWriteIndex() const { return textEffectWrite_; }
  tl_int32 GetTextEffectSlot(tl_int32 i) const { return i >= 0 && i < kTextEffectSlots ? textEffects_[i] : 0; }
  // The effect's name ("F23_MapName" for 8), null for 0 and codes above 17.
  static const tl_wchar* GetTextEffectName(tl_int32 code);
  tl_float32 GetTextEffectTime(tl_int32 code) const { return code == 8 ? mapNameEffectTime_ : textEffectTime_; }
  void SetTextEffectDisabled() { textEffectDisabled_ = 1; }
  bool IsTextEffectDisabled() const { return textEffectDisabled_ != 0; }

  // ---- map name
  tl_int32 GetMapNameToAnnounce() const { return mapNameToAnnounce_; }
  tl_int32 GetLastAnnouncedMapName() const { return lastAnnouncedMapName_; }
  tl_int32 GetSaveMapNameId() const { return saveMapNameId_; }
  void SetMapNameIds(tl_int32 toAnnounce, tl_int32 lastAnnounced) {
    mapNameToAnnounce_ = toAnnounce;
    lastAnnouncedMapName_ = lastAnnounced;
  }
  void SetSaveMapNameId(tl_int32 id) { saveMapNameId_ = id; }
  // The map id of the block the player stands in, as the world step keeps it current.
  void SetCurrentBlockMapId(tl_int32 mapId) { currentBlockMapId_ = mapId; }
  tl_int32 GetCurrentBlockMapId() const { return currentBlockMapId_; }
  void SetMapNameSuppressed(bool suppressed) { mapNameSuppressed_ = suppressed ? 1 : 0; }
  bool IsMapNameSuppressed() const { return mapNameSuppressed_ != 0; }
  // The hide-HUD byte: the in-world step sets it while a fade covers the screen or a
  // cutscene or blocking menu runs; once set it stays set.
  void SetHideHud() { hideHud_ = 1; }
  bool IsHudHidden() const { return hideHud_ != 0; }

  // ---- info requests
  MenuInfoData& GetInfoData() { return infoData_; }
  void SelectMapAction();
  void ReleaseMapActionEntry();

  // ---- now loading, movies
  bool OpenNowLoading();
  bool CloseNowLoading();
  tl_int32 GetNowLoadingState() const { return nowLoadingState_; }
  void SetNowLoadingState(tl_int32 state) { nowLoadingState_ = state; }
  tl_int32 GetNowLoadingScreenId() const { return nowLoadingScreenId_; }
  void SetNowLoadingScreenId(tl_int32 id) { nowLoadingScreenId_ = id; }
  void StartMovie(bool flagA, bool flagB, tl_int32 kind, tl_int32 mode);
  bool IsMenuBlockingPlay();

  // ---- talk and shop
  void SetTalkMessage(tl_int32 msgId, tl_int32 iconEnable) {
    talkMsgId_ = msgId;
    talkIconEnable_ = iconEnable;
  }
  void ClearTalkMessage() { SetTalkMessage(-1, 0); }
  tl_int32 GetTalkMsgId() const { return talkMsgId_; }
  tl_int32 GetTalkIconEnable() const { return talkIconEnable_; }
  struct ShopTalkRecord {
    tl_uint8 kind;
    tl_int32 shopMsgId;
    tl_int32 value;
  };
  bool StartShopTalk(const ShopTalkRecord* record);
  tl_int32 GetShopMsgId() const { return shopMsgId_; }
  void SetLastTalkId(tl_int32 id) { lastTalkId_ = id; }
  // The sound banks loaded for the current talk: a bank already listed is not added
  // again (false); a null bank is refused. Releasing hands every bank back through the
  // sound manager and empties the list (so does ClearAllStates).
  bool AddTalkSoundBank(VcBankResCap* bank);
  void ReleaseTalkSoundBanks();
  tl_uint32 GetTalkSoundBankCount() const { return static_cast<tl_uint32>(talkSoundBanks_.size()); }
  tl_int32 GetLastTalkId() const { return lastTalkId_; }
  // The choices the talk offers and the one chosen (cleared with the states).
  TalkChoiceList& GetTalkChoiceList() { return talkChoices_; }
  const TalkChoiceList& GetTalkChoiceList() const { return talkChoices_; }

  // ---- saves, briefing, HUD, kick, event dialogs
  void RequestSaveFromMenu(bool profileOnly, bool wholeSave, tl_uint8 kind);
  tl_uint32 OpenBriefing(tl_int32 msgId, tl_int32 padInput);
  void CloseBriefing(bool force);
  tl_int32 GetBriefingMsgId() const { return briefingMsgId_; }
  void SetHudVisible(bool visible);
  bool OpenKickDialog();
  void RequestEventDialog(tl_int32 buttonSet, tl_int32 kind, const tl_wchar* text);
  void OpenCampMenu();
  void SetGaugeRequest(tl_int32 show, tl_int32 hold);
  void AddGaugeDelta(tl_int32 a, tl_int32 b);
  tl_int32 SetMenuPadEnabled(bool enabled);
  void SetGaugeFlag(bool flag) { SetState(121, flag ? 0 : 1); }
  // No main menu is asked for: states 2, 3, 21 and 42 all 0.
  bool IsNoMainMenuRequested() const {
    return states_[2] == 0 && states_[3] == 0 && states_[21] == 0 && states_[42] == 0;
  }
  // With state 2 at 0: state 2 = 1, state 8 = 2, states 78 and 79 = -1.
  void RequestMenu2() {
    if (states_[2] != 0) return;
    states_[2] = 1;
    states_[8] = 2;
    states_[78] = states_[79] = -1;
  }
  // State 8 at 2 becomes 1.
  void ReleaseMenuRequest() {
    if (states_[8] == 2) states_[8] = 1;
  }

  // ---- records shown by dialogs
  void SetBloodMessageInfo(const BloodMessageRecord& record);
  const BloodMessage& GetShownBloodMessage() const { return bloodMessage_[0]; }
  const BloodMessage& GetEditedBloodMessage() const { return bloodMessage_[1]; }
  // The written message the composition committed last: template (0 none), kind (always
  // 2) and the word id less the template's word offset (0 without a word).
  struct BloodMsgWriteRequest {
    tl_uint16 templateId = 0;
    tl_uint16 kind = 2;
    tl_int32 wordId = 0;
  };
  BloodMsgWriteRequest& GetBloodMsgWriteRequest() { return bloodMsgWriteRequest_; }
  const BloodMsgWriteRequest& GetBloodMsgWriteRequest() const { return bloodMsgWriteRequest_; }
  // The notice from a peer: a 16-byte network name (UTF-8, not necessarily terminated)
  // and the local player's value. At most 16 characters are kept.
  void SetPlayerNoticeFromPeer(const char (&networkName)[16], tl_int32 value);
  // The notice from an online-message record. At most 16 characters are kept.
  void SetPlayerNoticeFromRecord(tl_int32 value, const tl_wchar* name, tl_int16 kind);
  void SetPlayerNoticeDefaults();
  const PlayerNotice& GetPlayerNotice(tl_int32 i) const { return notices_[i == 1 ? 1 : 0]; }
  void SetMessagePair(tl_int32 msgId, tl_int32 value);
  tl_int32 GetMessagePairId() const { return pairMsgId_; }
  tl_int32 GetMessagePairKind() const { return pairKind_; }
  tl_int32 GetMessagePairValue() const { return pairValue_; }
  FloatingGauge* GetFloatingGauge(tl_int32 i) { return i >= 0 && i < 7 ? &floatingGauges_[i] : nullptr; }
  TargetSite& GetTargetSite() { return targetSite_; }
  struct IdPairRecord {
    tl_int32 msgId;
    tl_int16 alpha;
    tl_uint8 channelFlag;
  };
  void SetIdPair(const IdPairRecord& record);
  // The slot list of the ten character slots, filled from the profile summary by the
  // game flow before the profile screens open: a used slot's name (16 units and a
  // terminator), soul level, play time and map id; a free slot's entry cleared.
  static constexpr tl_int32 kSlotListEntries = 10;
  struct SlotListEntry {
    bool used = false;
    tl_wchar name[17] = {};
    tl_int32 soulLv = 0;
    tl_int32 playSeconds = 0;
    tl_int32 mapId = -1;
  };
  // Slots outside 0..9 are ignored.
  void FillSlotListEntry(tl_int32 slot, const SlotListEntry& entry);
  const SlotListEntry& GetSlotListEntry(tl_int32 slot) const {
    return slotList_[slot >= 0 && slot < kSlotListEntries ? slot : 0];
  }
  void LockCaption() { captionLock_ = 1; }
  const Caption& GetCaption(tl_int32 i) const { return captions_[i == 1 ? 1 : 0]; }
  struct NamedEntrySource {
    const tl_wchar* name;
    tl_int32 values[4];
  };
  bool SetNamedEntry(tl_int32 entry, const NamedEntrySource* source);
  // Pushes the text into the recall channel (0 summon signs, 1 break-ins; others are
  // ignored) and sets state 54; whether a channel took it.
  bool SetRecallText(tl_int32 channel, const tl_wchar* text);
  // Null when its allocation failed.
  RecallTexts* GetRecallTexts() const { return recall_; }
  const NamedEntry* GetNamedEntry(tl_int32 i) const { return i >= 0 && i < 10 ? &namedEntries_[i] : nullptr; }
  tl_int32 GetShopLineupStart() const { return shopLineupStart_; }
  tl_int32 GetShopLineupEnd() const { return shopLineupEnd_; }
  void SetShopLineup(tl_int32 start, tl_int32 end) {
    shopLineupStart_ = start;
    shopLineupEnd_ = end;
  }

  // ---- boss and enemy gauges
  tl_int32 FindBossGauge(tl_int32 chrHandle) const;
  BossGauge* GetBossGauge(tl_int32 entry) { return entry >= 0 && entry < 2 ? &bossGauges_[entry] : nullptr; }
  void SetBossGaugeHp(tl_int32 entry, tl_int32 hp) {
    if (entry >= 0 && entry < 2) bossHp_[entry] = hp;
  }
  tl_int32 GetBossGaugeHp(tl_int32 entry) const { return entry >= 0 && entry < 2 ? bossHp_[entry] : 0; }
  void SubtractOwnBossDamage(tl_int32 entry);
  void ResetBossGauges();
  // Through the enemy gauge slots (a boss never gets a floating gauge from Show).
  bool AddEnemyGaugeDamage(tl_int32 chrHandle, tl_int32 damage);
  bool ShowEnemyGauge(tl_int32 chrHandle);
  EnemyGaugeSlots& GetEnemyGaugeSlots() { return enemyGauges_; }
  EnemyGaugeRecord* GetEnemyGaugeRecord(tl_int32 i) { return enemyGauges_.Get(i); }
  // The HUD's state-icon row (null when its allocation failed).
  StateIconList* GetStateIconList() const { return stateIcons_; }
  tl_int32 GetRemotePlayerHp(tl_int32 i) const { return i >= 0 && i < 3 ? remoteHp_[i] : 0; }

  // ---- the rest of the frame data
  // The menu systems of the 17 entries (the loading screens' system); entries outside
  // 0..16 are ignored. A system being destroyed is forgotten in every entry.
  static constexpr tl_int32 kEntryMenuSysCount = 17;
  void SetEntryMenuSys(tl_int32 entry, ZarnMenuSys* system) {
    if (entry >= 0 && entry < kEntryMenuSysCount) entryMenuSys_[entry] = system;
  }
  ZarnMenuSys* GetEntryMenuSys(tl_int32 entry) const {
    return entry >= 0 && entry < kEntryMenuSysCount ? entryMenuSys_[entry] : nullptr;
  }
  void ForgetEntryMenuSys(const ZarnMenuSys* system) {
    for (ZarnMenuSys*& e : entryMenuSys_) {
      if (e == system) e = nullptr;
    }
  }
  MenuManSlotHolder* GetSlotHolder() const { return slotHolder_; }
  GenDlgCtrl* GetGenDlgRequest() const { return genDlg_; }
  tl_int32 GetCurrentPadIndex() const { return curPadIndex_; }
  tl_int32 GetDesiredPadIndex() const { return desiredPadIndex_; }
  bool IsPadDeviceUpdateRequested() const { return padDeviceUpdate_; }
  tl_float32 GetActionPromptHideTime() const { return actionPromptHideTime_; }
  void SetActionPromptHideTime(tl_float32 t) { actionPromptHideTime_ = t; }
  tl_int32 GetResonanceLevel() const { return resonanceLevel_; }
  void SetResonanceLevel(tl_int32 level) { resonanceLevel_ = level; }
  tl_float32 GetStartTabAnimSpeed() const { return startTabAnimSpeed_; }
  // The tab of a tab key (CommonTabLookup); a key outside the table leaves the request
  // as it is, though the lookup still sets the tab's delay override.
  void RequestCommonTab(tl_int32 tabKey);
  void RequestCommonTab(tl_int32 iconId, tl_int32 msgId) {
    commonTabIcon_ = iconId;
    commonTabMsg_ = msgId;
    commonTabCategory_ = 77;
  }
  void SetBackPlateKeepAlive(bool on) { backPlateKeepAlive_ = on ? 1 : 0; }
  bool GetBackPlateKeepAlive() const { return backPlateKeepAlive_ != 0; }
  tl_uint8 GetShopKind() const { return shopKind_; }
  tl_int32 GetShopValue() const { return shopValue_; }
  // Two values and a flag that are only read here, and three values set together (the
  // second argument goes into the first of them).
  tl_int32 GetHeldValue(tl_int32 i) const { return i == 1 ? heldValues_[1] : heldValues_[0]; }
  tl_uint8 GetHeldFlag() const { return heldFlag_; }
  void SetValueTriple(tl_int32 a, tl_int32 b, tl_int32 c) {
    triple_[0] = b;
    triple_[1] = a;
    triple_[2] = c;
  }
  tl_int32 GetTripleValue(tl_int32 i) const { return i >= 0 && i < 3 ? triple_[i] : 0; }
  tl_int32 GetSpareValue() const { return spareValue_; }
  void SetSpareValue(tl_int32 value) { spareValue_ = value; }
  void SetCurrentTalkEntry(const void* entry) { talkEntry_ = entry; }
  const void* GetCurrentTalkEntry() const { return talkEntry_; }
  // The layout debugger's flags: on cursor, only last, display position, only registered.
  bool GetLayoutDebugFlag(tl_int32 i) const { return i >= 0 && i < 4 && layoutDebug_[i]; }
  void SetLayoutDebugFlag(tl_int32 i, bool on) {
    if (i >= 0 && i < 4) layoutDebug_[i] = on;
  }
  struct DropData {
    tl_int32 type, id, durability, quantity;
  };
  DropData GetDropData() const { return {dropType_, dropId_, dropDurability_, dropQuantity_}; }
  void SetDropData(const DropData& d) {
    dropType_ = d.type;
    dropId_ = d.id;
    dropDurability_ = d.durability;
    dropQuantity_ = d.quantity;
  }
  // The selected equipment: type, id, durability and a fourth value.
  tl_int32 GetSelectedEquip(tl_int32 i) const { return i >= 0 && i < 4 ? selectedEquip_[i] : -1; }
  void SetSelectedEquip(tl_int32 type, tl_int32 id, tl_int32 durability) {
    selectedEquip_[0] = type;
    selectedEquip_[1] = id;
    selectedEquip_[2] = durability;
  }
  tl_int32 GetConditionMsgId(tl_int32 i) const { return i >= 0 && i < 6 ? conditionMsgIds_[i] : -1; }
  // Its companion word goes back to 0.
  void SetConditionMsgId(tl_int32 i, tl_int32 msgId) {
    if (i < 0 || i >= 6) return;
    conditionMsgIds_[i] = msgId;
    conditionValues_[i] = 0;
  }
  tl_int32 GetConditionValue(tl_int32 i) const { return i >= 0 && i < 6 ? conditionValues_[i] : 0; }
  // The condition notice ring: an id already among the six changes nothing; otherwise it
  // goes into the entry at the next index (its value 0) and the next index moves on
  // modulo 6, overwriting the oldest entry once six are pending.
  void PushConditionMsgId(tl_int32 msgId);
  tl_int32 GetConditionIndex() const { return conditionCur_; }
  tl_int32 GetNextConditionIndex() const { return conditionNext_; }
  void SetConditionIndices(tl_int32 current, tl_int32 next) {
    conditionCur_ = current;
    conditionNext_ = next;
  }
  tl_int32 GetBriefingPadInput() const { return briefingPadInput_; }
  tl_int32 GetCommonTabIcon() const { return commonTabIcon_; }
  tl_int32 GetCommonTabMsg() const { return commonTabMsg_; }
  tl_int32 GetCommonTabCategory() const { return commonTabCategory_; }
  // The request with a caption category of its own (18 for an NPC name).
  void SetCommonTabRequest(tl_int32 iconId, tl_int32 msgId, tl_int32 category) {
    commonTabIcon_ = iconId;
    commonTabMsg_ = msgId;
    commonTabCategory_ = category;
  }
  void ClearCommonTabRequest() { SetCommonTabRequest(-1, -1, 0); }
  tl_int32 GetCommonTabValue() const { return commonTabValue_; }
  void SetCommonTabValue(tl_int32 value) { commonTabValue_ = value; }
  bool IsShowEquipInFaceMaking() const { return showEquipInFaceMaking_; }
  void SetShowEquipInFaceMaking(bool on) { showEquipInFaceMaking_ = on; }
  void SetSlotPointer(void* p) { slotPointer_ = p; }
  void* GetSlotPointer() const { return slotPointer_; }

  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  DbgMenuStaticLabelNode* GetSubNode() const { return subNode_; }
  DbgMenuStaticLabelNode* GetMenuSysListNode() const { return menuSysListNode_; }
  // The "Menu Man Dbg" page (null without a debug root).
  static DbgMenuStaticLabelNode* GetStateDebugNode();

  // The builder of the user-texture page ("Menu User Texture Data"), which the menus on
  // screen install: the page goes in its place of the "MENU MAN" page.
  typedef void (*PageBuilder)(DbgMenuNode* parent);
  static void SetUserTexturePageBuilder(PageBuilder builder);

  // The fullscreen-menu override: 255 none, 0 force off, 1 force on.
  static void SetFullscreenOverride(tl_uint8 value);
  static tl_uint8 GetFullscreenOverride();

 private:
  friend void DestroyMenuManagers();

  void BuildDebugPage(DbgMenuNode* root);
  // "Menu Man Dbg": the state lines and the bootup tests.
  void BuildStateDebugPage(DbgMenuStaticLabelNode* page);
  static void DrawStateLine(MenuMan* menu, DbgMenuDraw& draw, tl_int32 line);
  static void UpdateStateLine(MenuMan* menu, const DbgMenuInput& input, tl_int32 line);
  static void RunBootupTest(MenuMan* menu, tl_int32 action);
  static void RunPageAction(MenuMan* menu, tl_int32 action);
  void UpdateRemoteDamage();
  void UpdateBossDamage();
  void UpdateMapName();

  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  // The labels of the state editors ("Flag[n] : %d"), made with the debug page.
  tl_wchar (*flagLabels_)[16] = nullptr;
  DbgMenuStaticLabelNode* subNode_ = nullptr;
  void* slotPointer_ = nullptr;
  DbgMenuStaticLabelNode* menuSysListNode_ = nullptr;
  bool layoutDebug_[4] = {};
  static inline void (*stateWriteObserver_)(tl_int32 index, tl_int32 value) = nullptr;
  tl_int32 states_[kStates] = {};
  struct ValueRecord {
    tl_float32 value = 0.0f;
    bool tracked = false;
  };
  ValueRecord valueRecords_[kStates];
  tl_uint16 lastChar_ = 0;
  tl_int32 nowLoadingState_ = 0;
  tl_int32 nowLoadingScreenId_ = 0;
  tl_int32 talkMsgId_ = -1;
  tl_int32 talkIconEnable_ = 0;
  tl_uint8 shopKind_ = 0;
  tl_int32 shopMsgId_ = -1;
  tl_int32 shopValue_ = 0;
  tl_int32 heldValues_[2] = {-1, 0};
  tl_uint8 heldFlag_ = 0;
  tl_int32 triple_[3] = {-1, 0, 0};
  tl_float32 actionPromptHideTime_ = 0.0f;
  tl_int32 dropType_ = -1, dropId_ = -1, dropDurability_ = -1, dropQuantity_ = 0;
  BloodMessage bloodMessage_[2];
  BloodMsgWriteRequest bloodMsgWriteRequest_;
  PlayerNotice notices_[2];
  tl_int16 pairMsgId_ = 0;
  tl_int16 pairKind_ = 0;
  tl_int32 pairValue_ = 0;
  FloatingGauge floatingGauges_[7];
  EnemyGaugeSlots enemyGauges_;
  StateIconList* stateIcons_ = nullptr;
  TargetSite targetSite_;
  GenDlgCtrl* genDlg_ = nullptr;
  MenuInfoData infoData_;
  tl_int32 spareValue_ = 0;
  TLUT::TLVector<VcBankResCap*> talkSoundBanks_;
  const void* talkEntry_ = nullptr;
  tl_int32 lastTalkId_ = -1;
  TalkChoiceList talkChoices_;
  TalkMenuLink* talkLink_ = nullptr;
  Caption captions_[2];
  tl_uint8 captionLock_ = 0;
  SlotListEntry slotList_[kSlotListEntries];
  NamedEntry namedEntries_[10];
  tl_int32 shopLineupStart_ = -1;
  tl_int32 shopLineupEnd_ = -1;
  bool shopTest_ = false;
  tl_int32 remoteHp_[3] = {};
  tl_int32 textEffects_[kTextEffectSlots] = {};
  tl_int32 textEffectRead_ = 0;
  tl_int32 textEffectWrite_ = 1;
  tl_float32 textEffectTime_ = 0.3f;
  tl_float32 mapNameEffectTime_ = 0.5f;
  tl_int32 mapNameToAnnounce_ = -1;
  tl_int32 currentBlockMapId_ = -1;
  tl_int32 lastAnnouncedMapName_ = -1;
  tl_int32 saveMapNameId_ = -1;
  RecallTexts* recall_ = nullptr;
  BossGauge bossGauges_[2];
  tl_int32 bossHp_[2] = {};
  tl_int32 selectedEquip_[4] = {-1, -1, -1, -1};
  tl_int32 conditionMsgIds_[6] = {-1, -1, -1, -1, -1, -1};
  tl_int32 conditionValues_[6] = {};
  tl_int32 conditionCur_ = 0;
  tl_int32 conditionNext_ = 0;
  tl_int32 briefingMsgId_ = -1;
  tl_int32 briefingPadInput_ = 1;
  tl_int32 commonTabIcon_ = -1;
  tl_int32 commonTabMsg_ = -1;
  tl_int32 commonTabCategory_ = 0;
  tl_uint8 backPlateKeepAlive_ = 0;
  tl_int32 commonTabValue_ = -1;
  tl_float32 startTabAnimSpeed_ = 1.0f;
  bool showEquipInFaceMaking_ = false;
  MenuManSlotHolder* slotHolder_ = nullptr;
  ZarnMenuSys* entryMenuSys_[kEntryMenuSysCount] = {};
  tl_int32 resonanceLevel_ = -1;
  tl_uint8 textEffectDisabled_ = 0;
  tl_uint8 mapNameSuppressed_ = 0;
  tl_uint8 hideHud_ = 0;
  tl_int32 curPadIndex_ = -1;
  tl_int32 desiredPadIndex_ = -1;
  bool padDeviceUpdate_ = false;
};

// Shutdown: the companions, then the manager.
void DestroyMenuManagers();

// The common tab's icon and caption of a menu's tab key (caption category 77). A key
// outside the table answers false and leaves both outputs as they are. Every lookup sets
// the tab's idle-frame override: 15 for key 24, else 0.
bool CommonTabLookup(tl_int32 tabKey, tl_int32& iconId, tl_int32& msgId);
// The idle frames the common tab waits before it closes, when not 0 (0 at start).
tl_int32 GetTabDelayOverride();

}  // namespace NS_ZARN
