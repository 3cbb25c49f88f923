/*
 * Records the entities of a small off-screen pass for each render: a collector factory, a scene, a
 * texture with its surface, and a draw plan that clears the texture and draws the scene into it
 * through the render's own camera. The constructor takes the system from the one manager, so
 * EzTexRendManImp::Create has to run first. It then links the render into the manager's list,
 * which CollectActive walks for those with a nonzero active word. The destructor records the
 * releases through the system pointer the render kept.
 */
#include "Source/DrawRender/EzTexRend.h"

#include <cmath>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

EzTexRendManImp* g_manager = nullptr;


}  // namespace

// A NaN fails the v >= 0.0 test and becomes 0. For {0.5, 0, 1, 1} red is floor(127.5 + 0.5) = 128,
// so the word is 0xFF8000FF.
tl_uint32 EzTexRend::PackClearColour(const tl_float32 colour[4]) {
  tl_uint32 c[4];
  for (int i = 0; i < 4; ++i) {
    double v = colour[i];
    if (!(v >= 0.0)) v = 0.0;
    if (v > 1.0) v = 1.0;
    c[i] = static_cast<tl_uint32>(std::floor(v * 255.0 + 0.5));
  }
  return c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

EzTexRend::EzTexRend(tl_int32 width, tl_int32 height, const tl_wchar* textureName, const tl_float32 clearColour[4])
    : width_(width), height_(height) {
  for (int i = 0; i < 4; ++i) clear_[i] = clearColour[i];
  EzTexRendManImp* manager = EzTexRendManImp::GetInstance();
  // On this early return system_, the camera and the entity handles stay zero, so the destructor
  // has no entities to release.
  if (!manager || !manager->GetSystem()) {
    TLTrace("EzTexRend: no render-to-texture manager; nothing is recorded");
    return;
  }
  system_ = manager->GetSystem();

  void* block = TLAllocate(sizeof(ZarnPersCam), alignof(ZarnPersCam), ZarnDrawCommandBuffer::GetHeap());
  if (block) {
    camera_ = ::new (block) ZarnPersCam();
    // Height over width: a 512 x 256 render gives 0.5.
    const double aspect = static_cast<double>(height) / static_cast<double>(width);
    camera_->SetPerspective(0.7504916f, static_cast<tl_float32>(aspect), 0.01f, 20.0f);
    const Vec4 eye = {0.0f, 0.9f, -3.0f, 1.0f};
    const Vec4 target = {0.0f, 0.9f, 0.0f, 1.0f};
    const Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    Mtx44 view, world;
    Vec4 det;
    Mtx44LookAt(&view, &eye, &target, &up);
    // The look-at matrix takes world space to camera space, while the camera is set from its own
    // placement in the world, hence the inverse.
    Mtx44Inverse(&world, &det, &view);
    camera_->SetMatrix44(world);
    camera_->RecreateCameraEntity();
    camera_->Update(0.0f);
  } else {
    TLTrace("EzTexRend: no memory for the camera");
  }

  TLHG::HGCommandWriter* w = system_->GetWriter();
  collectorFactory_ = CreateOTCollectorFactory(system_, 8u, -12.0f, 32.0f, 0x1000000u, 0, 0, 0, 0u);
  scene_ = RecordGameSeed<TLHG::HGAddOrderSceneEntitySeed>(system_, 0u, 0xFFFFFFFFu);
  const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
  ZarnSurfaceRecord surfaceRecord = {};
  surfaceRecord.flags[0] = 1;
  texture_ = CreateRenderTexture(system_, static_cast<tl_uint32>(width), static_cast<tl_uint32>(height), 6,
                                 creation, surfaceRecord);
  surface_ = CreateTextureSurface(system_, texture_);
  // A second reference, for the name registered below; the first stays with this render until its
  // destructor.
  HGCommandWriter::AddRefEntity(w, texture_);
  plan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system_);

  // The reference added above goes with the name to the texture manager.
  if (TexMan* textures = TexMan::GetInstance()) capsule_ = textures->GetTexHdlResCap(textureName, texture_);
  // Without a capsule nothing took over the second reference, so it is given back here; otherwise
  // the texture would outlive the destructor's single release.
  if (!capsule_) HGCommandWriter::ReleaseEntity(w, texture_);

  const RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  const tl_uint32 depth = targets ? targets->Get(RenderTargetManImp::kSceneDepthSurface) : 0;
  const tl_uint32 clear = PackClearColour(clear_);
  HGCommandWriter::AddDrawContextFactory(w, plan_, manager->GetDrawContextFactory());
  // The Begin and End calls nest as surface, camera, scene and close in reverse order, with the
  // flush recorded while the surface is still open. The depth handle is 0 when there is no render
  // target manager.
  HGCommandWriter::BeginTargetSurface(w, plan_, surface_, depth);
  HGCommandWriter::ClearRenderTarget(w, plan_, 7, clear, 1.0f, 0);
  HGCommandWriter::AddDrawStageMask(w, plan_, 0x01010111u);
  HGCommandWriter::AddDrawGroupMask(w, plan_, 0xFFFFFFFFu);
  HGCommandWriter::AddCollectorFactory(w, plan_, collectorFactory_);
  HGCommandWriter::BeginTargetCamera(w, plan_, camera_ ? camera_->GetEntityHandle() : 0, 0);
  HGCommandWriter::BeginTargetScene(w, plan_, scene_);
  HGCommandWriter::EndTargetScene(w, plan_);
  HGCommandWriter::EndTargetCamera(w, plan_);
  HGCommandWriter::FlushRenderTargetOwn(w, plan_, surface_);
  HGCommandWriter::EndTargetSurface(w, plan_);

  // Linked last, so the list holds only renders whose plan has been recorded.
  manager->Link(this);
}

EzTexRend::~EzTexRend() {
  if (EzTexRendManImp* manager = EzTexRendManImp::GetInstance()) manager->Unlink(this);
  ReleaseExtra();
  if (capsule_) {
    if (TexMan* textures = TexMan::GetInstance()) textures->ReleaseTexHdlResCap(nullptr, capsule_);
    capsule_ = nullptr;
  }
  if (system_) {
    TLHG::HGCommandWriter* w = system_->GetWriter();
    for (tl_uint32* h : {&collectorFactory_, &scene_, &plan_, &surface_, &texture_}) {
      if (*h) HGCommandWriter::ReleaseEntity(w, *h);
      *h = 0;
    }
  }
  if (camera_) TLDelete(camera_);
  camera_ = nullptr;
}

void EzTexRend::SetCamera(const ZarnPersCam* source) {
  if (!camera_ || !source) return;
  ZarnCam::CopyCamera(camera_, source);
  camera_->Update(0.0f);
}

void EzTexRend::ReleaseExtra() {
  if (extra_) TLDelete(extra_);
  extra_ = nullptr;
}

// Takes ownership of the new object and deletes the one held before; null leaves the render
// without one.
void EzTexRend::SetExtra(EzTexRendExtra* extra) {
  ReleaseExtra();
  extra_ = extra;
}

// ---- manager

EzTexRendManImp* EzTexRendManImp::Create(TLHG::HGSystem* system, tl_uint32 drawContextFactory) {
  // A second call returns the existing manager and ignores its arguments.
  if (g_manager) return g_manager;
  void* block = TLAllocate(sizeof(EzTexRendManImp), alignof(EzTexRendManImp), TLGetDefaultHeap());
  if (!block) return nullptr;
  g_manager = ::new (block) EzTexRendManImp(system, drawContextFactory);
  return g_manager;
}

// Renders still in the list are not deleted. Because g_manager is cleared, their destructors later
// skip Unlink instead of touching the freed manager, and still record their releases through
// system_.
void EzTexRendManImp::Delete() {
  if (!g_manager) return;
  EzTexRendManImp* m = g_manager;
  g_manager = nullptr;
  TLDelete(m);
}

EzTexRendManImp* EzTexRendManImp::GetInstance() { return g_manager; }

void EzTexRendManImp::CollectActive(TLUT::TLVector<EzTexRend*>* out) const {
  for (EzTexRend* r = first_; r; r = r->next_) {
    if (r->active != 0) out->push_back(r);
  }
}

void EzTexRendManImp::Link(EzTexRend* render) {
  render->previous_ = nullptr;
  render->next_ = first_;
  if (first_) first_->previous_ = render;
  first_ = render;
}

// A render without a previous one is either the head or not listed at all; comparing it with
// first_ tells which.
void EzTexRendManImp::Unlink(EzTexRend* render) {
  if (render->previous_) {
    render->previous_->next_ = render->next_;
  } else if (first_ == render) {
    first_ = render->next_;
  } else {
    return;  // not in this list
  }
  if (render->next_) render->next_->previous_ = render->previous_;
  // With both links cleared, a second Unlink of the same render ends at the early return above.
  render->next_ = render->previous_ = nullptr;
}

}  // namespace NS_ZARN
