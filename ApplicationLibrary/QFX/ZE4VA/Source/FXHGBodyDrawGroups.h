// The draw groups of the effect draw entities over the effects library's draw bodies: a
// particle group owns one particle draw body, a cluster group one cluster draw body. The
// transform command's 128-byte record is the bodies' update record, so each 0x802F steps
// the body (a cluster retires, emits, moves and updates its particles) and leaves the
// body's bounds as the group's box. Graphics thread only; the bodies read their
// instance's runtime values while they update and draw.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"

namespace QFX {
class FXParticleDrawBody;
class FXClusterDrawBody;
}  // namespace QFX

namespace ZE4VA {

// What a cluster draw entity's seed names as its cluster data: the number of places the
// cluster holds.
struct FXHGClusterData {
  tl_int32 capacity;
};

// The group of an entity (null for an entity without one or one of another maker).
class FXHGBodyDrawGroup : public FXHGDrawGroup {
 public:
  virtual QFX::FXParticleDrawBody* GetParticleBody() const { return nullptr; }
  virtual QFX::FXClusterDrawBody* GetClusterBody() const { return nullptr; }
  // How many transform records the body was stepped with.
  tl_uint32 GetSteps() const { return steps_; }
  // Whether Draw draws: only an appearance object made from a resource record is one of
  // the binding's draw objects. One made without (the game's own vertex builders) reads
  // its draw arguments as a record of its own kind, so the group never hands it the
  // binding's draw arguments.
  bool IsDrawable() const { return drawable_; }

 protected:
  ~FXHGBodyDrawGroup() {}
  tl_uint32 steps_ = 0;
  bool drawable_ = false;
};

// The maker of these groups: null without an instance or an appearance (or, for a
// cluster, its data), or when memory runs out.
FXHGDrawGroup* FXHGMakeBodyDrawGroup(const FXHGDrawGroupRequest& request);
// Installs FXHGMakeBodyDrawGroup as the draw entities' maker.
void FXHGInstallBodyDrawGroups();
// Since the program started: the draws these groups handed to a draw object.
tl_uint32 FXHGBodyDrawGroupDraws();

}  // namespace ZE4VA
