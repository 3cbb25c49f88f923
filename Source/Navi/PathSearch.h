// The path search service: every search of the game goes through one environment that the
// in-game set-up creates and the end of play destroys. A requester fills a
// PathSearchRequest and submits it; the service picks one of eight slots, makes a search
// for it and either runs it to the end at once (incremental flag 0) or steps it over the
// following frames under a shared budget of 1000 steps (flag 1). The requester keeps a
// reference-counted PathSearchResult and polls its done flag.
//
// The service takes no lock: the in-game frame step and the AI code that submits requests
// run on the thread that updates the world.
#pragma once

#include <vector>

#include "Source/Navi/PathFinding.h"

namespace NS_ZARN {

class PathSearchResult {
 public:
  // -1 until the search finished, then 1 found or -1 no path.
  tl_int32 code = -1;
  std::vector<tl_int32> path;  // goal first, start last; filled only for code 1
  tl_float32 cost = 0.0f;
  tl_uint8 done = 0;
  tl_uint8 second = 0;  // never set by anything
  tl_int32 refs = 0;

  void AddRef() { ++refs; }
  // Frees the record at the last reference.
  void Release();
  // Copies the path into `out` (goal first), clears the done flag, answers the code.
  tl_int32 TakePath(std::vector<tl_int32>& out);
  // Whether a step of the path (either way, no filter) is no longer allowed. False
  // without a graph or with fewer than two elements.
  bool IsPathBroken(PathFinding::IGraphStructure* graph) const;
};

struct PathSearchSlot {
  PathSearchResult* result = nullptr;
  PathFinding::IPathFindingAlgorithm* algorithm = nullptr;
  bool IsFree() const { return !result && !algorithm; }
};

class PathSearchScheduler {
 public:
  static constexpr tl_int32 kSlotCount = 8;
  static constexpr tl_int32 kStepsPerFrame = 1000;

  explicit PathSearchScheduler(tl_int32 slots = kSlotCount);
  ~PathSearchScheduler();
  PathSearchScheduler(const PathSearchScheduler&) = delete;
  PathSearchScheduler& operator=(const PathSearchScheduler&) = delete;

  // A result holding the caller's reference, or null (no free slot, no graph, start or
  // goal, no memory, or the search could not begin).
  PathSearchResult* Submit(const PathSearchRequest& request, PathFinding::SPTNodePool* pool);
  // The per-frame run: 1000 steps shared among the slots, left-over steps passed on.
  void Update();

  tl_int32 GetSlotCount() const { return static_cast<tl_int32>(slots_.size()); }
  const PathSearchSlot* GetSlot(tl_int32 i) const;
  tl_int32 CountBusySlots() const;
  // Steps handed out by the last Update (for the tests and the report).
  tl_int32 GetLastUpdateSteps() const { return lastSteps_; }
  tl_uint32 GetUpdateCount() const { return updates_; }

 private:
  tl_int32 RunSlot(PathSearchSlot& slot, tl_int32 budget);
  static void Complete(PathSearchSlot& slot, tl_int32 value);
  static void FreeSlot(PathSearchSlot& slot);
  std::vector<PathSearchSlot*> slots_;
  tl_int32 lastSteps_ = 0;
  tl_uint32 updates_ = 0;
};

class PathSearchEnv {
 public:
  // Makes the one environment with its pool of 384 records when none exists.
  static void Create();
  // Gives the environment a scheduler of eight empty slots.
  static void CreateScheduler();
  // Destroys running searches (their results stay valid for their holders, with done
  // clear and code -1), the scheduler, the pool and the environment.
  static void Destroy();
  static PathSearchEnv* GetInstance() { return instance_; }

  PathSearchScheduler* GetScheduler() const { return scheduler_; }
  PathFinding::SPTNodePool* GetPool() const { return pool_; }

 private:
  PathSearchEnv() = default;
  ~PathSearchEnv() = default;
  PathSearchScheduler* scheduler_ = nullptr;
  PathFinding::SPTNodePool* pool_ = nullptr;
  static PathSearchEnv* instance_;
};

// Null when refused, when there is no environment or it has no scheduler, or when the
// scheduler could not take the request.
PathSearchResult* RequestPathSearch(const PathSearchRequest& request);

}  // namespace NS_ZARN
