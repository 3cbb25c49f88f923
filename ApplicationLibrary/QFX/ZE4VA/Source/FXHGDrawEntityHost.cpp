/*
 * Carries visibility changes and release down a chain of hosts, handling each host's own draw
 * entity before moving on to the next. Entities are touched only through packets in the writer's
 * stream, while the hosts themselves are destroyed at once.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityHost.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace ZE4VA {

namespace {
constexpr const char* kSource = "ApplicationLibrary\\QFX\\ZE4VA\\Source\\FXHGDrawEntityHost";
constexpr const char* kNotASet = "集合じゃないDrawEntityに中身動き(InternalMovement)を付けようとした";
}  // namespace

void FXHGDrawEntityHost::Destroy(tl_uint32 flags) {
  // The virtual call runs the most derived destructor; the memory is a separate step.
  this->~FXHGDrawEntityHost();
  if (flags & 1u) TLDeallocate(this);
}

void FXHGDrawEntityHost::AttachInternalMovement(void*, void*, void*, void*) { TLPanic(kSource, 165, kNotASet); }

void FXHGDrawEntityHost::AttachInternalMovement(void*, void*, void*) { TLPanic(kSource, 174, kNotASet); }

void FXHGDrawEntityHost::SetOwnVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) {
  // A host without an entity writes nothing, yet SetVisible still goes on to its successor.
  if (!drawEntity || !writer) return;
  writer->BeginPacket(kFXHGCmdSetVisible, drawEntity);
  writer->PutU32(flag);
  writer->EndPacket();
}

void FXHGDrawEntityHost::SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) {
  SetOwnVisible(flag, writer);
  if (FXHGDrawEntityHost* next = GetNext()) next->SetVisible(flag, writer);
}

void FXHGDrawEntityHost::ReleaseOwnDrawEntity(tl_uint32 scene, TLHG::HGCommandWriter* writer) {
  if (!drawEntity) return;
  if (writer) {
    writer->BeginPacket(TLHG::kHGCmdSceneRemove, scene);
    writer->PutU32(drawEntity);
    writer->EndPacket();
    TLHG::HGCommandWriter::ReleaseEntity(writer, drawEntity);
  }
  // With the handle at 0, a repeated call writes no second removal.
  drawEntity = 0;
}

void FXHGDrawEntityHost::Release(tl_uint32 scene, TLHG::HGCommandWriter* writer) {
  ReleaseOwnDrawEntity(scene, writer);
  if (FXHGDrawEntityHost* next = GetNext()) {
    // For A, B, C, B's Release destroys C before A destroys B.
    next->Release(scene, writer);
    DestroyHost(next);
    SetNext(nullptr);  // no link to the memory just given back
  }
}

}  // namespace ZE4VA
