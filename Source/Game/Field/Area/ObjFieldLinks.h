// The map objects' links while a field runs: object binders through the file manager
// (queue 2, in the container, with the kind's heap), the sounds
// through the game's sound points, the attackers through ChrIns and the damage
// manager's spark distance. Models, physics systems and animation controls keep the
// base's answers (none is made), as do the session and the capture's file writes.
#pragma once

#include "Source/Game/Field/ObjLinks.h"

namespace NS_ZARN {

class ObjFieldLinks : public ObjLinks {
 public:
  void* RequestBinder(const tl_wchar* path, bool alternative) override;
  tl_int32 GetLoadState(void* capsule) override;
  void ReleaseCapsule(void* capsule) override;
  bool IsBinderKnown(const ObjRes& res) override;
  // An object binder: its texture packs' entries and its models' texture names; a texture
  // pack capsule: its entries.
  bool BinderUsesTexture(void* binder, const tl_wchar* name) override;

  void PlaySound(const Vec4& position, tl_int32 type, tl_int32 number) override;

  bool IsLocalPlayer(FieldInsBase* chr) override;
  bool IsOtherPlayer(FieldInsBase* chr) override;
  tl_int32 GetChrType(FieldInsBase* chr) override;
  tl_int32 GetTeamType(FieldInsBase* chr) override;
  bool GetChrPosition(FieldInsBase* chr, Vec4* out) override;
  tl_float32 GetSparkDistance() override;
};

// The program's links, installed while the world's object manager exists.
ObjFieldLinks& GetObjFieldLinks();

}  // namespace NS_ZARN
