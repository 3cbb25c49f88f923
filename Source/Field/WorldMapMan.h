// Map parts: the static scenery pieces a block's layout places (its parts of type 0).
// WorldMapManImp keeps one WorldAreaMap per area and one WorldBlockMap per block, inline
// in world-table order. Activating a block makes one MapIns per map piece; every frame
// each instance loads its model file while its draw groups meet the block's back-group
// mask, registers the model with the block's scene entity once loaded (graphics command
// 56), and withdraws (command 57) and unloads it when they no longer meet. Events,
// cutscenes and the debug page hide and show parts through the show bits; a block may
// carry a colour wave that the effects environment reads. Developers reload models and
// textures while the game runs: the parts that use them unload and load again.
//
// What the parts ask of the file manager, the model layer and the graphics commands
// goes through WorldMapPartBackend (the game sets it; tests set a fake). Main thread.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Field/PartTextures.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

class FlverModel;
class MapModel;  // the model layer's map-part model (Source/ModelDraw/ZarnModel.h)

// ---- what the map parts ask of the rest of the engine
class WorldMapPartBackend {
 public:
  virtual ~WorldMapPartBackend() {}
  // A file capsule registered with the file manager for the model file's path, held
  // until ReleaseFile; null when it cannot be registered.
  virtual void* LoadModelFile(const char* path) = 0;
  // The capsule's load state (4 = loaded).
  virtual tl_int32 GetFileState(void* file) = 0;
  // The model resource of a loaded model capsule, or null.
  virtual const void* GetModelResource(void* file) = 0;
  // The model data of a model resource (what its instance draws), or null.
  virtual const FlverModel* GetModelData(const void* model) = 0;
  virtual void ReleaseFile(void* file) = 0;
  // Whether the file manager's name table still holds a file of the path.
  virtual bool IsFileHeld(const char* path) = 0;
  // Graphics commands 56 (attach payload to target) and 57 (detach).
  virtual void PushCmd56(tl_uint32 target, tl_uint32 payload) = 0;
  virtual void PushCmd57(tl_uint32 target, tl_uint32 payload) = 0;
  // A boolean system property (false when absent).
  virtual bool GetPropertyBool(const char* key) = 0;
  // The game system's map-part switches: creation off (the map-part switch or
  // break-capture mode), and the hiding value (above 0 hides every map part model).
  virtual bool IsMapPartCreationOff() = 0;
  virtual tl_int8 GetMapPartHiding() = 0;
  // Writes a text file; false when it cannot be written.
  virtual bool WriteTextFile(const char* path, const std::string& text) = 0;
};
WorldMapPartBackend* GetWorldMapPartBackend();
void SetWorldMapPartBackend(WorldMapPartBackend* backend);

// The texture packs a loaded model's resource lists, held through the model texture
// residency (one capsule per listed texture: "tpfbnd:/" name ".tpf", or
// "maptpf:/work/mAA/" name ".tpf" while the debug byte is set).
class MapTextureSet {
 public:
  MapTextureSet() {}
  MapTextureSet(const MapTextureSet&) = delete;
  MapTextureSet& operator=(const MapTextureSet&) = delete;
  ~MapTextureSet() { Release(); }
  void SetArea(tl_uint8 areaNo, tl_uint8 debug) {
    record_.area = areaNo;
    record_.mapFlag = debug != 0;
  }
  // Releases what the set held, then opens the pack of every texture the model resource
  // lists.
  void Load(const void* model) { RequestModelTextures(model, &record_); }
  // True when nothing was opened or every pack has loaded (the capsules stay held).
  bool IsLoaded() { return AreModelTexturesLoaded(&record_); }
  // Lets go of the pack filed under every listed texture's path.
  void Release() { ReleaseModelTextures(&record_); }
  const PartTextureRecord& GetRecord() const { return record_; }

 private:
  PartTextureRecord record_;
};

class MapIns;

// The model loader of a map part (states 0..7).
struct MapModelLoader {
  enum : tl_int8 {
    kIdle = 0,
    kRequestFile = 1,
    kWaitFile = 2,
    kWaitTextures = 3,
    kRelease = 4,
    kCreate = 5,
    kReady = 6,
    kDestroy = 7,
  };
  static constexpr tl_int8 kNoRequest = -1;  // 255 as a byte
  MapIns* owner = nullptr;
  tl_int8 state = kIdle;
  tl_int8 requested = kNoRequest;
  tl_uint8 flags = 0;  // bit 0 wanted
  tl_float32 time = 0.0f;
  void* file = nullptr;
  MapTextureSet textures;
  tl_uint8 areaNo = 0;
  tl_uint8 debug = 0;
  MapModel* model = nullptr;
  void Request(tl_int8 s) { requested = s; }
  bool IsWanted() const { return (flags & 1) != 0; }
};

// Show bits and debug bits of a map part.
enum : tl_uint8 {
  kMapShowDirty = 0x01,
  kMapShowEvent = 0x02,
  kMapShowCutscene = 0x04,
  kMapShowDebug = 0x08,
  kMapShowNotHidden = 0x10,
  kMapShowAll = 0x1F,
  kMapDbgDmyPoly = 0x01,
  kMapDbgAabb = 0x02,
  kMapDbgAabbOnce = 0x04,
  kMapDbgReload = 0x08,
};

class MapIns {
 public:
  const MsbView* layout = nullptr;
  tl_int16 partIndex = -1;
  tl_int8 areaIndex = -1;
  tl_int8 blockIndex = -1;
  DrawGroupMask drawGroups{};
  MapModelLoader loader;
  tl_uint8 regState = 0;
  tl_uint8 inView = 0;
  tl_uint32 attachedEntity = 0;
  bool attached = false;
  tl_uint8 show = kMapShowAll;
  tl_uint8 debug = 0;
  DbgMenuItemNode* debugNode = nullptr;  // the part's item on its block's page

  MsbEntry GetPart() const;
  const char* GetName() const;
  // The model's file name (the layout's model entry the part names), "" without one.
  const char* GetModelName() const;
  MapModel* GetModel() const { return loader.model; }
  bool IsReady() const { return loader.state == MapModelLoader::kReady; }
};

// The common data of a layout part.
struct MapPartCommon {
  tl_int32 eventEntityId = -1;
  // light, fog, scattering, lens-flare, shadow, depth-of-field, tone-map,
  // tone-correction, lantern and level-of-detail ids
  tl_int32 ids[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // shadow source, shadow destination, shadow only, drawn by the reflection camera,
  // drawn only by it, depth-bias float, point-light effect disabled
  tl_uint8 switches[7] = {0, 0, 0, 0, 0, 0, 0};
};
// False (and `out` untouched) for a missing part or common block.
bool ReadMapPartCommon(const MsbView& layout, tl_int32 partIndex, MapPartCommon* out);
// The model's 4-byte draw flags; the overrides are -1 (data), 0 (off) or 1 (on).
void MakeMapPartDrawFlags(const MapPartCommon& common, tl_int32 forceShadowSrc, tl_int32 forceShadowDst,
                          tl_uint8 (&out)[4]);

// The colour waves of a block: colour A, colour B, four periods and four amplitudes.
struct MapColourWave {
  tl_float32 colourA[3];
  tl_float32 colourB[3];
  tl_float32 period[4];
  tl_float32 amplitude[4];
};

class WorldBlockMap;
class WorldMapManImp;
class DbgMenuItemNode;
struct DbgMenuCbRecord;
typedef WorldAreaFeature<WorldBlockMap> WorldAreaMap;

class WorldBlockMap {
 public:
  WorldBlockMap() {}
  WorldBlockMap(const WorldBlockMap&) = delete;
  WorldBlockMap& operator=(const WorldBlockMap&) = delete;
  virtual ~WorldBlockMap() { Release(); }

  void Init(WorldBlockInfo* block, WorldAreaMap* area) {
    block_ = block;
    area_ = area;
  }
  WorldBlockInfo* GetBlockInfo() const { return block_; }
  WorldAreaMap* GetAreaPart() const { return area_; }
  DrawGroupMask& GetDispGroups() { return dispGroups_; }
  DrawGroupMask& GetBackGroups() { return backGroups_; }
  tl_int32 GetMapPartCount() const { return count_; }
  MapIns* GetMapPart(tl_int32 index) const { return index >= 0 && index < count_ ? &parts_[index] : nullptr; }
  tl_int32 GetPairCount() const { return pairCount_; }
  const EntityIdPair* GetPairs() const { return pairs_; }
  bool HasWave() const { return hasWave_; }
  const MapColourWave& GetWave() const { return wave_; }
  const tl_float32* GetPhases() const { return phase_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The export tool's part choice and file name.
  tl_int32 GetExportSource() const { return exportSrc_; }
  tl_int32 GetExportTarget() const { return exportDst_; }
  const std::string& GetExportName() const { return exportName_; }

 private:
  friend class WorldMapManImp;
  // The debug page (under the manager's node): the two masks, the export tool and one
  // item per part.
  void BuildDebugPage(DbgMenuItemNode* parent);
  void RemoveDebugPage();
  void ResetExportName();
  static tl_int32 DebugTitle(WorldBlockMap* block, DbgMenuCbRecord& record, tl_int32 param);
  static tl_int32 DebugLine(WorldBlockMap* block, DbgMenuCbRecord& record, tl_int32 line);
  // Frees the entity index and the instance array (the instances destroyed first).
  void Release();

  WorldBlockInfo* block_ = nullptr;
  WorldAreaMap* area_ = nullptr;
  DrawGroupMask dispGroups_{};
  DrawGroupMask backGroups_{};
  tl_int32 count_ = 0;
  MapIns* parts_ = nullptr;
  tl_int32 pairCount_ = 0;
  EntityIdPair* pairs_ = nullptr;
  bool hasWave_ = false;
  MapColourWave wave_{};
  tl_float32 phase_[4] = {0, 0, 0, 0};
  tl_int32 exportSrc_ = 0;
  tl_int32 exportDst_ = 0;
  std::string exportName_;
  WorldMapManImp* man_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldMapManImp : public WorldFeatureMan<WorldAreaMap, WorldBlockMap> {
 public:
  explicit WorldMapManImp(WorldInfo* world);
  ~WorldMapManImp() override;

  // The "WORLD MAP MAN" node under the map debug root (nothing without one) with the two
  // shadow override list boxes; the blocks loaded from then on hang their pages there.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  // The singleton of the field: made once (false when memory is short); Destroy clears
  // it.
  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldMapManImp* GetInstance();

  void LoadBlock(tl_int32 blockIndex);
  void UnloadBlock(tl_int32 blockIndex);
  void Update(tl_float32 dt);
  bool UpdateVisibility();
  // w = 0; the zero vector for a block without a wave record (or out of range).
  void GetBlockColour(tl_int32 blockIndex, tl_float32 (&out)[4]) const;

  MapIns* GetMapIns(tl_int32 blockIndex, tl_int32 index);
  MapIns* GetMapInsByHandle(tl_int32 handle);
  tl_int32 FindHandleByEntityId(tl_int32 entityId) const;
  // Appends every handle of the id; the number appended.
  tl_int32 CollectHandlesByEntityId(tl_int32 entityId, std::vector<tl_int32>& out) const;

  void SetShownByEvent(tl_int32 entityId, bool shown);
  static void SetShownByCutscene(MapIns& ins, bool shown) { SetShowBit(ins, kMapShowCutscene, shown); }
  static void SetShownForDebug(MapIns& ins, bool shown) { SetShowBit(ins, kMapShowDebug, shown); }
  static void SetNotHidden(MapIns& ins, bool shown) { SetShowBit(ins, kMapShowNotHidden, shown); }
  // Kind 1 puts the part in view, kind 2 out of it.
  static void SetInView(MapIns& ins, tl_int32 kind);

  // "map:/<map name>/<model>.flver", with "A<area>" after a model name under 8 characters.
  static std::string ModelFilePath(const MapIns& ins);

  // The draw-setting overrides (-1 data, 0 off, 1 on).
  void SetForceShadowSrc(tl_int32 mode) { forceShadowSrc_ = mode; }
  void SetForceShadowDst(tl_int32 mode) { forceShadowDst_ = mode; }

  // ---- reload
  void RequestModelReload(const std::string& modelName);
  void RequestTextureReload(const std::string& textureName);
  // The development tools' request record: "ModelName" and "TextureName" (empty when absent).
  bool HandleReloadRequest(const std::string& modelName, const std::string& textureName);
  bool CheckReloadReady(tl_float32 dt);
  void FinishReload();
  const std::vector<std::string>& GetPendingReloads() const { return reload_; }
  tl_float32 GetReloadCountdown() const { return countdown_; }

  // ---- export of a part's layout settings for the map editor
  // The export text: the target's name, the source part's draw and display groups and
  // common settings.
  static std::string BuildExportText(const MsbView& layout, tl_int32 srcPart, const char* dstName);
  // "cap_mapstudio:/<name>.txt" with only letters, digits, "_" and non-ASCII text of the
  // name kept (no separator, drive or "..": the file stays in the folder); "" for a name
  // that keeps nothing.
  static std::string ExportPath(const std::string& fileName);
  // The export tool's file names, dated (year within the century, month, day, hours,
  // minutes, seconds): "<map>_≪<dst>≫←≪<src>≫_YYMMDD_hhmmss" and, for one part,
  // "<map>_<part>_YYMMDD_hhmmss". Of the map and part names only letters, digits and
  // "_" are kept.
  struct ExportTime {
    tl_int32 year, month, day, hour, minute, second;
  };
  // The calendar time the export tool stamps its file names with: local time unless a
  // test sets its own clock (null restores local time).
  static void SetExportClock(void (*clock)(ExportTime* out));
  static ExportTime Now();
  static std::string ExportFileName(const char* mapName, const char* dstName, const char* srcName,
                                    const ExportTime& t);
  static std::string PartExportFileName(const char* mapName, const char* partName, const ExportTime& t);
  // Writes the export; false (and nothing written) without a file name or part.
  bool WriteExport(tl_int32 blockIndex, tl_int32 srcPart, tl_int32 dstPart, const std::string& fileName);

 private:
  static void SetShowBit(MapIns& ins, tl_uint8 bit, bool on);
  void StepLoader(MapIns& ins, tl_float32 dt);
  void StepRegistration(MapIns& ins, WorldBlockMap& block);
  void StepVisibility(MapIns& ins, tl_float32 dt, bool hide);
  void CreateModel(MapIns& ins);
  void DestroyIns(MapIns& ins, WorldBlockMap& block);

  std::vector<std::string> reload_;
  tl_float32 countdown_ = 0.0f;
  tl_int32 forceShadowSrc_ = -1;
  tl_int32 forceShadowDst_ = -1;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
