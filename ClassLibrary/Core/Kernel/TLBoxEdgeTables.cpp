#include "ClassLibrary/Core/Kernel/TLBoxEdgeTables.h"

namespace TLKR {
namespace {

// Rows 0-3 run round the face on the - side of the third axis, rows 4-7 round the
// + face in the opposite sense, rows 8-11 join the two faces.
constexpr TLBoxEdge kBoxEdges[kBoxEdgeCount] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 6}, {6, 5}, {5, 4}, {4, 7}, {1, 5}, {6, 2}, {3, 7}, {4, 0},
};

// The float nearest to the square root of one half (bit pattern 0x3F3504F3).
constexpr float kS = 0x1.6a09e6p-1f;

constexpr TLBoxEdgeDirection kBoxEdgeDirections[kBoxEdgeCount] = {
    {0.0f, -kS, -kS, 1.0f}, {kS, 0.0f, -kS, 1.0f},  {0.0f, kS, -kS, 1.0f},  {-kS, 0.0f, -kS, 1.0f},
    {0.0f, kS, kS, 1.0f},   {kS, 0.0f, kS, 1.0f},   {0.0f, -kS, kS, 1.0f},  {-kS, 0.0f, kS, 1.0f},
    {kS, -kS, 0.0f, 1.0f},  {kS, kS, 0.0f, 1.0f},   {-kS, kS, 0.0f, 1.0f},  {-kS, -kS, 0.0f, 1.0f},
};

}  // namespace

const TLBoxEdge* GetStaticRecordA() { return kBoxEdges; }
const TLBoxEdgeDirection* GetStaticRecordB() { return kBoxEdgeDirections; }

}  // namespace TLKR
