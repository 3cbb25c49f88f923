/*
 * Runs path searches in a fixed set of slots and hands their outcome over in counted result
 * records. RequestPathSearch passes a request to Submit, which fills a free slot; the search is
 * stepped to its end there, or by Update through RunSlot. Both ways end in Complete, which copies
 * the outcome into the record and empties the slot. Slot and requester hold one reference each, so
 * either may let go first. Create has to come before CreateScheduler.
 */
#include "Source/Navi/PathSearch.h"

#include <new>

namespace NS_ZARN {

using PathFinding::IGraphStructure;
using PathFinding::IPathFindingAlgorithm;

PathSearchEnv* PathSearchEnv::instance_ = nullptr;

// ---- results ----

void PathSearchResult::Release() {
  // The record may be gone after this call, so a caller must not touch it again unless it holds
  // another reference.
  if (--refs <= 0) delete this;
}

tl_int32 PathSearchResult::TakePath(std::vector<tl_int32>& out) {
  out.clear();
  out.reserve(path.size() + 1);
  out.insert(out.end(), path.begin(), path.end());
  // The path is copied, not moved, so IsPathBroken still works on the record afterwards.
  done = 0;
  return code;
}

bool PathSearchResult::IsPathBroken(IGraphStructure* graph) const {
  if (!graph || path.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const tl_int32 a = path[i];
    const tl_int32 b = path[i + 1];
    // The path runs from goal to start, so the walker goes from b to a; that direction is asked
    // first.
    if (!graph->IsValidEdge(b, a, nullptr) || !graph->IsValidEdge(a, b, nullptr)) return true;
  }
  return false;
}

// ---- the scheduler ----

PathSearchScheduler::PathSearchScheduler(tl_int32 slots) {
  for (tl_int32 i = 0; i < slots; ++i) {
    // A slot that cannot be allocated is left out; GetSlotCount gives the real number, and Update
    // divides by it.
    if (PathSearchSlot* slot = new (std::nothrow) PathSearchSlot()) slots_.push_back(slot);
  }
}

PathSearchScheduler::~PathSearchScheduler() {
  for (PathSearchSlot* slot : slots_) {
    FreeSlot(*slot);
    delete slot;
  }
}

const PathSearchSlot* PathSearchScheduler::GetSlot(tl_int32 i) const {
  return i >= 0 && i < GetSlotCount() ? slots_[static_cast<std::size_t>(i)] : nullptr;
}

tl_int32 PathSearchScheduler::CountBusySlots() const {
  tl_int32 n = 0;
  for (const PathSearchSlot* slot : slots_) n += slot->IsFree() ? 0 : 1;
  return n;
}

// Drops a search without an outcome: unlike Complete, it leaves code and done as they are.
void PathSearchScheduler::FreeSlot(PathSearchSlot& slot) {
  delete slot.algorithm;
  slot.algorithm = nullptr;
  if (slot.result) slot.result->Release();
  slot.result = nullptr;
}

void PathSearchScheduler::Complete(PathSearchSlot& slot, tl_int32 value) {
  if (PathSearchResult* result = slot.result) {
    result->code = value;
    // Cost and path are read before the search that holds them is deleted below.
    result->cost = slot.algorithm ? slot.algorithm->GetPathCost() : PathFinding::kNoCost;
    if (value == 1 && slot.algorithm) {
      const std::vector<tl_int32>& path = slot.algorithm->GetPath();
      result->path.clear();
      result->path.reserve(path.size() + 1);
      result->path.insert(result->path.end(), path.begin(), path.end());
    }
    result->done = 1;
    // Gives up the slot's reference; if the requester has already let go, this frees the record.
    result->Release();
    slot.result = nullptr;
  }
  delete slot.algorithm;
  slot.algorithm = nullptr;
}

PathSearchResult* PathSearchScheduler::Submit(const PathSearchRequest& request, PathFinding::SPTNodePool* pool) {
  PathSearchSlot* slot = nullptr;
  for (PathSearchSlot* s : slots_) {
    if (s->IsFree()) {
      slot = s;
      break;
    }
  }
  if (!slot) return nullptr;
  PathSearchResult* result = new (std::nothrow) PathSearchResult();
  if (!result) return nullptr;
  result->refs = 1;
  if (!request.graph || request.goal == -1 || request.start == -1) {
    result->Release();
    return nullptr;
  }
  // From here the record has two holders, so each failure below releases it twice, once for the
  // slot and once for the requester.
  slot->result = result;
  result->AddRef();
  IPathFindingAlgorithm* search = nullptr;
  if (pool) {
    search = new (std::nothrow) PathFinding::PathFindingAlgorithm_ZarnAStar(pool);
  } else {
    search = new (std::nothrow) PathFinding::PathFindingAlgorithm_AStar();
  }
  if (!search) {
    slot->result->Release();
    slot->result = nullptr;
    result->Release();
    return nullptr;
  }
  slot->algorithm = search;
  IGraphStructure::AddUse(request.graph);
  if (!search->Begin(request)) {
    FreeSlot(*slot);
    result->Release();
    return nullptr;
  }
  if (request.incremental == 0) {
    tl_int32 state = 0;
    while ((state = search->Step()) == 0) {
    }
    Complete(*slot, state);
  }
  return result;
}

tl_int32 PathSearchScheduler::RunSlot(PathSearchSlot& slot, tl_int32 budget) {
  if (!slot.algorithm || !slot.result || slot.algorithm->GetRequest().incremental != 1 || slot.result->done) {
    // An unchanged budget tells Update that no step ran here.
    return budget;
  }
  while (budget > 0) {
    const tl_int32 state = slot.algorithm->Step();
    if (state == 1 || state == -1) Complete(slot, state);
    --budget;
    // On 1 or -1 Complete has already deleted the search, so another Step would go through a null
    // pointer.
    if (state != 0) break;
  }
  return budget;
}

void PathSearchScheduler::Update() {
  ++updates_;
  lastSteps_ = 0;
  if (slots_.empty()) return;
  const tl_int32 share = kStepsPerFrame / GetSlotCount();
  tl_int32 carry = 0;
  for (;;) {
    bool progressed = false;
    for (PathSearchSlot* slot : slots_) {
      // Eight slots give a share of 125; if the first slot is idle it hands back all 125, and the
      // second may take 250 steps.
      const tl_int32 budget = share + carry;
      carry = RunSlot(*slot, budget);
      if (carry < budget) {
        progressed = true;
        lastSteps_ += budget - carry;
      }
    }
    if (carry == 0 || !progressed) break;
  }
}

// ---- the environment ----

void PathSearchEnv::Create() {
  if (instance_) return;
  instance_ = new (std::nothrow) PathSearchEnv();
  if (instance_) instance_->pool_ = PathFinding::SPTNodePool::Create();
}

void PathSearchEnv::CreateScheduler() {
  if (!instance_ || instance_->scheduler_) return;
  instance_->scheduler_ = new (std::nothrow) PathSearchScheduler();
}

void PathSearchEnv::Destroy() {
  if (!instance_) return;
  // The searches first: their pooled records go back to the pool before it is freed.
  delete instance_->scheduler_;
  PathFinding::SPTNodePool::Destroy(instance_->pool_);
  delete instance_;
  instance_ = nullptr;
}

PathSearchResult* RequestPathSearch(const PathSearchRequest& request) {
  if (request.refused) return nullptr;
  PathSearchEnv* env = PathSearchEnv::GetInstance();
  if (!env || !env->GetScheduler()) return nullptr;
  return env->GetScheduler()->Submit(request, env->GetPool());
}

}  // namespace NS_ZARN
