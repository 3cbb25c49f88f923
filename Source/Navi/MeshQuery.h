// The geometric questions AI movement asks of one navigation mesh part: which triangle
// lies nearest to a character, whether a point stands on a triangle, whether a character
// can walk straight to a triangle of its path, which triangles a volume touches, and which
// flagged triangles lie nearest or farthest. Input is in world space; answers are triangle
// indices of the part's mesh.
#pragma once

#include <vector>

#include "Source/Navi/MeshTraverse.h"
#include "Source/Navi/NaviMeshParts.h"

namespace NS_ZARN {

struct GateNode;

// A caller's volume for the collect mode: a vector followed by its world matrix.
struct NaviVolume {
  Vec4 value;
  Mtx44 world;
};

// The input of the nearest-triangle query.
struct MeshNodeQuery {
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};  // world space
  // Half the side of the square that steers the walk through the box tree; it does not
  // limit the distance of the answer.
  tl_float32 radius = 0.0f;
  // The query is the vertical segment of this height centred on the position.
  tl_float32 height = 0.0f;
  tl_uint8 skipClosed = 0;
  tl_uint8 probe = 0;  // asks for a test whose result nothing reads
  tl_uint8 collect = 0;
  tl_int32 volumeKind = 0;  // collect mode: 0 tests nothing
  tl_int32 volumeParam = 0;
  const NaviVolume* volume = nullptr;
};

struct MeshNodeHit {
  tl_int32 node;
  tl_float32 value;
};

// The overlap test of a caller's volume (in part space) with a triangle; the volume kinds
// belong to the callers. Without one nothing overlaps.
using NaviVolumeOverlapTest = bool (*)(tl_int32 kind, tl_int32 param, const NaviVolume& volume, const Triangle& frame);
void SetNaviVolumeOverlapTest(NaviVolumeOverlapTest test);

class MeshInsideChecker : public MeshTraverseWorkBase {
 public:
  MeshInsideChecker(const PathSearchFilter* filter, const Vec4& point) : filter_(filter), point_(point) {}
  bool Visit(PathFinding::IGraphStructure* graph, tl_int32 node) override;
  virtual bool Test(NaviMeshParts* part, tl_int32 node, const Vec4& point);
  tl_int32 GetFound() const { return found_; }

 private:
  const PathSearchFilter* filter_;
  Vec4 point_;
  tl_int32 found_ = -1;
};

class MeshNodeCollector : public MeshTraverseWorkBase {
 public:
  explicit MeshNodeCollector(const tl_uint32* mask) : mask_(mask) {}
  bool Visit(PathFinding::IGraphStructure* graph, tl_int32 node) override;
  const std::vector<tl_int32>& GetNodes() const { return nodes_; }

 private:
  const tl_uint32* mask_;
  std::vector<tl_int32> nodes_;
};

// Nearest triangle to the query's segment, or -1 (also for a part without a mesh). The
// best squared distance goes to `best`; the collect mode's answers to `collection`.
tl_int32 NaviFindNearestNode(const MeshNodeQuery& query, NaviMeshParts* part, tl_float32* best,
                             std::vector<MeshNodeHit>* collection);
// Whether the point stands on the triangle (the line through it along the triangle's
// normal crosses it; slopes steeper than |n.y| 0.3 hold nothing).
bool NaviIsOnNode(const Vec4& point, NaviMeshParts* part, tl_int32 node, const PathSearchFilter* filter);
// Whether the vertical segment of half height `a` through the point comes closer to the
// triangle than `b`.
bool NaviCapsuleTest(NaviMeshParts* part, const Vec4& point, tl_float32 a, tl_float32 b, tl_int32 node,
                     const PathSearchFilter* filter);
// The first triangle around `start` within `rounds` rings that holds the point, or -1.
tl_int32 NaviFindInside(NaviMeshParts* part, const PathSearchFilter* filter, tl_int32 start, const Vec4& point,
                        tl_int32 rounds);
// Whether a character at the point in triangle `start` (coming from `previous`) can walk
// straight to the centroid of `goal` over enterable triangles (at most 100).
bool NaviCanWalkStraight(const Vec4& point, NaviMeshParts* part, tl_int32 previous, tl_int32 start, tl_int32 goal,
                         const PathSearchFilter* filter);
// The triangles within `rounds` rings of `start` whose flags share a bit with the mask.
std::vector<tl_int32> NaviCollectFlaggedNodes(NaviMeshParts* part, tl_int32 start, tl_uint32 mask, tl_int32 rounds);
// World centroids of the triangles whose flags share a bit with the mask: the nearest,
// the farthest, and the second-nearest pick; (0, 0, 0, 1) when there is none (the pick
// answers the point itself).
Vec4 NaviNearestFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask);
Vec4 NaviFarthestFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask);
Vec4 NaviPickFlaggedCentroid(const Vec4& point, const NaviMeshParts* part, tl_uint32 mask);

// The gates of the edges that run on a part (gathered through the part's related gates,
// each edge once), measured from the point by squared 3-D distance over both gates of
// every edge: the farthest gate's position (strictly farther replaces, from 0), the nearest
// gate (strictly nearer replaces) and its position; (0, 0, 0, 1) and none without an edge.
struct NaviGatePicks {
  Vec4 farthestPosition{0.0f, 0.0f, 0.0f, 1.0f};
  const GateNode* nearest = nullptr;
  Vec4 nearestPosition{0.0f, 0.0f, 0.0f, 1.0f};
};
NaviGatePicks NaviPickGates(const Vec4& point, const NaviMeshParts* part);

}  // namespace NS_ZARN
