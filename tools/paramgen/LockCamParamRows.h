// Rows of the lock-camera parameter table ("LockCamParam", LOCK_CAM_PARAM_ST): six floats
// (camera distance in metres, lowest pitch in degrees, lock-on shift ratio, pivot height
// in metres, the lock-on range in metres, vertical field of view in degrees) and
// eight bytes of padding, 32 bytes a row. DefaultLockCamRow is row 0 of the game's table.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/paramgen/ParamWriter.h"

namespace paramgen {

struct LockCamRow {
  float camDist = 4.0f;
  float rotMinX = -40.0f;
  float lockShiftRatio = 0.6f;
  float chrOrgOffsetY = 1.42f;
  float lockRange = 15.0f;  // the lock-on range (metres) of the lock-on manager
  float fovY = 43.0f;
};

inline LockCamRow DefaultLockCamRow() { return LockCamRow(); }

// The table of the rows by id (written in id order).
inline ParamTable LockCamParamTable(const std::map<std::uint32_t, LockCamRow>& rows) {
  ParamTable t;
  t.typeName = "LOCK_CAM_PARAM_ST";
  t.version = 1;
  for (const auto& [id, r] : rows) {
    RowBuilder b;
    b.F32(r.camDist).F32(r.rotMinX).F32(r.lockShiftRatio).F32(r.chrOrgOffsetY).F32(r.lockRange).F32(r.fovY).Size(32);
    t.rows.push_back({id, "lockcam" + std::to_string(id), b.Get()});
  }
  return t;
}

}  // namespace paramgen
