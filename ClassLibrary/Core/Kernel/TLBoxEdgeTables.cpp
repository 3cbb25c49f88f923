/*
 * Passes on the table pointers that Aabb returns, without copying or checking them.
 */
#include "ClassLibrary/Core/Kernel/TLBoxEdgeTables.h"

#include "Math/Primitives.h"

namespace TLKR {

const tl_int32 (*GetStaticRecordA())[2] { return Aabb::AabbEdgeTable(); }

const Vec4* GetStaticRecordB() { return Aabb::AabbEdgeDirections(); }

}  // namespace TLKR
