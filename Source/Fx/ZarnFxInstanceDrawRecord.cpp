/*
 * Manages what an instance draws with: one draw entity, given up through the command stream, and a
 * chain of hosts that the record destroys. AttachHost grows the chain and ReleaseLastHost shortens
 * it, while Release drops the entity and then the first host. Time and queries go to the root of
 * the chain; without a host the queries answer false.
 */
#include "Source/Fx/ZarnFxInstanceDrawRecord.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

namespace NS_ZARN {

namespace {

TLHG::HGCommandWriter* (*g_streamSource)() = nullptr;

}  // namespace

void ZarnFxSetCommandStreamSource(TLHG::HGCommandWriter* (*source)()) { g_streamSource = source; }

void ZarnFxInstanceDrawRecord::DropDrawEntity() {
  if (!drawEntity) return;
  TLHG::HGCommandWriter* stream = g_streamSource ? g_streamSource() : nullptr;
  if (stream) {
    const tl_uint32 scene = instanceBlock && instanceBlock->draw ? instanceBlock->draw->sceneEntity : 0;
    // The scene entity is 0 when the instance has no draw block. This command names the draw
    // entity, so it goes ahead of the release.
    TLHG::HGCommandWriter::PushCmd57(stream, scene, drawEntity);
    TLHG::HGCommandWriter::ReleaseEntity(stream, drawEntity);
  }
  drawEntity = 0;
  drawFlagA = 0;
  drawFlagB = 0;
  // UpdateTime takes zero as no time recorded yet, so the next draw entity starts its own minimum.
  lowestTime = 0.0f;
  timeOffset = 0.0f;
  drawReleased = 1;
}

void ZarnFxInstanceDrawRecord::Release(void* scene, void* manager) {
  DropDrawEntity();
  if (hostChain) {
    hostChain->ReleaseDrawEntities(scene, manager);
    DestroyHost(hostChain);
    hostChain = nullptr;
  }
}

void ZarnFxInstanceDrawRecord::ReleaseLastHost(void* scene, void* manager) {
  if (!hostChain) return;
  FXHGDrawEntityHost* parent = hostChain;
  FXHGDrawEntityHost* end = parent->GetChild();
  // A first host that is its own root, or one that has nothing below it, is the end.
  if (hostChain->GetRoot() == hostChain || !end) {
    hostChain->ReleaseDrawEntities(scene, manager);
    DestroyHost(hostChain);
    hostChain = nullptr;
    return;
  }
  while (end->GetChild()) {
    parent = end;
    end = end->GetChild();
  }
  end->ReleaseDrawEntities(scene, manager);
  DestroyHost(end);
  parent->AdoptChild(nullptr);
}

void ZarnFxInstanceDrawRecord::AttachHost(FXHGDrawEntityHost* host, void* scene, void* manager) {
  while (hostChain && hostChain != host) {
    // A refusal costs the chain a host before the root is asked again. The loop ends when the root
    // accepts, or when the chain is empty and the new host becomes the first.
    if (hostChain->GetRoot()->AdoptChild(host)) return;
    ReleaseLastHost(scene, manager);
  }
  hostChain = host;
}

void ZarnFxInstanceDrawRecord::UpdateTime() {
  const tl_float32 t = instanceBlock ? instanceBlock->time : 0.0f;
  if (hostChain) hostChain->GetRoot()->SetTime(t);
  if (!drawEntity || !drawFlagB) return;
  // Keeps the smallest sum seen: with an offset of 2, times 3 and then 4 give 5 and 6, and 5
  // stays.
  const tl_float32 candidate = timeOffset + t;
  if (lowestTime == 0.0f || lowestTime > candidate) lowestTime = candidate;
}

void* ZarnFxInstanceDrawRecord::GetAttachModel() const {
  return instanceBlock && instanceBlock->attach ? instanceBlock->attach->model : nullptr;
}

bool ZarnFxInstanceDrawRecord::ForwardHostQueryA(tl_uint32 a, tl_uint32 b, tl_uint32 c) const {
  return hostChain ? hostChain->GetRoot()->QueryA(a, b, c) : false;
}

bool ZarnFxInstanceDrawRecord::ForwardHostQueryB(tl_uint32 a, tl_uint32 b, tl_uint32 c) const {
  return hostChain ? hostChain->GetRoot()->QueryB(a, b, c) : false;
}

}  // namespace NS_ZARN
