/*
 * Reads a project image into a capsule and makes state machines from it. A capsule without a
 * project refuses to make machines, and those it does make stay in its list, so they end with
 * DestroyMachine or with the capsule.
 */
#include "Source/Res/VaRerez/EsdResCap.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(EsdResCap, "EsdResCap");
TL_RUNTIME_BASE_CLASS(EsdResCap, ResCap);

EsdResCap::~EsdResCap() {
  if (project_) {
    // Machines go before the project they were created from.
    for (VaRerezMachineImpl* machine : machines_) TLDelete(machine);
    machines_.clear();
    VaRerezManagerImpl::ReleaseProject(project_);
    project_ = VaRerezProjectImage();
  }
}

void EsdResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size || project_) return;
  TLIO::TLMemoryInputStream stream(bytes, size);
  // The size is tested first, so the comparison never reads past a shorter buffer.
  if (size < 4 || std::memcmp(bytes, "qVSL", 4) != 0) {
    TLTrace("EsdResCap: %ls: 古いesdは読み込めないのでハングさせました", GetName());
    return;
  }
  project_ = VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &stream);
  if (!project_) TLTrace("EsdResCap: %ls: the project could not be read", GetName());
}

VaRerezMachineImpl* EsdResCap::CreateMachine(VaRerezEnvironment* environment, tl_int32 mapId, void* context) {
  if (!project_) return nullptr;
  VaRerezMachineImpl* machine = VaRerezMachineImpl::CreateMachineForMap(project_, mapId, context, false);
  if (!machine) return nullptr;
  if (environment) machine->SetEnvironment(environment);
  machines_.push_back(machine);
  return machine;
}

void EsdResCap::DestroyMachine(VaRerezMachineImpl* machine) {
  if (!machine || !project_) return;
  // The pointer is only compared until it is found, so one that was already destroyed does no
  // harm.
  const auto it = std::find(machines_.begin(), machines_.end(), machine);
  if (it == machines_.end()) return;
  machines_.erase(it);
  TLDelete(machine);
}

EsdResCap* EsdMan::LoadEsd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EsdResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
