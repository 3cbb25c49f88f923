// The world's navigation data: one WorldBlockNvm per block of the world information and
// one WorldAreaNvm per area, all held by the world navigation mesh manager in fixed
// arrays for the life of the field. A block's navigation is one mesh part graph per
// navigation-mesh part of its map layout, the part connections of its MCP file and the
// gate graph of its MCG file; four build stages, one a frame, turn the loaded files into
// these graphs. When a block has built, the manager joins its parts to those of the other
// loaded blocks through run-time gates and edges; when it unloads they are removed.
//
// Block states: 5 unloaded (initial), 0 load requested (waiting for the area), 1 files
// requested or handed over (building until built), 2 loaded again after a cancelled
// unload, 3 unload requested, 4 unloaded (5 next update). Area states: 0 requested,
// 1 loading, 2 loaded, 3 unloading, 4 unloaded, 5 idle (initial).
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Source/Navi/NaviWorld.h"
#include "Source/Navi/NvmPartFinder.h"
#include "Source/Navi/WorldNvmSource.h"

namespace NS_ZARN {

class GateConnection;
class MeshPositionTracker;
class PartsConnection;
class WorldAreaNvm;
class DbgMenuItemNode;
class WorldNvmManImpl;
struct PartGateNode;
struct PartsConnectionNode;

struct NVM_PARTS_LOAD_INFO {
  bool hasPart = false;  // the layout part and its model exist
  NvmLayoutPart part;
  NvmResCap* resource = nullptr;
  NaviMeshParts* mesh = nullptr;
  tl_int32 partIndex = -1;
  tl_uint8 highlight = 0;
};

class WorldBlockNvm : public NaviBlockRecord {
 public:
  enum State : tl_int32 { kLoadRequested = 0, kLoading = 1, kActive = 2, kReleasing = 3, kReleased = 4, kIdle = 5 };
  enum Stage : tl_int32 { kStageGates = 0, kStageParts = 1, kStageMeshes = 2, kStageJoin = 3, kStageDone = 4 };
  static constexpr tl_int32 kWaitLimit = 255;

  WorldBlockNvm() = default;
  WorldBlockNvm(const WorldBlockNvm&) = delete;
  WorldBlockNvm& operator=(const WorldBlockNvm&) = delete;

  void Init(WorldNvmManImpl* man, NvmWorldSource* source, tl_int32 blockIndex, WorldAreaNvm* area);
  // Hands loaded files over (the preparation task): 3 -> 2, 4 sets the load request,
  // 5 starts the load; null layout means the block information's.
  void Attach(FileCap* mcg, FileCap* mcp, FileCap* nvmbnd, const MsbView* layout);
  void RequestUnload();
  void Update();
  void UpdateBuild();
  void Unload();
  void Destroy();

  // NaviBlockRecord
  tl_int32 GetBlockIndex() const override { return index_; }
  tl_int32 GetMeshPartCount() const override { return static_cast<tl_int32>(parts_.size()); }
  NaviMeshParts* GetMeshPart(tl_int32 index) const override;
  PartsConnection* GetPartsConnection() const override { return connection_; }
  GateConnection* GetGateConnection() const override { return gates_; }

  // The mesh of a part of the gate graph's edge between gates a and b, or null.
  NaviMeshParts* GetMeshBetweenGates(tl_int32 a, tl_int32 b) const;
  // The part-connection node of a mesh of this block, or null.
  PartsConnectionNode* GetPartNodeOf(const NaviMeshParts* mesh) const;
  // The nearest part mesh around a gate (the edges' parts of this block, the gate's MCP
  // part last, winning only when strictly nearer).
  NaviMeshParts* GetNearestMeshAtGate(tl_int32 gate, const Vec4& p, tl_float32 radius, tl_float32 height) const;
  // Every unconnected part gate node of the block's meshes.
  void GatherUnconnectedGateNodes(std::vector<PartGateNode*>& out);

  tl_int32 GetState() const { return state_; }
  void SetState(tl_int32 s) { state_ = s; }
  tl_int32 GetBuildStage() const { return buildStage_; }
  bool IsBuilt() const { return built_ != 0; }
  bool IsSinglePartMap() const { return singlePart_ != 0; }
  tl_uint32 GetMapId() const { return mapId_; }
  tl_int32 GetWaitCounter() const { return waitCounter_; }
  const NVM_PARTS_LOAD_INFO* GetPartInfo(tl_int32 i) const;
  const std::u16string& GetPathPrefix() const { return prefix_; }
  FileCap* GetMcgFile() const { return mcg_; }
  FileCap* GetMcpFile() const { return mcp_; }
  FileCap* GetNvmbndFile() const { return nvmbnd_; }
  WorldAreaNvm* GetArea() const { return area_; }
  tl_uint8 updatedThisFrame = 0;
  // The mesh file name of a part's model path: its base name, with "A%02d" (area
  // number) appended when shorter than 8 characters.
  static std::u16string MeshNameOf(const std::string& modelPath, tl_int32 areaNumber);

 private:
  bool BuildPartTable(const MsbView* layout);
  bool FilesLoaded() const;
  void ReleaseFiles();
  bool BuildGates();
  bool BuildParts();
  bool LoadMeshes();
  void Join();
  bool LoadMesh(NVM_PARTS_LOAD_INFO& info, tl_int32 areaNumber);

  WorldNvmManImpl* man_ = nullptr;
  NvmWorldSource* source_ = nullptr;
  tl_int32 index_ = -1;
  WorldAreaNvm* area_ = nullptr;
  tl_uint32 mapId_ = 0;
  std::vector<NVM_PARTS_LOAD_INFO> parts_;
  tl_int32 state_ = kIdle;
  tl_int32 buildStage_ = kStageDone;
  tl_uint8 loadRequest_ = 0;
  tl_uint8 unloadRequest_ = 0;
  FileCap* mcg_ = nullptr;
  GateConnection* gates_ = nullptr;
  FileCap* mcp_ = nullptr;
  PartsConnection* connection_ = nullptr;
  tl_uint8 built_ = 0;
  FileCap* nvmbnd_ = nullptr;
  std::u16string prefix_;
  const MsbView* layout_ = nullptr;
  tl_uint8 singlePart_ = 0;
  tl_int32 waitCounter_ = 0;
};

class WorldAreaNvm {
 public:
  enum State : tl_int32 { kRequested = 0, kLoading = 1, kLoaded = 2, kUnloading = 3, kUnloaded = 4, kIdle = 5 };
  virtual ~WorldAreaNvm() { DeleteDebugNode(); }
  void Init(tl_int32 areaIndex, tl_int32 areaNumber, tl_int32 blockCount, WorldBlockNvm* firstBlock);
  // The area's debug node "World Area Nvm[AreaNo:%d]" under the parent (nothing without
  // one or when it has its node), and its removal (also by the destructor).
  void BuildDebugNode(DbgMenuItemNode* parent);
  void DeleteDebugNode();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  void RequestLoad();
  void RequestUnload();
  void Update();
  tl_int32 GetState() const { return state_; }
  tl_int32 GetAreaNumber() const { return areaNumber_; }
  tl_int32 GetBlockCount() const { return blockCount_; }

 private:
  tl_int32 areaIndex_ = -1;
  tl_int32 areaNumber_ = 0;
  tl_int32 blockCount_ = 0;
  WorldBlockNvm* firstBlock_ = nullptr;
  tl_int32 state_ = kIdle;
  tl_uint8 loadRequest_ = 0;
  tl_uint8 unloadRequest_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldNvmManImpl : public NaviWorld {
 public:
  static constexpr tl_int32 kMaxAreas = 9;
  static constexpr tl_int32 kMaxBlocks = 27;

  // Installs itself as the navigation's world while it lives.
  explicit WorldNvmManImpl(NvmWorldSource* source);
  ~WorldNvmManImpl() override;
  WorldNvmManImpl(const WorldNvmManImpl&) = delete;
  WorldNvmManImpl& operator=(const WorldNvmManImpl&) = delete;

  static WorldNvmManImpl* GetInstance();

  void Update();
  void RequestAreaLoad(tl_int32 area);
  void RequestAreaUnload(tl_int32 area);
  void RequestBlockUnload(tl_int32 block);
  // A block in state 1 whose build stage is 4 goes to 2.
  void ActivateBlock(tl_int32 block);

  tl_int32 FindBlockIndexByPosition(const Vec4& p) const;
  // The entity ids of the node banks holding the triangles found at the position (one
  // within half a metre on each mesh part of the block of that map id), appended when not
  // listed yet; false when no bank holds them.
  bool FindNodesAtPosition(tl_uint32 mapId, const Vec4& position, std::vector<tl_int32>* ids) const;
  // Mode 0 sets, 1 clears, 2 toggles the mask on every node bank of the entity id.
  bool SetNodeFlagsByEntityId(tl_uint32 mapId, tl_int32 entityId, tl_uint32 mask, tl_int32 mode);
  // An obstacle at the position with the extents (x, y, z) went away.
  void RemoveObstacle(const Vec4& position, tl_uint32 mapId, const Vec4& extents);
  void CollectReachableParts(PartsConnectionNode* start, std::map<PartsConnectionNode*, tl_float32>& partCosts,
                             tl_float32 budget, const Vec4& position, const MeshPositionTracker* tracker);
  void CollectPartsInRadius(std::vector<PartsConnectionNode*>& out, const Vec4& p, tl_float32 radius) const;
  bool CollectNodeBankCentres(tl_uint32 mapId, std::vector<NodeBankCentre>& out) const;
  bool IsBlockActive(tl_int32 block) const;
  // Whether the mesh is a part mesh of one of the blocks now (pointers kept elsewhere are
  // checked with it before use).
  bool HoldsMesh(const void* mesh) const;
  // Counts every build completed and every unload: views built over the blocks refresh
  // when it changes.
  tl_uint32 GetGeneration() const { return generation_; }
  void Touch() { ++generation_; }

  // Called by the block build and unload.
  void JoinBlockParts(const std::vector<PartGateNode*>& nodes, WorldBlockNvm* block);
  void RemoveBlockConnections(WorldBlockNvm* block);

  // NaviWorld
  tl_int32 GetBlockCount() const override { return blockCount_; }
  NaviBlockRecord* GetBlock(tl_int32 index) const override { return GetBlockNvm(index); }
  tl_int32 FindBlockAt(const Vec4& p) const override { return FindBlockIndexByPosition(p); }
  bool FirstBlockHasNoGates() const override;

  WorldBlockNvm* GetBlockNvm(tl_int32 index) const;
  WorldAreaNvm* GetAreaNvm(tl_int32 index) const;
  tl_int32 GetAreaCount() const { return areaCount_; }
  NvmWorldSource* GetSource() const { return source_; }
  tl_int32 GetLastBlock() const { return lastBlock_; }
  void SetLastBlock(tl_int32 b) { lastBlock_ = b; }
  // The debug switch "動的接続処理を無視する : %s": no joining and no separating.
  bool ignoreJoin = false;
  // The probe byte the nearest-triangle queries of the agent paths copy.
  tl_uint8 probeSwitch = 0;

 private:
  NvmWorldSource* source_;
  tl_int32 areaCount_ = 0;
  tl_int32 blockCount_ = 0;
  WorldAreaNvm areas_[kMaxAreas];
  WorldBlockNvm blocks_[kMaxBlocks];
  tl_int32 lastBlock_ = -1;
  tl_uint32 generation_ = 0;
};

}  // namespace NS_ZARN
