// Which navigation mesh part and which triangle of it a character stands on, and where it
// stood before. The character's owner refreshes its size and handle and updates it once a
// character update with the current and previous positions; relocating is cheap while the
// character stays on its triangle or steps onto a neighbour, and falls back to the part
// finder only when that fails.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Navi/PathSearchTypes.h"

namespace NS_ZARN {

class NaviMeshParts;
struct PartsConnectionNode;

// A part with a triangle on it.
struct NaviPartRef {
  NaviMeshParts* part = nullptr;
  tl_float32 cost = 3.4028235e38f;
  tl_int32 triangle = -1;
  // Part set, triangle not -1 and cost above 0.
  bool IsValid() const { return part && triangle != -1 && cost > 0.0f; }
};

class MeshPositionTracker {
 public:
  void Initialise(tl_int32 block);
  void Reset();
  void Update(const Vec4& p, const Vec4& q, bool force);
  bool NeedsRelocation(const Vec4& p);
  tl_int32 LocalSearch(const Vec4& p) const;
  tl_int32 LocateTriangle(const Vec4& p);
  NaviMeshParts* FindPart(const Vec4& p, const Vec4& q, NaviMeshParts* hint) const;
  // The gate node chosen from the position (-1 none).
  tl_int32 FindGateNode(const Vec4& p, NaviMeshParts* hint, tl_int32 handle, bool fromPosition, tl_uint32 mask) const;
  // The part of the tracker's block nearest to the position among those the gate's edges
  // run on.
  NaviPartRef GetPartAtGate(tl_int32 gate, const Vec4& p) const;
  tl_int32 GetBlockIndex() const;
  PartsConnectionNode* GetPartsConnectionNode() const;
  void SetSize(tl_float32 r, tl_float32 h, tl_int32 handle) { radius = r, height = h, characterHandle = handle; }
  // ORs the mask into the current triangle's flags.
  void SetFlags(tl_uint32 mask);
  bool PartChanged() const { return part && previousPart && part != previousPart; }

  NaviMeshParts* part = nullptr;
  tl_int32 triangle = -1;
  tl_int32 previousTriangle = -1;
  tl_float32 radius = 0.0f;
  tl_float32 height = 0.0f;
  tl_int32 characterHandle = -1;
  NaviMeshParts* previousPart = nullptr;
  tl_int32 groundRef = -1;
  tl_int32 groundBlockIndex = -1;
  PathSearchFilter* filter = nullptr;
  tl_int32 blockIndex = -1;
  tl_uint8 drawTriangle = 0;
  const char* profileName = nullptr;

 private:
  tl_int32 FirstKnownBlock(const Vec4& p, const NaviMeshParts* hint) const;
};

}  // namespace NS_ZARN
