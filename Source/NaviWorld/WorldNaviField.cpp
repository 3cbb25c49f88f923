/*
 * Ties the navigation manager to the running field. CreateWorldNvmMan makes the manager and its
 * source, the world hooks feed it blocks and areas, and UpdateWorldNvmMan steps it once and then
 * brings the debug pages and drawings into line. The background reading and the characters reach
 * it through two adapters, g_backRead and g_chrNav. Mesh parts and graphs go away when blocks
 * unload, so pointers kept across frames are checked with HoldsMesh or looked up again after the
 * generation changes.
 */
#include "Source/NaviWorld/WorldNaviField.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/NaviWorld/FieldNvmSource.h"
#include "Source/NaviWorld/NaviDebugDraw.h"
#include "Source/NaviWorld/WorldBlockNvmPrepare.h"
#include "Source/Navi/WorldNvmMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The manager is given this source and uses it, so the source is made first and deleted last.
FieldNvmSource* g_source = nullptr;
WorldNvmManImpl* g_man = nullptr;
// The menu tree owns the page. Non-null also means that the page has been built, which keeps
// BuildDebugPage from adding a second one.
DbgMenuItem* g_debugPage = nullptr;
// "Parts" under the manager's page: one page per mesh part of the built blocks, made
// again whenever the set of parts changes (the parts it shows are those of the list).
DbgMenuItemNode* g_partsPage = nullptr;
std::vector<NaviMeshParts*> g_pagedParts;
// "Blocks": per block whose graphs exist, its part connections' and gate graph's pages,
// made again whenever those graphs change.
DbgMenuItemNode* g_blocksPage = nullptr;
// What a block page was built from. Comparing the two graph pointers shows that a graph has come,
// gone or been replaced, without reading the graph itself.
struct PagedBlock {
  tl_int32 index;
  PartsConnection* parts;
  GateConnection* gates;
  bool operator==(const PagedBlock& o) const { return index == o.index && parts == o.parts && gates == o.gates; }
};
std::vector<PagedBlock> g_pagedBlocks;

// The manager's page under the game manager's debug parent: the switches that change
// what navigation does.
void BuildDebugPage() {
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* parent = game ? game->GetDebugParent(0) : nullptr;
  // Without a debug parent nothing is built; g_partsPage and g_blocksPage then stay null and the
  // sync functions return at once.
  if (!parent || !g_man || g_debugPage) return;
  DbgMenuStaticLabelNode* page = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WorldNvmMan"));
  if (!page) return;
  g_debugPage = page;
  NaviPathSwitches& paths = GetNaviPathSwitches();
  // The switches hold the addresses of live fields, this one inside the manager, so the page has
  // to go before the manager is deleted.
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<3>(u"動的接続処理を無視する : %s", &g_man->ignoreJoin, 1));
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<3>(u"全パス結果を描画する|Draw all result of path:%s", &paths.drawAllResults, 1));
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<3>(u"ゲート下メッシュへのパス検索を無効化|Disable Find path on gate mesh:%s",
                                                    &paths.disableGateMeshSearch, 1));
  g_partsPage = DbgMenuAddOwned(page, new DbgMenuStaticLabelNode(u"Parts"));
  g_blocksPage = DbgMenuAddOwned(page, new DbgMenuStaticLabelNode(u"Blocks"));
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<3>(u"<NAVI>検索ヒントパーツを使用する？ %s", &paths.useSearchHintParts, 1));
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<3>(u"<NAVI>更新時、検索ヒントパーツを使用する？ %s", &paths.useUpdateHintParts, 1));
}

// The offsets of each block page's matrix test.
tl_float32 g_blockOffsets[WorldNvmManImpl::kMaxBlocks][3] = {};

// The areas drop their nodes first, while the page those nodes hang under still exists. The
// globals are cleared before the page is deleted, so none of them is left pointing at it, and the
// empty lists let a later page be filled from nothing.
void RemoveDebugPage() {
  for (tl_int32 a = 0; g_man && a < g_man->GetAreaCount(); ++a) {
    if (WorldAreaNvm* area = g_man->GetAreaNvm(a)) area->DeleteDebugNode();
  }
  DbgMenuItem* page = g_debugPage;
  g_debugPage = nullptr;
  g_partsPage = nullptr;
  g_pagedParts.clear();
  g_blocksPage = nullptr;
  g_pagedBlocks.clear();
  if (page) DbgMenuDeleteEntry(page);
}

// The mesh parts of every block, in block and part order.
std::vector<NaviMeshParts*> CurrentParts() {
  std::vector<NaviMeshParts*> parts;
  for (tl_int32 b = 0; g_man && b < g_man->GetBlockCount(); ++b) {
    const NaviBlockRecord* block = g_man->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetMeshPartCount(); ++i) {
      // Empty slots are left out, so a position in this list is not a part index.
      if (NaviMeshParts* part = block->GetMeshPart(i)) parts.push_back(part);
    }
  }
  return parts;
}

// After the manager's step (which is where parts come and go): the part pages follow the
// parts, so no page outlives its part.
void SyncPartPages(const std::vector<NaviMeshParts*>& parts) {
  // The lists are compared pointer by pointer and in order. An unchanged list keeps its pages, and
  // with them their place in the menu.
  if (!g_partsPage || parts == g_pagedParts) return;
  // The old pages go before the new ones are built, since they may show parts that no longer
  // exist.
  g_partsPage->RemoveAllChildren();
  g_pagedParts = parts;
  for (NaviMeshParts* part : parts) NaviBuildPartDebugPage(part, g_partsPage);
}

// Each loaded area has its node under the manager's page.
void SyncAreaNodes() {
  for (tl_int32 a = 0; g_man && g_debugPage && a < g_man->GetAreaCount(); ++a) {
    WorldAreaNvm* area = g_man->GetAreaNvm(a);
    if (!area) continue;
    // Nothing here remembers which nodes exist: a loaded area gets the build call every frame and
    // any other state the delete call, so both must bear being repeated.
    if (area->GetState() == WorldAreaNvm::kLoaded) {
      // The cast holds because BuildDebugPage is the only place that sets g_debugPage, and it
      // stores a label node.
      area->BuildDebugNode(static_cast<DbgMenuItemNode*>(g_debugPage));
    } else {
      area->DeleteDebugNode();
    }
  }
}

std::vector<PagedBlock> CurrentBlockGraphs() {
  std::vector<PagedBlock> blocks;
  for (tl_int32 b = 0; g_man && b < g_man->GetBlockCount(); ++b) {
    const NaviBlockRecord* block = g_man->GetBlock(b);
    // One graph is enough for a block to be listed, so either pointer of an entry may be null,
    // though not both.
    if (!block || (!block->GetPartsConnection() && !block->GetGateConnection())) continue;
    blocks.push_back({b, block->GetPartsConnection(), block->GetGateConnection()});
  }
  return blocks;
}

void SyncBlockPages(const std::vector<PagedBlock>& blocks) {
  if (!g_blocksPage || blocks == g_pagedBlocks) return;
  g_blocksPage->RemoveAllChildren();
  g_pagedBlocks = blocks;
  for (const PagedBlock& b : blocks) {
    // Index 3 gives "Block 03".
    DbgMenuLabelNode* node = AddDbgMenuLabelNodeF(g_blocksPage, u"Block %02d", b.index);
    NaviBuildPartsConnectionPage(b.parts, node);
    NaviBuildGateConnectionPage(b.gates, node);
    // The range test guards g_blockOffsets, which has kMaxBlocks rows.
    if (b.index >= 0 && b.index < WorldNvmManImpl::kMaxBlocks)
      NaviAddBlockMatrixTest(g_man->GetBlockNvm(b.index), g_blockOffsets[b.index], node);
  }
}
// One slot per block index, holding the step between its create and release hooks. A filled slot
// is emptied through DropPrepare, which also gives up the step's reference.
WorldBlockNvmPrepare* g_prepare[WorldNvmManImpl::kMaxBlocks] = {};

// Gives -1 for a call without a block or block information and for an index beyond the tables, so
// b >= 0 is the only test needed before g_prepare[b].
tl_int32 BlockIndexOf(const WorldHookCall& call) {
  const tl_int32 b = call.block && call.block->GetInfo() ? call.block->GetInfo()->GetWorldBlockIndex() : -1;
  return b >= 0 && b < WorldNvmManImpl::kMaxBlocks ? b : -1;
}

// A mesh pointer kept across frames whose block has let it go.
bool Lost(const void* mesh) { return mesh && !(g_man && g_man->HoldsMesh(mesh)); }

tl_int32 AreaIndexOf(const WorldHookCall& call) {
  return call.area && call.area->GetInfo() ? call.area->GetInfo()->GetWorldAreaIndex() : -1;
}

// The slot is emptied before the release, so it never holds a released step. The release also asks
// the linked record to unload, and an empty slot is harmless.
void DropPrepare(tl_int32 b) {
  WorldBlockNvmPrepare* step = g_prepare[b];
  g_prepare[b] = nullptr;
  WorldBlockNvmPrepare::Release(step);
}

// True tells the caller that it need not wait. Only the done hook can answer false, while its step
// is still working; calls without a usable block or a manager answer true, so that loading goes on
// without navigation.
bool NaviHook(void*, const WorldHookCall& call) {
  const tl_int32 b = BlockIndexOf(call);
  switch (call.hook) {
    case kHookBlockNvmPrepareCreate:
      if (b < 0) return true;
      // A second create for the same block first lets the earlier step go, together with its
      // record.
      DropPrepare(b);
      g_prepare[b] = new (8, TLGetDefaultHeap()) WorldBlockNvmPrepare(
          b, call.block->GetMsbCap(), call.block->GetMcgCap(), call.block->GetMcpCap(), call.block->GetNvmbndCap());
      return true;
    case kHookBlockNvmPrepareDone: {
      WorldBlockNvmPrepare* step = b >= 0 ? g_prepare[b] : nullptr;
      if (!step) return true;
      // With one state per Run, the sixth call is the earliest that can report done: start, link,
      // three builds and finish. Files still loading or an unfinished build add further calls.
      step->Run(call.dt);
      return step->IsDone();
    }
    case kHookBlockNvmPrepareRelease:
      if (b >= 0) DropPrepare(b);
      return true;
    case kHookBlockNaviRecordActivate:
      // Activation goes straight to the manager by index and does not need a prepare step.
      if (g_man && b >= 0) g_man->ActivateBlock(b);
      return true;
    case kHookBlockNaviRelease:
      if (g_man && b >= 0) g_man->RequestBlockUnload(b);
      return true;
    case kHookAreaNaviActivate:
      if (g_man) g_man->RequestAreaLoad(AreaIndexOf(call));
      return true;
    case kHookAreaNaviRelease:
      if (g_man) g_man->RequestAreaUnload(AreaIndexOf(call));
      return true;
    default:
      return true;
  }
}

// ---- the background reading's view

class BackReadNavi : public WorldBackReadNavi {
 public:
  // Syncing first clears a part that has gone. When the locator is on no block, the block last
  // stored by FindBlockAt or SetCurrentBlock is the answer.
  tl_int32 GetLocatorBlock() override {
    Sync();
    const tl_int32 b = locator_.GetBlockIndex();
    return b != -1 ? b : locator_.blockIndex;
  }
  tl_int32 FindBlockAt(const Vec4& position) override {
    if (!g_man) return -1;
    const tl_int32 b = g_man->FindBlockIndexByPosition(position);
    // The manager is told of a miss too, but the locator keeps its last known block when nothing
    // is found.
    g_man->SetLastBlock(b);
    if (b != -1) locator_.blockIndex = b;
    return b;
  }
  tl_int32 GetBlockCount() override { return g_man ? g_man->GetBlockCount() : 0; }
  void SetCurrentBlock(tl_int32 block) override { locator_.blockIndex = block; }
  bool IsBlockReady(tl_int32 block) override {
    const WorldBlockNvm* b = g_man ? g_man->GetBlockNvm(block) : nullptr;
    return b && b->IsBuilt();
  }
  const NaviPart* FindPartAt(tl_int32 block, const Vec4& position) override {
    Sync();
    const WorldBlockNvm* b = g_man ? g_man->GetBlockNvm(block) : nullptr;
    const PartsConnection* c = b ? b->GetPartsConnection() : nullptr;
    // A graph that exists but is switched off counts as no part.
    if (!c || !c->enabled) return nullptr;
    return PartOf(c->GetNode(c->FindPartAt(position)));
  }
  bool MoveLocator(const Vec4& position, const Vec4& previous, bool reset, const NaviPart** part) override {
    Sync();
    // Taken after Sync, so a part that was unloaded counts as null here and finding a new one is
    // reported as a change.
    const NaviMeshParts* before = locator_.part;
    if (reset) locator_.Reset();
    // A radius of 0.5 and a height of 2, the same sizes a character gets when it has none; -1
    // stands where a character's handle would go.
    locator_.SetSize(0.5f, 2.0f, -1);
    locator_.Update(position, previous, reset);
    *part = PartOf(locator_.GetPartsConnectionNode());
    return locator_.part != before;
  }
  void Search(const NaviPart* start, tl_float32 range, const Vec4& position,
              std::vector<NaviPartDistance>& out) override {
    // The list is emptied before the checks, so an unknown start or a missing manager gives no
    // results rather than old ones.
    out.clear();
    Sync();
    PartsConnectionNode* node = NodeOf(start);
    if (!node || !g_man) return;
    // The map is ordered by node address, which can differ from run to run. The sort below makes
    // the order repeatable: block 1 part 4 comes before block 2 part 0.
    std::map<PartsConnectionNode*, tl_float32> costs;
    g_man->CollectReachableParts(node, costs, range, position, &locator_);
    for (const auto& [n, cost] : costs) {
      if (const NaviPart* p = PartOf(n)) out.push_back({p, cost});
    }
    std::sort(out.begin(), out.end(), [](const NaviPartDistance& a, const NaviPartDistance& b) {
      return a.part->blockIndex != b.part->blockIndex ? a.part->blockIndex < b.part->blockIndex
                                                      : a.part->partIndex < b.part->partIndex;
    });
  }
  // Starts the locator afresh but keeps the part records, because the background reading may still
  // point at them. The changed generation makes the next Sync read the graphs again.
  void Reset() {
    locator_.Reset();
    generation_ = ~0u;
  }
  // Also throws away the part records, which ends every NaviPart pointer handed out; it is called
  // only when the manager is made or destroyed.
  void Forget() {
    locator_ = MeshPositionTracker();
    parts_.clear();
    generation_ = ~0u;
  }
  const MeshPositionTracker& GetLocator() const { return locator_; }

 private:
  // The parts records stay where they are for the whole field (the background reading
  // keeps pointers to them); their neighbours and groups follow the blocks.
  void Sync() {
    // The generation limits the work to one pass per change, however many queries call this.
    if (!g_man || g_man->GetGeneration() == generation_) return;
    generation_ = g_man->GetGeneration();
    // The locator lets go of the lost meshes but keeps its block number, which GetLocatorBlock
    // falls back on.
    if (Lost(locator_.part) || Lost(locator_.previousPart)) {
      const tl_int32 block = locator_.blockIndex;
      locator_.Reset();
      locator_.blockIndex = block;
    }
    // All records lose their neighbours first, including those of unloaded blocks. Those records
    // stay in the map, just without neighbours, until their block's graph is back.
    for (auto& [key, part] : parts_) part.neighbours.clear();
    for (tl_int32 b = 0; b < g_man->GetBlockCount(); ++b) {
      const PartsConnection* c = g_man->GetBlockNvm(b)->GetPartsConnection();
      for (tl_int32 i = 0; c && i < c->GetNodeCount(); ++i) {
        const PartsConnectionNode* n = c->GetNode(i);
        NaviPart& p = Record(b, i);
        // Four bytes make one word, lowest first: 1, 2, 3, 4 become 0x04030201.
        for (int w = 0; w < 4; ++w) {
          p.groups.words[w] = static_cast<tl_uint32>(n->layoutValue[4 * w]) |
                              static_cast<tl_uint32>(n->layoutValue[4 * w + 1]) << 8 |
                              static_cast<tl_uint32>(n->layoutValue[4 * w + 2]) << 16 |
                              static_cast<tl_uint32>(n->layoutValue[4 * w + 3]) << 24;
        }
        for (const PartsConnectionNode* a : n->adjacent) {
          // The neighbour's record may be made here, before its own block is reached. Adding to a
          // std::map moves no other entry, so p and the stored pointers stay valid.
          if (a && a->owner) p.neighbours.push_back(&Record(a->owner->GetBlockIndex(), a->index));
        }
      }
    }
  }
  // Finds the record or makes it on first use, so asking twice for the same block and part gives
  // the same address.
  NaviPart& Record(tl_int32 block, tl_int32 index) {
    NaviPart& p = parts_[{block, index}];
    p.blockIndex = block;
    p.partIndex = index;
    return p;
  }
  const NaviPart* PartOf(const PartsConnectionNode* n) {
    if (!n || !n->owner) return nullptr;
    return &Record(n->owner->GetBlockIndex(), n->index);
  }
  // The way back from a record to its node. It is looked up each time, because a node goes with
  // its block's graph while the record stays; null means that the graph is gone.
  PartsConnectionNode* NodeOf(const NaviPart* p) const {
    const WorldBlockNvm* b = p && g_man ? g_man->GetBlockNvm(p->blockIndex) : nullptr;
    const PartsConnection* c = b ? b->GetPartsConnection() : nullptr;
    return c ? c->GetNode(p->partIndex) : nullptr;
  }

  MeshPositionTracker locator_;
  std::map<std::pair<tl_int32, tl_int32>, NaviPart> parts_;
  // All bits set serves as not yet synced.
  tl_uint32 generation_ = ~0u;
};
BackReadNavi g_backRead;

// ---- the characters' places on the meshes

class FieldChrNavLinks : public ChrNavLinks {
 public:
  // The tracker is made on first use. An unordered_map keeps its elements in place when it grows,
  // so the pointer holds until Clear.
  void* FillSearchContext(ChrIns& chr) override { return &trackers_[chr.GetHandle()]; }
  // Updates the character's tracker and copies the mesh and triangle into pos. The result is -1
  // with or without a manager; what was found is in pos.
  tl_int32 Search(ChrNavPosition& pos, const Vec4& current, const Vec4& previous, tl_int32 flag) override {
    if (!g_man) return -1;
    MeshPositionTracker* t = static_cast<MeshPositionTracker*>(pos.searchContext);
    if (!t) t = &trackers_[pos.chrHandle];
    // A tracker that points at an unloaded mesh is started again before Update can follow the
    // pointer.
    if (Lost(t->part) || Lost(t->previousPart)) t->Initialise(pos.ownerIndex);
    // The position keeps a mesh pointer of its own. It is cleared here so that the step off the
    // old mesh below never touches a deleted one.
    if (Lost(pos.navMesh)) pos.navMesh = nullptr, pos.node = pos.prevNode = -1;
    t->SetSize(pos.radius > 0.0f ? pos.radius : 0.5f, pos.height > 0.0f ? pos.height : 2.0f, pos.chrHandle);
    // A character not yet on a part is located even while it stands still.
    t->Update(current, previous, flag == 1 || !t->part);
    NaviMeshParts* mesh = t->part;
    if (pos.navMesh && pos.navMesh != mesh) {
      // Off the old mesh: its mark goes with it.
      static_cast<NaviMeshParts*>(pos.navMesh)->MoveOccupied(-1, pos.node);
      // Triangle numbers belong to one mesh. Going from 12 on the old mesh to 5 on the new one
      // must give prevNode -1 and node 5, or 12 would be taken for a triangle of the new mesh.
      pos.node = -1;
    }
    pos.prevNode = pos.node;
    pos.navMesh = mesh;
    pos.node = mesh ? t->triangle : -1;
    pos.meshName = mesh ? mesh->GetName().c_str() : nullptr;
    t->drawTriangle = pos.showNode ? 1 : 0;
    return -1;
  }
  // The mesh was remembered by the caller and may have been unloaded since, so it is used only
  // while the manager still holds it.
  void MarkNode(void* mesh, tl_int32 node, tl_int32 prevNode) override {
    if (g_man && g_man->HoldsMesh(mesh)) static_cast<NaviMeshParts*>(mesh)->MoveOccupied(node, prevNode);
  }
  void ClearNodeMark(void* mesh, tl_int32 node) override {
    // -1 as the new triangle removes the mark without setting another.
    if (g_man && g_man->HoldsMesh(mesh)) static_cast<NaviMeshParts*>(mesh)->MoveOccupied(-1, node);
  }
  const tl_wchar* GetMeshName(const ChrIns& chr) override {
    // A lookup with find, so that asking for a name does not create a tracker.
    const auto at = trackers_.find(chr.GetHandle());
    return g_man && at != trackers_.end() && g_man->HoldsMesh(at->second.part) ? at->second.part->GetName().c_str()
                                                                                : nullptr;
  }
  // Ends the pointers given out by FillSearchContext, so DestroyWorldNvmMan takes the links away
  // from the characters first.
  void Clear() { trackers_.clear(); }
  void DrawTrackers(const NaviDrawOptions& options, EzDraw* ez) const {
    for (const auto& entry : trackers_) {
      // A tracker without a part passes this test and is turned away by NaviDrawTracker itself.
      if (!Lost(entry.second.part)) NaviDrawTracker(entry.second, options, ez);
    }
  }

 private:
  std::unordered_map<tl_int32, MeshPositionTracker> trackers_;
};
FieldChrNavLinks g_chrNav;

}  // namespace

// False when a manager already exists, without a world, or when memory runs out; in the last case
// the source is deleted again and both globals are null.
bool CreateWorldNvmMan(WorldRes* world) {
  if (g_man || !world) return false;
  g_source = new (std::nothrow) FieldNvmSource(world);
  g_man = g_source ? new (std::nothrow) WorldNvmManImpl(g_source) : nullptr;
  if (!g_man) {
    delete g_source;
    g_source = nullptr;
    return false;
  }
  // Part records of an earlier field must not be mixed with the new block numbers.
  g_backRead.Forget();
  SetChrNavLinks(&g_chrNav);
  // Comes after the manager is stored, since the page needs the address of its switch.
  BuildDebugPage();
  return true;
}

void DestroyWorldNvmMan() {
  // The page goes first: its area nodes are reached through the manager and one of its switches
  // lies inside it.
  RemoveDebugPage();
  // The links are taken back only if they are still ours, so that another set installed meanwhile
  // stays.
  if (&GetChrNavLinks() == &g_chrNav) SetChrNavLinks(nullptr);
  g_chrNav.Clear();
  g_backRead.Forget();
  // The manager goes before the source it was built on.
  delete g_man;
  g_man = nullptr;
  delete g_source;
  g_source = nullptr;
}

void UpdateWorldNvmMan() {
  if (!g_man) return;
  // The step comes first because parts and graphs change in it. The two lists are then gathered
  // once and serve both the pages and the drawing, so neither sees a part that has just gone.
  g_man->Update();
  const std::vector<NaviMeshParts*> parts = CurrentParts();
  SyncPartPages(parts);
  const std::vector<PagedBlock> blocks = CurrentBlockGraphs();
  SyncBlockPages(blocks);
  SyncAreaNodes();
  // The parts whose switch is on and the parts of the characters that show their node.
  if (EzDraw* ez = GetWorldDebugEzDraw()) {
    // The defaults leave triangles off, so a part shows here through its own drawParts switch.
    const NaviDrawOptions options;
    for (const NaviMeshParts* part : parts) {
      if (part->drawParts) NaviDrawPart(*part, options, ez);
    }
    g_chrNav.DrawTrackers(options, ez);
    // A block's gate graph while one of its gates is selected on its page.
    for (const PagedBlock& b : blocks) {
      if (b.gates && b.gates->selectedGate != -1) NaviDrawGateConnection(*b.gates, ez);
    }
  }
}

void InstallWorldNaviHooks(WorldHooks& hooks) {
  for (WorldHook h : {kHookBlockNvmPrepareCreate, kHookBlockNvmPrepareDone, kHookBlockNvmPrepareRelease,
                      kHookBlockNaviRecordActivate, kHookBlockNaviRelease, kHookAreaNaviActivate, kHookAreaNaviRelease}) {
    // One function serves all seven hooks and tells them apart by call.hook.
    hooks.fn[h] = &NaviHook;
  }
}

// The object is static, so the pointer can be fetched before a manager exists; its queries then
// find no block or part.
WorldBackReadNavi* GetWorldBackReadNavi() { return &g_backRead; }

void ResetWorldNaviLocator() { g_backRead.Reset(); }

}  // namespace NS_ZARN
