// Render to texture for the menus: each EzTexRend renders a small scene into its own
// texture through its own draw plan, and registers the texture with the texture manager
// under a name, so that menu layouts draw it like any other texture. The menu model
// classes derive from it; they put their draw entities into the scene, move the camera
// and set the active word. EzTexRendManImp keeps every render in a list, newest first;
// each frame the graphics step adds the plans of the active ones ahead of the game plan.
//
// Game thread only: the constructor and destructor record the creation and release of
// the render's entities through the manager's system.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class TexHdlResCap;
class ZarnPersCam;

// An object a derived render owns; released through its own allocator.
class EzTexRendExtra {
 public:
  virtual ~EzTexRendExtra() {}
};

class EzTexRend {
 public:
  // Records the collector factory (8 buckets over -12..32, back to front in stage 24),
  // the scene, the render texture (width x height, format 6, one level), its surface
  // and the draw plan; registers the texture under the name; links the render at the
  // head of the manager's list. Without a manager nothing is recorded (traced).
  EzTexRend(tl_int32 width, tl_int32 height, const tl_wchar* textureName, const tl_float32 clearColour[4]);
  // Unlinks, releases the extra object and the texture name, records the releases of
  // the entities and deletes the camera.
  virtual ~EzTexRend();
  EzTexRend(const EzTexRend&) = delete;
  EzTexRend& operator=(const EzTexRend&) = delete;

  // Field of view, aspect, near, far and the matrix of another camera; then the camera
  // updates itself.
  void SetCamera(const ZarnPersCam* source);
  void ReleaseExtra();
  void SetExtra(EzTexRendExtra* extra);

  // The clear colour as the plan's clear word: each component clamped to 0..1, times
  // 255, rounded half away from zero; alpha << 24 | red << 16 | green << 8 | blue.
  static tl_uint32 PackClearColour(const tl_float32 colour[4]);

  tl_int32 active = 0;

  tl_int32 GetWidth() const { return width_; }
  tl_int32 GetHeight() const { return height_; }
  ZarnPersCam* GetCamera() const { return camera_; }
  TexHdlResCap* GetTextureCapsule() const { return capsule_; }
  tl_uint32 GetCollectorFactory() const { return collectorFactory_; }
  tl_uint32 GetScene() const { return scene_; }
  tl_uint32 GetPlan() const { return plan_; }
  tl_uint32 GetTextureSurface() const { return surface_; }
  tl_uint32 GetRenderTexture() const { return texture_; }
  EzTexRend* GetNext() const { return next_; }
  EzTexRend* GetPrevious() const { return previous_; }

 private:
  friend class EzTexRendManImp;

  tl_int32 width_;
  tl_int32 height_;
  tl_float32 clear_[4];
  TexHdlResCap* capsule_ = nullptr;
  ZarnPersCam* camera_ = nullptr;
  tl_uint32 collectorFactory_ = 0;
  tl_uint32 scene_ = 0;
  tl_uint32 plan_ = 0;
  tl_uint32 surface_ = 0;
  tl_uint32 texture_ = 0;
  EzTexRend* next_ = nullptr;
  EzTexRend* previous_ = nullptr;
  EzTexRendExtra* extra_ = nullptr;
  TLHG::HGSystem* system_ = nullptr;
};

class EzTexRendManImp {
 public:
  // The one manager, over the system the renders record into; the draw-context factory
  // is the game's (0: none). Nothing when it exists already.
  static EzTexRendManImp* Create(TLHG::HGSystem* system, tl_uint32 drawContextFactory);
  static void Delete();
  static EzTexRendManImp* GetInstance();

  // Appends the active renders in list order (newest first).
  void CollectActive(TLUT::TLVector<EzTexRend*>* out) const;
  // Inserts at the head / removes from the list.
  void Link(EzTexRend* render);
  void Unlink(EzTexRend* render);

  EzTexRend* GetFirst() const { return first_; }
  TLHG::HGSystem* GetSystem() const { return system_; }
  tl_uint32 GetDrawContextFactory() const { return drawContextFactory_; }
  void SetDrawContextFactory(tl_uint32 factory) { drawContextFactory_ = factory; }

 private:
  EzTexRendManImp(TLHG::HGSystem* system, tl_uint32 drawContextFactory)
      : system_(system), drawContextFactory_(drawContextFactory) {}

  EzTexRend* first_ = nullptr;
  TLHG::HGSystem* system_;
  tl_uint32 drawContextFactory_;
};

}  // namespace NS_ZARN
