// What the event files' service rows changed, in the end-of-run report
// ("event_row_services"): the draw-parameter bank set in use of every bound area slot with
// the depth-of-field table it reads, the lock-camera slot of every block of the map-hit
// manager with the map lock-camera id the lock-on manager holds, and the signs of
// characters of this world that the sign manager holds (the event files put them down),
// each with its owner's entity id, sign type, map uid, summon flags and position.
// Registered before the program entry; only the program links it.
#include <string>

#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {

namespace {

void WriteDrawParamSets(ReportWriter& out) {
  out.BeginArray("draw_param_sets");
  if (const DrawParamManImp* banks = DrawParamManImp::GetInstance()) {
    for (tl_uint32 slot = 0; slot < DrawParamManImp::kDefaultSlot; ++slot) {
      const DrawParamManImp::Slot& s = banks->GetSlot(slot);
      if (s.mapId == -1) continue;
      out.BeginObject(nullptr);
      out.Integer("slot", slot);
      out.Integer("area", static_cast<tl_int32>((static_cast<tl_uint32>(s.mapId) >> 24) & 0xFF));
      out.Integer("set", banks->GetBankSet(slot));
      const ParamResCap* dof = banks->GetBankParam(slot, DrawParamManImp::kDof);
      if (dof && dof->GetName()) {
        out.WideText("dof_table", reinterpret_cast<const char16_t*>(dof->GetName()));
      } else {
        out.Null("dof_table");
      }
      out.EndObject();
    }
  }
  out.EndArray();
}

void WriteLockCamSlots(ReportWriter& out) {
  out.BeginArray("lock_cam_slots");
  if (WorldHitManImp* hits = WorldHitManImp::GetInstance()) {
    for (tl_int32 slot = 0; slot < hits->GetBlockCount(); ++slot) {
      const WorldBlockHit* block = hits->GetBlockPart(slot);
      out.BeginObject(nullptr);
      out.Integer("block_slot", slot);
      out.Integer("map", block ? static_cast<long long>(block->GetMapId()) : -1);
      out.Integer("lock_cam_slot", hits->GetLockCamSlot(slot));
      out.EndObject();
    }
  }
  out.EndArray();
  // The map's lock-camera id the in-world step last gave the lock-on manager (-1: none).
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  out.Integer("map_lock_cam_param_id", lock ? lock->MapLockCamParamId : -1);
}

void WriteNpcSigns(ReportWriter& out) {
  out.BeginArray("npc_signs");
  if (const SosSignMan* signs = GetProgramFigures().signs()) {
    for (tl_int32 i = 0; i < signs->GetSignCount(); ++i) {
      const SosSignMan::LocalSign* sign = signs->GetSignAt(i);
      if (!sign || sign->info.ownerEntityId < 0) continue;
      out.BeginObject(nullptr);
      out.Integer("entity", sign->info.ownerEntityId);
      out.Integer("type", sign->info.signType & 0xFF);
      out.Integer("map_uid", sign->info.mapUid);
      out.Integer("init_flag", sign->info.initFlag);
      out.Integer("end_flag", sign->info.endFlag);
      out.BeginArray("position");
      for (tl_float32 v : sign->info.position) out.Number(nullptr, v);
      out.EndArray();
      out.Number("yaw", sign->info.angle);
      out.EndObject();
    }
  }
  out.EndArray();
}

void WriteEventRowServices(ReportWriter& out) {
  out.BeginObject("event_row_services");
  WriteDrawParamSets(out);
  WriteLockCamSlots(out);
  WriteNpcSigns(out);
  out.EndObject();
}

const bool g_registered = (AddReportContributor(78, &WriteEventRowServices), true);

}  // namespace

}  // namespace NS_ZARN
