/*
 * Runs the posted listener and emitter messages against the emitter table and the listeners, then
 * on each update passes the active listeners to the event system and has the emitters follow them.
 * Messages only store new state; the kit sees listener positions at the next update. The listener
 * count drives the kit's count, the number of buffers and the loops over listeners, so a change to
 * it goes through SyncListeners.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodPanner.h"

#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLVC {

VCEmitterTable::VCEmitterTable(TLKR::TLAllocator* heap) : IVCDataManager<IVCEmitter*>(VCEmitterGenerations(), heap) {}

// A linear search under the table's lock. The loop breaks instead of returning, since a return
// inside it would leave the table locked.
VCEmitterTable::Handle VCEmitterTable::Find(const IVCEmitter* emitter) {
  LockTable();
  Handle found;
  for (const Handle& handle : handles_) {
    if (Resolve(handle) == emitter) {
      found = handle;
      break;
    }
  }
  UnlockTable();
  return found;
}

// ---- panner ----

VCFmodPanner::VCFmodPanner(TLKR::TLAllocator* heap, VCFmodSoundManager* manager) : IVCPanner(heap), manager_(manager) {}

VCFmodPanner::~VCFmodPanner() {
  while (listenerBufferCount_ > 0) TLDeallocate(listenerBuffers_[--listenerBufferCount_]);
}

// May be null, so callers test the result before using it.
FMOD::EventSystem* VCFmodPanner::EventSystem() const { return manager_ ? manager_->GetEventSystem() : nullptr; }

void VCFmodPanner::Reserve(tl_uint32 n) {
  IVCPanner::Reserve(n);
  const tl_int32 size = VCRuntime::GetInstance()->GetSettings().GetInt(u"EmitterMaxNum", 10);
  // The size must be set before SyncListeners, which allocates missing buffers but never resizes
  // existing ones. A setting of -1 becomes 0 here, and a buffer then gets one record.
  bufferSize_ = size > 0 ? static_cast<tl_uint32>(size) : 0;
  SyncListeners();
}

void VCFmodPanner::RemoveEmitter(const IVCEmitter* emitter) {
  const Handle handle = Find(emitter);
  if (!handle.IsInvalid()) RemoveHandle(handle);
}

namespace {

// Copying by memcpy means the payload need not be aligned for floats. The caller's array must have
// room for n values.
void Floats(const VCMessageView& m, tl_uint32 at, tl_float32* out, tl_uint32 n) {
  std::memcpy(out, m.Bytes(at), n * sizeof(tl_float32));
}

}  // namespace

void VCFmodPanner::SyncListeners() {
  if (FMOD::EventSystem* events = EventSystem()) events->set3DNumListeners(static_cast<int>(listenerCount_));
  // One zero-filled buffer of 144-byte records ("EmitterMaxNum" of them) per listener.
  TLKR::TLAllocator* heap = VCRuntime::GetInstance()->GetGeneralHeap();
  // Only the missing buffers are made: going from 1 listener to 3 allocates two, each 10 * 144 =
  // 1440 bytes at the default setting. If an allocation fails the loop ends, and the next call
  // tries again from the same slot.
  while (listenerBufferCount_ < listenerCount_ && listenerBufferCount_ < 4) {
    const tl_size bytes = static_cast<tl_size>(bufferSize_ ? bufferSize_ : 1) * kVCListenerRecordSize;
    void* buffer = TLAllocate(bytes, 8, heap);
    if (!buffer) break;
    std::memset(buffer, 0, bytes);
    listenerBuffers_[listenerBufferCount_++] = buffer;
  }
  while (listenerBufferCount_ > listenerCount_) {
    TLDeallocate(listenerBuffers_[--listenerBufferCount_]);
    // Cleared so that GetListenerBuffer gives null for a listener that is gone.
    listenerBuffers_[listenerBufferCount_] = nullptr;
  }
}

void VCFmodPanner::HandleListenerMessage(const VCMessageView& m) {
  const tl_uint8 command = m.GetCommand();
  const tl_uint32 index = m.U32(VCMsg::kListenerAt);
  // For this command the index field carries the count, so it is handled before the test against
  // 3: 4 is a valid count but not a valid index. Other values are ignored, which keeps the count
  // within 1 to 4.
  if (command == VCMsg::kListenerCount) {
    if (index >= 1 && index <= 4) {
      listenerCount_ = index;
      SyncListeners();
    }
    return;
  }
  if (command == VCMsg::kListenerWeightMode) {
    const tl_uint16 mode = m.U16(VCMsg::kWeightModeAt);
    const tl_uint16 target = m.U16(VCMsg::kWeightListenerAt);
    if (target > 3) return;
    // All six weights start at 0, so mode 1 leaves only slots 0 and 4 open, mode 2 only 1 and 5,
    // and a mode above 2 silences the listener.
    tl_float32 weights[6] = {};
    if (mode == 0)
      for (tl_float32& w : weights) w = 1.0f;
    else if (mode == 1)
      weights[0] = weights[4] = 1.0f;
    else if (mode == 2)
      weights[1] = weights[5] = 1.0f;
    listeners_[target].SetChannelWeights(weights);
    return;
  }
  if (index > 3) return;  // four listeners
  VCListener& listener = listeners_[index];
  // Sized for the largest payload, the 16 floats of a matrix.
  tl_float32 v[16];
  switch (command) {
    case VCMsg::kListenerOrientation:
      // Nine floats from byte 12: position in v[0] to v[2], forward in v[3] to v[5], up in v[6] to
      // v[8].
      Floats(m, 12, v, 9);
      listener.SetPosition(v);
      listener.SetForward(v + 3);
      listener.SetUp(v + 6);
      break;
    case VCMsg::kListenerMatrix:
      Floats(m, VCMsg::kListenerMatrixAt, v, 16);
      listener.SetMatrix(v);
      break;
    case VCMsg::kListenerVelocity:
      Floats(m, VCMsg::kListenerVelocityAt, v, 3);
      listener.SetVelocity(v);
      break;
    case VCMsg::kListenerWeights:
      Floats(m, 12, v, 6);
      listener.SetChannelWeights(v);
      break;
    default: break;
  }
}

void VCFmodPanner::HandleEmitterMessage(const VCMessageView& m) {
  const tl_uint8 command = m.GetCommand();
  if (command == VCMsg::kEmitterRelease) {
    // The emitter leaves the table and is deleted, whatever its count is now.
    auto* emitter = static_cast<IVCEmitter*>(m.Ptr(VCMsg::kEmitterAddressAt));
    // Removal comes before the delete, so the table does not keep a handle to a freed emitter.
    // This message carries the address, not a handle, and is therefore dealt with before the
    // handle is resolved.
    RemoveEmitter(emitter);
    if (emitter) TLDelete(emitter);
    return;
  }
  // The cast also gives null for an emitter of another class, which is then ignored like a stale
  // handle.
  auto* emitter = dynamic_cast<VCFmodEmitter*>(Resolve(VCEmitterHandle(m.U32(8))));
  if (!emitter) return;  // a stale handle
  tl_float32 v[6];
  switch (command) {
    case 6:
      Floats(m, 12, v, 3);
      emitter->SetPosition(Point3{v[0], v[1], v[2]});
      break;
    case 7:
      Floats(m, 12, v, 3);
      emitter->SetVelocity(Point3{v[0], v[1], v[2]});
      break;
    // Both commands carry position and velocity together, three floats each.
    case 8:
    case 9:
      Floats(m, 12, v, 6);
      emitter->SetPosition(Point3{v[0], v[1], v[2]});
      emitter->SetVelocity(Point3{v[3], v[4], v[5]});
      break;
    case VCMsg::kEmitterAttach:
      emitter->SetAttachment(static_cast<IVCEmitter*>(m.Ptr(VCMsg::kEmitterAttachmentAt)));
      break;
    case 13: emitter->SetValue(m.F32(12)); break;
    case 14:
      Floats(m, 12, v, 6);
      emitter->SetExtra(v);
      break;
    default: break;
  }
}

// Emitters and active listeners move by the same offset, so the distances between them, and with
// them what is heard, stay the same.
void VCFmodPanner::ShiftOrigin(const tl_float32* offset) {
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < count; ++i)
    if (auto* emitter = dynamic_cast<VCFmodEmitter*>(Resolve(GetHandleAt(i))))
      emitter->Move(Point3{offset[0], offset[1], offset[2]});
  for (tl_uint32 i = 0; i < listenerCount_ && i < 4; ++i) listeners_[i].Move(offset);
}

// Emitters are updated once per active listener: 2 listeners and 50 emitters make 100 calls. This
// goes on even when there is no event system to take the listeners.
void VCFmodPanner::Update(tl_float32 dt) {
  FMOD::EventSystem* events = EventSystem();
  const tl_uint32 count = GetHandleCount();
  for (tl_uint32 i = 0; i < listenerCount_ && i < 4; ++i) {
    const VCListener& listener = listeners_[i];
    // Row 1 of the listener's matrix is up, row 2 forward and row 3 position. The kit call wants
    // position, velocity, forward, up, so the order changes there.
    const tl_float32* up = listener.GetRow(1);
    const tl_float32* forward = listener.GetRow(2);
    const tl_float32* position = listener.GetRow(3);
    const tl_float32* velocity = listener.GetVelocity();
    const FMOD_VECTOR p{position[0], position[1], position[2]};
    const FMOD_VECTOR v{velocity[0], velocity[1], velocity[2]};
    const FMOD_VECTOR f{forward[0], forward[1], forward[2]};
    const FMOD_VECTOR u{up[0], up[1], up[2]};
    if (events) events->set3DListenerAttributes(static_cast<int>(i), &p, &v, &f, &u);
    for (tl_uint32 e = 0; e < count; ++e) {
      auto* emitter = dynamic_cast<VCFmodEmitter*>(Resolve(GetHandleAt(e)));
      if (!emitter) continue;
      // The index is set first, so the emitter knows which listener the position that follows
      // belongs to.
      emitter->SetListenerIndex(static_cast<tl_int32>(i));
      emitter->UpdateForListener(dt, Point3{p.x, p.y, p.z});
    }
  }
}

}  // namespace TLVC
