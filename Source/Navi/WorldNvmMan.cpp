/*
 * Drives each navigation block from load request to unload, and joins the built blocks into one
 * network. The manager's update runs the areas, and an area advances its own state and then that
 * of its blocks, so a block outside the areas' ranges is not advanced here. A block's layout gives
 * its part table, its three files become gates, part connections and meshes, and the last stage
 * asks the manager to link its open mesh borders to other blocks. Building and activation are
 * separate: a finished block stays in the loading state until ActivateBlock moves it on. Unloading
 * calls back into the manager and reaches into other blocks' graphs, so it must run while the
 * manager and all its blocks still exist.
 */
#include "Source/Navi/WorldNvmMan.h"

#include "Source/DbgMenu/DbgMenuItem.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/PartGateNode.h"
#include "Source/Navi/PartsConnection.h"

namespace NS_ZARN {

namespace {

// The manager constructed last. The destructor clears it only when it still points at the manager
// being destroyed, so a newer one stays installed.
WorldNvmManImpl* g_instance = nullptr;

// "map:/<name>/<name>.<ext>"
std::u16string BlockFilePath(const std::u16string& name, const char16_t* ext) {
  return u"map:/" + name + u"/" + name + u"." + ext;
}

// Takes the pointer by reference so that the owner's member becomes null with the deletion; a null
// graph is accepted.
void DeleteGates(GateConnection*& g) {
  delete g;
  g = nullptr;
}

}  // namespace

// ---- WorldBlockNvm

void WorldBlockNvm::Init(WorldNvmManImpl* man, NvmWorldSource* source, tl_int32 blockIndex, WorldAreaNvm* area) {
  man_ = man;
  source_ = source;
  index_ = blockIndex;
  area_ = area;
  mapId_ = 0;
  parts_.clear();
  state_ = kIdle;
  buildStage_ = kStageDone;
  updatedThisFrame = 0;
  loadRequest_ = unloadRequest_ = 0;
  // These pointers are dropped without a release or delete, so Init belongs on a block that holds
  // nothing: a new one, or one that has gone through Unload.
  mcg_ = mcp_ = nvmbnd_ = nullptr;
  gates_ = nullptr;
  connection_ = nullptr;
  built_ = 0;
  prefix_.clear();
  layout_ = nullptr;
  singlePart_ = 0;
  waitCounter_ = 0;
}

// Null has three causes: an index out of range, a layout entry without a part, or a mesh not built
// yet. Loops over GetMeshPartCount must therefore test every result.
NaviMeshParts* WorldBlockNvm::GetMeshPart(tl_int32 index) const {
  if (index < 0 || index >= GetMeshPartCount()) return nullptr;
  const NVM_PARTS_LOAD_INFO& info = parts_[static_cast<std::size_t>(index)];
  return info.hasPart ? info.mesh : nullptr;
}

const NVM_PARTS_LOAD_INFO* WorldBlockNvm::GetPartInfo(tl_int32 i) const {
  return i >= 0 && i < GetMeshPartCount() ? &parts_[static_cast<std::size_t>(i)] : nullptr;
}

// Example with area 10: "x/m1234.abc" gives the base "m1234", 5 characters, and so "m1234A10". A
// base of 8 or more characters is kept as it is. The first dot after the last separator ends the
// base, so "a.b.c" gives "a" before the suffix.
std::u16string WorldBlockNvm::MeshNameOf(const std::string& modelPath, tl_int32 areaNumber) {
  std::size_t start = modelPath.find_last_of("\\/");
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t end = modelPath.find('.', start);
  if (end == std::string::npos) end = modelPath.size();
  std::u16string name;
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into 0xFFxx
  // characters.
  for (std::size_t i = start; i < end; ++i) name.push_back(static_cast<char16_t>(static_cast<unsigned char>(modelPath[i])));
  if (name.size() < 8) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "A%02d", areaNumber);
    for (const char* c = suffix; *c; ++c) name.push_back(static_cast<char16_t>(*c));
  }
  return name;
}

// Requires all three handles and all three loads. Both the build stages and the shortcuts past the
// area wait depend on it.
bool WorldBlockNvm::FilesLoaded() const {
  return mcg_ && mcp_ && nvmbnd_ && source_->IsFileLoaded(mcg_) && source_->IsFileLoaded(mcp_) &&
         source_->IsFileLoaded(nvmbnd_);
}

void WorldBlockNvm::ReleaseFiles() {
  // Walks the members' addresses, so each handle is cleared as it is released and a second call
  // finds nothing to release.
  for (FileCap** f : {&mcg_, &mcp_, &nvmbnd_}) {
    if (*f) source_->ReleaseFile(*f);
    *f = nullptr;
  }
}

bool WorldBlockNvm::BuildPartTable(const MsbView* layout) {
  if (!layout || !source_) return false;
  const tl_int32 count = source_->GetNavPartCount(layout);
  if (count <= 0) return false;
  // Clearing the table deletes no mesh and releases no resource, so those must already be gone, as
  // they are after Unload.
  parts_.clear();
  parts_.resize(static_cast<std::size_t>(count));
  for (tl_int32 i = 0; i < count; ++i) {
    NVM_PARTS_LOAD_INFO& info = parts_[static_cast<std::size_t>(i)];
    // An entry whose part is not found stays in the table with hasPart false. Removing it would
    // shift later entries, and table index, layout part index and part-connection index have to
    // agree.
    if (source_->GetNavPart(layout, i, &info.part)) {
      info.hasPart = true;
      info.partIndex = i;
    }
  }
  layout_ = layout;
  mapId_ = source_->GetLayoutMapId(layout);
  prefix_ = u"navimesh:/" + source_->GetLayoutMapName(layout) + u"/";
  // Rearms the build. With the stage left at kStageDone, UpdateBuild would take its default branch
  // and fail the block as soon as the files are loaded.
  buildStage_ = kStageGates;
  return true;
}

void WorldBlockNvm::Attach(FileCap* mcg, FileCap* mcp, FileCap* nvmbnd, const MsbView* layout) {
  switch (state_) {
    // Cancels an unload that has been requested but not carried out: the next Update does the
    // freeing, so graphs and files are still there. The files passed in are not taken in this
    // case, nor in the next one.
    case kReleasing:
      state_ = kActive;
      return;
    case kReleased:
      loadRequest_ = 1;
      return;
    case kIdle:
      break;
    default:
      return;
  }
  state_ = kLoadRequested;
  loadRequest_ = 0;
  ReleaseFiles();
  mcg_ = mcg;
  mcp_ = mcp;
  nvmbnd_ = nvmbnd;
  for (FileCap* f : {mcg_, mcp_, nvmbnd_}) {
    // The block takes its own reference, matched by the release in ReleaseFiles; the caller's
    // reference is left alone.
    if (f) source_->AddFileRef(f);
  }
  // On either early return the block stays in kLoadRequested, and Update carries on: it waits for
  // the area, drops these handles and requests the files by name.
  if (!FilesLoaded()) return;
  const MsbView* data = layout ? layout : source_->GetBlockLayout(index_);
  if (!data) return;
  if (BuildPartTable(data)) state_ = kLoading;
}

void WorldBlockNvm::RequestUnload() {
  switch (state_) {
    case kLoadRequested:
      state_ = kIdle;
      ReleaseFiles();
      break;
    // A loading block only notes the request; its next Update turns the note into kReleasing.
    // Nothing is freed inside this method except the file handles of a block that was still
    // waiting.
    case kLoading:
      unloadRequest_ = 1;
      break;
    case kActive:
      if (!unloadRequest_) state_ = kReleasing;
      break;
    default:
      break;
  }
}

// Makes at most one state change a call, so an unload is spread over updates: from kReleasing the
// first call frees everything and sets kReleased, the second sets kIdle, and the third can honour
// a load request noted meanwhile.
void WorldBlockNvm::Update() {
  switch (state_) {
    case kLoadRequested: {
      if (!area_ || area_->GetState() != WorldAreaNvm::kLoaded) {
        // The counter rises before the test, so the block gives up on the 255th waiting update. A
        // block without an area counts as waiting too.
        if (++waitCounter_ >= kWaitLimit) {
          TLTrace("WorldBlockNvm: block %d gave up waiting for its area\n", index_);
          waitCounter_ = 0;
          ReleaseFiles();
          state_ = kIdle;
        }
        break;
      }
      waitCounter_ = 0;
      // A layout that is null or has no navigation parts fails here, and the block returns to idle
      // without requesting files.
      if (!BuildPartTable(source_->GetBlockLayout(index_))) {
        Unload();
        state_ = kIdle;
        break;
      }
      const std::u16string name = source_->GetLayoutMapName(layout_);
      ReleaseFiles();
      mcg_ = source_->RequestFile(NvmWorldSource::kMcg, BlockFilePath(name, u"mcg"));
      mcp_ = source_->RequestFile(NvmWorldSource::kMcp, BlockFilePath(name, u"mcp"));
      nvmbnd_ = source_->RequestFile(NvmWorldSource::kNvmbnd, BlockFilePath(name, u"nvmbnd"));
      built_ = 0;
      state_ = kLoading;
      break;
    }
    case kLoading:
      if (unloadRequest_) {
        unloadRequest_ = 0;
        state_ = kReleasing;
      }
      break;
    case kActive:
      // Reached when a block was activated while an unload request was still pending. The flag has
      // to be cleared before the call, because RequestUnload ignores an active block whose flag is
      // set.
      if (unloadRequest_) {
        unloadRequest_ = 0;
        RequestUnload();
      }
      break;
    case kReleasing:
      Unload();
      state_ = kReleased;
      break;
    case kReleased:
      state_ = kIdle;
      break;
    case kIdle:
      if (loadRequest_) {
        loadRequest_ = 0;
        state_ = kLoadRequested;
        const MsbView* layout = layout_ ? layout_ : source_->GetBlockLayout(index_);
        if (FilesLoaded() && layout && BuildPartTable(layout)) state_ = kLoading;
      }
      break;
    default:
      break;
  }
}

// Does one stage a call and does not look at the block's state: loaded files and an unfinished
// build are the conditions. A stage method moves buildStage_ on itself when it succeeds, so a
// failed stage is not passed.
void WorldBlockNvm::UpdateBuild() {
  if (built_ || !FilesLoaded()) return;
  bool ok = true;
  switch (buildStage_) {
    case kStageGates:
      ok = BuildGates();
      break;
    case kStageParts:
      ok = BuildParts();
      break;
    case kStageMeshes:
      ok = LoadMeshes();
      break;
    case kStageJoin:
      Join();
      // Join cannot fail, so the build counts as complete here. The generation changes so that
      // views over the blocks pick up the new graphs.
      built_ = 1;
      if (man_) man_->Touch();
      return;
    default:
      ok = false;
      break;
  }
  if (!ok) {
    // Traced before Unload, which overwrites buildStage_. Unload also drops the files, so no
    // further stage runs; the next Update finds nothing left to free and takes the block on to
    // kReleased.
    TLTrace("WorldBlockNvm: block %d failed its build stage %d and unloads\n", index_, buildStage_);
    Unload();
    state_ = kReleasing;
  }
}

bool WorldBlockNvm::BuildGates() {
  const tl_uint8* bytes = nullptr;
  tl_uint32 size = 0;
  if (!source_->GetFileData(mcg_, NvmWorldSource::kMcg, &bytes, &size) || !bytes) return false;
  DeleteGates(gates_);
  gates_ = new (std::nothrow) GateConnection(this);
  if (!gates_ || !gates_->Build(bytes, size)) {
    DeleteGates(gates_);
    return false;
  }
  // A gate file with 0 gates marks the map as a single part, which FirstBlockHasNoGates reports
  // for block 0. The flag is 0 before this stage and again after Unload.
  singlePart_ = gates_->GetGateCount() == 0 ? 1 : 0;
  buildStage_ = kStageParts;
  return true;
}

bool WorldBlockNvm::BuildParts() {
  const tl_uint8* bytes = nullptr;
  tl_uint32 size = 0;
  if (!source_->GetFileData(mcp_, NvmWorldSource::kMcp, &bytes, &size) || !bytes) return false;
  delete connection_;
  connection_ = new (std::nothrow) PartsConnection(this);
  if (!connection_ || !connection_->Build(bytes, size)) {
    delete connection_;
    connection_ = nullptr;
    return false;
  }
  buildStage_ = kStageMeshes;
  return true;
}

bool WorldBlockNvm::LoadMesh(NVM_PARTS_LOAD_INFO& info, tl_int32 areaNumber) {
  const std::u16string name = MeshNameOf(info.part.modelPath, areaNumber);
  // Stored in the entry before any check, so that Unload releases the resource even when the data
  // is missing, its version is not 1 or the mesh setup fails.
  info.resource = source_->AcquireNvm(name);
  tl_uint32 size = 0, version = 0;
  tl_uint8* bytes = info.resource ? source_->GetNvmData(info.resource, &size, &version) : nullptr;
  if (!bytes || version != 1) {
    TLTrace("WorldBlockNvm: block %d has no usable navigation mesh for part %d\n", index_, info.partIndex);
    return false;
  }
  return info.mesh->Setup(&info.part.placement, bytes, size, name);
}

bool WorldBlockNvm::LoadMeshes() {
  bool all = true;
  // The top byte of the map id is the area number: 0x0A010000 gives 10, which MeshNameOf turns
  // into "A10" for short names.
  const tl_int32 areaNumber = static_cast<tl_int32>(mapId_ >> 24);
  for (NVM_PARTS_LOAD_INFO& info : parts_) {
    if (!info.hasPart) continue;
    info.mesh = new (std::nothrow) NaviMeshParts(this);
    if (!info.mesh) return false;
    if (!LoadMesh(info, areaNumber)) {
      delete info.mesh;
      info.mesh = nullptr;
      // A bad part does not stop the loop, so one attempt traces the unusable meshes of the whole
      // block. The stage still fails afterwards, and Unload frees the meshes that did load.
      all = false;
      continue;
    }
    PathFinding::IGraphStructure::AddUse(info.mesh);
    info.mesh->SetBlockId(static_cast<tl_int32>(mapId_));
    info.mesh->SetPartIndex(info.partIndex);
  }
  // Part nodes are looked up by a mesh's part index, as in GetPartNodeOf, so the connection file
  // must have exactly one node per table entry. A block with 12 parts and 11 nodes fails.
  if (!all || !connection_ || connection_->GetNodeCount() != GetMeshPartCount()) return false;
  // Each part node carries its layout part's 16-byte value.
  for (tl_int32 i = 0; i < connection_->GetNodeCount(); ++i) {
    PartsConnectionNode* node = connection_->GetNode(i);
    // Goes through the node's own partIndex rather than i; a null node becomes -1, for which
    // GetPartInfo returns null.
    const NVM_PARTS_LOAD_INFO* info = GetPartInfo(node ? static_cast<tl_int32>(node->partIndex) : -1);
    if (node && info) std::copy(info->part.layoutValue, info->part.layoutValue + 16, node->layoutValue);
  }
  buildStage_ = kStageJoin;
  return true;
}

void WorldBlockNvm::GatherUnconnectedGateNodes(std::vector<PartGateNode*>& out) {
  for (NVM_PARTS_LOAD_INFO& info : parts_) {
    if (info.mesh) GatherUnconnectedPartGateNodes(info.mesh->GetGateNodes(), out);
  }
}

void WorldBlockNvm::Join() {
  // The file's own gates are registered with their parts first, then the block is joined to
  // others. With no open border nodes, or no manager, the block simply stands alone.
  if (gates_) gates_->RegisterGatesWithParts();
  std::vector<PartGateNode*> nodes;
  GatherUnconnectedGateNodes(nodes);
  if (!nodes.empty() && man_) man_->JoinBlockParts(nodes, this);
  buildStage_ = kStageDone;
}

// Frees what the block holds but leaves state_ to the caller. It may be called again on an empty
// block: the generation then stays as it is, because the table is empty.
void WorldBlockNvm::Unload() {
  if (man_ && !parts_.empty()) man_->Touch();
  // Must come before the gate graph is deleted: the manager walks the graphs of all blocks, this
  // one included, to take out the run-time gates and edges that name it.
  if (gates_ && man_) man_->RemoveBlockConnections(this);
  for (NVM_PARTS_LOAD_INFO& info : parts_) {
    // Border nodes link to nodes of other meshes, also in other blocks, so every mesh is unlinked
    // before the first one is deleted; otherwise a surviving node could point into freed memory.
    if (info.mesh) UnlinkAllPartGateNodes(info.mesh);
  }
  ReleaseFiles();
  DeleteGates(gates_);
  delete connection_;
  connection_ = nullptr;
  built_ = 0;
  buildStage_ = kStageDone;
  for (NVM_PARTS_LOAD_INFO& info : parts_) {
    // The mesh goes before the resource whose bytes it was set up from.
    delete info.mesh;
    info.mesh = nullptr;
    if (info.resource) source_->ReleaseNvm(info.resource);
    info.resource = nullptr;
  }
  parts_.clear();
  layout_ = nullptr;
  singlePart_ = 0;
}

void WorldBlockNvm::Destroy() {
  Unload();
  prefix_.clear();
}

PartsConnectionNode* WorldBlockNvm::GetPartNodeOf(const NaviMeshParts* mesh) const {
  if (!connection_ || !mesh) return nullptr;
  // The part index serves directly as the node index, which the count check in LoadMeshes makes
  // valid for a built block.
  return connection_->GetNode(mesh->GetPartIndex());
}

NaviMeshParts* WorldBlockNvm::GetMeshBetweenGates(tl_int32 a, tl_int32 b) const {
  const GateEdge* e = gates_ ? GateConnection::FindEdge(gates_->GetGate(a), gates_->GetGate(b)) : nullptr;
  return e ? gates_->GetEdgeMeshPart(e) : nullptr;
}

NaviMeshParts* WorldBlockNvm::GetNearestMeshAtGate(tl_int32 gate, const Vec4& p, tl_float32 radius,
                                                   tl_float32 height) const {
  const GateNode* g = gates_ ? gates_->GetGate(gate) : nullptr;
  if (!g) return nullptr;
  NaviMeshParts* best = nullptr;
  tl_float32 bestD = 3.4028235e38f;
  MeshNodeQuery q;
  q.position = p;
  q.radius = radius;
  q.height = height;
  // Queries one mesh and keeps it when it beats the best so far; a tie leaves the earlier one. The
  // non-strict form also accepts the first mesh found whatever its distance.
  auto consider = [&](NaviMeshParts* mesh, bool strict) {
    if (!mesh) return;
    tl_float32 d = 3.4028235e38f;
    if (NaviFindNearestNode(q, mesh, &d, nullptr) < 0) return;
    if (strict ? d < bestD : (!best || d < bestD)) {
      best = mesh;
      bestD = d;
    }
  };
  for (const GateEdge* e : g->edges) {
    // An edge's meshPart indexes the table of the edge's own block, so run-time edges through
    // another block are skipped rather than looked up in the wrong table.
    if (e && e->blockIndex == index_) consider(GetMeshPart(e->meshPart), false);
  }
  const tl_int32 entry = gates_->GetMcpEntry(g);
  if (entry >= 0 && connection_) {
    const PartsConnectionNode* node = connection_->GetNode(entry);
    if (node) consider(GetMeshPart(static_cast<tl_int32>(node->partIndex)), true);
  }
  return best;
}

// ---- WorldAreaNvm

void WorldAreaNvm::Init(tl_int32 areaIndex, tl_int32 areaNumber, tl_int32 blockCount, WorldBlockNvm* firstBlock) {
  // firstBlock points into the manager's array, and the area's blocks are the blockCount entries
  // from there on. The area does not own them.
  areaIndex_ = areaIndex;
  areaNumber_ = areaNumber;
  blockCount_ = blockCount;
  firstBlock_ = firstBlock;
  state_ = kIdle;
  loadRequest_ = unloadRequest_ = 0;
}

void WorldAreaNvm::BuildDebugNode(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddDbgMenuLabelNodeF(parent, u"World Area Nvm[AreaNo:%d]", areaNumber_);
}

void WorldAreaNvm::DeleteDebugNode() {
  if (debugNode_) DbgMenuRemoveOwned(debugNode_);
  debugNode_ = nullptr;
}

// An area has no files of its own, so an idle one is loaded at once, and that is what lets its
// waiting blocks proceed. During an unload the request cancels it; in kUnloaded it is kept for the
// next idle update.
void WorldAreaNvm::RequestLoad() {
  switch (state_) {
    case kUnloading:
      state_ = kLoaded;
      break;
    case kUnloaded:
      loadRequest_ = 1;
      break;
    case kIdle:
      state_ = kLoaded;
      loadRequest_ = 0;
      break;
    default:
      break;
  }
}

// Changes the area's state only. The blocks are not asked to unload, so each needs its own
// RequestBlockUnload before the area can leave kUnloading.
void WorldAreaNvm::RequestUnload() {
  switch (state_) {
    case kRequested:
      state_ = kIdle;
      break;
    case kLoading:
      unloadRequest_ = 1;
      break;
    case kLoaded:
      if (!unloadRequest_) state_ = kUnloading;
      break;
    default:
      break;
  }
}

void WorldAreaNvm::Update() {
  switch (state_) {
    case kRequested:
      state_ = kLoading;
      break;
    case kLoaded:
      if (unloadRequest_) {
        unloadRequest_ = 0;
        RequestUnload();
      }
      break;
    case kUnloading: {
      bool all = true;
      // Sees the block states left by the previous round, since the blocks are updated further
      // down. One block still in kReleased holds the area back for another update; an area without
      // blocks passes at once.
      for (tl_int32 i = 0; i < blockCount_ && firstBlock_; ++i) all = all && firstBlock_[i].GetState() == WorldBlockNvm::kIdle;
      if (all) state_ = kUnloaded;
      break;
    }
    case kUnloaded:
      state_ = kIdle;
      break;
    case kIdle:
      if (loadRequest_) {
        loadRequest_ = 0;
        RequestLoad();
      }
      break;
    default:
      break;
  }
  // kLoading never outlasts this method: a requested area goes 0, 1, 2 within one call, so its
  // blocks below already see it as loaded.
  if (state_ == kLoading) state_ = kLoaded;
  for (tl_int32 i = 0; i < blockCount_ && firstBlock_; ++i) {
    WorldBlockNvm& b = firstBlock_[i];
    // A block marked as already updated is passed over once, and the mark is used up here.
    if (b.updatedThisFrame) {
      b.updatedThisFrame = 0;
      continue;
    }
    // State first, build second: a block that Update has just unloaded has no files left, so
    // UpdateBuild returns at once.
    b.Update();
    b.UpdateBuild();
  }
}

// ---- WorldNvmManImpl

WorldNvmManImpl::WorldNvmManImpl(NvmWorldSource* source) : source_(source) {
  // A null source gives a manager with no areas and no blocks; the loops below then never touch
  // it.
  const tl_int32 areas = source ? source->GetAreaCount() : 0;
  const tl_int32 blocks = source ? source->GetBlockCount() : 0;
  if (areas > kMaxAreas || blocks > kMaxBlocks) {
    TLTrace("WorldNvmManImpl: the world holds %d areas and %d blocks; navigation covers %d and %d\n", areas, blocks,
            kMaxAreas, kMaxBlocks);
  }
  areaCount_ = std::min(areas, kMaxAreas);
  blockCount_ = std::min(blocks, kMaxBlocks);
  for (tl_int32 i = 0; i < areaCount_; ++i) {
    const tl_int32 first = source->GetAreaFirstBlock(i);
    tl_int32 count = source->GetAreaBlockCount(i);
    // The area keeps only the blocks the manager holds.
    if (first < 0 || first >= blockCount_) count = 0;
    // Example: with 27 blocks held, an area starting at 25 and claiming 4 keeps min(4, 27 - 25) =
    // 2. The inner max stops a negative start from raising the limit, and the outer one turns a
    // negative count into 0.
    count = std::max(0, std::min(count, blockCount_ - std::max(first, 0)));
    areas_[i].Init(i, source->GetAreaNumber(i), count, count > 0 ? &blocks_[first] : nullptr);
  }
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    const tl_int32 area = source->GetBlockArea(i);
    // The block keeps a pointer to its area, null when the area lies beyond those held; such a
    // block treats its area as not loaded.
    blocks_[i].Init(this, source, i, area >= 0 && area < areaCount_ ? &areas_[area] : nullptr);
  }
  g_instance = this;
  SetNaviWorld(this);
}

WorldNvmManImpl::~WorldNvmManImpl() {
  // Done explicitly while all members are alive: unloading one block searches the graphs of the
  // others, and a block does not free its graphs when it is merely destructed.
  for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].Destroy();
  if (g_instance == this) g_instance = nullptr;
  if (GetNaviWorld() == this) SetNaviWorld(nullptr);
}

WorldNvmManImpl* WorldNvmManImpl::GetInstance() { return g_instance; }

WorldBlockNvm* WorldNvmManImpl::GetBlockNvm(tl_int32 index) const {
  return index >= 0 && index < blockCount_ ? const_cast<WorldBlockNvm*>(&blocks_[index]) : nullptr;
}

WorldAreaNvm* WorldNvmManImpl::GetAreaNvm(tl_int32 index) const {
  return index >= 0 && index < areaCount_ ? const_cast<WorldAreaNvm*>(&areas_[index]) : nullptr;
}

void WorldNvmManImpl::Update() {
  for (tl_int32 i = 0; i < areaCount_; ++i) areas_[i].Update();
}

void WorldNvmManImpl::RequestAreaLoad(tl_int32 area) {
  if (WorldAreaNvm* a = GetAreaNvm(area)) a->RequestLoad();
}

void WorldNvmManImpl::RequestAreaUnload(tl_int32 area) {
  if (WorldAreaNvm* a = GetAreaNvm(area)) a->RequestUnload();
}

void WorldNvmManImpl::RequestBlockUnload(tl_int32 block) {
  if (WorldBlockNvm* b = GetBlockNvm(block)) b->RequestUnload();
}

void WorldNvmManImpl::ActivateBlock(tl_int32 block) {
  WorldBlockNvm* b = GetBlockNvm(block);
  // kStageDone in the loading state means the join has run, because BuildPartTable set the stage
  // back to the gates. A call made too early does nothing and can be repeated.
  if (b && b->GetState() == WorldBlockNvm::kLoading && b->GetBuildStage() == WorldBlockNvm::kStageDone) {
    b->SetState(WorldBlockNvm::kActive);
  }
}

bool WorldNvmManImpl::IsBlockActive(tl_int32 block) const {
  const WorldBlockNvm* b = GetBlockNvm(block);
  return b && b->GetState() == WorldBlockNvm::kActive;
}

bool WorldNvmManImpl::HoldsMesh(const void* mesh) const {
  if (!mesh) return false;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    for (tl_int32 k = 0; k < blocks_[i].GetMeshPartCount(); ++k) {
      // Compares addresses without reading through the pointer, so a pointer to a mesh that has
      // since been deleted can be asked about.
      if (blocks_[i].GetMeshPart(k) == mesh) return true;
    }
  }
  return false;
}

bool WorldNvmManImpl::FirstBlockHasNoGates() const { return blockCount_ > 0 && blocks_[0].IsSinglePartMap(); }

tl_int32 WorldNvmManImpl::FindBlockIndexByPosition(const Vec4& p) const {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    const PartsConnection* c = blocks_[i].GetPartsConnection();
    // Boxes may overlap; the lowest block index containing the point wins. Blocks without part
    // connections are passed over in both loops, so -1 means that no block has any.
    if (c && c->ContainsPoint(p)) return i;
  }
  // Nearest box: the largest of the six box-minus-position differences (0 or less
  // inside); the smallest wins, the lower index on ties.
  tl_int32 best = -1;
  tl_float32 bestScore = 3.4028235e38f;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    const PartsConnection* c = blocks_[i].GetPartsConnection();
    if (!c) continue;
    const Aabb& b = c->GetBlockBox();
    const tl_float32 d[6] = {b.minimum.x - p.x, b.minimum.y - p.y, b.minimum.z - p.z,
                             p.x - b.maximum.x, p.y - b.maximum.y, p.z - b.maximum.z};
    // This is the largest distance along one axis, not the straight-line distance. For a box from
    // 0 to 10 on each axis, the point (13, 14, 5) scores 4, not 5.
    const tl_float32 score = *std::max_element(d, d + 6);
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

bool WorldNvmManImpl::FindNodesAtPosition(tl_uint32 mapId, const Vec4& position, std::vector<tl_int32>* ids) const {
  WorldBlockNvm* b = GetBlockNvm(source_ ? source_->FindBlockIndexByMapId(mapId) : -1);
  if (!b || !ids) return false;
  constexpr tl_float32 kReach = 0.5f;
  MeshNodeQuery q;
  q.position = position;
  q.radius = kReach;
  q.height = 2.0f * kReach;
  tl_int32 holding = 0;
  for (tl_int32 i = 0; i < b->GetMeshPartCount(); ++i) {
    NaviMeshParts* mesh = b->GetMeshPart(i);
    tl_float32 d = 3.4028235e38f;
    const tl_int32 t = mesh ? NaviFindNearestNode(q, mesh, &d, nullptr) : -1;
    // The query yields a squared distance, so the limit is 0.25: a triangle 0.4 away gives 0.16
    // and counts, one 0.6 away gives 0.36 and does not.
    if (t >= 0 && d <= kReach * kReach) holding += mesh->CollectNodeBankIds(t, ids);
  }
  return holding > 0;
}

// False means an unknown map or a change that a mesh refused. When no mesh has the entity id the
// result is true. A refusal does not stop the loop or undo changes already made on other meshes.
bool WorldNvmManImpl::SetNodeFlagsByEntityId(tl_uint32 mapId, tl_int32 entityId, tl_uint32 mask, tl_int32 mode) {
  WorldBlockNvm* b = GetBlockNvm(source_ ? source_->FindBlockIndexByMapId(mapId) : -1);
  if (!b) return false;
  bool failed = false;
  for (tl_int32 i = 0; i < b->GetMeshPartCount(); ++i) {
    NaviMeshParts* mesh = b->GetMeshPart(i);
    if (!mesh || !mesh->HasNodeBank(entityId)) continue;
    if (mesh->ChangeNodeBankFlags(entityId, mask, mode)) {
      if (GateConnection* g = b->GetGateConnection()) g->InvalidateGatePairs(mesh, mesh);
    } else {
      failed = true;
    }
  }
  return !failed;
}

void WorldNvmManImpl::RemoveObstacle(const Vec4& position, tl_uint32 mapId, const Vec4& extents) {
  WorldBlockNvm* b = GetBlockNvm(source_ ? source_->FindBlockIndexByMapId(mapId) : -1);
  if (!b) return;
  // Two searches follow. With extents (2, 1, 3) the first uses 3 for both radius and height to
  // pick the single nearest mesh; the second keeps radius 3, narrows the height to 1 and collects
  // that mesh's triangles. Other meshes are not changed.
  const tl_float32 size = std::max(extents.x, std::max(extents.y, extents.z));
  MeshNodeQuery q;
  q.position = position;
  q.radius = size;
  q.height = size;
  NaviMeshParts* mesh = nullptr;
  tl_float32 bestD = 3.4028235e38f;
  for (tl_int32 i = 0; i < b->GetMeshPartCount(); ++i) {
    NaviMeshParts* m = b->GetMeshPart(i);
    tl_float32 d = 3.4028235e38f;
    if (m && NaviFindNearestNode(q, m, &d, nullptr) >= 0 && (!mesh || d < bestD)) {
      mesh = m;
      bestD = d;
    }
  }
  if (!mesh) return;
  q.height = extents.y;
  q.collect = 1;
  std::vector<MeshNodeHit> hits;
  NaviFindNearestNode(q, mesh, nullptr, &hits);
  for (const MeshNodeHit& h : hits) {
    if (mesh->RemoveObstacle(h.node)) {
      // Gate pairs through the mesh are invalidated only when a triangle really lost an obstacle.
      if (GateConnection* g = b->GetGateConnection()) g->InvalidateGatePairs(mesh, mesh);
    }
  }
}

void WorldNvmManImpl::CollectReachableParts(PartsConnectionNode* start,
                                            std::map<PartsConnectionNode*, tl_float32>& partCosts, tl_float32 budget,
                                            const Vec4& position, const MeshPositionTracker* tracker) {
  // The search is handed to the part connections of the start node's own block. With a null start
  // or a block without connections, partCosts is left as it was.
  const NaviBlockRecord* owner = start ? start->owner : nullptr;
  const PartsConnection* c = owner ? owner->GetPartsConnection() : nullptr;
  if (c) c->CollectReachableParts(start, budget, position, tracker, partCosts);
}

void WorldNvmManImpl::CollectPartsInRadius(std::vector<PartsConnectionNode*>& out, const Vec4& p,
                                           tl_float32 radius) const {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    if (const PartsConnection* c = blocks_[i].GetPartsConnection()) c->CollectPartsInRadius(p, radius, out);
  }
}

bool WorldNvmManImpl::CollectNodeBankCentres(tl_uint32 mapId, std::vector<NodeBankCentre>& out) const {
  const WorldBlockNvm* b = GetBlockNvm(source_ ? source_->FindBlockIndexByMapId(mapId) : -1);
  bool any = false;
  for (tl_int32 i = 0; b && i < b->GetMeshPartCount(); ++i) {
    // The call stands left of the || so that it runs for every mesh; the other way round, the
    // first success would skip the rest.
    if (const NaviMeshParts* m = b->GetMeshPart(i)) any = NaviCollectNodeBankCentres(m, out) || any;
  }
  return any;
}

namespace {

// Run-time edges from the gate to every other gate related to the mesh, in the graph.
void JoinEdges(GateConnection* graph, GateNode* gate, NaviMeshParts* mesh, tl_int32 gateBlock) {
  std::vector<GateNode*> related;
  graph->CollectGatesOfPart(mesh, related);
  const NaviBlockRecord* owner = mesh->GetOwner();
  for (GateNode* other : related) {
    // The new gate may itself be listed for the mesh, and an edge from a gate to itself is not
    // wanted.
    if (other == gate) continue;
    GateEdge* e = new (std::nothrow) GateEdge();
    if (!e) continue;
    e->gates[0] = gate;
    e->gates[1] = other;
    // Block and part name the mesh the edge crosses, which need not belong to the block that holds
    // the gate.
    e->blockIndex = owner ? owner->GetBlockIndex() : -1;
    e->meshPart = mesh->GetPartIndex();
    // Read before AddEdge, so the index is the slot the edge is about to take: a graph with 40
    // edges numbers the new one 40.
    e->edgeIndex = static_cast<tl_int16>(graph->GetEdgeCount());
    // One edge object is linked in both directions, so removal has to unlink both ends before it
    // is deleted.
    GateConnection::Link(gate, e, other);
    GateConnection::Link(other, e, gate);
    graph->AddEdge(e);
    mesh->AddRelatedGate(gateBlock, gate->nodeIndex);
    graph->RecomputeEdgeCost(e);
  }
}

}  // namespace

void WorldNvmManImpl::JoinBlockParts(const std::vector<PartGateNode*>& nodes, WorldBlockNvm* block) {
  if (ignoreJoin || !block) return;
  tl_int32 joined = 0;
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    WorldBlockNvm& other = blocks_[i];
    if (other.GetBlockIndex() == block->GetBlockIndex()) continue;
    for (PartGateNode* n : nodes) {
      // Gathered again for each node, because a link made a moment ago takes its nodes off the
      // unconnected list.
      std::vector<PartGateNode*> candidates;
      other.GatherUnconnectedGateNodes(candidates);
      for (PartGateNode* m : candidates) {
        if (!LinkPartGateNodes(m, n)) continue;
        GateConnection* mine = block->GetGateConnection();
        GateConnection* theirs = other.GetGateConnection();
        if (!mine || !theirs || !m->owner || !n->owner) continue;
        // A linked pair gets a single gate, held by the other block's graph. Both graphs then
        // receive edges to it, each across its own mesh.
        GateNode* gate = theirs->AddDynamicGate(GateConnection::MakeDynamicGate(n, m, other.GetBlockIndex()));
        if (!gate) continue;
        JoinEdges(theirs, gate, m->owner, other.GetBlockIndex());
        // The block index passed is still the other block's, since the gate's nodeIndex belongs to
        // that graph.
        JoinEdges(mine, gate, n->owner, other.GetBlockIndex());
        ++joined;
      }
    }
  }
#ifndef NDEBUG
  TLTrace("WorldNvmManImpl: block %d joined by %d dynamic gates\n", block->GetBlockIndex(), joined);
#else
  (void)joined;
#endif
}

void WorldNvmManImpl::RemoveBlockConnections(WorldBlockNvm* block) {
  if (ignoreJoin || !block) return;
  const tl_int32 u = block->GetBlockIndex();
  // A gate names the block when either of its two parts lies in it: a gate between blocks 3 and 5
  // goes when either unloads, while one between 4 and 5 survives the unloading of 3.
  auto names = [u](const GateNode* g) { return g && (g->parts[0].first == u || g->parts[1].first == u); };
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    GateConnection* graph = blocks_[i].GetGateConnection();
    if (!graph) continue;
    std::vector<GateEdge*> gone;
    for (tl_int32 k = 0; k < graph->GetEdgeCount(); ++k) {
      GateEdge* e = graph->GetEdge(k);
      if (!e || e->record >= 0) continue;
      GateNode* a = e->gates[0];
      GateNode* b = e->gates[1];
      const bool dynamic = (a && a->dynamic) || (b && b->dynamic);
      if (!dynamic || !(names(a) || names(b))) continue;
      GateConnection::Unlink(a, b);
      GateConnection::Unlink(b, a);
      graph->UnregisterDynamicGates(e);
      // Edges are only collected here and taken out after the loop, so the indexes being walked do
      // not shift.
      gone.push_back(e);
    }
    // The edges are freed only when the graph reports them removed, so that it keeps no pointer to
    // a deleted edge.
    if (graph->RemoveEdges(gone)) {
      for (GateEdge* e : gone) delete e;
    }
  }
  // A second pass, because an edge in one graph can end at a gate held by another. Only when every
  // graph has been cleared of such edges may the gates be replaced.
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    GateConnection* graph = blocks_[i].GetGateConnection();
    if (!graph) continue;
    std::vector<GateNode*> gates;
    for (tl_int32 k = 0; k < graph->GetGateCount(); ++k) {
      GateNode* g = graph->GetGate(k);
      if (g && g->dynamic && names(g)) gates.push_back(g);
    }
    graph->ReplaceByDummies(gates);
  }
}

}  // namespace NS_ZARN
