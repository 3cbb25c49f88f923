// Model binders: a binder of an equipment part (partsbnd, two models) or an object
// (objbnd, four models) unpacked into capsules of the other kinds. Entry id = group * 100
// + index; indices from N up are skipped; group 1 is a texture pack, 2 a model, 3
// collision data, 4 an animation package, others are ignored. Each inner capsule is
// named by its entry's base name, and its slot holds one reference for the binder's
// life.
//
// Texture packs are loaded through the texture-pack manager's load and release, which
// that manager hands to the binders when it is made (SetMdlbndTexturePacks); without
// them texture entries stay unloaded. Collision entries load the same way through the
// physics data kind's pair (SetMdlbndCollisions) and stay unloaded without it.
#pragma once

#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

struct MdlbndTexturePacks {
  ResCap* (*load)(const tl_wchar* name, const void* bytes, tl_uint32 size) = nullptr;
  void (*release)(ResCap* capsule) = nullptr;
};
// Null (or a pair with no load) takes them away.
void SetMdlbndTexturePacks(const MdlbndTexturePacks* packs);

// The collision entries' load and release, handed over by the physics data kind's
// manager while it exists (the same form as the texture packs).
typedef MdlbndTexturePacks MdlbndCollisions;
void SetMdlbndCollisions(const MdlbndCollisions* collisions);

template <tl_int32 N>
class MdlbndResCap : public ResCap {
 public:
  static constexpr tl_int32 kSlots = N;

  ~MdlbndResCap() override;
  void LoadImage(const void* bytes, tl_uint32 size);

  ResCap* GetTexturePack(tl_int32 index) const { return InRange(index) ? texturePacks_[index] : nullptr; }
  FlverResCap* GetModel(tl_int32 index) const { return InRange(index) ? models_[index] : nullptr; }
  ResCap* GetCollision(tl_int32 index) const { return InRange(index) ? collisions_[index] : nullptr; }
  AnibndResCap* GetAnimationPackage(tl_int32 index) const { return InRange(index) ? packages_[index] : nullptr; }

 private:
  static bool InRange(tl_int32 index) { return index >= 0 && index < N; }

  ResCap* texturePacks_[N] = {};
  FlverResCap* models_[N] = {};
  ResCap* collisions_[N] = {};
  AnibndResCap* packages_[N] = {};
};

class PartsbndResCap : public MdlbndResCap<2> {
  TL_DECLARE_RUNTIME_CLASS();
};
class ObjbndResCap : public MdlbndResCap<4> {
  TL_DECLARE_RUNTIME_CLASS();
};

class PartsbndMan : public ResKindMan<PartsbndMan, PartsbndResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  PartsbndResCap* LoadPartsbnd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  PartsbndResCap* FindPartsbnd(const tl_wchar* name) const { return FindCap(name); }
  void ReleasePartsbnd(PartsbndResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<PartsbndMan, PartsbndResCap>;
  PartsbndMan() {}
};

class ObjbndMan : public ResKindMan<ObjbndMan, ObjbndResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  ObjbndResCap* LoadObjbnd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  ObjbndResCap* FindObjbnd(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseObjbnd(ObjbndResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<ObjbndMan, ObjbndResCap>;
  ObjbndMan() {}
};

}  // namespace NS_ZARN
