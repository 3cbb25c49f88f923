/*
 * Runs two A* searches over a graph reached through virtual calls and keeps the graph's use
 * counter. In both searches Begin copies the request and opens a start record, then each Step
 * takes the open record with the smallest f and either expands it or, at the goal, follows the
 * parent links into the path. Lookup keeps one record per node id, so a second route to a node
 * meets the g and flags of the first. Records are released when a search ends, restarts or is
 * reset; the path holds plain ids and outlives them.
 */
#include "Source/Navi/PathFinding.h"

#include <new>

namespace NS_ZARN {
namespace PathFinding {

namespace {

// f = g + h, summed in double and stored as float.
tl_float32 SumF(tl_float32 h, tl_float32 g) {
  return static_cast<tl_float32>(static_cast<tl_float64>(h) + static_cast<tl_float64>(g));
}

constexpr tl_uint32 kOpen = 1u;
constexpr tl_uint32 kClosed = 2u;
// Tells records of the pool's array from ones allocated singly. It has to survive every flag
// change, because ReleaseRecords deletes a record without it.
constexpr tl_uint32 kPooled = 4u;

}  // namespace

bool IGraphStructure::IsValidNode(tl_int32, const PathSearchFilter*) { return true; }
bool IGraphStructure::IsValidEdge(tl_int32, tl_int32, const PathSearchFilter*) { return true; }
tl_float32 IGraphStructure::GetHeuristicCost(tl_int32, tl_int32, const PathSearchFilter*) { return 0.0f; }

void IGraphStructure::AddUse(IGraphStructure* graph) {
  if (!graph) return;
  graph->Lock();
  ++graph->useCount_;
  graph->Unlock();
}

// The 1 to 0 test is made between Lock and Unlock, so a graph that locks there reports the last
// release to one caller. A count already at 0 gives false.
bool IGraphStructure::ReleaseUse(IGraphStructure* graph) {
  if (!graph) return false;
  graph->Lock();
  bool last = false;
  if (graph->useCount_ != 0) {
    last = graph->useCount_ == 1;
    --graph->useCount_;
  }
  graph->Unlock();
  return last;
}

void IPathFindingAlgorithm::Reset() {
  path_.clear();
  pathCost_ = kNoCost;
}

// ---- the heap search ----

PathFindingAlgorithm_AStar::~PathFindingAlgorithm_AStar() { ReleaseNodes(); }

void PathFindingAlgorithm_AStar::ReleaseNodes() {
  for (SPTNode* node : nodes_) delete node;
  nodes_.clear();
}

// A linear scan, so its cost grows with the nodes touched so far. The heuristic is asked once, on
// creation; a new record has neither flag, which lets Expand accept its first cost whatever it is.
SPTNode* PathFindingAlgorithm_AStar::Lookup(tl_int32 id) {
  if (!request_.graph) return nullptr;
  for (SPTNode* node : nodes_) {
    if (node->id == id) return node;
  }
  SPTNode* node = new (std::nothrow) SPTNode();
  if (!node) return nullptr;
  node->id = id;
  node->h = request_.graph->GetHeuristicCost(id, request_.goal, &request_.filter);
  nodes_.push_back(node);
  return node;
}

// The request is stored first because Lookup reads the graph and goal from it. On failure the old
// path, cost and records are already gone, though the state is kept.
bool PathFindingAlgorithm_AStar::Begin(const PathSearchRequest& request) {
  request_ = request;
  path_.clear();
  // The previous search's cost goes with its path.
  pathCost_ = kNoCost;
  ReleaseNodes();
  open_.Clear();
  SPTNode* start = Lookup(request_.start);
  if (!start) return false;
  start->flags |= kOpen;
  start->g = 0.0f;
  start->f = start->h;
  open_.Push(start);
  state_ = 0;
  return true;
}

void PathFindingAlgorithm_AStar::Expand(SPTNode* node) {
  IGraphStructure* graph = request_.graph;
  if (!graph) return;
  const PathSearchFilter* filter = &request_.filter;
  const tl_uint32 count = graph->GetNeighborNum(node->id);
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_int32 m = graph->GetNeighbor(node->id, static_cast<tl_int32>(i));
    if (m == -1) continue;
    if (!graph->IsValidNode(m, filter)) continue;
    // The argument order is reversed here: the node entered comes first, while GetCost takes the
    // node left first.
    if (!graph->IsValidEdge(m, node->id, filter)) continue;
    if (node->parent && node->parent->id == m) continue;
    const tl_float32 cost = graph->GetCost(node->id, m, filter) + node->g;
    SPTNode* next = Lookup(m);
    if (!next) continue;
    // A known node is taken again for a strictly smaller g: with g 5, a route of 5 is dropped and
    // one of 4 replaces the parent. A closed node reached more cheaply is reopened.
    if ((next->flags & (kOpen | kClosed)) && !(next->g > cost)) continue;
    next->flags &= static_cast<tl_uint8>(~kClosed);
    next->g = cost;
    next->parent = node;
    next->f = SumF(next->h, cost);
    if (next->flags & kOpen) {
      const std::vector<SPTNode*>& items = open_.Items();
      // The heap stores no positions in its records, so the entry is searched for. With h fixed
      // and g lowered, f cannot grow, and sifting up is enough.
      for (std::size_t at = 0; at < items.size(); ++at) {
        if (items[at] == next) {
          open_.UpdateAt(at);
          break;
        }
      }
    } else {
      open_.Push(next);
      next->flags |= kOpen;
    }
  }
}

tl_int32 PathFindingAlgorithm_AStar::Step() {
  if (state_ != 0) return state_;
  if (open_.Empty()) {
    state_ = -1;
    ReleaseNodes();
    return -1;
  }
  SPTNode* node = open_.Top();
  open_.Pop();
  // The goal is tested when popped, not when first reached, since its cost may still fall while
  // open: reached at 9, it can drop to 7 before its turn.
  if (node->id == request_.goal) {
    std::size_t count = 0;
    for (const SPTNode* n = node; n; n = n->parent) ++count;
    path_.reserve(count);
    for (const SPTNode* n = node; n; n = n->parent) path_.push_back(n->id);
    // Read before ReleaseNodes, which deletes this node too.
    pathCost_ = node->f;
    ReleaseNodes();
    open_.Clear();
    state_ = 1;
    return 1;
  }
  Expand(node);
  node->flags = static_cast<tl_uint8>((node->flags & ~kOpen) | kClosed);
  return 0;
}

// After a reset in mid-search the state is still 0, so the next Step finds the heap empty and ends
// with -1.
void PathFindingAlgorithm_AStar::Reset() {
  IPathFindingAlgorithm::Reset();
  ReleaseNodes();
  open_.Clear();
}

// ---- the shared record pool ----

SPTNodePool* SPTNodePool::Create(tl_int32 capacity) {
  SPTNodePool* pool = new (std::nothrow) SPTNodePool();
  if (!pool) return nullptr;
  pool->capacity = capacity;
  // Without a block the pool is still returned, with an empty free list, and searches then
  // allocate their records singly.
  pool->block = capacity > 0 ? new (std::nothrow) SPTListNode[static_cast<std::size_t>(capacity)] : nullptr;
  if (pool->block) {
    // Filled from the end so records are handed out in array order: with capacity 3 the pushes are
    // 2, 1, 0 and record 0 goes first.
    for (tl_int32 i = capacity - 1; i >= 0; --i) {
      SPTListNode& r = pool->block[i];
      r.flags = kPooled;
      r.chain = pool->freeList;
      pool->freeList = &r;
    }
  }
  return pool;
}

// Frees the records in one go, so searches holding some must have released them before; their
// destructors write to the pool.
void SPTNodePool::Destroy(SPTNodePool* pool) {
  if (!pool) return;
  delete[] pool->block;
  delete pool;
}

tl_int32 SPTNodePool::CountFree() const {
  tl_int32 n = 0;
  for (const SPTListNode* r = freeList; r; r = r->chain) ++n;
  return n;
}

// ---- the pooled search ----

PathFindingAlgorithm_ZarnAStar::~PathFindingAlgorithm_ZarnAStar() {
  // The open list is walked through links inside the records, so it must be emptied before they
  // are released.
  EmptyOpenList();
  ReleaseRecords();
}

SPTListNode* PathFindingAlgorithm_ZarnAStar::Lookup(tl_int32 id) {
  if (!request_.graph) return nullptr;
  // The low three bits pick the bucket: ids 3 and 11 share bucket 3, and a negative id still lands
  // within 0 to 7.
  SPTListNode*& bucket = buckets_[id & 7];
  for (SPTListNode* r = bucket; r; r = r->chain) {
    if (r->id == id) return r;
  }
  SPTListNode* record = nullptr;
  if (pool_ && pool_->freeList) {
    record = pool_->freeList;
    // The free list must advance before chain is reused below as the bucket link.
    pool_->freeList = record->chain;
  } else {
    record = new (std::nothrow) SPTListNode();
    if (!record) return nullptr;
  }
  record->chain = bucket;
  bucket = record;
  record->id = id;
  record->h = request_.graph->GetHeuristicCost(id, request_.goal, &request_.filter);
  return record;
}

void PathFindingAlgorithm_ZarnAStar::Insert(SPTListNode* node) {
  SPTListNode* before = nullptr;
  SPTListNode* at = open_;
  // Passing equal keys puts a newcomer behind them, so ties leave in order of arrival.
  while (at && at->f <= node->f) {
    before = at;
    at = at->next;
  }
  node->prev = before;
  node->next = at;
  if (before) {
    before->next = node;
  } else {
    open_ = node;
  }
  if (at) at->prev = node;
  node->flags = (node->flags | kOpen) & ~kClosed;
  ++openCount_;
}

// Restores the order after f fell, by swapping with larger predecessors: in 2, 4, 6 with the 6
// lowered to 3, one swap gives 2, 3, 4.
void PathFindingAlgorithm_ZarnAStar::MoveTowardsHead(SPTListNode* node) {
  while (node->prev && node->prev->f > node->f) {
    SPTListNode* p = node->prev;
    SPTListNode* pp = p->prev;
    SPTListNode* n = node->next;
    // pp <-> p <-> node <-> n  becomes  pp <-> node <-> p <-> n
    if (pp) {
      pp->next = node;
    } else {
      open_ = node;
    }
    node->prev = pp;
    node->next = p;
    p->prev = node;
    p->next = n;
    if (n) n->prev = p;
  }
}

// Leaves the flags alone; Step changes them itself.
void PathFindingAlgorithm_ZarnAStar::Unlink(SPTListNode* node) {
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    open_ = node->next;
  }
  if (node->next) node->next->prev = node->prev;
  node->next = nullptr;
  node->prev = nullptr;
  --openCount_;
}

void PathFindingAlgorithm_ZarnAStar::EmptyOpenList() {
  for (SPTListNode* r = open_; r;) {
    SPTListNode* next = r->next;
    r->flags = (r->flags & ~kOpen) | kClosed;
    r->next = nullptr;
    r->prev = nullptr;
    r = next;
  }
  open_ = nullptr;
  openCount_ = 0;
}

// Every record is in a bucket, open or closed, so the buckets alone reach them all.
void PathFindingAlgorithm_ZarnAStar::ReleaseRecords() {
  for (SPTListNode*& bucket : buckets_) {
    for (SPTListNode* r = bucket; r;) {
      SPTListNode* next = r->chain;
      if ((r->flags & kPooled) && pool_) {
        r->id = -1;
        // Lookup does not clear reused records and Begin sets no parent, so this null is what ends
        // the path walk at the start.
        r->parent = nullptr;
        r->g = r->h = r->f = 0.0f;
        r->flags &= ~(kOpen | kClosed);
        r->next = r->prev = nullptr;
        r->chain = pool_->freeList;
        pool_->freeList = r;
      } else {
        delete r;
      }
      r = next;
    }
    bucket = nullptr;
  }
}

// Path and cost are copied out first, since the goal record goes back with the rest and must not
// be used afterwards.
void PathFindingAlgorithm_ZarnAStar::BuildPath(SPTListNode* goal) {
  std::size_t count = 0;
  for (const SPTListNode* n = goal; n; n = n->parent) ++count;
  path_.reserve(count);
  for (const SPTListNode* n = goal; n; n = n->parent) path_.push_back(n->id);
  pathCost_ = goal->f;
  EmptyOpenList();
  ReleaseRecords();
}

bool PathFindingAlgorithm_ZarnAStar::Begin(const PathSearchRequest& request) {
  request_ = request;
  // Swapping with a temporary also gives up the vector's storage, which clear would keep.
  std::vector<tl_int32>().swap(path_);
  pathCost_ = kNoCost;
  EmptyOpenList();
  ReleaseRecords();
  SPTListNode* start = Lookup(request_.start);
  if (!start) return false;
  start->g = 0.0f;
  start->f = start->h;
  Insert(start);
  state_ = 0;
  return true;
}

void PathFindingAlgorithm_ZarnAStar::Expand(SPTListNode* node) {
  IGraphStructure* graph = request_.graph;
  if (!graph) return;
  const PathSearchFilter* filter = &request_.filter;
  const tl_int32 parentId = node->parent ? node->parent->id : -1;
  const tl_uint32 count = graph->GetNeighborNum(node->id);
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_int32 m = graph->GetNeighbor(node->id, static_cast<tl_int32>(i));
    if (m == -1 || m == parentId) continue;
    if (!graph->IsValidNode(m, filter)) continue;
    if (!graph->IsValidEdge(m, node->id, filter)) continue;
    SPTListNode* next = Lookup(m);
    if (!next) continue;
    const tl_float32 cost = node->g + graph->GetCost(node->id, m, filter);
    if ((next->flags & (kOpen | kClosed)) && !(next->g > cost)) continue;
    next->g = cost;
    next->parent = node;
    next->f = SumF(next->h, cost);
    if (next->flags & kOpen) {
      // The record carries its own list links, so no search for its position is needed.
      MoveTowardsHead(next);
    } else {
      Insert(next);
    }
  }
}

tl_int32 PathFindingAlgorithm_ZarnAStar::Step() {
  if (state_ != 0) return state_;
  if (!open_) {
    EmptyOpenList();
    ReleaseRecords();
    state_ = -1;
    return state_;
  }
  SPTListNode* node = open_;
  Unlink(node);
  // Insert sets the open bit and clears the closed one, so a node reopened later passes through
  // here again.
  node->flags = (node->flags & ~kOpen) | kClosed;
  if (node->id == request_.goal) {
    BuildPath(node);
    state_ = 1;
  } else {
    Expand(node);
  }
  return state_;
}

// Hands the pooled records back at once, so other searches on the pool can take them.
void PathFindingAlgorithm_ZarnAStar::Reset() {
  IPathFindingAlgorithm::Reset();
  EmptyOpenList();
  ReleaseRecords();
}

}  // namespace PathFinding
}  // namespace NS_ZARN
