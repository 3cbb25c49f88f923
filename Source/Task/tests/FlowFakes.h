// Scripted neighbours of the game-flow steps: a menu layer with real menu state values
// and a general dialog that the test answers, file capsules that load until the test
// lets them, menu systems, the enemy data's count, the platform and online answers,
// and a save library behind the game manager. Each records what the steps asked of it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/Task.h"
#include "Source/Task/tests/TaskFixture.h"

namespace NS_ZARN {
namespace testing {

inline std::string Narrow(const tl_wchar* text) {
  std::string out;
  for (const tl_wchar* p = text; p && *p; ++p) out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return out;
}

struct DialogShown {
  tl_int32 textId;
  tl_int32 param1;
  tl_int32 param2;
  tl_int32 type;
  tl_int32 extra;
  std::u16string text;  // a body given as text
};

// A task that runs a callback once per frame and finishes when it returns true.
class ScriptedTask : public Task {
 public:
  explicit ScriptedTask(std::function<bool()> run) : run_(std::move(run)) {}
  void Execute(float, TaskItem* item) override {
    if (run_() && item) item->SetState(TaskItem::kStateFinished);
  }

 private:
  std::function<bool()> run_;
};

class FakeFlowLinks : public GameFlowLinks {
 public:
  // ---- menu states and the dialog
  tl_int32 GetMenuState(tl_int32 n) override { return n >= 0 && n < 500 ? menu[n] : 0; }
  void SetMenuState(tl_int32 n, tl_int32 v) override {
    if (n < 0 || n >= 500) return;
    menu[n] = v;
    // The logo screen runs to its end at once unless the test holds it.
    if (n == 60 && logoFinishes) menu[60] = 0;
    // Asked to close (21) or dropped (0), the dialog goes.
    if (n == 17 && (v == 21 || v == 0)) {
      shown = false;
      menu[17] = 0;
      if (v == 21) ++closes;
    }
  }
  void ClearAllMenuStates() override {
    for (tl_int32& v : menu) v = 0;
    shown = false;
  }
  void RequestDialog(const FlowDialogRequest& r, tl_int32 type) override {
    dialogs.push_back({r.textId, r.param1, r.param2, type, r.extra, r.text ? std::u16string(r.text) : std::u16string()});
    answer = -1;
    menu[136] = 0;
    menu[17] = type;
    shown = true;
    // Questions and notices answered at once when the test says so; progress notes stay.
    if (autoAnswer >= 0 && type != 6) Answer(autoAnswer);
  }
  bool IsDialogShown() override { return shown; }
  void ClearAllEventFlags() override { ++allFlagClears; }
  tl_int32 GetDialogAnswer() override { return answer; }
  tl_int32 GetDialogMessageId() override { return dialogs.empty() ? 0 : dialogs.back().textId; }
  void Answer(tl_int32 a) {
    answer = a;
    shown = false;
    menu[17] = 0;
  }
  tl_int32 LastText() const { return dialogs.empty() ? 0 : dialogs.back().textId; }

  // ---- fades
  tl_float32 GetFadeRemaining(tl_int32 layer) override { return fadeRemaining[layer & 7]; }
  void UpdateFadeMan(tl_float32) override { updates.push_back("FadeMan"); }

  // ---- menu systems
  MenuData* CreateMenuData() override { return reinterpret_cast<MenuData*>(&menuDataStorage); }
  void LoadMenuLayoutSection(MenuData*, const char* section) override { sections.push_back(section); }
  void DestroyMenuData(MenuData*) override { ++menuDataDestroyed; }
  bool IsMenuDataLoading(MenuData*) override { return menuDataLoadingFrames > 0 && menuDataLoadingFrames--; }
  ZarnMenuSys* CreateMenuSys(const tl_wchar* name) override {
    systemsStorage.push_back(static_cast<int>(systemsStorage.size()));
    ZarnMenuSys* system = reinterpret_cast<ZarnMenuSys*>(&systemsStorage.back());
    const std::string n = name ? Narrow(name) : std::string("(unnamed)");
    names[system] = n;
    created.push_back(n);
    return system;
  }
  bool StartMenuScript(ZarnMenuSys* system, const tl_wchar* script, tl_int32, tl_int32 pad) override {
    scripts.push_back(Narrow(script) + " on " + names[system]);
    pads.push_back(pad);
    return true;
  }
  void UpdateMenuSys(ZarnMenuSys* system, tl_float32) override { updates.push_back(names[system]); }
  bool HasPendingTexturePackLoads(ZarnMenuSys* system) override { return pendingTpf.count(names[system]) != 0; }
  void DestroyMenuSys(ZarnMenuSys* system) override { destroyed.push_back(names[system]); }
  void SetEntryMenuSys(tl_int32 entry, ZarnMenuSys* system) override { entries[entry] = names[system]; }
  bool IsLoadQueueBusy() override { return loadQueueBusy; }

  // ---- files
  FileCap* RequestFile(FlowFileKind, const tl_wchar* path) override {
    capsStorage.push_back(Narrow(path));
    FileCap* cap = reinterpret_cast<FileCap*>(&capsStorage.back());
    requested.push_back(capsStorage.back());
    live.insert(cap);
    if (filesLoad) loading.insert(capsStorage.back());
    return cap;
  }
  bool IsFileLoading(FileCap* cap) override {
    return loading.count(*reinterpret_cast<std::string*>(cap)) != 0;
  }
  void ReleaseFile(FileCap* cap) override {
    EXPECT_EQ(1u, live.erase(cap)) << "released twice or never requested";
    released.push_back(*reinterpret_cast<std::string*>(cap));
  }

  // ---- enemy data and face generation
  tl_int32 GetEnemyCommonRefCount() override { return enemyRefs; }
  void SetEnemyCommonRefCount(tl_int32 n) override { enemyRefs = n; }
  void RefreshEnemyCommon() override { ++enemyRefreshes; }
  bool IsEnemyCommonLoaded() override { return enemyLoaded; }
  void TakeFaceData(FileCap*) override { ++faceDataTaken; }
  void ReleaseFaceData() override { ++faceDataReleased; }

  // ---- world and other steps
  void CreateWorldManagers() override { ++worldsBuilt; }
  void DestroyWorldManagers() override { ++worldsTornDown; }
  void FillPlayerGauges() override { ++gaugesFilled; }
  Task* CreateMoveMapStep(InGameStep*, tl_int32, tl_int32 mapUid, tl_uint8) override {
    visitMaps.push_back(mapUid);
    return moveMap ? moveMap() : nullptr;
  }
  // The title-flow tests run without the in-game menus.
  Task* CreateInGameMenuStep(InGameStep*) override { return nullptr; }
  Task* CreateTitleChild(FlowChild kind, InGameStep*, tl_int32* mapToPlay) override {
    children.push_back(kind);
    return child ? child(kind, mapToPlay) : nullptr;
  }

  // ---- user, platform, online
  tl_int32 GetSignInStatus() override { return signIn; }
  void ReadOnlineName() override { ++onlineNameReads; }
  bool IsLinkLost() override { return linkLost; }
  bool IsSignInChanged() override { return signInChanged; }
  tl_uint8 GetStorageLostByte() override { return storageLost; }
  bool IsSignedInOnline() override { return signIn == 2; }
  bool IsNetworkConnected() override { return connected; }
  tl_int32 GetSessionCounter() override { return sessionCounter; }
  tl_int32 GetOnlineServiceStatus() override { return onlineStatus; }
  bool ReadMultiplayerPrivilege(bool* value) override {
    *value = privilege;
    return true;
  }
  void SetNetCheckByte(tl_uint8 v) override { netCheckByte = v; }
  tl_int32 GetAchievementState() override { return achievementState; }
  bool ReadSystemData(const void*, tl_uint32, tl_int32* version, tl_uint8* notice) override {
    ++systemDataReads;
    *version = optionVersion;
    *notice = 0;
    return optionReadable;
  }
  void ResetOptionBlocks() override { ++optionBlockResets; }
  void DrawBootIndicator(const BootIndicatorFrame& frame) override { drawn.push_back(frame); }

  tl_int32 menu[500] = {};
  bool logoFinishes = true;
  bool shown = false;
  tl_int32 answer = -1;
  tl_int32 autoAnswer = -1;
  tl_int32 closes = 0;
  tl_int32 allFlagClears = 0;
  std::vector<DialogShown> dialogs;
  tl_float32 fadeRemaining[8] = {};
  int menuDataStorage = 0;
  std::vector<std::string> sections;
  int menuDataDestroyed = 0;
  // The section's scripts read as loading for this many more questions.
  int menuDataLoadingFrames = 0;
  std::deque<int> systemsStorage;
  std::map<ZarnMenuSys*, std::string> names;
  std::vector<std::string> created, scripts, updates, destroyed;
  std::vector<tl_int32> pads;
  std::set<std::string> pendingTpf;
  std::map<tl_int32, std::string> entries;
  bool loadQueueBusy = false;
  std::deque<std::string> capsStorage;
  std::vector<std::string> requested, released;
  std::set<FileCap*> live;
  std::set<std::string> loading;
  bool filesLoad = false;
  tl_int32 enemyRefs = 0;
  int enemyRefreshes = 0;
  bool enemyLoaded = true;
  int faceDataTaken = 0, faceDataReleased = 0;
  int worldsBuilt = 0, worldsTornDown = 0, gaugesFilled = 0;
  std::vector<tl_int32> visitMaps;
  std::function<Task*()> moveMap;
  std::vector<FlowChild> children;
  std::function<Task*(FlowChild, tl_int32*)> child;
  tl_int32 signIn = 0;
  int onlineNameReads = 0;
  bool linkLost = false;
  bool signInChanged = false;
  tl_uint8 storageLost = 0;
  bool connected = false;
  tl_int32 sessionCounter = 0;
  tl_int32 onlineStatus = 5;
  bool privilege = true;
  tl_uint8 netCheckByte = 0;
  tl_int32 achievementState = 4;
  tl_int32 optionVersion = 19;
  bool optionReadable = true;
  int optionBlockResets = 0;
  int systemDataReads = 0;
  std::vector<BootIndicatorFrame> drawn;
};

// The save library behind the game manager: every job is accepted; a load reports the
// scripted status once its poll comes, and hands over the scripted image.
class FakeSaveLinks : public GameManLinks {
 public:
  bool StartLoad(tl_int32 slot, tl_int32 flag) override {
    loads.push_back(slot);
    loadFlags.push_back(flag);
    return true;
  }
  bool StartSave(tl_int32, tl_int32, const void*) override { return true; }
  bool CreateSaveFile() override { return true; }
  tl_int32 PollLoadStatus(tl_uint8 discard, tl_int32 code) override {
    const tl_int32 status = loadStatus ? loadStatus(loads.empty() ? -1 : loads.back()) : 0;
    if (status == 0 && discard) return code;
    return status;
  }
  tl_int32 PollSaveStatus(tl_float32) override {
    if (onSaveDone) onSaveDone();
    return 0;
  }
  bool CopyLoadedData(void* buffer) override {
    if (fillImage) fillImage(static_cast<tl_uint8*>(buffer), loads.empty() ? -1 : loads.back());
    return true;
  }
  void SetProfileSlotUsed(tl_int32 slot, bool used) override { slotFlags[slot] = used; }
  void BeginSlotRead() override { ++slotReads; }
  // With optionRecord the settings exist and write (the restore's closing save).
  bool HasOptionRecord() override { return optionRecord; }
  bool WriteOptionData(tl_uint8, TLIO::TLOutputStream&) override { return optionRecord; }
  bool optionRecord = false;

  // Run as a save completes (what the save library does meanwhile).
  std::function<void()> onSaveDone;
  std::vector<tl_int32> loads, loadFlags;
  std::function<tl_int32(tl_int32)> loadStatus;
  std::function<void(tl_uint8*, tl_int32)> fillImage;
  std::map<tl_int32, bool> slotFlags;
  int slotReads = 0;
};

// The task manager with lines 1 to 3, the fakes installed and a game manager.
class FlowFixture : public TaskFixture {
 protected:
  void SetUp() override {
    TaskFixture::SetUp();
    for (tl_int32 line = 1; line <= 3; ++line) manager_->CreateLine(line);
    SetGameFlowLinks(&links_);
    GameMan::SetLinks(&save_);
    GameMan::Create();
  }
  void TearDown() override {
    for (TaskItem*& item : held_) ReleaseTask(item);
    TaskFixture::TearDown();
    GameMan::Destroy();
    GameMan::SetLinks(nullptr);
    SetGameFlowLinks(nullptr);
  }
  // Starts the step on the line with the key and keeps its item.
  template <class T>
  T* Start(T* step, tl_int32 line, tl_int32 key = 0) {
    TaskItem* item = StartTask(step, line, key);
    EXPECT_NE(nullptr, item);
    held_.push_back(item);
    return step;
  }
  void Frame() {
    manager_->Update(kDt);
    ++frames_;
  }
  // Runs frames until the condition holds (at most the limit); true when it held.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  GameMan& Game() { return *GameMan::GetInstance(); }

  FakeFlowLinks links_;
  FakeSaveLinks save_;
  std::vector<TaskItem*> held_;
  int frames_ = 0;
};

}  // namespace testing
}  // namespace NS_ZARN
