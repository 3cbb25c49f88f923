// Stand-in world for the in-world step: a field area, a player, a camera and a
// renderer as tokens, event flags in a set, a cutscene manager and menu manager with
// switches, a clock the test advances, and a log of the calls the frame update makes.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {
namespace testing {

// The overrides work in three ways: some answer from a public field the test sets beforehand, some
// only count or record that they were called, and some do both, so a write such as SetHp is seen
// by the next read. An override acts only on the fake's own fields and does not forward to
// MoveMapLinks; a method not overridden here keeps the base class's behaviour.
class FakeWorldLinks : public MoveMapLinks {
 public:
  // ---- clock
  tl_int64 GetCounter() override { return counter; }
  // Time stands still until a test adds to counter. With the default frequency of 1000000, adding
  // 500000 is half a second. The local milliseconds are a fixed number and do not follow the
  // counter.
  tl_int64 GetCounterFrequency() override { return frequency; }
  tl_uint64 GetLocalMilliseconds() override { return 123456; }

  // ---- camera
  bool CreatePlayerCamera(ChrCam** out) override {
    // Counted before the outcome is known, so a refused camera still raises camerasMade, while the
    // caller gets false and a null pointer.
    ++camerasMade;
    *out = cameraCanBeMade ? Token<ChrCam>(1) : nullptr;
    return cameraCanBeMade;
  }
  void DestroyPlayerCamera(ChrCam*) override { ++camerasDestroyed; }
  void MarkCameraReset(ChrCam*) override { Log("MarkCameraReset"); }
  void UpdatePlayerCamera(ChrCam*, tl_float32, ChrIns*, bool) override { Log("UpdatePlayerCamera"); }
  void ApplyPlayerCamera(ChrCam*, GameRend*) override { Log("ApplyPlayerCamera"); }

  // ---- field area
  FieldArea* CreateFieldArea(WorldRes*, AreaInfoOwner*, GameRend*, tl_int32, ChrCam*) override {
    ++areasMade;
    return Token<FieldArea>(2);
  }
  void DestroyFieldArea(FieldArea*) override { ++areasDestroyed; }
  bool FindMapPoint(FieldArea*, tl_int32 entity, Vec4* pos, Vec4* dir) override {
    // Recorded before the search, so lookedUp also holds the entities that were not found. On a
    // miss pos and dir keep what the caller put in them.
    lookedUp.push_back(entity);
    auto it = mapPoints.find(entity);
    if (it == mapPoints.end()) return false;
    *pos = it->second;
    *dir = {0.0f, 1.0f, 0.0f, 0.0f};
    return true;
  }
  void PlaceAtStartPoint(FieldArea*, tl_int32 mapId, tl_int32 entity, Vec4*, Vec4*) override {
    // Only the request is recorded; the two vectors are left untouched, so a caller must have
    // filled them itself.
    startPointPlacements.push_back({mapId, entity});
  }
  void UpdateBlockManagers(FieldArea*, tl_float32, bool paused) override {
    // The paused call has its own name in the log. Called compares whole strings, so
    // Called("BlockManagers") stays false when only the paused form ran.
    Log(paused ? "BlockManagers(paused)" : "BlockManagers");
  }
  tl_int32 GetCurrentBlockMapId(FieldArea*) override { return blockMapId; }

  // ---- the player
  ChrIns* GetPlayer() override { return hasPlayer ? Token<ChrIns>(3) : nullptr; }
  // Both this and CreatePlayer go through GetPlayer, so all three give the same token, or null
  // while hasPlayer is false. CreatePlayer does not switch hasPlayer on.
  ChrIns* GetFocusCharacter() override { return GetPlayer(); }
  ChrIns* CreatePlayer() override { return GetPlayer(); }
  tl_int32 GetCharacterMapId(ChrIns*) override { return playerMapId; }
  void SetCharacterMapId(ChrIns*, tl_int32 id) override { playerMapId = id; }
  void StepPlayer(ChrIns*, tl_float32) override { ++playerSteps; }
  bool IsModelReady(ChrIns*) override { return modelReady; }
  tl_int32 GetHp(ChrIns*) override { return hp; }
  void SetHp(ChrIns*, tl_int32 value) override {
    // Every write is kept, even one that repeats the current value, so a test can tell no write
    // from a write that changed nothing.
    hpWrites.push_back(value);
    hp = value;
  }
  bool IsDrawGroupCombinationEmpty(ChrIns*) override { return drawGroupEmpty; }
  bool IsGrounded(ChrIns*) override { return grounded; }
  Vec4 GetPosition(ChrIns*) override { return position; }
  Vec4 GetOrientation(ChrIns*) override { return {0.0f, 0.0f, 1.0f, 0.0f}; }
  tl_int32 GetGroundValue(ChrIns*) override { return groundValue; }

  // ---- per-frame world work
  void UpdateEvents(tl_float32) override { Log("Events"); }
  void UpdateCharactersMain(tl_float32, ChrCam*) override { Log("CharactersMain"); }
  void UpdateCharactersIdle(tl_float32, ChrCam*) override { Log("CharactersIdle"); }
  void UpdateBullets(tl_float32) override { Log("Bullets"); }
  void UpdateDamage(tl_float32) override { Log("Damage"); }
  void SetPhysicsWorldPaused() override { Log("PhysicsPaused"); }
  void UpdateRenderer(GameRend*, tl_float32) override { Log("Renderer"); }
  void SetSoundListener(GameRend*) override { Log("SoundListener"); }
  void UpdateHudModels(GameRend*) override { Log("HudModels"); }

  // ---- cutscene, menus and events
  bool IsInRemo() override { return inRemo; }
  bool IsRemoCameraActive() override { return remoCamera; }
  bool IsRemoWorldRunning() override { return remoWorldRuns; }
  bool IsMenuBlockingPlay() override { return menuBlocking; }
  tl_uint32 GetMenuStateFlags() override { return menuFlags; }
  bool HasLoadOrTitleRequest() override { return loadOrTitleRequest; }
  bool HasMenuPause() override { return menuPause; }
  bool HasGameData() override { return gameData; }
  bool HasEventMan() override { return eventMan; }
  bool HasEventProxy() override { return eventMan; }
  bool HasMenuMan() override { return menuMan; }
  void CallEventFunction(const char* name) override { events.push_back(name); }
  bool GetEventFlag(tl_int32 id) override { return flags.count(id) != 0; }
  void SetEventFlag(tl_int32 id, bool on) override {
    if (on) {
      flags.insert(id);
    } else {
      flags.erase(id);
    }
  }
  bool IsEventFlagManReady() override { return true; }
  tl_int32 GetRequestWord() override { return requestWord; }
  void SetRequestWord(tl_int32 word) override { requestWord = word; }
  void SetEnding(tl_int32 kind) override { endings.push_back(kind); }
  void GetOnlineErrors(bool* lanCut, bool* signOut, bool* partyChat) override {
    *lanCut = lanCutError;
    *signOut = signOutError;
    *partyChat = false;
  }
  void SetFadeLayerFlags(tl_int32 layer, bool, bool) override {
    // Writes to other layers are ignored, and the two flag values are not recorded for any layer.
    if (layer == 6) ++layer6FlagWrites;
  }
  void SetFileNoWorldUpdate(bool on) override { noWorldUpdate.push_back(on); }
  void EndSessionMap() override { ++sessionMapEnds; }
  // Goes into the same list as CallEventFunction, which keeps the order between the two kinds of
  // call visible.
  void RunReturnTitleWait() override { events.push_back("ReturnTitle_wait"); }
  // The count check comes first because operator[] on a map would insert a missing slot with 0; an
  // unknown slot answers -1 instead.
  tl_int32 GetSlotMapId(tl_int32 slot) override { return slotMapIds.count(slot) ? slotMapIds[slot] : -1; }
  void ClearEventLoadPending() override { ++loadPendingClears; }
  // Word and bit are folded into one key: word 2, bit 5 is 69 in padBits. Keys are unique only for
  // bits 0 to 31, since bit 32 of word 0 would equal bit 0 of word 1.
  bool IsPadBit(tl_int32 word, tl_int32 bit) override { return padBits.count(word * 32 + bit) != 0; }
  bool GetRemoRequest(tl_int32* id, tl_int32* flags) override {
    // Reading does not use the request up: it is reported on every call until the test clears
    // remoRequest.
    if (!remoRequest) return false;
    *id = remoId;
    *flags = remoFlags;
    return true;
  }
  void SetHideHud() override { ++hudHides; }
  tl_float32 GetCombinedFadeAlpha() override { return combinedAlpha; }
  bool IsStartMenuPressed() override { return startPressed; }
  tl_int32 GetSessionState() override { return sessionState; }
  void BeginLeaveSession() override { ++sessionLeaves; }
  void PartyOnBlockChange() override { ++partyBlockChanges; }
  bool GetPlayerStatus(bool ranking, PlayerStatusValues* values) override {
    if (!hasStatus) return false;
    statusFromRanking = ranking;
    *values = status;
    return true;
  }
  // A null pointer cannot be assigned to a std::u16string, so it is replaced by a literal first.
  void SetTagText(tl_int32 tag, const tl_wchar* text) override { tagTexts[tag] = text ? text : u""; }
  void SetTagNumber(tl_int32 tag, tl_int32 value) override { tagNumbers[tag] = value; }
  bool GetValueRecord(tl_int32 tag, tl_float32* value, bool* tracked) override {
    auto it = valueRecords.find(tag);
    if (it == valueRecords.end()) return false;
    *value = it->second.first;
    *tracked = it->second.second;
    return true;
  }
  // A record written here always counts as tracked; a test that needs an untracked one puts it
  // into valueRecords directly.
  void SetValueRecord(tl_int32 tag, tl_float32 value) override { valueRecords[tag] = {value, true}; }
  void SetTagInt(tl_int32 tag, tl_int32 value) override { tagWrites.push_back(std::to_string(tag) + "=" + std::to_string(value)); }
  void SetTagFloat(tl_int32 tag, tl_float32 value) override {
    // std::to_string gives six decimals and the first three characters are kept, so tag 12 with
    // 1.5 becomes "12=1.5f". This cuts rather than rounds, and 12.25 would leave only "12.".
    tagWrites.push_back(std::to_string(tag) + "=" + std::to_string(value).substr(0, 3) + "f");
  }
  const tl_wchar* GetMenuCommonText(tl_int32 id) override { return Text(u"common ", id); }
  const tl_wchar* GetItemNameText(tl_int32 id) override { return Text(u"name ", id); }
  const tl_wchar* GetItemInfoText(tl_int32 id) override { return Text(u"info ", id); }
  // Builds a text that shows its source and id, such as "name 42". Each call stores a new string,
  // and the returned pointer lasts as long as the fake.
  const tl_wchar* Text(const std::u16string& prefix, tl_int32 id) {
    std::u16string text = prefix;
    for (char c : std::to_string(id)) text.push_back(static_cast<char16_t>(c));
    texts.push_back(text);
    return texts.back().c_str();
  }
  void SetRemoSkipRequested() override { ++remoSkips; }
  void AbortRemo() override { ++remoAborts; }

  template <class T>
  T* Token(int i) {
    // Tokens are only addresses to compare, never objects to use: reading through one would read
    // the int array as a T. The index must be 0 to 7, and equal indexes give the same address
    // whatever T is.
    return reinterpret_cast<T*>(&tokens[i]);
  }
  void Log(const char* name) { calls.push_back(name); }
  bool Called(const std::string& name) const {
    for (const std::string& call : calls) {
      if (call == name) return true;
    }
    return false;
  }

  int tokens[8] = {};
  tl_int64 counter = 1000;
  tl_int64 frequency = 1000000;
  bool cameraCanBeMade = true;
  int camerasMade = 0, camerasDestroyed = 0, areasMade = 0, areasDestroyed = 0;
  std::map<tl_int32, Vec4> mapPoints;
  std::vector<tl_int32> lookedUp;
  std::vector<std::pair<tl_int32, tl_int32>> startPointPlacements;
  tl_int32 blockMapId = 0x0A020000;
  bool hasPlayer = false;
  // Starts equal to blockMapId, so player and area agree on the map until a test changes one of
  // them.
  tl_int32 playerMapId = 0x0A020000;
  int playerSteps = 0;
  bool modelReady = true;
  tl_int32 hp = 100;
  std::vector<tl_int32> hpWrites;
  bool drawGroupEmpty = false;
  bool grounded = false;
  Vec4 position = {1.0f, 2.0f, 3.0f, 1.0f};
  tl_int32 groundValue = 5;
  bool inRemo = false, remoCamera = false, remoWorldRuns = false;
  bool menuBlocking = false, loadOrTitleRequest = false, menuPause = false;
  tl_uint32 menuFlags = 0;
  bool gameData = true, eventMan = true, menuMan = true;
  std::vector<std::string> events;
  std::set<tl_int32> flags;
  tl_int32 requestWord = 0;
  std::vector<tl_int32> endings;
  bool lanCutError = false, signOutError = false;
  int layer6FlagWrites = 0;
  std::vector<bool> noWorldUpdate;
  int sessionMapEnds = 0;
  std::map<tl_int32, tl_int32> slotMapIds;
  int loadPendingClears = 0;
  std::set<tl_int32> padBits;
  bool remoRequest = false;
  tl_int32 remoId = -1, remoFlags = 0;
  int remoSkips = 0, remoAborts = 0;
  int hudHides = 0;
  tl_float32 combinedAlpha = 0.0f;
  bool startPressed = false;
  tl_int32 sessionState = 0;
  int sessionLeaves = 0, partyBlockChanges = 0;
  bool hasStatus = false, statusFromRanking = false;
  PlayerStatusValues status;
  std::map<tl_int32, std::u16string> tagTexts;
  std::map<tl_int32, tl_int32> tagNumbers;
  std::map<tl_int32, std::pair<tl_float32, bool>> valueRecords;
  std::vector<std::string> tagWrites;
  // A deque, because push_back leaves its existing elements in place; a growing vector would move
  // the strings and could break pointers already handed out by Text.
  std::deque<std::u16string> texts;
  // Nothing in the fake empties this log, so a test that looks at a single frame has to clear it
  // beforehand.
  std::vector<std::string> calls;
};

}  // namespace testing
}  // namespace NS_ZARN
