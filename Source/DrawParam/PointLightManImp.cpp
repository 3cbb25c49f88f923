/*
 * Hands out lights from a fixed array of records and records a graphics command for each change,
 * so the entities follow once the commands run. The indices in stack_ are split at activeCount_:
 * entries below it are active, the rest free. Allocation takes the entry at the split, gives its
 * record an entity, lists that entity and moves the split up; freeing swaps the entry back above
 * it. Without a system the bookkeeping still runs, but entities stay 0 and nothing is recorded.
 */
#include "Source/DrawParam/PointLightManImp.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/DrawParam/BankPointLights.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

namespace {

PointLightManImp* g_manager = nullptr;

}  // namespace

tl_uint32 CreateDirectPointLight(TLHG::HGSystem* system, const Vec4& a, const Vec4& b, tl_float32 c, tl_float32 d) {
  // The callers' own w components are dropped: near 2 and far 9 travel as 9 in the position's w
  // and 2 in the colour's w.
  return RecordGameSeed<DirectPointLightEntitySeed>(system, Vec4{a.x, a.y, a.z, d}, Vec4{b.x, b.y, b.z, c});
}

tl_uint32 CreatePointLightMan(TLHG::HGSystem* system) { return RecordGameSeed<PointLightManEntitySeed>(system); }

tl_uint32 CreateBankPointLight(TLHG::HGSystem* system, tl_uint32 bank, tl_int32 rowId, const Vec4& position) {
  return RecordGameSeed<BankPointLightEntitySeed>(system, bank, rowId, position);
}

tl_uint32 CreateLerpBankPointLight(TLHG::HGSystem* system, tl_uint32 table, tl_int16 id, const Vec4& position) {
  return RecordGameSeed<LerpBankPointLightEntitySeed>(system, table, id, position);
}

PointLightManImp* PointLightManImp::Create(TLHG::HGSystem* system, DbgMenuNode* debugRoot) {
  // A later call returns the existing manager and ignores both arguments. If the allocation fails,
  // g_manager stays null and so does the result.
  if (!g_manager) {
    void* block = TLGetDefaultHeap()->AllocateAligned(sizeof(PointLightManImp), 16);
    if (block) g_manager = ::new (block) PointLightManImp(system, debugRoot);
  }
  return g_manager;
}

PointLightManImp* PointLightManImp::GetInstance() { return g_manager; }

void PointLightManImp::Destroy() {
  if (!g_manager) return;
  PointLightManImp* manager = g_manager;
  // Cleared before the destructor runs, so GetInstance gives null during teardown rather than a
  // half-destroyed manager.
  g_manager = nullptr;
  manager->~PointLightManImp();
  TLGetDefaultHeap()->Free(manager);
}

PointLightManImp::PointLightManImp(TLHG::HGSystem* system, DbgMenuNode* debugRoot) : system_(system) {
  // Each index stands in stack_ exactly once. Allocation and freeing keep that true, since they
  // just move the split or swap two entries; a duplicate would give one record to two lights.
  for (tl_int32 i = 0; i < kMaxLights; ++i) stack_[i] = static_cast<tl_uint16>(i);
  if (system_) {
    entity_ = CreatePointLightMan(system_);
    // The draw environment's reference, given back when the slot is released.
    if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
      HGCommandWriter::AddRefEntity(system_->GetWriter(), entity_);
      env->SetSlot(kSlot, entity_);
      // Tells the destructor that a second reference exists. An environment created after this
      // manager holds none and must not cause a release.
      envHeld_ = true;
    }
  }
  if (debugRoot) {
    debugNode_ = AddDbgMenuLabelNode(debugRoot, u"PointLightMan");
    if (debugNode_) DbgMenuAddOwned(debugNode_, new DbgMenuEzCbItem<PointLightManImp, tl_int32>(this, nullptr, &DbgDraw, 0));
  }
}

PointLightManImp::~PointLightManImp() {
  // The debug item points at this manager, so it goes before the state it draws from.
  DbgMenuRemoveOwned(debugNode_);
  // The reference added for the draw environment comes back with its slot; an
  // environment that has gone gave it back with its other slots.
  DrawEnvMan* env = envHeld_ ? DrawEnvMan::GetInstance() : nullptr;
  // The slot is released just when it still holds this entity, so another entity put there since
  // is left alone.
  if (env && entity_ && env->GetSlot(kSlot) == entity_) {
    env->ReleaseSlot(kSlot);
  } else if (env && entity_ && system_) {
    HGCommandWriter::ReleaseEntity(system_->GetWriter(), entity_);
  }
  // This is the manager's own reference, separate from the environment's. Free records hold 0,
  // which Release passes over.
  Release(&entity_);
  for (PointLightIns& light : lights_) Release(&light.entity);
}

void PointLightManImp::Release(tl_uint32* handle) {
  if (*handle && system_) HGCommandWriter::ReleaseEntity(system_->GetWriter(), *handle);
  *handle = 0;
}

// Leaves activeCount_ as it is: with 3 lights active it returns stack_[3], and would return the
// same index again until the caller counts the light.
tl_int32 PointLightManImp::TakeRecord(const Vec4& position) {
  if (activeCount_ >= kMaxLights) return -1;
  const tl_int32 index = stack_[activeCount_];
  PointLightIns& light = lights_[index];
  Release(&light.entity);
  light.bankRow = nullptr;
  light.type = 255;
  light.position = position;
  return index;
}

tl_int32 PointLightManImp::AllocDirectPointLight(const Vec4& position, const Vec4& colour, tl_float32 nearRange,
                                                 tl_float32 farRange) {
  const tl_int32 index = TakeRecord(position);
  if (index < 0) return -1;
  PointLightIns& light = lights_[index];
  if (system_) {
    light.entity = CreateDirectPointLight(system_, position, colour, nearRange, farRange);
  }
  light.type = 1;
  // Recorded after the entity is made, because the command carries its handle.
  if (system_) HGCommandWriter::AddPointLight(system_->GetWriter(), entity_, light.type, light.entity);
  ++activeCount_;
  return index;
}

// The last step of a bank allocation: the index must come from TakeRecord and the entity must
// already be in the record.
tl_int32 PointLightManImp::Activate(tl_int32 index, tl_uint8 type) {
  PointLightIns& light = lights_[index];
  light.type = type;
  if (system_) HGCommandWriter::AddPointLight(system_->GetWriter(), entity_, light.type, light.entity);
  ++activeCount_;
  return index;
}

tl_int32 PointLightManImp::AllocLerpBankPointLight(const Vec4& position, tl_int16 id) {
  const tl_int32 index = TakeRecord(position);
  if (index < 0) return -1;
  if (system_) {
    const DrawParamManImp* banks = DrawParamManImp::GetInstance();
    lights_[index].entity = CreateLerpBankPointLight(system_, banks ? banks->GetEntityHandle() : 0u, id, position);
  }
  return Activate(index, 0);
}

tl_int32 PointLightManImp::AllocPointLight(tl_int32 rowId, tl_uint8 type, tl_uint32 bankEntity, const Vec4& position) {
  const tl_int32 index = TakeRecord(position);
  if (index < 0) return -1;
  // The row is looked up here for the record alone; the entity gets the bank handle and row id. A
  // missing table or row leaves bankRow null, yet the light is still allocated and listed.
  const ParamResCap* table = PointLightBankMan::FindParam(bankEntity);
  lights_[index].bankRow = table ? ParamGetRowAt(table->GetData(), rowId) : nullptr;
  if (system_) lights_[index].entity = CreateBankPointLight(system_, bankEntity, rowId, position);
  return Activate(index, type);
}

void PointLightManImp::FreePointLight(tl_int32 index) {
  if (index < 0 || index >= kMaxLights) return;
  tl_int32 at = 0;
  while (at < activeCount_ && stack_[at] != index) ++at;
  if (at == activeCount_) return;
  --activeCount_;
  // The last active entry fills the gap. Freeing 1 from active 0, 1, 2 gives 0, 2 active with 1
  // just above the split, so 1 is the next index handed out.
  stack_[at] = stack_[activeCount_];
  stack_[activeCount_] = static_cast<tl_uint16>(index);
  PointLightIns& light = lights_[index];
  // Recorded before the release, while the record still has the handle the command needs.
  if (system_) HGCommandWriter::RemovePointLight(system_->GetWriter(), entity_, light.entity);
  Release(&light.entity);
  light.bankRow = nullptr;
  light.type = 255;
}

void PointLightManImp::SetPointLightPosition(tl_int32 index, const Vec4& position) {
  if (index < 0 || index >= kMaxLights) return;
  PointLightIns& light = lights_[index];
  light.position = position;
  if (light.entity && system_) HGCommandWriter::SetPointLightPosition(system_->GetWriter(), light.entity, position);
}

void PointLightManImp::SetPointLightBank(tl_int32 index, tl_int32 bankId, tl_float32 time) {
  // An index does not tell which allocation it came from: once its record is handed out again, an
  // old index drives the new light.
  if (index < 0 || index >= kMaxLights || !lights_[index].entity || !system_) return;
  HGCommandWriter::SetPointLightBankId(system_->GetWriter(), lights_[index].entity, bankId, time);
}

void PointLightManImp::StepPointLight(tl_int32 index, tl_float32 step) {
  if (index < 0 || index >= kMaxLights || !lights_[index].entity || !system_) return;
  HGCommandWriter::StepPointLight(system_->GetWriter(), lights_[index].entity, step);
}

tl_uint32 PointLightManImp::GetPointLightEntity(tl_int32 index) const {
  return index >= 0 && index < kMaxLights ? lights_[index].entity : 0;
}

void PointLightManImp::UpdateVisibleLights(tl_uint32 cameraEntity, tl_uint32 typeMask) {
  if (system_) HGCommandWriter::CullPointLights(system_->GetWriter(), entity_, cameraEntity, typeMask);
}

void PointLightManImp::DbgDraw(PointLightManImp* manager, DbgMenuDraw& draw, tl_int32 line) {
  if (line != 0) {
    draw.PrintLine(u"unknown");
    return;
  }
  int types[4] = {};
  for (tl_int32 i = 0; i < manager->activeCount_; ++i) {
    const tl_uint8 type = manager->lights_[manager->stack_[i]].type;
    // Types of 4 and above are not tallied but still count as active, so the total can exceed the
    // sum of the four.
    if (type < 4) ++types[type];
  }
  draw.PrintLineF(u"%03d:%03d:%03d:%03d/%d", types[0], types[1], types[2], types[3], manager->activeCount_);
}

}  // namespace NS_ZARN
