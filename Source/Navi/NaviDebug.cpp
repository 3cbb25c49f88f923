/*
 * Chooses debug colours for mesh triangles and reports the ones a flood cannot reach. The check
 * clears the reached flag of each triangle, lets the flood set it again through a marker, then
 * sorts triangles into report groups by their flags, which Text turns into printable lines. The
 * flags live in the mesh itself, so reached marks remain after a check and can show in the flag
 * colours.
 */
#include "Source/Navi/NaviDebug.h"

#include <cstdio>

#include "Source/Navi/MeshTraverse.h"
#include "Source/Navi/NaviMeshParts.h"

namespace NS_ZARN {

namespace {

struct FlagColour {
  tl_int32 bit;
  NaviRgba colour;
};

constexpr tl_float32 X = kNaviShade;
// The order is the priority, since the first entry whose bit is set wins: flags 0x48000000 have
// bits 30 and 27 and take the colour of bit 30.
const FlagColour kFlagColours[] = {
    {30, {0.5f, 0.1f, 0.5f, 1.0f}}, {1, {X, X, 0.1f, 0.5f}},      {29, {0.1f, 0.1f, 0.5f, 1.0f}},
    {31, {0.1f, 0.1f, 0.1f, 1.0f}}, {28, {0.1f, 0.5f, 0.5f, 1.0f}}, {26, {0.0f, 0.1f, 0.1f, 1.0f}},
    {25, {0.0f, 0.0f, X, 1.0f}},    {23, {0.0f, X, 0.0f, 1.0f}},    {22, {0.0f, X, X, 1.0f}},
    {27, {X, 0.0f, 0.0f, 1.0f}},    {0, {X, 0.0f, X, 1.0f}},        {24, {X, X, X, 1.0f}},
    {20, {0.0f, 0.0f, 0.3f, 1.0f}}, {19, {0.0f, 0.3f, 0.0f, 1.0f}}, {18, {0.0f, 0.3f, 0.3f, 1.0f}},
    {17, {0.3f, 0.0f, 0.0f, 1.0f}}, {16, {0.3f, 0.0f, 0.3f, 1.0f}}, {21, {0.3f, 0.3f, 0.0f, 1.0f}},
    {15, {0.3f, 0.3f, 0.0f, 0.3f}}, {14, {0.3f, 0.3f, 0.3f, 1.0f}},
};

const NaviRgba kNeighbourColours[4] = {
    {0.1f, 0.1f, 0.1f, 1.0f}, {0.5f, 0.1f, 0.1f, 1.0f}, {0.4f, 0.4f, 0.1f, 1.0f}, {0.1f, 0.5f, 0.1f, 1.0f}};

// Marks every triangle the flood reaches.
class DbgMeshReachMarker : public MeshTraverseWorkBase {
 public:
  explicit DbgMeshReachMarker(NaviMeshParts* part) : part_(part) {}
  bool DebugVisit(tl_int32, tl_int32 node) override {
    part_->SetReached(node);
    return false;
  }

 private:
  NaviMeshParts* part_;
};

void AppendAscii(std::u16string& out, const char* s) {
  for (; *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
}

}  // namespace

void NaviTriangleColour(tl_uint32 flags, tl_int32 neighbours, tl_int32 mode, NaviRgba* colour) {
  switch (mode) {
    case 0:
      for (const FlagColour& c : kFlagColours) {
        if ((flags >> c.bit) & 1u) {
          *colour = c.colour;
          return;
        }
      }
      return;
    case 1:
      if (neighbours >= 0 && neighbours <= 3) *colour = kNeighbourColours[neighbours];
      return;
    case 2:
      *colour = {0.5f, 0.2f, 0.2f, 1.0f};
      return;
    default:
      return;
  }
}

std::u16string MeshCheckReport::Text() const {
  std::u16string out = u"---- NaviMesh Check ----\n";
  out += kind == 0 ? u"以下のノードに到達できませんでした。\n" : u"以下のノードは縮退三角形でした。\n";
  bool any = false;
  for (const Group& g : groups) {
    if (g.triangles.empty()) continue;
    any = true;
    out += u"[[ " + g.name + u" ]]\n";
    for (std::size_t i = 0; i < g.triangles.size(); ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%4d ", g.triangles[i]);
      AppendAscii(out, number);
      // Breaks after six numbers and after the last one, so 8 triangles give lines of 6 and 2, and
      // 12 give no blank line at the end.
      if (i % 6 == 5 || i + 1 == g.triangles.size()) out += u"\n";
    }
  }
  if (!any) out += u"メッシュにエラーはありませんでした。";
  return out;
}

void NaviCheckReachability(NaviMeshParts* part, tl_int32 start, MeshCheckReport* unreached,
                           MeshCheckReport* degenerate) {
  if (!part) return;
  // Marks left by an earlier check would count as reached, so they go before the flood.
  part->ClearReached();
  const tl_int32 count = static_cast<tl_int32>(part->GetMesh().GetNodeCount());
  if (start == -1 && count > 0) start = 0;
  DbgMeshReachMarker marker(part);
  DbgMeshTraverseModifier flood(part, &marker, 0);
  // A start outside the mesh floods nothing, and each triangle expected reachable is then listed.
  if (start >= 0 && start < count) flood.Traverse(start, -1);
  MeshCheckReport::Group lost{part->GetName(), {}}, flat{part->GetName(), {}};
  for (tl_int32 t = 0; t < count; ++t) {
    const tl_uint32 f = part->GetMesh().GetFlags(t);
    if ((f & NvmFlag::kExpectedReachable) && !(f & NvmFlag::kReached)) lost.triangles.push_back(t);
    if (f & NvmFlag::kDegenerate) flat.triangles.push_back(t);
  }
  // Groups are appended, even empty ones, so one report can gather several parts; Text skips the
  // empty groups.
  if (unreached) {
    unreached->kind = 0;
    unreached->groups.push_back(lost);
  }
  if (degenerate) {
    degenerate->kind = 1;
    degenerate->groups.push_back(flat);
  }
}

}  // namespace NS_ZARN
