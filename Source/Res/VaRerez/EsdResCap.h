// VaRerez resources: one capsule per ESD file (a VaRerez project in the engine's light
// serialization archive, whose first four bytes must be "qVSL", the byte order this
// program reads), and the capsule that holds an event-definition data object.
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

// The event-definition data object that an event-definition capsule holds; counted by
// its owner, the event-definition manager.
class EmedfData {
 public:
  // Drops one reference; the object goes with its last. Answers null.
  static EmedfData* Release(EmedfData* data);
  virtual ~EmedfData() {}
  void AddRef() { ++refCount_; }
  tl_int32 GetRefCount() const { return refCount_; }

 private:
  tl_int32 refCount_ = 1;
};

class EmedfResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~EmedfResCap() override;
  EmedfData* GetData() const { return data_; }
  // Takes over one reference of the object.
  void SetData(EmedfData* data) { data_ = data; }

 private:
  EmedfData* data_ = nullptr;
};

}  // namespace NS_ZARN
