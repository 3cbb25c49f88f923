/*
 * Answers geometric questions about one mesh part by moving the world-space input into part space
 * and testing it there against triangle frames. Three kinds of search share the helpers: a walk
 * through the box tree for the nearest or overlapping triangles, a ring flood over neighbours
 * through MeshTraverse, and plain scans over all triangles or related gates. The flood reports to
 * small visitor objects whose result is read once it ends. The one piece of shared state is the
 * overlap test, which the collect mode needs.
 */
#include "Source/Navi/MeshQuery.h"

#include <algorithm>
#include <cmath>

#include "Math/Distance.h"
#include "Math/Matrix.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NaviWorld.h"

namespace NS_ZARN {

namespace {

// One test for all queries. While it is null, the collect mode adds nothing.
NaviVolumeOverlapTest g_overlap = nullptr;

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
tl_float32 Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The y component of a x b: which side of a vertical plane, seen from above.
tl_float32 CrossY(const Vec4& a, const Vec4& b) { return a.z * b.x - a.x * b.z; }
tl_float32 SqrDist(const Vec4& a, const Vec4& b) {
  const Vec4 d = Sub(a, b);
  return Dot(d, d);
}

// Whether the line through `point` along `dir` crosses the triangle; a determinant below
// 1.1920929e-7 in magnitude is no crossing, points on an edge cross.
bool LineCrossesTriangle(const Vec4& point, const Vec4& dir, const Triangle& tri) {
  // Solves for the crossing in units of the two edges and never computes how far along the line it
  // lies, so both directions count. Dividing by the signed determinant makes the winding
  // irrelevant.
  const Vec4 p = Cross(dir, tri.edge1);
  const tl_float32 det = Dot(tri.edge0, p);
  if (std::fabs(det) < 1.1920929e-7f) return false;
  const Vec4 s = Sub(point, tri.origin);
  const tl_float32 u = Dot(s, p) / det;
  if (u < 0.0f || u > 1.0f) return false;
  const Vec4 q = Cross(s, tri.edge0);
  const tl_float32 v = Dot(dir, q) / det;
  // Both shares may be in range and still miss: u 0.6 and v 0.5 add up to 1.1, which is past the
  // third edge.
  return v >= 0.0f && u + v <= 1.0f;
}

Vec4 Vertex(const NvmView& mesh, tl_int32 node, tl_int32 k) {
  Vec4 v = {0.0f, 0.0f, 0.0f, 1.0f};
  mesh.GetVertex(mesh.GetNodeVertex(node, k), &v);
  return v;
}

// The nearest-triangle walk of one query: the box tree from the root, by quadrant first,
// all children when the quadrants gave nothing, then the box's own list.
class NearestWalk {
 public:
  // Moves the query into part space once, so no triangle has to be moved out; the distances are
  // therefore part-space distances. A position at y 10 with height 2 gives a segment from y 9 to y
  // 11. The walk keeps a reference to the query, which must outlive it.
  NearestWalk(const MeshNodeQuery& q, NaviMeshParts* part, std::vector<MeshNodeHit>* collection)
      : q_(q), part_(part), mesh_(part->GetMesh()), collection_(collection) {
    const Mtx34& inv = part->GetInvWorldMatrix();
    const Vec4 start = {q.position.x, q.position.y - q.height * 0.5f, q.position.z, 1.0f};
    segment_.origin = NaviTransformPoint(inv, start);
    segment_.direction = NaviTransformDirection(inv, {0.0f, q.height, 0.0f, 0.0f});
    // A walk visits a box more than once when its quadrants gave nothing; the bound only
    // keeps a hostile tree from making that unbounded.
    bound_ = 16u * (mesh_.GetNodeCount() + 1u) + 64u;
  }

  tl_int32 Run(tl_float32* bestOut) {
    NvmBox root;
    tl_int32 answer = -1;
    if (mesh_.ReadBox(mesh_.GetRootBox(), &root) && best_ > RootDistance(root)) answer = Walk(root);
    if (bestOut) *bestOut = best_;
    return answer;
  }

 private:
  // Zero inside the box grown by the radius, otherwise the squared distance to the nearest corner,
  // which is never less than the distance to the box itself. It serves only as the entry test in
  // Run, where best_ is still kNoCost.
  tl_float32 RootDistance(const NvmBox& box) const {
    const tl_float32 r = q_.radius;
    const Vec4 lo = {box.min.x - r, box.min.y - r, box.min.z - r, 1.0f};
    const Vec4 hi = {box.max.x + r, box.max.y + r, box.max.z + r, 1.0f};
    const Vec4& s = segment_.origin;
    if (s.x >= lo.x && s.x <= hi.x && s.y >= lo.y && s.y <= hi.y && s.z >= lo.z && s.z <= hi.z) return 0.0f;
    tl_float32 best = PathFinding::kNoCost;
    for (int c = 0; c < 8; ++c) {
      const Vec4 corner = {(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 1.0f};
      best = std::min(best, SqrDist(s, corner));
    }
    return best;
  }

  // Children 0 to 3 go round the centre: low x low z, high x low z, high x high z, low x high z.
  // Height plays no part. With radius 1, dx 3 and dz -2 only child 1 passes; with dx 0.5 the
  // segment is near the dividing line and children 0 and 1 both pass.
  bool Wanted(const NvmBox& box, int c) const {
    const tl_float32 dx = segment_.origin.x - (box.min.x + box.max.x) * 0.5f;
    const tl_float32 dz = segment_.origin.z - (box.min.z + box.max.z) * 0.5f;
    const tl_float32 r = q_.radius;
    switch (c) {
      case 0: return dx <= r && dz <= r;
      case 1: return dx >= -r && dz <= r;
      case 2: return dx >= -r && dz >= -r;
      default: return dx <= r && dz >= -r;
    }
  }

  // The box's own list; the triangle that improved the answer, or -1.
  tl_int32 TestList(const NvmBox& box) {
    tl_int32 answer = -1;
    const PathSearchFilter defaults;
    for (tl_uint32 i = 0; i < box.nodeCount; ++i) {
      const tl_int32 t = mesh_.GetBoxNode(box, i);
      if (!mesh_.HasNode(t)) continue;
      if (q_.skipClosed && !part_->IsValidNode(t, &defaults)) continue;
      Triangle tri;
      mesh_.GetFrame(t, &tri);
      // The collect mode touches neither best_ nor the answer, so such a query returns -1 and its
      // results are in the collection alone.
      if (!q_.collect) {
        tl_float32 r, s, u;
        const tl_float32 d2 = SqrDistSegmentTriangle(&segment_, &tri, &r, &s, &u);
        // The strict comparison keeps the first of equally near triangles, and also means that a
        // second visit to the same box reports no improvement.
        if (d2 >= 0.0f && best_ > d2) {
          best_ = d2;
          answer = t;
        }
      } else if (q_.volumeKind != 0 && q_.volume && g_overlap) {
        // A copy, so the caller's matrix stays as it is; the vector in it is passed on unchanged.
        NaviVolume local = *q_.volume;
        Mtx44 inv;
        const Mtx34& m = part_->GetInvWorldMatrix();
        // The part's inverse as a row-vector matrix, applied after the volume's own.
        for (int r = 0; r < 3; ++r) {
          // Rows and columns swap, and the translation moves from the last column to the last row:
          // a 5 in m.m[0][3] ends up in inv.m[3][0].
          for (int c = 0; c < 3; ++c) inv.m[r][c] = m.m[c][r];
          inv.m[r][3] = 0.0f;
          inv.m[3][r] = m.m[r][3];
        }
        inv.m[3][3] = 1.0f;
        q_.volume->world.Mtx44MultiplyTo(&local.world, &inv);
        if (g_overlap(q_.volumeKind, q_.volumeParam, local, tri) && collection_ &&
            std::none_of(collection_->begin(), collection_->end(), [t](const MeshNodeHit& h) { return h.node == t; })) {
          collection_->push_back({t, 0.0f});
        }
      }
    }
    return answer;
  }

  struct Frame {
    NvmBox box;
    int phase;  // 0 quadrants, 1 all children, 2 own list
    int child;
    tl_int32 m;
  };

  // Goes depth first with its own stack, children before the box's own list. best_ is shared by
  // the whole walk and only shrinks, so a later improvement is nearer than an earlier one, and the
  // last index other than -1 is the one that counts.
  tl_int32 Walk(const NvmBox& root) {
    std::vector<Frame> stack;
    stack.push_back({root, 0, 0, -1});
    tl_int32 returned = -1;
    bool returning = false;
    while (!stack.empty()) {
      {
        Frame& f = stack.back();
        if (returning) {
          if (returned != -1) f.m = returned;
          returning = false;
        }
      }
      bool pushed = false;
      while (!pushed && stack.back().phase < 2) {
        Frame& f = stack.back();
        if (f.child >= 4) {
          // -1 means that the quadrants improved nothing, which also happens when their triangles
          // were farther than the best so far.
          if (f.phase == 0 && f.m == -1) {
            f.phase = 1;
            f.child = 0;
          } else {
            f.phase = 2;
          }
          continue;
        }
        const int c = f.child++;
        if (f.box.child[c] == 0 || (f.phase == 0 && !Wanted(f.box, c))) continue;
        NvmBox box;
        // Once the bound is reached, or a box cannot be read, the child is skipped; boxes already
        // on the stack still get their own lists tested. For 100 triangles the bound is 16 * 101 +
        // 64 = 1680.
        if (visits_ >= bound_ || !mesh_.ReadBox(f.box.child[c], &box)) continue;
        ++visits_;
        // This may move the stack's storage, so f must not be used afterwards; the loop ends here
        // and takes a new reference next time.
        stack.push_back({box, 0, 0, -1});
        pushed = true;
      }
      if (pushed) continue;
      const Frame f = stack.back();
      stack.pop_back();
      const tl_int32 own = TestList(f.box);
      returned = own != -1 ? own : f.m;
      returning = true;
    }
    return returned;
  }

  const MeshNodeQuery& q_;
  NaviMeshParts* part_;
  const NvmView& mesh_;
  std::vector<MeshNodeHit>* collection_;
  Segment segment_;
  tl_float32 best_ = PathFinding::kNoCost;
  tl_uint32 visits_ = 0;
  tl_uint32 bound_ = 0;
};

// Whether the triangle n, seen from the point, lies behind one of its edges towards a
// closed triangle (a border edge does not count).
bool BehindClosedEdge(NaviMeshParts* part, tl_int32 n, const Vec4& point) {
  const NvmView& mesh = part->GetMesh();
  if (!mesh.HasNode(n)) return true;
  const Vec4 centre = mesh.GetCentroid(n);
  for (tl_int32 i = 0; i < 3; ++i) {
    if (part->IsValidNode(mesh.GetNeighbour(n, i), nullptr)) continue;
    const Vec4 a = Vertex(mesh, n, i);
    const Vec4 b = Vertex(mesh, n, (i + 1) % 3);
    const Vec4 e = Sub(b, a);
    // The two cross products point the same way when point and centroid share a side of the edge.
    // For an edge along x, a centroid at z 1 and a point at z -2 give a negative product, so the
    // point is behind. A point exactly on the edge line gives 0 and counts as behind too.
    if (Dot(Cross(e, Sub(point, a)), Cross(e, Sub(centre, a))) <= 0.0f) return true;
  }
  return false;
}

// Scans all triangles of the part; `start` and `better` together decide what wins. The nearest
// search starts at kNoCost, the farthest at 0, so a centroid exactly at the point can't be the
// farthest. On ties the lower index stays.
template <class Better>
Vec4 PickCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask, tl_float32 start, Better better) {
  Vec4 answer = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!part || !part->GetMesh().HasMesh()) return answer;
  tl_float32 best = start;
  for (tl_uint32 t = 0; t < part->GetMesh().GetNodeCount(); ++t) {
    const tl_int32 i = static_cast<tl_int32>(t);
    Vec4 c;
    if (!part->TestNodeFlags(i, mask) || !part->GetCentroidWorld(i, &c)) continue;
    const tl_float32 d = SqrDist(c, point);
    if (better(d, best)) {
      best = d;
      answer = c;
    }
  }
  return answer;
}

}  // namespace

void SetNaviVolumeOverlapTest(NaviVolumeOverlapTest test) { g_overlap = test; }

bool MeshInsideChecker::Test(NaviMeshParts* part, tl_int32 node, const Vec4& point) {
  return NaviIsOnNode(point, part, node, filter_);
}

bool MeshInsideChecker::Visit(PathFinding::IGraphStructure* graph, tl_int32 node) {
  NaviMeshParts* part = dynamic_cast<NaviMeshParts*>(graph);
  // True ends the flood, so a graph that is not a mesh part stops at once with nothing found.
  if (!part) return true;
  if (node == -1 || !Test(part, node, point_)) return false;
  found_ = node;
  return true;
}

bool MeshNodeCollector::Visit(PathFinding::IGraphStructure* graph, tl_int32 node) {
  NaviMeshParts* part = dynamic_cast<NaviMeshParts*>(graph);
  if (!part) return true;
  if (node == -1) return false;
  // Each node is visited once per flood, so the list has no duplicates and follows ring order. The
  // mask is held by pointer and must outlive the collector; a null one collects nothing.
  if (mask_ && part->TestNodeFlags(node, *mask_)) nodes_.push_back(node);
  return false;
}

tl_int32 NaviFindNearestNode(const MeshNodeQuery& query, NaviMeshParts* part, tl_float32* best,
                             std::vector<MeshNodeHit>* collection) {
  // Written before any early return, so callers may read it even when the answer is -1.
  if (best) *best = PathFinding::kNoCost;
  if (!part || !part->GetMesh().HasMesh()) return -1;
  NearestWalk walk(query, part, collection);
  return walk.Run(best);
}

bool NaviIsOnNode(const Vec4& point, NaviMeshParts* part, tl_int32 node, const PathSearchFilter* filter) {
  if (!part || !part->IsValidNode(node, filter)) return false;
  Triangle tri;
  if (!part->GetMesh().GetFrame(node, &tri)) return false;
  const Vec4 local = NaviTransformPoint(part->GetInvWorldMatrix(), point);
  Vec4 n = Cross(tri.edge0, tri.edge1);
  const tl_float32 length = std::sqrt(Dot(n, n));
  // A triangle without area keeps a zero normal and fails the slope test below, which avoids a
  // division by zero.
  if (length > 0.0f) n = {n.x / length, n.y / length, n.z / length, 0.0f};
  // The slope is measured in part space, and 0.3 is a tilt of about 72.5 degrees. The absolute
  // value accepts either winding.
  if (std::fabs(n.y) <= 0.3f) return false;
  // The line has no ends, so height is not checked: a point far above a floor is still on it, and
  // floors on top of each other can both hold the same point.
  return LineCrossesTriangle(local, n, tri);
}

bool NaviCapsuleTest(NaviMeshParts* part, const Vec4& point, tl_float32 a, tl_float32 b, tl_int32 node,
                     const PathSearchFilter* filter) {
  if (!part || !part->IsValidNode(node, filter)) return false;
  Triangle tri;
  if (!part->GetMesh().GetFrame(node, &tri)) return false;
  const Mtx34& inv = part->GetInvWorldMatrix();
  const Vec4 lo = NaviTransformPoint(inv, {point.x, point.y - a, point.z, 1.0f});
  const Vec4 hi = NaviTransformPoint(inv, {point.x, point.y + a, point.z, 1.0f});
  Segment segment;
  segment.origin = lo;
  segment.direction = Sub(hi, lo);
  tl_float32 r, s, t;
  // Touching at exactly `b` is no hit. With `a` 1 and `b` 0.5, a flat floor 1.4 below the point is
  // 0.4 from the segment's lower end, and 0.16 < 0.25 holds.
  return SqrDistSegmentTriangle(&segment, &tri, &r, &s, &t) < b * b;
}

tl_int32 NaviFindInside(NaviMeshParts* part, const PathSearchFilter* filter, tl_int32 start, const Vec4& point,
                        tl_int32 rounds) {
  if (!part || start == -1) return -1;
  MeshInsideChecker checker(filter, point);
  MeshTraverse traverse(part, &checker);
  // The flood spreads over triangles that a default filter accepts, while the checker tests each
  // one with the caller's filter; the two can differ.
  traverse.Traverse(start, rounds);
  return checker.GetFound();
}

bool NaviCanWalkStraight(const Vec4& point, NaviMeshParts* part, tl_int32 previous, tl_int32 start, tl_int32 goal,
                         const PathSearchFilter* filter) {
  if (!part) return false;
  const NvmView& mesh = part->GetMesh();
  if (!mesh.HasNode(start)) return false;
  const Vec4 local = NaviTransformPoint(part->GetInvWorldMatrix(), point);
  const Vec4 target = mesh.GetCentroid(goal);
  const Vec4 d = Sub(target, local);
  tl_int32 current = start;
  tl_int32 steps = 1;
  for (;;) {
    if (!part->IsValidNode(current, filter)) return false;
    // Reached at once when start and goal are the same, without a test that the point lies in the
    // triangle.
    if (current == goal) return true;
    Vec4 v[3];
    tl_float32 side[3];
    for (tl_int32 k = 0; k < 3; ++k) {
      v[k] = Vertex(mesh, current, k);
      side[k] = CrossY(d, Sub(v[k], local));
    }
    tl_int32 next = -1;
    for (tl_int32 k = 0; k < 3 && next == -1; ++k) {
      const tl_int32 n = mesh.GetNeighbour(current, k);
      // The edge just crossed also separates the point from the target, so leaving out the
      // previous triangle is what stops the walk from turning back.
      if (!mesh.HasNode(n) || n == previous || !part->IsValidNode(n, filter)) continue;
      const Vec4& a = v[k];
      const Vec4& b = v[(k + 1) % 3];
      // The walk line crosses the edge if its ends lie on different sides: 2 and -3 pass, 2 and 3
      // do not. A line through a corner gives 0 and passes.
      if (side[k] * side[(k + 1) % 3] > 0.0f) continue;
      const Vec4 edge = Sub(a, b);
      // The line is endless, so the edge must also lie between point and target. Walking from z 0
      // to z 10, an edge along x at z 4 passes, while one at z -1 or z 12 does not.
      if (CrossY(Sub(local, b), edge) * CrossY(Sub(target, b), edge) > 0.0f) continue;
      if (BehindClosedEdge(part, n, local)) continue;
      next = n;
    }
    if (next == -1) return false;
    previous = current;
    current = next;
    // The start triangle counts as the first, so the goal can be the 100th at the latest. The
    // limit also ends a walk that goes in circles.
    if (++steps > 100) return false;
  }
}

std::vector<tl_int32> NaviCollectFlaggedNodes(NaviMeshParts* part, tl_int32 start, tl_uint32 mask, tl_int32 rounds) {
  MeshNodeCollector collector(&mask);
  if (part) {
    MeshTraverse traverse(part, &collector);
    traverse.Traverse(start, rounds);
  }
  return collector.GetNodes();
}

Vec4 NaviNearestFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask) {
  return PickCentroid(point, part, mask, PathFinding::kNoCost, [](tl_float32 d, tl_float32 best) { return d < best; });
}

Vec4 NaviFarthestFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask) {
  return PickCentroid(point, part, mask, 0.0f, [](tl_float32 d, tl_float32 best) { return d > best; });
}

Vec4 NaviPickFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask) {
  Vec4 none = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!part || !part->GetMesh().HasMesh()) return none;
  tl_float32 d0 = PathFinding::kNoCost, d1 = PathFinding::kNoCost;
  Vec4 c0 = none, c1 = none;
  bool has0 = false, has1 = false;
  for (tl_uint32 t = 0; t < part->GetMesh().GetNodeCount(); ++t) {
    const tl_int32 i = static_cast<tl_int32>(t);
    Vec4 c;
    if (!part->TestNodeFlags(i, mask) || !part->GetCentroidWorld(i, &c)) continue;
    const tl_float32 d = SqrDist(c, point);
    if (d < d0) {
      d0 = d;
      c0 = c;
      has0 = true;
    } else if (d < d1) {
      d1 = d;
      c1 = c;
      has1 = true;
    }
  }
  // A single flagged triangle is answered by c0, and none at all by the point itself. A null part
  // or one without a mesh has already returned (0, 0, 0, 1).
  return has1 ? c1 : has0 ? c0 : point;
}

NaviGatePicks NaviPickGates(const Vec4& point, const NaviMeshParts* part) {
  NaviGatePicks out;
  if (!part) return out;
  // The part's own block answers for its own gates, the world's block table for the
  // others (gates made between blocks).
  NaviBlockRecord* own = part->GetOwner();
  // Each edge is kept with its graph, because gates of several blocks can be mixed here and a
  // position must be asked of the graph the gate belongs to.
  std::vector<std::pair<const GateEdge*, const GateConnection*>> edges;
  for (const auto& [blockIndex, gateIndex] : part->GetRelatedGates()) {
    NaviBlockRecord* block = own && own->GetBlockIndex() == blockIndex ? own : NaviFindBlock(blockIndex);
    const GateConnection* graph = block ? block->GetGateConnection() : nullptr;
    const GateNode* gate = graph ? graph->GetGate(gateIndex) : nullptr;
    if (!gate) continue;
    for (const GateEdge* e : gate->edges) {
      if (!e || graph->GetEdgeMeshPart(e) != part) continue;
      // An edge can be listed by more than one related gate, so it is looked up before it is
      // added.
      const bool seen = std::any_of(edges.begin(), edges.end(), [e](const auto& x) { return x.first == e; });
      if (!seen) edges.push_back({e, graph});
    }
  }
  tl_float32 farthest = 0.0f, nearest = PathFinding::kNoCost;
  for (const auto& [edge, graph] : edges) {
    for (const GateNode* gate : edge->gates) {
      if (!gate) continue;
      const Vec4 p = graph->GetGatePosition(gate);
      const tl_float32 d = SqrDist(p, point);
      // A gate shared by several edges is measured again here, which changes nothing because both
      // comparisons are strict.
      if (d > farthest) {
        farthest = d;
        out.farthestPosition = p;
      }
      if (d < nearest) {
        nearest = d;
        out.nearest = gate;
        out.nearestPosition = p;
      }
    }
  }
  return out;
}

}  // namespace NS_ZARN
