// Recording stand-ins for the systems the talk side reaches: every call is logged as
// one line "Name a b ...", menu states are kept in an array.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/TalkLinks.h"

namespace talk_fakes {

using namespace NS_ZARN;

// Collects the calls of all the fakes in one list, so the order between different systems can be
// checked and not just the order within one.
class Log {
 public:
  // The fold over the comma operator appends the arguments from left to right, each after a space
  // and turned into text by the overload for its type. Add("State", 12, 1) becomes "State 12 1";
  // with no arguments the name stands alone.
  template <class... A>
  void Add(const char* name, A... args) {
    std::string line = name;
    ((line += " " + Text(args)), ...);
    lines.push_back(line);
  }
  std::vector<std::string> lines;

 private:
  static std::string Text(tl_int32 v) { return std::to_string(v); }
  static std::string Text(bool v) { return v ? "true" : "false"; }
  // std::to_string writes six decimals, which are cut back to what matters: 1.5 goes from
  // "1.500000" to "1.5", and 2 goes from "2.000000" over "2." to "2". The point stops the cutting
  // of zeros, so 100 does not shrink to 1.
  static std::string Text(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  // Addresses change from run to run, so a pointer is logged just as present or null. A line
  // therefore does not tell which character was meant.
  static std::string Text(const void* p) { return p ? "chr" : "null"; }
};

// Keeps menu states and the talk list as real data and records the rest. It holds the log by
// reference, so the log has to outlive it.
struct FakeMenu : TalkMenuLink {
  explicit FakeMenu(Log& l) : log(l) {}
  // A state that was not set reads as 0. The count check comes first because at() throws for an
  // absent key, and operator[] cannot be used in a const method.
  tl_int32 GetMenuState(tl_int32 i) const override { return states.count(i) ? states.at(i) : 0; }
  // Logs each write, even one that repeats the present value. Tests that prepare a state write to
  // `states` directly and so leave no line.
  void SetMenuState(tl_int32 i, tl_int32 v) override {
    states[i] = v;
    log.Add("State", i, v);
  }
  tl_uint32 GetMenuStateFlags() const override { return flags; }
  bool IsMenuOrDialogOpen() const override { return open; }
  void SetTalkMsgId(tl_int32 id) override {
    talkMsgId = id;
    log.Add("TalkMsgId", id);
  }
  void SetIconEnable(tl_uint8 e) override {
    iconEnable = e;
    log.Add("IconEnable", static_cast<tl_int32>(e));
  }
  void SetTalkId(tl_int32 id) override { log.Add("TalkId", id); }
  void SetShopRange(tl_int32 a, tl_int32 b) override { log.Add("ShopRange", a, b); }
  void OpenTalkMessageBox(tl_int32 a, tl_int32 b, tl_int32 c) override { log.Add("OpenTalkMessageBox", a, b, c); }
  // `entry` is the key and `value` the payload. A key already listed is refused without a log
  // line, which is how a test can tell that a second event added nothing.
  bool AddTalkListEntry(tl_int32 value, tl_int32 entry) override {
    for (auto& e : talkList) {
      if (e.second == entry) return false;
    }
    talkList.push_back({value, entry});
    log.Add("AddTalkListEntry", value, entry);
    return true;
  }
  void ClearTalkList() override { log.Add("ClearTalkList"); }
  void PlayMovie(tl_int32 m, tl_int32 f) override { log.Add("PlayMovie", m, f); }
  // `full` is logged as "true" or "false", so a full save of kind 1 reads "RequestSave 0 true 1".
  void RequestSave(tl_int32 a, bool full, tl_int32 kind) override { log.Add("RequestSave", a, full, kind); }
  void SetDropRequest(tl_int32 c, tl_int32 id, tl_int32 u, tl_int32 n) override { log.Add("Drop", c, id, u, n); }
  void PushMenuRequest(tl_int32 code) override { log.Add("PushMenuRequest", code); }
  void CloseMenusForMode(tl_int32 mode) override { log.Add("CloseMenusForMode", mode); }
  void OpenBasicShop() override { log.Add("OpenBasicShop"); }
  void OpenCustomShop(tl_int32 a, tl_int32 b) override { log.Add("OpenCustomShop", a, b); }
  void OpenMagicEquip() override { log.Add("OpenMagicEquip"); }
  void OpenWarpMenu(tl_int32 b) override { log.Add("OpenWarpMenu", b); }
  void SelectTab(tl_int32 p, tl_int32 e) override { log.Add("SelectTab", p, e); }
  void SetGeneralDialogMessage(tl_int32 m, tl_int32 a, tl_int32 b) override { log.Add("DialogMessage", m, a, b); }
  void SetGeneralDialogShown(bool s) override { log.Add("DialogShown", s); }
  void RequestGeneralDialog(tl_int32 t) override { log.Add("RequestDialog", t); }
  void PushItemGet(tl_int32 c, tl_int32 id, tl_int32 n) override { log.Add("ItemGet", c, id, n); }

  Log& log;
  std::map<tl_int32, tl_int32> states;
  std::vector<std::pair<tl_int32, tl_int32>> talkList;
  // Tests set this to 1 or 2 to play an open menu. It is separate from `open`, so a test that
  // needs both has to set both.
  tl_uint32 flags = 0;
  bool open = false;
  tl_int32 talkMsgId = -1;
  tl_uint8 iconEnable = 0;
};

struct FakeTalkManager : TalkManagerLink {
  explicit FakeTalkManager(Log& l) : log(l) {}
  void SetTalkShown(bool s) override { log.Add("TalkShown", s); }
  void SetTalkPromptActive(bool a) override { log.Add("TalkPromptActive", a); }
  void SetBonfireLoop(bool b) override { log.Add("BonfireLoop", b); }
  void SetPendingFlag(bool p) override { log.Add("PendingFlag", p); }
  void SetPendingIndex(tl_int32 i) override { log.Add("PendingIndex", i); }
  void SetInputHoldTime(float s) override { log.Add("InputHoldTime", s); }
  // -1 by default. The dialog case sets 6 and expects that number in the dialog request.
  tl_int8 GetDialogTypeOverride() const override { return dialogOverride; }
  void SetCurrentTalkId(tl_int32 id) override { log.Add("CurrentTalkId", id); }
  void ResetLineOrder(tl_uint8 n) override { log.Add("ResetLineOrder", static_cast<tl_int32>(n)); }
  void NextLine() override { log.Add("NextLine"); }
  void ClearTalkOffered() override { log.Add("TalkOfferedCleared"); }
  Log& log;
  tl_int8 dialogOverride = -1;
};

// Serves as both the NPC and the player. The name goes in front of each logged call, as in
// "npc.TeamType 9" or "player.Counter 5", because the two share one log.
struct FakeCharacter : TalkCharacter {
  FakeCharacter(Log& l, const char* n) : log(l), name(n) {}
  tl_int32 GetTeamType() const override { return teamType; }
  void SetTeamType(tl_int32 t) override {
    teamType = t;
    // The joined string is a temporary that lives until the end of this statement; Add copies it
    // before then, so passing c_str() holds.
    log.Add((name + ".TeamType").c_str(), t);
  }
  void ResetTeamType() override { log.Add((name + ".ResetTeamType").c_str()); }
  tl_int32 GetChrType() const override { return chrType; }
  tl_int32 GetEventEntityId() const override { return entityId; }
  // The source is logged as "chr" or "null", which shows that one was given but not which.
  void ApplySpecialEffect(tl_int32 id, TalkCharacter* source) override {
    log.Add((name + ".SpecialEffect").c_str(), id, static_cast<const void*>(source));
  }
  tl_int32 GetPlayerCounter() const override { return counter; }
  // Stores the value as well as logging it, so a later read sees it: a counter of 4 raised by the
  // event logs 5 and then reads 5.
  void SetPlayerCounter(tl_int32 v) override {
    counter = v;
    log.Add((name + ".Counter").c_str(), v);
  }
  bool ApplyBonfireRest(tl_int32 level) override {
    log.Add((name + ".BonfireRest").c_str(), level);
    return true;
  }
  void SendStatusPacketIfLocal() override { log.Add((name + ".StatusPacket").c_str()); }
  Log& log;
  std::string name;
  // The defaults suit the common case. Tests change single fields, such as team 5 for an NPC that
  // must keep its team or chrType 2 for a player who may not rest.
  tl_int32 teamType = 2, chrType = 0, entityId = 0, counter = 0;
};

// Two characters and two fixed handles: 5 leads to the NPC and 77 to the player. Each lookup by
// handle knows just one of them, so code that asks the wrong one gets null.
struct FakeWorld : TalkWorldLink {
  explicit FakeWorld(Log& l) : log(l), npc(l, "npc"), player(l, "player") {}
  // The talk id is ignored: whichever id is asked for, the NPC is found as long as hasNpc is set.
  TalkCharacter* FindChrByTalkId(tl_int32) override { return hasNpc ? &npc : nullptr; }
  TalkCharacter* GetLocalPlayer() override { return hasPlayer ? &player : nullptr; }
  TalkCharacter* GetChrByHandle(tl_int32 h) override { return h == 77 ? &player : nullptr; }
  // Goes together with GetChrByHandleInBlocks, which turns the 5 back into the NPC; -1 means that
  // there is none.
  tl_int32 FindChrHandleByTalkId(tl_int32) override { return hasNpc ? 5 : -1; }
  TalkCharacter* GetChrByHandleInBlocks(tl_int32 h) override { return h == 5 ? &npc : nullptr; }
  tl_int32 GetPlayerRested() const override { return rested; }
  void SetPlayerRested(tl_int32 v) override {
    rested = v;
    log.Add("PlayerRested", v);
  }
  void SetAiTarget(TalkCharacter* c, TalkCharacter* t) override {
    log.Add("AiTarget", static_cast<const void*>(c), static_cast<const void*>(t));
  }
  // The character and the nine floats are not logged, so a test can check the goal and its life
  // but not the parameters.
  bool ReplaceGoals(TalkCharacter*, tl_int32 goal, float life, const float (&)[9]) override {
    log.Add("ReplaceGoals", goal, life);
    return true;
  }
  // Answers from a field that a test flips between two updates to play a goal that runs and then
  // ends.
  bool IsGoalBusy(TalkCharacter*) override { return goalBusy; }
  // One category stacks, 0x40000000, whatever the item id. This decides whether a gift arrives in
  // one call or piece by piece.
  bool IsStackable(tl_int32 category, tl_int32) override { return category == 0x40000000; }
  Log& log;
  FakeCharacter npc, player;
  bool hasNpc = true, hasPlayer = true, goalBusy = false;
  tl_int32 rested = 0;
};

struct FakeFlags : TalkFlagLink {
  explicit FakeFlags(Log& l) : log(l) {}
  // A flag that was not set reads as false, and asking does not create an entry. Tests fill `set`
  // directly to prepare a flag without a log line.
  bool GetEventFlag(tl_int32 f) const override { return set.count(f) && set.at(f); }
  void SetEventFlag(tl_int32 f, bool on) override {
    set[f] = on;
    log.Add("Flag", f, on);
  }
  Log& log;
  std::map<tl_int32, bool> set;
};

// An inventory of (category, id, count, stack limit, equip slot) entries.
struct FakePlayerData : TalkPlayerDataLink {
  // A slot of -1 means not equipped. Items are addressed by their position in the vector, so an
  // index holds good only until an entry before it is erased.
  struct Item {
    tl_int32 category, id, count, limit, slot;
  };
  explicit FakePlayerData(Log& l) : log(l) {}
  tl_int32 GetSoulLevel() const override { return soulLevel; }
  tl_int32 GetParamByIndex(tl_int32 i) const override { return params.count(i) ? params.at(i) : 0; }
  void SetParamByIndex(tl_int32 i, tl_int32 v) override {
    params[i] = v;
    log.Add("Param", i, v);
  }
  // The index goes straight into an array of seven, so it has to lie between 0 and 6; the case
  // with an outside selector expects the event to stop before this call.
  tl_int32 GetCounterByte(tl_int32 i) const override { return counters[i]; }
  void SetCounterByte(tl_int32 i, tl_int32 v) override {
    counters[i] = v;
    log.Add("CounterByte", i, v);
  }
  void AddSoul(tl_int32 amount) override { log.Add("AddSoul", amount); }
  // Both id and category have to match, since the same id may occur in several categories. With
  // two copies the first one is returned, and -1 means none.
  tl_int32 FindItemIndex(tl_int32 id, tl_int32 category) const override {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].id == id && items[i].category == category) return static_cast<tl_int32>(i);
    }
    return -1;
  }
  // This and the other index lookups do not check their argument: it must come from FindItemIndex
  // and must not be -1.
  tl_int32 GetItemCount(tl_int32 i) const override { return items[i].count; }
  tl_int32 GetStackLimit(tl_int32 i) const override { return items[i].limit; }
  // `delta` is signed and added, so a gift passes a positive number. The result is capped at the
  // limit without reporting the rest: 95 + 7 with a limit of 99 leaves 99, and the caller has to
  // work out the 3 left over. A count of 0 or less erases the entry and moves later ones down.
  void ConsumeItem(tl_int32 i, tl_int32 delta, bool, bool, bool) override {
    log.Add("ConsumeItem", i, delta);
    Item& item = items[i];
    item.count = std::min(item.count + delta, item.limit);
    if (item.count <= 0) items.erase(items.begin() + i);
  }
  // Appends a new entry each time and does not join it with an existing one. The entry gets a
  // limit of 1 and no equip slot, whatever the last two arguments say.
  void AddItem(tl_int32 c, tl_int32 id, tl_int32 n, tl_int32, tl_int32) override {
    log.Add("AddItem", c, id, n);
    items.push_back({c, id, n, 1, -1});
  }
  // Erases the whole entry whatever `n` is; the number is just logged. Later entries move down by
  // one, so a caller removing several copies has to search again each time.
  bool RemoveInventoryItem(tl_int32 i, tl_int32 n) override {
    log.Add("Remove", i, n);
    items.erase(items.begin() + i);
    return true;
  }
  tl_int32 FindEquipSlotOf(tl_int32 i) const override { return items[i].slot; }
  void UnequipSlot(tl_int32 s) override { log.Add("Unequip", s); }
  void ReplaceGoods(tl_int32 a, tl_int32 b, bool keep) override { log.Add("ReplaceGoods", a, b, keep); }
  // Logs the gesture number as it arrives, -1 included, and reports success.
  bool SetGestureLearned(tl_int32 g) override {
    log.Add("Gesture", g);
    return true;
  }
  Log& log;
  tl_int32 soulLevel = 1;
  std::map<tl_int32, tl_int32> params;
  // All seven counters start at 0.
  tl_int32 counters[7] = {};
  std::vector<Item> items;
};

// Holds no state besides the log. The calls that return a result report success, so the paths
// taken after a failure are not exercised through it.
struct FakeEvent : TalkEventLink {
  explicit FakeEvent(Log& l) : log(l) {}
  bool SendTalkCommand(tl_int32 v) override {
    log.Add("TalkCommand", v);
    return true;
  }
  void RefreshNetworkEntries() override { log.Add("RefreshNetwork"); }
  void ClearTalkPrompt() override { log.Add("ClearTalkPrompt"); }
  void SetTalkPrompt(tl_int32 t, tl_int32 p) override { log.Add("SetTalkPrompt", t, p); }
  void BonfireFirstInjectAnim(tl_int32 b, bool first) override { log.Add("InjectAnim", b, first); }
  void BonfireLoopAnimBegin(tl_int32 b) override { log.Add("LoopBegin", b); }
  void BonfireLoopAnimEnd() override { log.Add("LoopEnd"); }
  bool ResetLocalPlayerState() override {
    log.Add("ResetLocalPlayer");
    return true;
  }
  void SetBonfireFlag(tl_int32 b) override { log.Add("BonfireFlag", b); }
  Log& log;
};

struct FakeGame : TalkGameLink {
  explicit FakeGame(Log& l) : log(l) {}
  void SetLastBonfireId(tl_int32 id) override { log.Add("LastBonfire", id); }
  void SetLevelUpMode(tl_int32 m) override { log.Add("LevelUpMode", m); }
  void SetSellShopOwnerId(tl_int32 id) override { log.Add("SellShopOwner", id); }
  void SetSoulCostTag(tl_int32 v) override { log.Add("SoulCostTag", v); }
  // This and the lookup below answer from the same field, so a test sets one number for both. The
  // bonfire asked for is ignored.
  tl_int32 GetBonfireLevel(tl_int32) override { return bonfireLevel; }
  tl_int32 LookupBonfireLevelValue(tl_int32) override { return bonfireLevel; }
  tl_int32 GetBonfireRestValue(tl_int32) override { return restValue; }
  void OnlineSignRefresh() override { log.Add("SignRefresh"); }
  bool RequestTrophyUnlock(tl_int32 i) override {
    log.Add("Trophy", i);
    return true;
  }
  void SpawnItemFromGameDataSlot() override { log.Add("SpawnDrop"); }
  Log& log;
  tl_int32 bonfireLevel = 0, restValue = 0;
};

// Derives from the real talk instance and replaces three of its methods. The rest, such as the
// flag range check and the stored times, is the real code under test.
struct FakeNpcTalk : NpcTalkIns {
  // 42 is the same talk id that most tests give to the listener, which keeps the two in agreement.
  explicit FakeNpcTalk(Log& l) : NpcTalkIns(0, 42), log(l) {}
  void ShowTalkLine(tl_int32 line, tl_int32 duration, tl_int32 flag) override { log.Add("ShowTalkLine", line, duration, flag); }
  tl_int32 GetBonfireEntityId() const override { return bonfire; }
  void RecordWrittenFlag(tl_int32 f) override { log.Add("WrittenFlag", f); }
  Log& log;
  // -1 until a test names a bonfire.
  tl_int32 bonfire = -1;
};

// Every link installed for the life of the object.
struct World {
  // The links are installed in the body, once all the fakes exist, so no link points to a
  // half-built object.
  World() : menu(log), talkManager(log), world(log), flags(log), data(log), event(log), game(log), npcTalk(log) {
    Install(true);
  }
  // Runs before the members are destroyed, so no link is left pointing to a dead fake.
  ~World() { Install(false); }
  // Sets or clears all seven links together. They are shared by the whole program, so one World at
  // a time may be alive: a second one would take the links over, and the end of either would clear
  // them. A test can also call it with false to play a game without these systems.
  void Install(bool on) {
    TalkLinks::SetMenu(on ? &menu : nullptr);
    TalkLinks::SetTalkManager(on ? &talkManager : nullptr);
    TalkLinks::SetWorld(on ? &world : nullptr);
    TalkLinks::SetFlags(on ? &flags : nullptr);
    TalkLinks::SetPlayerData(on ? &data : nullptr);
    TalkLinks::SetEvent(on ? &event : nullptr);
    TalkLinks::SetGame(on ? &game : nullptr);
  }
  // Has to stay the first member. Each fake keeps a reference to it, and the declaration order
  // makes it the first to be built and the last to be destroyed.
  Log log;
  FakeMenu menu;
  FakeTalkManager talkManager;
  FakeWorld world;
  FakeFlags flags;
  FakePlayerData data;
  FakeEvent event;
  FakeGame game;
  FakeNpcTalk npcTalk;
};

}  // namespace talk_fakes
