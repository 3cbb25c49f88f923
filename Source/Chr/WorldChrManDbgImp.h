// The world character manager's development side: the record of tuning values that the
// update scheduling and other character code read, and the process-wide character debug
// switches (plain bytes, read without locking). The page that edits them is built with
// the debug menu of the manager.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLDateTime;
class TLSystemProperties;

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class DbgMenuNode;
class PadManipulator;
class WorldBlockChr;
class WorldChrManImp;
struct ChrDbgExport;

class WorldChrManDbgImp {
 public:
  WorldChrManDbgImp() = default;
  virtual ~WorldChrManDbgImp() {}

  tl_uint8 allNoUpdate = 0;
  tl_uint8 showOmission = 0;
  // Characters that ran at level 1, 2, 5 and 30 this frame.
  tl_int32 levelCounts[4] = {};
  // The nearest characters that always update every frame.
  tl_int32 alwaysUpdateCount = 10;
  // The further ranks beyond which an unseen character is omitted more.
  tl_int32 unseenOmitCount = 20;
  // The distance at or beyond which an unseen character no longer updates.
  tl_float32 omitDistance = 40.0f;
  tl_uint8 onlineByte = 0;
  tl_uint8 drawHitAll = 0;
  tl_uint8 showLocalNpc = 0;
  tl_uint8 nameShowFloorHit = 0, nameShowUpdateState = 0, nameShowDeadState = 0;
  tl_float32 warpPosition[4] = {0, 0, 0, 1};
  tl_float32 warpDirection[4] = {0, 0, 1, 0};
  tl_uint8 warpPending = 0;
  tl_uint8 EnableBurnTest = 1;
  tl_float32 BurnTestBeginDis = 0.1f, BurnTestEndDist = 0.8f, BurnTestEndTime = 0.6f;
  tl_float32 GasmanTestBeginDist = 0.1f, GasmanTestEndDist = 0.5f, GasmanTestSpeed = 3.5f;
  tl_uint8 grassTestEnabled = 0;
  tl_int32 grassTestTexture = 0;
  tl_float32 grassTestHeightScale = 1.0f;
  tl_int32 grassTestCount = 24;
  tl_float32 grassTestSpacing = 0.8f;
  tl_float32 grassTestLowColor[3] = {0.5f, 0.5f, 0.5f};
  tl_float32 grassTestHighColor[3] = {0.5f, 0.5f, 0.5f};
  tl_uint8 damageDirTest = 0;
  tl_float32 lockTestFallHeight = 0.5f;
  tl_uint8 hitStopTest = 0;
  tl_float32 hitStopFactor = 0.5f;
  tl_float32 hitStopStartTime = 0.0f, hitStopHoldTime = 0.06f, hitStopEndTime = 0.04f;
  tl_float32 hitStopKnockDist = 1.5f;
  tl_float32 hitStopKnockTime = 0.1f;
  tl_int32 hitStopVibrationId = 10;
  tl_uint8 newKnockBackMode = 1;
  tl_int32 vaRerezFixedRandom = -1;
  tl_int32 deadCount = 0;
  PadManipulator* dbgPad = nullptr;
  ChrIns* selectedChr = nullptr;
  tl_int32 batchTarget = -1;
  tl_int32 monitoredHandle = -1;
  tl_float32 warpEdit[3] = {};
  DbgMenuItemNode* pageNode = nullptr;

  // ---- the page "CHR DBG" (WorldChrManDebug.cpp)
  // The input bit of the block export item that clears the name (triangle); the
  // two-button decide (DbgMenuInput::IsHeldDecide) exports.
  static constexpr tl_uint32 kInputTriangle = 0x100;
  // A start from the development boot menu asks for the stored switches to be read.
  static void RequestStoredSwitches();
  static void ResetStoredSwitchRequestForTesting();
  // Once, when asked: the twelve stored switches from their "GameData.*" keys, each with
  // its current value as the default.
  static void LoadStoredSwitches(const TLSystemProperties* properties);
  // Builds the page under the debug menu's root (nothing without one).
  void BuildDebugPage(DbgMenuNode* root);
  void ReleaseDebugPage();

  // ---- the page's tools (WorldChrManDebugTools.cpp)
  // The pad manipulator lent to the selected character (debug-owned; made once).
  void CreateDebugPad();
  void ReleaseDebugPad();
  // The node "アクションフラグ監視|ActionFlags" with its five labels.
  void AddActionFlagMonitor(DbgMenuNode* page);
  // The monitor's line i (0 the target, 1-4 the action state values) into `out`; line 0
  // also stores the shown character's handle in `monitoredHandle`. Empty when nothing is
  // shown.
  void GetMonitorText(WorldChrManImp& man, tl_int32 line, tl_wchar* out, tl_int32 capacity);
  // The node "位置指定ワープ": the three coordinates and the warp.
  void AddPositionWarp(DbgMenuNode* page);
  // The local player (when there is one) to `warpEdit` with its current angles.
  void RunPositionWarp(WorldChrManImp& man);
  // The grass, damage-direction, lock and hit-stop items of the test node, in field
  // order.
  void AddExperimentItems(DbgMenuNode* tests);
  // The entries of all registered tables but the last two, plus the occupied player and
  // replay-ghost entries.
  tl_int32 CountTotal(const WorldChrManImp& man) const;
  // Marks the batch target and clamps `batchTarget` to -1..(entries of all tables) - 1.
  void TouchBatchTarget(WorldChrManImp& man);
  // Kinds 1-8: the named debug flag set on every non-player character, cleared on the
  // target.
  void RunBatchChange(WorldChrManImp& man, tl_int32 kind);
  void SwitchAllNoUpdate(WorldChrManImp& man);
  // The world character reset starts when none runs.
  void RequestRespawnAll(WorldChrManImp& man);
  static void GetBlockTargetText(const WorldBlockChr& block, tl_wchar* out, tl_int32 capacity);
  // Names the export after the map, the part and the local time and writes the three
  // lines under "cap_mapstudio:/"; false without a target or when the write failed.
  static bool ExportBlockTarget(WorldBlockChr& block);
  // The name, path and text of that export, without writing; false without a target.
  static bool BuildBlockExport(WorldBlockChr& block, ChrDbgExport* out);
};

struct ChrDbgExport {
  char path[192];
  char text[512];
};

// The clock of the export names (null: the local time).
typedef TLDateTime (*ChrDbgClock)();
void SetWorldChrDbgClock(ChrDbgClock clock);

// The one record (made on first use when the manager has not made it).
WorldChrManDbgImp& GetWorldChrManDbg();

// The manager's node "WORLD CHR MAN" under the debug menu's root (nothing without a
// debug menu), and its release with the page, the debug pad and the selection.
void CreateWorldChrManDebugNode(WorldChrManImp& man);
void ReleaseWorldChrManDebugSide(WorldChrManImp& man);
// The game flow made the manager: the debug side builds its page under the debug menu's
// root (nothing without one).
void OnWorldChrManCreated(WorldChrManImp& man);
// The character the debug pad drives (the debug selection; null none).
void SetDebugPadCharacter(ChrIns* chr);

// A development command: its named properties as text (null when absent).
class WorldChrDbgCommand {
 public:
  virtual ~WorldChrDbgCommand() {}
  virtual const char* GetProperty(const char* key) const = 0;
};
// "ModelName" waits for its reload (WorldChrManImp::AddReloadName).
void ModelReloadCommand(const WorldChrDbgCommand& record);
// With a "ModelName": the players' models are held for 10 seconds at most.
void PlayerModelHoldCommand(const WorldChrDbgCommand& record);

// The process-wide character debug switches, each named after its page label.
struct ChrDebugSwitches {
  tl_uint8 playerNoDead = 0;
  tl_uint8 playerExterminate = 0;
  tl_uint8 allNoDead = 0;
  tl_uint8 allNoDamage = 0;
  tl_uint8 allNoHit = 0;
  tl_uint8 allNoAttack = 0;
  tl_uint8 allNoMove = 0;
  tl_uint8 allNoUpdateAi = 0;
  tl_uint8 allNoStaminaConsume = 0;
  tl_uint8 allNoMpConsume = 0;
  tl_uint8 allNoArrowConsume = 0;
  tl_uint8 allNoMagicQtyConsume = 0;
  tl_uint8 playerHide = 0;
  tl_uint8 playerSilence = 0;
  tl_uint8 allOmissionMode = 0;
  tl_uint8 enablePlayerReload = 0;
  tl_uint8 debugDash = 0;
  tl_uint8 abilityTest = 0;
  tl_float32 equipWeightRate = 1.0f;
  tl_int32 enemyBlendA = 0;
  tl_int32 enemyBlendB = 0;
};
ChrDebugSwitches& GetChrDebugSwitches();

}  // namespace NS_ZARN
