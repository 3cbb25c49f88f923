// The point-light manager on the game thread: up to 512 lights in a fixed array, handed
// out as small indices from a stack, each with its point-light entity on the graphics
// thread, which the manager's entity (in the draw environment's slot 3) keeps in four
// type lists, culls against the camera and lets the models pick from.
//
// The lights: direct (own colour and ranges, type 1), lerp-bank (rows of the
// draw-parameter table's point-light banks by id, blended over time, type 0) and bank (one
// row of one point-light bank, the caller's type).
//
// The game renderer makes the manager when there is none and deletes it with itself.
// Main thread only: everything here records commands.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuItemNode;
struct DbgMenuInput;

// One light record: free (type 255) or active with its entity.
class PointLightIns {
 public:
  virtual ~PointLightIns() {}
  Vec4 position = {0, 0, 0, 0};
  const void* bankRow = nullptr;  // the bank row a bank light was made from
  tl_uint32 entity = 0;
  tl_uint8 type = 255;
};

class PointLightManImp {
 public:
  static constexpr tl_int32 kMaxLights = 512;
  static constexpr tl_int32 kSlot = 3;  // the draw environment's point-light slot

  // The singleton over the system (records nothing without one); its debug node under
  // the root when there is one. Nothing when it exists.
  static PointLightManImp* Create(TLHG::HGSystem* system, DbgMenuNode* debugRoot = nullptr);
  static PointLightManImp* GetInstance();
  static void Destroy();

  virtual ~PointLightManImp();
  PointLightManImp(const PointLightManImp&) = delete;
  PointLightManImp& operator=(const PointLightManImp&) = delete;

  // A direct light (type 1): position x, y, z with the far range and colour r, g, b with
  // the near range. -1 when 512 lights are active.
  tl_int32 AllocDirectPointLight(const Vec4& position, const Vec4& colour, tl_float32 nearRange, tl_float32 farRange);
  // A lerp-bank light (type 0) following the draw-parameter id.
  tl_int32 AllocLerpBankPointLight(const Vec4& position, tl_int16 id);
  // A bank light of the type (0-3) showing the row of the bank entity; its record keeps
  // the row (null when the bank's table or the row is not known).
  tl_int32 AllocPointLight(tl_int32 rowId, tl_uint8 type, tl_uint32 bankEntity, const Vec4& position);
  // An active light leaves its list and its entity goes; other indices change nothing.
  void FreePointLight(tl_int32 index);
  // Indices of 512 or more are ignored.
  void SetPointLightPosition(tl_int32 index, const Vec4& position);
  // The light's entity turns to the bank id over the time (0x802F), and advances its
  // blend by the step (0x8030); indices outside 0..511 or without an entity send nothing.
  void SetPointLightBank(tl_int32 index, tl_int32 bankId, tl_float32 time);
  void StepPointLight(tl_int32 index, tl_float32 step);
  // 0 outside 0..511.
  tl_uint32 GetPointLightEntity(tl_int32 index) const;
  // The cull and sort of the lists against the camera's entity (0: none) for the types
  // of the mask.
  void UpdateVisibleLights(tl_uint32 cameraEntity, tl_uint32 typeMask);

  tl_uint32 GetEntityHandle() const { return entity_; }
  tl_int32 GetActiveCount() const { return activeCount_; }
  const PointLightIns& GetLight(tl_int32 index) const { return lights_[index & (kMaxLights - 1)]; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  // The debug line: "%03d:%03d:%03d:%03d/%d" with the active lights of types 0 to 3 and
  // the active count; "unknown" for another line.
  static void DbgDraw(PointLightManImp* manager, DbgMenuDraw& draw, tl_int32 line);

 private:
  PointLightManImp(TLHG::HGSystem* system, DbgMenuNode* debugRoot);
  // The record of the next free index, reset, at the position; -1 when full.
  tl_int32 TakeRecord(const Vec4& position);
  // Lists the taken record's light with its type and counts it.
  tl_int32 Activate(tl_int32 index, tl_uint8 type);
  void Release(tl_uint32* handle);

  TLHG::HGSystem* system_;
  tl_uint32 entity_ = 0;
  bool envHeld_ = false;  // the draw environment took a reference in slot 3
  PointLightIns lights_[kMaxLights];
  tl_int32 activeCount_ = 0;
  tl_uint16 stack_[kMaxLights];
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
