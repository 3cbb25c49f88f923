// The environment-map maker's game-thread side: the singleton that owns the capture run,
// the slots, the capture cube and its faces, the environment maps filed for the area, and
// the 0x807A filter command that the maker's graphics-thread entity runs.
//
// The world, the player character and the texture-handle capsules are reached through
// GIMapMakerArea, which the in-world step hands over when an area has loaded.
//
// Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

enum : tl_uint32 { kCmdGIMapConvolve = 0x807A };

// The payload of 0x807A, in its order.
struct GIMapConvolveCommand {
  tl_uint32 source = 0;       // the capture cube
  tl_uint32 additive = 0;     // the area's map for the slot key, 0 for none
  tl_uint32 destination = 0;  // the slot's result cube
  tl_int32 edge = 32;
  tl_float32 exponent = 1.0f;
  tl_float32 scale = 2.0f;
  tl_int32 number = -1;  // file number, -1 for a single capture
  tl_int32 slot = 0;     // slot index of a run, slot key of a single capture
  tl_int32 runTime[4] = {};
  tl_float32 contrast = 1.0f;
  tl_float32 colourScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Records one 0x807A packet for `target`.
void WriteGIMapConvolve(TLHG::HGCommandWriter* writer, tl_uint32 target, const GIMapConvolveCommand& command);
// Reads a 0x807A payload; false (with `out` untouched) when it runs past its packet.
bool ReadGIMapConvolve(TLHG::HGCommandReader* reader, GIMapConvolveCommand* out);

class DbgMenuItemNode;
class DbgMenuNode;
class EzDraw;

// What the maker needs of a loaded map area, its world and its player character.
class GIMapMakerArea {
 public:
  // A capture point: its name, its environment-map row (when it has a table reference),
  // its position (when it has a position record) and its entity id.
  struct Point {
    std::u16string name;
    bool hasTableRef = false;
    tl_int32 row = 0;
    bool hasPosition = false;
    tl_float32 position[3] = {};
    tl_int32 entityId = 0;
  };
  // The capture points of one block, with the block's map id.
  struct Group {
    tl_uint32 mapId = 0;
    std::vector<Point> points;
  };
  // An area information record: its three-character name and its environment-map table
  // (type, and per row the 16-bit fields 40 to 44).
  struct AreaRecord {
    char16_t name[4] = {};
    tl_int32 tableType = 0;
    std::vector<std::vector<tl_int16>> rows;
  };

  virtual ~GIMapMakerArea() {}
  // The map id of the area's first block.
  virtual tl_uint32 GetFirstBlockMapId() = 0;
  // The area information record by area number, null when there is none.
  virtual const AreaRecord* FindAreaRecord(tl_int32 areaNo) = 0;
  virtual const std::vector<Group>& GetCaptureGroups() = 0;
  // The texture entity of the texture-handle capsule of the name (0 when there is no
  // such capsule), and the write-back of a handle into it (nothing when it has gone).
  virtual tl_uint32 FindTextureHandle(const std::u16string& name) = 0;
  virtual void RestoreTextureHandle(const std::u16string& name, tl_uint32 handle) = 0;

  virtual bool HasCharacterManager() = 0;
  virtual bool HasPlayer() = 0;
  // Clears the player's map reference, warps it to the position, raises its just-warped
  // flag and notifies it.
  virtual void WarpPlayer(const tl_float32 (&position)[4]) = 0;
  virtual bool IsPlayerJustWarped() = 0;
  virtual void ClearPlayerJustWarped() = 0;
  // The player controller's ready state and the readiness of the player's block.
  virtual bool IsPlayerReady() = 0;
  virtual bool IsPlayerBlockReady() = 0;
  virtual void SetPlayerStateFlag1(bool on) = 0;
  // Every collision part of the world hit manager is ready.
  virtual bool IsWorldHitReady() = 0;
  // Background reading around the position for the block's map id.
  virtual void LoadAround(const tl_float32 (&position)[4], tl_uint32 mapId) = 0;
};

class GIMapMakerImp {
 public:
  static constexpr tl_int32 kSlotCount = 5;
  static constexpr tl_int32 kSpecularKeyFlag = 0x10000000;

  struct Slot {
    tl_uint32 cube = 0;
    tl_float32 exponent = 1.0f;
    tl_int32 key = -1;
    tl_int32 reserved = 0;
    tl_float32 colourScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };

  GIMapMakerImp() : pointName(kNoPointName) {}
  virtual ~GIMapMakerImp();

  // The singleton, made at start-up and deleted at shutdown with the draw environment.
  static GIMapMakerImp* Create();
  static GIMapMakerImp* Get();
  static void Destroy();

  static constexpr const char16_t* kNoPointName = u"なし";

  // The debug menu's root that the maker hangs its item under while an area is set
  // (null: none): the capture run's indices, the single capture's slot and request, the
  // visit-only, point-display and player-flag switches and the capture scale.
  static void SetDebugRoot(DbgMenuNode* root);

  // The graphics system entities are recorded into (none: no entities are made).
  void SetSystem(TLHG::HGSystem* system) { system_ = system; }
  TLHG::HGSystem* GetSystem() const { return system_; }

  // When an area has loaded: Reset, then the area's name, its environment maps, the
  // maker entity and (once) the capture cube with its face surfaces.
  void StartForArea(GIMapMakerArea* area);
  // Back to idle: the filed maps go back into their capsules and every entity of the
  // maker is released.
  void Reset();
  // Once per graphics frame: whether a capture must be rendered this frame.
  bool Update();
  // During a capture run the running point's position (x, y, z, 1).
  bool GetCapturePosition(tl_float32 (&out)[4]) const;
  // The capture points as boxes and axes on the debug drawer.
  void DrawCapturePoints(EzDraw* ezDraw) const;

  // Files an environment map of the area under its key; a key already filed keeps its
  // first entry.
  void AddGIMap(tl_int32 key, tl_uint32 texture);
  // The same, noting the capsule's name so that Reset can hand the handle back.
  void AddGIMap(tl_int32 key, tl_uint32 texture, const std::u16string& name);
  // The handle filed for the key, 0 when absent.
  tl_uint32 FindGIMapByKey(tl_int32 key) const;
  // The slot's result cube handle, made on first use (with a system); 0 for a slot
  // outside 0..4.
  tl_uint32 GetSlotCube(tl_int32 slot);

  // After the capture render: during a capture run one filter command per slot, then the
  // run moves on; for a single-capture request one command for `slotIndex` (a slot index
  // outside 0..4 is reset to 0 and sends nothing). The request is cleared either way.
  void SendConvolveCommands(TLHG::HGCommandWriter* writer);

  std::vector<std::pair<tl_int32, tl_uint32>> giMapList;
  std::vector<std::u16string> giMapNames;  // beside giMapList, empty when unnamed
  tl_int32 slotIndex = 0;
  Slot slots[kSlotCount];
  tl_float32 contrast[kSlotCount] = {1.0f, 1.2f, 1.44f, 1.728f, 2.0736f};
  tl_float32 slotExponent[kSlotCount] = {50.0f, 100.0f, 200.0f, 300.0f, 400.0f};
  tl_uint32 captureCube = 0;
  tl_uint32 makerEntity = 0;
  tl_float32 captureScale = 2.0f;
  tl_int32 captureIndex = -1;
  tl_int32 lastCaptureIndex = -1;
  tl_int32 captureId = -1;
  tl_int32 waitFrames = 0;
  bool captureRequest = false;
  tl_int32 runTime[4] = {};
  GIMapMakerArea* area = nullptr;
  char16_t areaName[4] = {};
  tl_uint32 captureFaces[6] = {};
  bool playerFlagSave = false;
  bool visitOnly = false;
  bool showCapturePoints = false;
  std::u16string pointName;
  DbgMenuItemNode* dbgItem = nullptr;

 private:
  void EndCaptureRun();
  void BuildDebugItem();
  void Release(tl_uint32* handle);
  TLHG::HGSystem* system_ = nullptr;
};

}  // namespace NS_ZARN
