/*
 * Keeps what one effect instance draws with: a draw entity, a companion, an extra object and a
 * chain of hosts, and takes them down in a fixed order. ResetForInstance binds the record to a
 * transform block, and the placement methods then write that block's matrices. Scene removals and
 * entity releases are recorded as commands in the stream given by a file-wide source, which has to
 * be set before draw entities are dropped if those commands are to be recorded.
 */
#include "Source/Sfx/ZarnFxInstanceDrawRecord.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"

namespace NS_ZARN {

namespace {

TLHG::HGCommandWriter* (*g_streamSource)() = nullptr;
TLKR::TLAllocator* g_effectsAllocator = nullptr;

// The 3x4 transform of a placement: its rotation, its position in column 3.
Mtx34 TransformOf(const ZarnFxPosRot& p) {
  Mtx34 m;
  Mtx34FromQuat(&m, &p.rotation);
  m.m[0][3] = p.position.x;
  m.m[1][3] = p.position.y;
  m.m[2][3] = p.position.z;
  return m;
}

}  // namespace

void ZarnFxSetCommandStreamSource(TLHG::HGCommandWriter* (*source)()) { g_streamSource = source; }
void ZarnFxSetEffectsAllocator(TLKR::TLAllocator* allocator) { g_effectsAllocator = allocator; }

// Without a source or a current stream no command is recorded, but the record's fields are cleared
// all the same.
void ZarnFxInstanceDrawRecord::DropDrawEntity() {
  if (!drawEntity) return;
  TLHG::HGCommandWriter* stream = g_streamSource ? g_streamSource() : nullptr;
  if (stream) {
    // The scene comes from the block still bound to the record, or is 0 when there is no block or
    // draw block.
    const tl_uint32 scene = instanceBlock && instanceBlock->draw ? instanceBlock->draw->sceneEntity : 0;
    TLHG::HGCommandWriter::PushCmd57(stream, scene, drawEntity);
    TLHG::HGCommandWriter::ReleaseEntity(stream, drawEntity);
  }
  drawEntity = 0;
  drawFlagA = 0;
  drawFlagB = 0;
  lowestTime = 0.0f;
  timeOffset = 0.0f;
  if (extraObject) {
    // Destructor and deallocation are separate steps because the memory goes back to the effects
    // allocator when one is set, and otherwise through the plain deallocation.
    extraObject->~ZarnFxExtraObject();
    if (g_effectsAllocator) {
      TLDeallocateToHeap(extraObject, g_effectsAllocator);
    } else {
      TLDeallocate(extraObject);
    }
    extraObject = nullptr;
  }
  drawReleased = 1;
}

void ZarnFxInstanceDrawRecord::FreeCompanion() {
  if (!companion) return;
  // The owning heap is looked up before Release runs on the object; the memory is given back only
  // afterwards.
  TLKR::TLAllocator* heap = TLFindHeapOfBuffer(companion);
  companion->Release(0);
  TLDeallocateToHeap(companion, heap);
  companion = nullptr;
}

void ZarnFxInstanceDrawRecord::ResetForInstance(const ZarnFxInstanceHeader& instance) {
  // Has to come before instanceBlock is replaced: the drop reads the scene handle from the old
  // block.
  DropDrawEntity();
  reserved = 0;
  FreeCompanion();
  if (hostChain) {
    hostChain->Destroy(1);
    hostChain = nullptr;
  }
  instanceBlock = instance.block;
  placed = instance.placed;
}

void ZarnFxInstanceDrawRecord::ReplaceOwnedObject(ZarnFxCompanion* object) {
  // The old companion is gone before the new one is stored; passing null just frees it.
  FreeCompanion();
  companion = object;
}

void ZarnFxInstanceDrawRecord::SetPlacement(const Mtx34& matrix) {
  if (GetAttachModel() || !instanceBlock) return;
  if (instanceBlock->draw) {
    instanceBlock->draw->placement = matrix;
    InvertRigidTransform34(&instanceBlock->draw->placementInverse, &matrix);
  }
  // With an identity placement of its own, the instance sits exactly at the matrix. The copy in
  // the draw block is what UpdateWorldMatrix later uses as parent, and setting placed makes it do
  // so.
  instanceBlock->matrix.position = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  QuatSetIdentity(&instanceBlock->matrix.rotation);
  instanceBlock->worldMatrix = matrix;
  placed = 1;
}

void ZarnFxInstanceDrawRecord::UpdateWorldMatrix(const ZarnFxPosRot& local) {
  if (!instanceBlock) return;
  instanceBlock->matrix = local;
  const Mtx34* parent = &Mtx34Identity;
  if (placed) {
    if (instanceBlock->attach) {
      parent = &instanceBlock->attach->matrix;
    } else if (instanceBlock->draw) {
      parent = &instanceBlock->draw->placement;
    }
  }
  const Mtx34 transform = TransformOf(local);
  // The local transform applies first, then the parent. Without rotations, local position (1, 0,
  // 0) under a parent at (0, 5, 0) ends at (1, 5, 0).
  transform.Mtx34MultiplyTo(&instanceBlock->worldMatrix, parent);
}

void ZarnFxInstanceDrawRecord::Release(tl_uint32 scene, TLHG::HGCommandWriter* writer) {
  DropDrawEntity();
  if (companion) companion->Release(0);
  if (hostChain) {
    // Hosts get the scene and the writer before they are destroyed, so that they can still record
    // commands.
    hostChain->Release(scene, writer);
    DestroyHost(hostChain);
    hostChain = nullptr;
  }
}

void ZarnFxInstanceDrawRecord::ReleaseLastHost(tl_uint32 scene, TLHG::HGCommandWriter* writer) {
  if (!hostChain) return;
  FXHGDrawEntityHost* parent = hostChain;
  FXHGDrawEntityHost* end = parent->GetNext();
  // A first host that is its own root, or one that has nothing below it, is the end.
  if (hostChain->GetSelf() == hostChain || !end) {
    hostChain->Release(scene, writer);
    DestroyHost(hostChain);
    hostChain = nullptr;
    return;
  }
  // parent trails one host behind end. For a chain A, B, C the walk stops with end at C and parent
  // at B; C is destroyed and B loses its next host.
  while (end->GetNext()) {
    parent = end;
    end = end->GetNext();
  }
  end->Release(scene, writer);
  DestroyHost(end);
  parent->SetNext(nullptr);
}

void ZarnFxInstanceDrawRecord::AttachHost(FXHGDrawEntityHost* host, tl_uint32 scene, TLHG::HGCommandWriter* writer) {
  // Each refusal shortens the chain by one host, so the loop ends. If B in a chain A, B refuses
  // the host, B is released and A is asked; if A refuses too, the chain is empty and the host
  // becomes the first. A host that is already first is left as it is.
  while (hostChain && hostChain != host) {
    if (hostChain->GetSelf()->SetNext(host)) return;
    ReleaseLastHost(scene, writer);
  }
  hostChain = host;
}

void ZarnFxInstanceDrawRecord::UpdateTime() {
  const tl_float32 t = instanceBlock ? instanceBlock->time : 0.0f;
  if (hostChain) hostChain->SetTime(t);
  if (!drawEntity || !drawFlagB) return;
  const tl_float32 candidate = timeOffset + t;
  // With an offset of 0.5, instance times 2.0, 1.0 and 3.0 give 2.5, then 1.5, and 1.5 stays.
  if (lowestTime == 0.0f || lowestTime > candidate) lowestTime = candidate;
}

void* ZarnFxInstanceDrawRecord::GetAttachModel() const {
  return instanceBlock && instanceBlock->attach ? instanceBlock->attach->model : nullptr;
}

bool ZarnFxInstanceDrawRecord::ForwardHostQueryA(tl_uint32 a, tl_uint32 b, tl_uint32 c) const {
  return hostChain ? hostChain->QueryA(a, b, c) : false;
}

bool ZarnFxInstanceDrawRecord::ForwardHostQueryB(tl_uint32 a, tl_uint32 b, tl_uint32 c) const {
  return hostChain ? hostChain->QueryB(a, b, c) : false;
}

}  // namespace NS_ZARN
