// The detached effects' part of the report: "detached_effects": the first effects the
// attach backend spawned held by nobody (the hit sparks), told by the effects links
// (Source/Program/GloamwardEffectsLinks.cpp): the effect, the frame, where, and whether the
// manager made it.
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace detachedeffectsreport {
namespace {

struct DetachedSpawn {
  tl_int32 effectId;
  long frame;
  tl_float32 at[3];
  bool made;
};
constexpr tl_int32 kDetachedSpawns = 16;
DetachedSpawn g_detached[kDetachedSpawns] = {};
tl_int32 g_detachedCount = 0;
long g_frame = 0;

void NoteDetached(tl_int32 effectId, const tl_float32 (&at)[3], bool made) {
  if (g_detachedCount == kDetachedSpawns) return;
  g_detached[g_detachedCount++] = DetachedSpawn{effectId, g_frame, {at[0], at[1], at[2]}, made};
}

void WriteDetachedEffects(ReportWriter& out) {
  out.BeginArray("detached_effects");
  for (tl_int32 i = 0; i < g_detachedCount; ++i) {
    const DetachedSpawn& d = g_detached[i];
    out.BeginObject(nullptr);
    out.Integer("effect", d.effectId);
    out.Integer("frame", d.frame);
    out.BeginArray("at");
    for (tl_float32 v : d.at) out.Number(nullptr, v);
    out.EndArray();
    out.Boolean("made", d.made);
    out.EndObject();
  }
  out.EndArray();
}

// After the other parts of its order.
const bool g_detachedReportRegistered = [] {
  SetDetachedEffectListener(&NoteDetached);
  AddReportContributor(75, 1, &WriteDetachedEffects);
  AddReportFrameObserver([](long frame) { g_frame = frame; });
  return true;
}();

}  // namespace
}  // namespace detachedeffectsreport
}  // namespace NS_ZARN
