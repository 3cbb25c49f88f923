// The search engine under every route the AI plans: a graph is anything that implements
// IGraphStructure (signed 32-bit node ids, -1 for none; neighbours by index; float costs),
// a search is anything that implements IPathFindingAlgorithm, started once with Begin and
// advanced one node expansion per Step. Two searches: the binary-heap A* with a record per
// node of the search, and the pooled A* whose open list is a list sorted by f and whose
// records come from a pool shared by the path search environment.
//
// Results are read from the algorithm: the state (-1 idle or no path, 0 searching, 1
// found), the path (goal first, start last) and its cost (the goal's f; the largest
// float when there is none).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Navi/PathSearchTypes.h"

namespace NS_ZARN {
namespace PathFinding {

constexpr tl_float32 kNoCost = 3.4028235e38f;

class IGraphStructure {
 public:
  virtual tl_uint32 GetNeighborNum(tl_int32 node) = 0;
  virtual tl_int32 GetNeighbor(tl_int32 node, tl_int32 index) = 0;
  virtual bool IsValidNode(tl_int32 node, const PathSearchFilter* filter);
  // The step from `from` into its neighbour `to`: the node entered comes first.
  virtual bool IsValidEdge(tl_int32 to, tl_int32 from, const PathSearchFilter* filter);
  virtual tl_float32 GetCost(tl_int32 from, tl_int32 to, const PathSearchFilter* filter) = 0;
  virtual tl_float32 GetHeuristicCost(tl_int32 node, tl_int32 goal, const PathSearchFilter* filter);
  virtual ~IGraphStructure() {}
  // Called just before and just after the use counter changes; empty here.
  virtual void Lock() {}
  virtual void Unlock() {}

  // One more search submitted on the graph (or a block's mesh set up).
  static void AddUse(IGraphStructure* graph);
  // One use less (never below 0); true when the count went from 1 to 0.
  static bool ReleaseUse(IGraphStructure* graph);
  tl_uint32 GetUseCount() const { return useCount_; }

 private:
  tl_uint32 useCount_ = 0;
};

class IPathFindingAlgorithm {
 public:
  IPathFindingAlgorithm() = default;
  IPathFindingAlgorithm(const IPathFindingAlgorithm&) = delete;
  IPathFindingAlgorithm& operator=(const IPathFindingAlgorithm&) = delete;
  virtual ~IPathFindingAlgorithm() {}
  // Starts afresh; false (state unchanged) without a graph or a start record.
  virtual bool Begin(const PathSearchRequest& request) = 0;
  // At most one node expansion; the state afterwards.
  virtual tl_int32 Step() = 0;
  // Empties the path and sets the cost to the largest float; the state stays.
  virtual void Reset();

  tl_int32 GetState() const { return state_; }
  const std::vector<tl_int32>& GetPath() const { return path_; }
  tl_float32 GetPathCost() const { return pathCost_; }
  const PathSearchRequest& GetRequest() const { return request_; }

 protected:
  tl_int32 state_ = -1;
  std::vector<tl_int32> path_;
  tl_float32 pathCost_ = kNoCost;
  PathSearchRequest request_;
};

// A node of the heap search's shortest-path tree.
struct SPTNode {
  tl_int32 id = -1;
  SPTNode* parent = nullptr;
  tl_float32 g = 0.0f;
  tl_float32 h = 0.0f;
  tl_float32 f = 0.0f;
  tl_uint8 flags = 0;  // bit 0 open, bit 1 closed
};

struct SPTNodeIsGreater {
  bool operator()(const SPTNode* a, const SPTNode* b) const { return a->f > b->f; }
};

}  // namespace PathFinding

// A binary heap kept in a vector: element 0 holds the smallest key. A pushed or moved
// element rises only past parents that are strictly greater; a pop lets the hole at the
// top sink to the smaller child, the right one on equal keys.
template <class T, class Greater>
class TPriorityQueue {
 public:
  virtual ~TPriorityQueue() {}
  void Push(T value) {
    items_.push_back(value);
    if (items_.size() >= 2) SiftUp(items_.size() - 1, value);
  }
  T Top() const { return items_.front(); }
  void Pop() {
    const std::size_t n = items_.size();
    if (n == 0) return;
    if (n == 1) {
      items_.pop_back();
      return;
    }
    T last = items_[n - 1];
    items_[n - 1] = items_[0];
    const std::size_t count = n - 1;  // the old root stays in the last slot until the end
    std::size_t hole = 0;
    for (;;) {
      const std::size_t left = 2 * hole + 1;
      const std::size_t right = left + 1;
      if (right < count) {
        const std::size_t child = greater_(items_[right], items_[left]) ? left : right;
        items_[hole] = items_[child];
        hole = child;
      } else {
        if (left < count) {
          items_[hole] = items_[left];
          hole = left;
        }
        break;
      }
    }
    SiftUp(hole, last);
    items_.pop_back();
  }
  // The element at `position` got a smaller key: it rises.
  void UpdateAt(std::size_t position) {
    if (position < items_.size()) SiftUp(position, items_[position]);
  }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }
  std::size_t Size() const { return items_.size(); }
  const std::vector<T>& Items() const { return items_; }

 private:
  void SiftUp(std::size_t at, T value) {
    while (at > 0) {
      const std::size_t parent = (at - 1) / 2;
      if (!greater_(items_[parent], value)) break;
      items_[at] = items_[parent];
      at = parent;
    }
    items_[at] = value;
  }
  std::vector<T> items_;
  Greater greater_;
};

namespace PathFinding {

class PathFindingAlgorithm_AStar : public IPathFindingAlgorithm {
 public:
  PathFindingAlgorithm_AStar() = default;
  ~PathFindingAlgorithm_AStar() override;
  bool Begin(const PathSearchRequest& request) override;
  tl_int32 Step() override;
  void Reset() override;
  std::size_t GetRecordCount() const { return nodes_.size(); }

 private:
  SPTNode* Lookup(tl_int32 id);
  void Expand(SPTNode* node);
  void ReleaseNodes();
  std::vector<SPTNode*> nodes_;
  TPriorityQueue<SPTNode*, SPTNodeIsGreater> open_;
};

// A node of the pooled search: flags bit 0 open, bit 1 closed, bit 2 pool record.
struct SPTListNode {
  tl_int32 id = -1;
  SPTListNode* parent = nullptr;
  tl_float32 g = 0.0f;
  tl_float32 h = 0.0f;
  tl_float32 f = 0.0f;
  tl_uint32 flags = 0;
  SPTListNode* next = nullptr;
  SPTListNode* prev = nullptr;
  SPTListNode* chain = nullptr;  // hash chain, or the pool's free list
};

// Records shared by every pooled search of one environment. When the free list is empty
// records come from the heap and are freed, not pooled, when released.
struct SPTNodePool {
  static constexpr tl_int32 kCapacity = 384;
  // Null when no memory could be had.
  static SPTNodePool* Create(tl_int32 capacity = kCapacity);
  static void Destroy(SPTNodePool* pool);
  tl_int32 CountFree() const;

  SPTListNode* freeList = nullptr;
  tl_int32 capacity = 0;
  SPTListNode* block = nullptr;
};

class PathFindingAlgorithm_ZarnAStar : public IPathFindingAlgorithm {
 public:
  explicit PathFindingAlgorithm_ZarnAStar(SPTNodePool* pool) : pool_(pool) {}
  ~PathFindingAlgorithm_ZarnAStar() override;
  bool Begin(const PathSearchRequest& request) override;
  tl_int32 Step() override;
  void Reset() override;
  tl_int32 GetOpenCount() const { return openCount_; }

 private:
  SPTListNode* Lookup(tl_int32 id);
  void Insert(SPTListNode* node);
  void MoveTowardsHead(SPTListNode* node);
  void Unlink(SPTListNode* node);
  void Expand(SPTListNode* node);
  void EmptyOpenList();
  void ReleaseRecords();
  void BuildPath(SPTListNode* goal);

  SPTNodePool* pool_;
  SPTListNode* buckets_[8] = {};
  SPTListNode* open_ = nullptr;
  tl_int32 openCount_ = 0;
};

}  // namespace PathFinding
}  // namespace NS_ZARN
