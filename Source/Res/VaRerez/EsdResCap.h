// VaRerez resources: one capsule per ESD file (a VaRerez project in the engine's light
// serialization archive, whose first four bytes must be "qVSL", the byte order this
// program reads).
//
// A file without that magic (an ESD of an older format, or the other byte order) keeps
// no project; the refusal is reported as an error trace and the program goes on. Users
// of a capsule test its project.
#pragma once

#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

using VaRerez::VaRerezEnvironment;
using VaRerez::VaRerezProjectImage;
using VaRerez::detail::VaRerezMachineImpl;
using VaRerez::detail::VaRerezManagerImpl;

class EsdResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~EsdResCap() override;

  // Reads the project once: nothing for missing bytes or when a project is held.
  void LoadImage(const void* bytes, tl_uint32 size);
  const VaRerezProjectImage& GetProject() const { return project_; }
  bool HasProject() const { return static_cast<bool>(project_); }

  // A machine for the state map, kept in the capsule's list until DestroyMachine or the
  // capsule's end; null without a project or such a map.
  // The context is what the machine's GetContext answers (its owner).
  VaRerezMachineImpl* CreateMachine(VaRerezEnvironment* environment, tl_int32 mapId, void* context = nullptr);
  // Removes a machine of the list (the later ones move up) and destroys it; a machine
  // not in the list is left alone.
  void DestroyMachine(VaRerezMachineImpl* machine);
  tl_int32 GetMachineCount() const { return static_cast<tl_int32>(machines_.size()); }

 private:
  VaRerezProjectImage project_;
  std::vector<VaRerezMachineImpl*> machines_;
};

class EsdMan : public ResKindMan<EsdMan, EsdResCap> {
 public:
  static bool Create() { return CreateInstance(127); }
  static void Destroy() { DestroyInstance(); }

  EsdResCap* LoadEsd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  EsdResCap* FindEsd(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseEsd(EsdResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<EsdMan, EsdResCap>;
  EsdMan() {}
};

}  // namespace NS_ZARN
