/*
 * Builds a stage's draw plan by writing commands; nothing is drawn here. The constructor opens the
 * plan, the pass methods fill in a texture list and choose a flush, and they all end in Record,
 * which writes one nested block of surface, camera and scene commands. The plan stays open between
 * those calls, so EndPlan has to follow the last pass. Without a plan handle, recording a pass
 * writes nothing and returns 0.
 */
#include "Source/ImageProcess/ImageProcess.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ImageProcess, "ImageProcess");

namespace {
TLHG::HGCommandWriter* WriterOf(TLHG::HGSystem* system) { return system ? system->GetWriter() : nullptr; }
}  // namespace

ImageProcess::ImageProcess(TLHG::HGSystem* system, tl_uint32 camera, tl_uint32 params,
                           const ImageProcessTargets& targets)
    : system_(system), camera_(camera), params_(params), targets_(targets) {
  plan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system_);
  // A zero plan leaves the stage inert: Record, EndPlan and the destructor each test the handle
  // before using it.
  if (!plan_) return;
  TLHG::HGCommandWriter* w = system_->GetWriter();
  HGCommandWriter::BeginDrawPlan(w, plan_);
  HGCommandWriter::AddDrawStageMask(w, plan_, ImageProcessSceneEntity::kStageMask);
}

ImageProcess::~ImageProcess() {
  TLHG::HGCommandWriter* w = WriterOf(system_);
  if (!w) return;  // the system went first, and every entity with it
  for (tl_uint32 i = 0; i < passCount_; ++i) {
    if (passes_[i]) HGCommandWriter::ReleaseEntity(w, passes_[i]);
  }
  if (plan_) HGCommandWriter::ReleaseEntity(w, plan_);
}

tl_uint32 ImageProcess::RecordPass(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, const tl_uint32 textures[5],
                                   bool flush) {
  return Record(colour, depth, kind, textures, flush ? kFlushColour : kFlushNone);
}

tl_uint32 ImageProcess::RecordDepthPass(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, tl_uint32 t0) {
  // The four unused slots are passed as 0, so the pass still carries a full list of five.
  const tl_uint32 textures[5] = {t0, 0, 0, 0, 0};
  return Record(colour, depth, kind, textures, kFlushDepth);
}

tl_uint32 ImageProcess::Record(tl_uint32 colour, tl_uint32 depth, tl_uint32 kind, const tl_uint32 textures[5],
                               Flush flush) {
  TLHG::HGCommandWriter* w = WriterOf(system_);
  if (!w || !plan_) return 0;
  // Tested before the pass entity is created, so a refused pass leaves neither a handle without an
  // owner nor a half-written block. With 24 passes held, the 25th call returns 0 and the plan is
  // unchanged.
  if (passCount_ == kMaxPasses) {
    TLTrace("ImageProcess: a stage holds at most %u passes; pass kind %u is not recorded", kMaxPasses, kind);
    return 0;
  }
  const tl_uint32 pass = CreateImageProcessScene(system_, params_, kind, textures);
  // The handle is stored even if it is 0, so it still takes up a slot and counts towards the
  // limit; the destructor skips it.
  passes_[passCount_++] = pass;
  HGCommandWriter::BeginTargetSurface(w, plan_, colour, depth);
  HGCommandWriter::BeginTargetCamera(w, plan_, camera_, 1);
  HGCommandWriter::BeginTargetScene(w, plan_, pass);
  HGCommandWriter::EndTargetScene(w, plan_);
  HGCommandWriter::EndTargetCamera(w, plan_);
  if (flush == kFlushDepth) {
    HGCommandWriter::FlushRenderTargetOwn(w, plan_, depth);
  } else if (flush == kFlushColour) {
    // The test for 0 matters because an absent target is also 0: a pass without colour would
    // otherwise match a missing B surface and be flushed into B's texture.
    if (colour && colour == targets_.bSurface) {
      HGCommandWriter::FlushRenderTarget(w, plan_, colour, targets_.bTexture);
    } else if (colour && colour == targets_.cSurface) {
      HGCommandWriter::FlushRenderTarget(w, plan_, colour, targets_.cTexture);
    } else {
      HGCommandWriter::FlushRenderTargetOwn(w, plan_, colour);
    }
  }
  HGCommandWriter::EndTargetSurface(w, plan_);
  return pass;
}

tl_uint32 ImageProcess::RecordPass(tl_uint32 colour, tl_uint32 kind, tl_uint32 t0, bool flush) {
  const tl_uint32 textures[5] = {t0, 0, 0, 0, 0};
  return RecordPass(colour, 0, kind, textures, flush);
}

void ImageProcess::EndPlan() {
  if (TLHG::HGCommandWriter* w = WriterOf(system_)) {
    if (plan_) HGCommandWriter::EndDrawPlan(w, plan_);
  }
}

}  // namespace NS_ZARN
