// The body-model gate and the character gates' model entries that answer through it.
#include "Source/Chr/ChrModelLinks.h"

#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Field/WorldMapMan.h"

namespace NS_ZARN {

namespace {
ChrModelLinks g_modelBase;
ChrModelLinks* g_model = nullptr;
}  // namespace

// Looked up again on each call, so a newly installed gate takes effect at once and installing null
// brings back the base.
ChrModelLinks& GetChrModelLinks() { return g_model ? *g_model : g_modelBase; }
// Stores the pointer without taking ownership; the gate must stay alive while it is installed.
void SetChrModelLinks(ChrModelLinks* links) { g_model = links; }

// Only forgets the pointer. A gate that creates models must override this to free them.
void ChrModelLinks::ReleaseBodyModel(ChrIns& chr) { chr.model = nullptr; }

void MakeEnemyDrawFlags(const MapPartCommon* common, tl_uint8 npcDrawByte, tl_uint8 out[4]) {
  static const tl_uint8 kSwitchBits[5] = {0x02, 0x04, 0x08, 0x40, 0x80};
  tl_uint8 bits = 0x04;
  tl_int32 light = npcDrawByte;
  bool noPointLights = false;
  if (common) {
    // With switches 0 and 3 on, bits becomes 0x04 | 0x02 | 0x40 = 0x46. Switch 1 adds nothing,
    // since its bit is set from the start.
    for (int i = 0; i < 5; ++i)
      if (common->switches[i]) bits = static_cast<tl_uint8>(bits | kSwitchBits[i]);
    // Zero counts as a given value and replaces the NPC byte; only a negative id falls back to it.
    if (common->ids[9] >= 0) light = common->ids[9];
    noPointLights = common->switches[6] != 0;
  }
  out[0] = bits;
  out[1] = 0x33;
  out[2] = noPointLights ? 0 : 15;
  out[3] = static_cast<tl_uint8>(light < 1 ? 0 : light);
}

// ---- the character gates' model entries

ChrModelState* ChrWorldLinks::GetModel(const ChrIns& chr) { return GetChrModelLinks().GetModelState(chr); }

void ChrWorldLinks::QueueDrawCommand(tl_int32 command, void* payload, void* drawEntity) {
  GetChrModelLinks().QueueDrawCommand(command, payload, drawEntity);
}

void* ChrWorldLinks::GetBlockDrawPayload(tl_int32 blockIndex) {
  return GetChrModelLinks().GetBlockDrawPayload(blockIndex);
}

void ChrUpdateLinks::UpdateModelFrame(ChrIns& chr, tl_float32 dt, bool reduced) {
  GetChrModelLinks().UpdateModelFrame(chr, dt, reduced);
}

// The base gate returns 0 and leaves `out` unwritten, so callers must read no more matrices than
// the returned number.
tl_int32 ChrActionLinks::GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count) {
  return GetChrModelLinks().GetDummyPolyMatrices(chr, id, out, count);
}

}  // namespace NS_ZARN
