/*
 * Owns the data that face generation reads and runs the generation jobs on one worker thread. A
 * job is registered as pending, moved to the active list by the next pass of its kind, and on
 * removal is either deleted at once or set aside as doomed until Step can take it out. Requests
 * only mark a job and post a message; Run turns each message into one pass over the whole active
 * list. Loading and releasing the data set hold both pass locks, so a pass and a replacement never
 * overlap. Shutdown stops the worker first, since the deletes after it take no account of a
 * running pass.
 */
#include "Source/FaceGen/FaceGenManImp.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FgFlverModel.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

namespace {

// Written by SetInstance, and cleared by the destructor if it still points at the manager being
// destroyed.
FaceGenManImp* g_instance = nullptr;

// Gives an untyped deferred deletion its type back: the list keeps only a void pointer and a plain
// function, and each instantiation is such a function for one T. The object must have been passed
// in as a T pointer, because the cast from void makes no adjustment.
template <class T>
void DeleteVirtual(void* object) {
  TLDelete(static_cast<T*>(object));
}

// True means the message was posted, not that it has been handled. False means there is no thread
// or no message could be made, and callers then undo whatever they counted for it.
bool PostId(TLKR::TLThread* thread, tl_int32 id) {
  if (!thread) return false;
  TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(id);
  if (!message) return false;
  thread->PostMessage(message);
  return true;
}

}  // namespace

void FaceGenDeferDelete(void* object, void (*function)(void*)) {
  // Null is dropped here, so callers can pass a part that was never loaded.
  if (!object) return;
  if (DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance()) {
    deletes->Push(1, object, function);
  } else {
    function(object);
  }
}

// ---- job lists

template <class T>
FaceJobList<T>::~FaceJobList() {
  // Only the array of pointers is freed. The listed objects are not deleted, so their owner has to
  // deal with them separately.
  TLDeallocate(items_);
}

// Adds at the end, growing the array by doubling: 8 slots at first, then 16 when the ninth job
// arrives, then 32. When memory runs out it returns false with the list unchanged, and the job
// still belongs to the caller.
template <class T>
bool FaceJobList<T>::Append(T* job) {
  if (count_ == capacity_) {
    const tl_int32 grown = capacity_ ? capacity_ * 2 : 8;
    T** items = static_cast<T**>(TLAllocate(sizeof(T*) * grown, alignof(T*), TLGetDefaultHeap()));
    if (!items) return false;
    if (count_) std::memcpy(items, items_, sizeof(T*) * count_);
    TLDeallocate(items_);
    items_ = items;
    capacity_ = grown;
  }
  items_[count_++] = job;
  return true;
}

template <class T>
bool FaceJobList<T>::Contains(const T* job) const {
  for (tl_int32 i = 0; i < count_; ++i) {
    if (items_[i] == job) return true;
  }
  return false;
}

// Unlinks the first match and keeps the order of the rest; the object itself is not deleted.
// Removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers down, over an overlapping range, hence
// memmove.
template <class T>
bool FaceJobList<T>::Remove(const T* job) {
  for (tl_int32 i = 0; i < count_; ++i) {
    if (items_[i] == job) {
      std::memmove(items_ + i, items_ + i + 1, sizeof(T*) * (count_ - i - 1));
      --count_;
      return true;
    }
  }
  return false;
}

// The member bodies live in this source, so each element type used elsewhere has to be
// instantiated here.
template class FaceJobList<ZarnFgTextureIns>;
template class FaceJobList<ZarnFgGeoIns>;
template class FaceJobList<ZarnFgFgIns>;

// ---- manager

FaceGenManImp* FaceGenManImp::GetInstance() { return g_instance; }
void FaceGenManImp::SetInstance(FaceGenManImp* manager) { g_instance = manager; }

FaceGenManImp::FaceGenManImp() {
  // The worker gets this object as its runnable and may enter Run before the constructor returns.
  // That works because every member has been initialised before the constructor body begins;
  // anything added after Start must not be needed by Run.
  thread = new (16, TLGetDefaultHeap()) TLKR::TLThread(this, kStackSize, 3, "FaceGenMan::Thread", kThreadValue);
  if (thread) {
    thread->Start();
    thread->SetPriority(kPriorityLevel);
  } else {
    TLTrace("FaceGenManImp: no worker thread; faces are not generated\n");
  }
}

void FaceGenManImp::StopWorker() {
  if (!thread) return;
  // Queued behind a running pass; the wait ends once the worker has left its loop.
  if (PostId(thread, kMessageQuit)) thread->Wait(-1);
  TLDelete(thread);
  // With the pointer null, RequestTexture and RequestGeometry return at once, and a second call,
  // such as the destructor's after an earlier stop, does nothing.
  thread = nullptr;
  // Whatever was posted and not run is gone with the worker.
  queuedPasses_.store(0, std::memory_order_release);
}

FaceGenManImp::~FaceGenManImp() {
  if (infoEntity) {
    DrawEnvMan* env = DrawEnvMan::GetInstance();
    if (TLHG::HGCommandWriter* w = ResLiveWriter(env ? env->GetSystem() : nullptr))
      TLHG::HGCommandWriter::ReleaseEntity(w, infoEntity);
    infoEntity = 0;
  }
  // From here on the doomed jobs can be deleted without trying the pass locks, which Step has to
  // do while the worker lives.
  StopWorker();
  // No pass runs any more: what was set aside for deletion goes now.
  for (tl_int32 i = 0; i < doomedTextureJobs.Count(); ++i) TLDelete(doomedTextureJobs.At(i));
  doomedTextureJobs.Clear();
  for (tl_int32 i = 0; i < doomedGeometryJobs.Count(); ++i) TLDelete(doomedGeometryJobs.At(i));
  doomedGeometryJobs.Clear();
  // Both doomed job lists are empty by now, so no kept face counts as read any more and all of
  // them are deleted.
  DeleteFreedFaces();
  ReleaseDataSet();
  // The head information model holds textures of the texture manager, which may be gone
  // before the deferred deletes run: they are given back now (its entity reads only the
  // model's meshes and mapping).
  if (infoModel) infoModel->textures.Clear();
  FaceGenDeferDelete(infoModel, &DeleteVirtual<FgFlverModel>);
  infoModel = nullptr;
  // Another manager may have been installed meanwhile; its pointer is left alone.
  if (g_instance == this) g_instance = nullptr;
}

void FaceGenManImp::Run(TLKR::TLThreadMessageQueue* queue) {
  bool running = true;
  while (running) {
    TLKR::TLThreadMessage* message = queue->Receive(true);
    if (!message) continue;
    // The id is copied out because it is still needed after the message has been handed back
    // through Finish.
    const tl_int32 id = message->GetId();
    if (id == kMessageTexture) {
      TexturePass();
    } else if (id == kMessageGeometry) {
      GeometryPass();
    } else if (id == kMessageQuit) {
      running = false;
    }
    // Lowered only after the pass has returned, so HasQueuedPasses stays true while it runs. The
    // hook comes later still and already sees the lowered count.
    if (id == kMessageTexture || id == kMessageGeometry) queuedPasses_.fetch_sub(1, std::memory_order_acq_rel);
    queue->Finish(message);
    if ((id == kMessageTexture || id == kMessageGeometry) && passHook_) passHook_(passHookContext_, id);
  }
}

// Both fields are plain and are read on the worker, so set them while no pass is queued or
// running.
void FaceGenManImp::SetPassDoneHook(PassHook hook, void* context) {
  passHook_ = hook;
  passHookContext_ = context;
}

void FaceGenManImp::LockPassForTesting(bool texture) { (texture ? textureLock : geometryLock).Lock(-1); }
void FaceGenManImp::UnlockPassForTesting(bool texture) { (texture ? textureLock : geometryLock).Unlock(); }

void FaceGenManImp::LoadDataSet(FileCap* fileCapsule) {
  if (!fileCapsule) return;
  // A whole-file capsule keeps its own copy of the bytes: its load buffer is given back
  // once it has landed.
  if (const SoloFileCap* solo = dynamic_cast<const SoloFileCap*>(fileCapsule)) {
    if (solo->GetCopy()) LoadDataSet(static_cast<const tl_uint8*>(solo->GetCopy()), solo->GetCopySize());
    // Such a capsule never falls through to the load buffer, even when it has no copy to offer.
    return;
  }
  const void* bytes = fileCapsule->LockLoadedData();
  if (bytes) LoadDataSet(static_cast<const tl_uint8*>(bytes), fileCapsule->GetLoadedSize());
  // The unlock follows the load because the inner call reads the bytes in place; it is also done
  // when no bytes came back.
  fileCapsule->GetHandle().Unlock();
}

// Replaces the parts whose entries are found by id and leaves the others as they were, so a binder
// with fewer entries updates only part of the set. A binder that does not attach changes nothing.
void FaceGenManImp::LoadDataSet(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes) return;
  // The binder is only read; the reader's view of it does not outlive this call.
  TLIO::TLBinder3Archive binder;
  if (binder.Attach(const_cast<tl_uint8*>(bytes), size, false, nullptr, nullptr) < 0) {
    TLTrace("FaceGenManImp: the face data binder does not attach; no data set\n");
    return;
  }
  auto find = [&](tl_uint32 id, const tl_uint8** data, tl_uint32* length) {
    TLIO::TLBinder3Entry entry;
    if (binder.FindEntryById(id, &entry) < 0) return false;
    const tl_uint64 offset = entry.GetDataOffset(), stored = entry.GetStoredSize();
    // The entry must lie wholly inside the buffer: with a size of 1000, an entry at 900 may store
    // 100 bytes but not 101. A refused entry counts as missing.
    if (offset + stored > size) {
      TLTrace("FaceGenManImp: entry %u of the face data binder passes its end; left out\n", id);
      return false;
    }
    *data = bytes + offset;
    *length = static_cast<tl_uint32>(stored);
    return true;
  };
  const tl_uint8* data = nullptr;
  tl_uint32 length = 0;
  // Taken only after the binder has attached, so a refused binder never waits for a running pass.
  // The locks stay held until every entry is handled, and a pass therefore never sees a
  // half-replaced set.
  HoldPasses();
  // A second load frees what it replaces.
  if (find(0, &data, &length)) {
    TLDelete(ctl);
    ctl = new (16, TLGetDefaultHeap()) ZarnFgCtlIns(data, length);
  }
  if (find(1, &data, &length)) {
    // The triangle sets go to the deferred deletes, while the control, shape, texture and mean
    // image parts are freed at once. Nothing outside the pass locks may therefore keep a pointer
    // to those others across a load.
    FaceGenDeferDelete(tri[0], &DeleteVirtual<ZarnFgTriIns>);
    tri[0] = new (16, TLGetDefaultHeap()) ZarnFgTriIns(data, length);
  }
  if (find(2, &data, &length)) {
    TLDelete(egm[0]);
    egm[0] = new (16, TLGetDefaultHeap()) ZarnFgEgmIns(data, length);
  }
  if (find(3, &data, &length)) {
    TLDelete(meanImage[0]);
    meanImage[0] = new (16, TLGetDefaultHeap()) ZarnFgMeanImageIns(data, length);
  }
  if (find(103, &data, &length)) {
    TLDelete(meanImage[1]);
    meanImage[1] = new (16, TLGetDefaultHeap()) ZarnFgMeanImageIns(data, length);
  }
  if (find(4, &data, &length)) {
    TLDelete(egt);
    egt = new (16, TLGetDefaultHeap()) ZarnFgEgtIns(data, length);
  }
  if (find(5, &data, &length)) {
    FaceGenDeferDelete(tri[1], &DeleteVirtual<ZarnFgTriIns>);
    tri[1] = new (16, TLGetDefaultHeap()) ZarnFgTriIns(data, length);
  }
  if (find(6, &data, &length)) {
    TLDelete(egm[1]);
    egm[1] = new (16, TLGetDefaultHeap()) ZarnFgEgmIns(data, length);
  }
  if (find(7, &data, &length)) {
    TLDeallocate(headModelData);
    // Reset before the allocation, so an empty entry or a failed allocation leaves a null pointer
    // with size 0. The bytes are copied because the head model may be built from them after the
    // binder's buffer is gone.
    headModelSize = 0;
    headModelData = length ? static_cast<tl_uint8*>(TLAllocate(length, 1, TLGetDefaultHeap())) : nullptr;
    if (headModelData) {
      std::memcpy(headModelData, data, length);
      headModelSize = length;
    }
  }
  if (find(8, &data, &length)) {
    if (TpfMan* tpf = TpfMan::GetInstance()) {
      if (faceTexturePack) tpf->ReleaseTpf(faceTexturePack);
      faceTexturePack = tpf->LoadTpf(u"FaceGenTexture", data, length);
    }
  }
  // Must come after entry 7: CreateHeadModelInfo builds the head model from the bytes stored
  // there. Data shorter than the header is not parsed and is left for IsUsable to judge.
  if (find(9, &data, &length)) {
    TriFlverMappingIns mapping;
    if (length >= TriFlverMappingIns::kHeaderSize) mapping.Parse(data, length);
    CreateHeadModelInfo(mapping);
  }
  if (find(10, &data, &length)) {
    if (AnibndMan* anibnd = AnibndMan::GetInstance()) {
      if (faceAniBinder) anibnd->ReleaseAnibnd(faceAniBinder);
      faceAniBinder = anibnd->LoadAnibnd(u"FaceGenAniBnd", data, length);
    }
  }
  FreePasses();
}

void FaceGenManImp::HoldPasses() {
  geometryLock.Lock(-1);
  textureLock.Lock(-1);
}

void FaceGenManImp::FreePasses() {
  textureLock.Unlock();
  geometryLock.Unlock();
}

tl_int32 FaceGenManImp::CreateHeadModelInfo(const TriFlverMappingIns& mapping) {
  // Once the entity exists, a later load's mapping is not applied; the first one stays until the
  // manager is destroyed.
  if (infoEntity) return 0;
  // A mapping that fails its checks builds no head information: a later load may.
  if (!mapping.IsUsable()) return 0;
  if (!infoModel && headModelData) {
    infoModel = new (16, TLGetDefaultHeap()) FgFlverModel(headModelData, headModelSize);
  }
  FgFlverModelInfo::Create();
  const tl_uint32 count = mapping.GetEntryCount();
  FgFlverModelInfo::Resize(count);
  FgFlverModelInfo* info = FgFlverModelInfo::Get();
  for (tl_uint32 i = 0; info && i < count; ++i) {
    const tl_uint32 n = mapping.GetIndexCount(i);
    // Resize leaves a count of 0 when it runs out of memory, and every primitive is then skipped.
    if (i >= info->count) continue;
    // Allocates the primitive's row, so it has to precede the SetMapping calls that fill it.
    FgFlverModelInfo::SetPrimitive(i, n, mapping.GetKind(i));
    for (tl_uint32 k = 0; k < n; ++k) FgFlverModelInfo::SetMapping(i, k, mapping.GetIndex(i, k));
  }
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  TLHG::HGSystem* system = env ? env->GetSystem() : nullptr;
  // Without a live writer the entity stays 0, so the next load comes through here again and reuses
  // the head model already made.
  if (ResLiveWriter(system)) infoEntity = CreateFgFlverInfoGen(system, infoModel);
  return 0;
}

// Returns null when the job cannot be made or listed. A listed job waits as pending until the next
// texture pass takes it over, whichever job asked for that pass.
ZarnFgTextureIns* FaceGenManImp::AddTextureJob(ZarnFgFgIns* faceInstance) {
  ZarnFgTextureIns* job = new (16, TLGetDefaultHeap()) ZarnFgTextureIns(faceInstance);
  if (!job) return nullptr;
  registerLock.Lock(-1);
  const bool ok = pendingTextureJobs.Append(job);
  registerLock.Unlock();
  if (!ok) {
    TLDelete(job);
    return nullptr;
  }
  return job;
}

ZarnFgGeoIns* FaceGenManImp::AddGeometryJob(ZarnFgFgIns* faceInstance, tl_int32 index) {
  ZarnFgGeoIns* job = new (16, TLGetDefaultHeap()) ZarnFgGeoIns(faceInstance, index);
  if (!job) return nullptr;
  registerLock.Lock(-1);
  const bool ok = pendingGeometryJobs.Append(job);
  registerLock.Unlock();
  if (!ok) {
    TLDelete(job);
    return nullptr;
  }
  return job;
}

void FaceGenManImp::RequestTexture(ZarnFgTextureIns* job) {
  if (!job || !thread) return;
  // Set before the post, so the pass started by this message finds the request.
  job->requested.store(1, std::memory_order_release);
  // Counting after the post would let the worker finish first and take the count from 0 to -1, and
  // HasQueuedPasses would miss a pass under way.
  queuedPasses_.fetch_add(1, std::memory_order_acq_rel);
  if (!PostId(thread, kMessageTexture)) queuedPasses_.fetch_sub(1, std::memory_order_acq_rel);
}

void FaceGenManImp::RequestGeometry(ZarnFgGeoIns* job) {
  if (!job || !thread) return;
  job->requested.store(1, std::memory_order_release);
  queuedPasses_.fetch_add(1, std::memory_order_acq_rel);
  // A failed post takes back the count but leaves the request mark, so the next geometry pass
  // still considers this job.
  if (!PostId(thread, kMessageGeometry)) queuedPasses_.fetch_sub(1, std::memory_order_acq_rel);
}

void FaceGenManImp::TexturePass() {
  registerLock.Lock(-1);
  for (tl_int32 i = 0; i < pendingTextureJobs.Count(); ++i) activeTextureJobs.Append(pendingTextureJobs.At(i));
  pendingTextureJobs.Clear();
  registerLock.Unlock();
  textureLock.Lock(-1);
  for (tl_int32 i = 0; i < activeTextureJobs.Count(); ++i) activeTextureJobs.At(i)->Generate();
  textureLock.Unlock();
}

void FaceGenManImp::GeometryPass() {
  registerLock.Lock(-1);
  for (tl_int32 i = 0; i < pendingGeometryJobs.Count(); ++i) activeGeometryJobs.Append(pendingGeometryJobs.At(i));
  pendingGeometryJobs.Clear();
  registerLock.Unlock();
  geometryLock.Lock(-1);
  for (tl_int32 i = 0; i < activeGeometryJobs.Count(); ++i) {
    ZarnFgGeoIns* job = activeGeometryJobs.At(i);
    // Builds only a requested job in state 0. State 1 marks a build in progress and 2 a finished
    // one, so a finished job is not built again until its state returns to 0.
    if (job->requested.load(std::memory_order_acquire) && job->GetState() == 0 && job->CanBuild()) {
      job->SetState(1);
      job->BuildBase();
      job->ApplyMorphs();
      job->BuildNormals();
      job->builds.fetch_add(1, std::memory_order_relaxed);
      job->SetState(2);
    }
    // Cleared for every active job, built or not: a request met while the job cannot build is used
    // up and has to be made again.
    job->requested.store(0, std::memory_order_release);
  }
  geometryLock.Unlock();
}

void FaceGenManImp::RemoveTextureJob(ZarnFgTextureIns* job) {
  if (!job) return;
  // The worker moves pending jobs to the active list under the register lock, so the
  // active list changes under it here too (and under the pass lock, so that no pass is
  // inside the job).
  registerLock.Lock(-1);
  // A job still pending has not been reached by any pass, so it can be deleted without the pass
  // lock.
  bool deleted = pendingTextureJobs.Remove(job);
  if (!deleted && textureLock.TryLock() == 0) {
    deleted = activeTextureJobs.Remove(job);
    textureLock.Unlock();
  }
  registerLock.Unlock();
  if (deleted) {
    TLDelete(job);
    return;
  }
  // Reached when a pass holds the lock: the job stays in the active list as well, and Step unlinks
  // and deletes it later.
  doomedTextureJobs.Append(job);
}

void FaceGenManImp::RemoveGeometryJob(ZarnFgGeoIns* job) {
  if (!job) return;
  registerLock.Lock(-1);
  bool deleted = pendingGeometryJobs.Remove(job);
  if (!deleted && geometryLock.TryLock() == 0) {
    deleted = activeGeometryJobs.Remove(job);
    geometryLock.Unlock();
  }
  registerLock.Unlock();
  if (deleted) {
    TLDelete(job);
    return;
  }
  doomedGeometryJobs.Append(job);
}

void FaceGenManImp::Step() {
  // The sweep changes the active lists: under the register lock, as the worker's moves.
  if (doomedTextureJobs.Count()) {
    registerLock.Lock(-1);
    // When a pass is running the whole sweep is left for a later step, so the frame does not wait
    // for it.
    if (textureLock.TryLock() == 0) {
      for (tl_int32 i = 0; i < doomedTextureJobs.Count(); ++i) {
        ZarnFgTextureIns* job = doomedTextureJobs.At(i);
        activeTextureJobs.Remove(job);
        TLDelete(job);
      }
      doomedTextureJobs.Clear();
      textureLock.Unlock();
    }
    registerLock.Unlock();
  }
  if (doomedGeometryJobs.Count()) {
    registerLock.Lock(-1);
    if (geometryLock.TryLock() == 0) {
      for (tl_int32 i = 0; i < doomedGeometryJobs.Count(); ++i) {
        ZarnFgGeoIns* job = doomedGeometryJobs.At(i);
        activeGeometryJobs.Remove(job);
        TLDelete(job);
      }
      doomedGeometryJobs.Clear();
      geometryLock.Unlock();
    }
    registerLock.Unlock();
  }
  // Runs after both sweeps, so a face whose last doomed job went in this step is deleted in the
  // same step.
  DeleteFreedFaces();
}

bool FaceGenManImp::IsReadByDoomedJob(const ZarnFgFgIns* faceInstance) const {
  for (tl_int32 i = 0; i < doomedTextureJobs.Count(); ++i)
    if (doomedTextureJobs.At(i)->faceInstance == faceInstance) return true;
  for (tl_int32 i = 0; i < doomedGeometryJobs.Count(); ++i)
    if (doomedGeometryJobs.At(i)->faceInstance == faceInstance) return true;
  return false;
}

// Looks only at doomed jobs. The face's pending and active jobs must be removed before this call,
// or they would keep a pointer to a deleted face.
void FaceGenManImp::ReleaseFaceInstance(ZarnFgFgIns* faceInstance) {
  if (!faceInstance) return;
  if (IsReadByDoomedJob(faceInstance)) {
    doomedFaces.Append(faceInstance);
    return;
  }
  TLDelete(faceInstance);
}

void FaceGenManImp::DeleteFreedFaces() {
  for (tl_int32 i = 0; i < doomedFaces.Count();) {
    ZarnFgFgIns* face = doomedFaces.At(i);
    if (IsReadByDoomedJob(face)) {
      ++i;
      continue;
    }
    // Removal closes the gap, so the index stays: with faces A and B, deleting A moves B to index
    // 0, which is looked at next.
    doomedFaces.Remove(face);
    TLDelete(face);
  }
}

// Frees the set but keeps the head information model and its entity, which last until the
// destructor. The pointers are cleared before the locks are released, so the next pass finds no
// set instead of freed parts.
void FaceGenManImp::ReleaseDataSet() {
  HoldPasses();
  TLDelete(meanImage[1]);
  TLDelete(meanImage[0]);
  TLDelete(egt);
  TLDelete(ctl);
  meanImage[0] = meanImage[1] = nullptr;
  egt = nullptr;
  ctl = nullptr;
  if (faceTexturePack) {
    if (TpfMan* tpf = TpfMan::GetInstance()) tpf->ReleaseTpf(faceTexturePack);
    faceTexturePack = nullptr;
  }
  if (faceAniBinder) {
    if (AnibndMan* anibnd = AnibndMan::GetInstance()) anibnd->ReleaseAnibnd(faceAniBinder);
    faceAniBinder = nullptr;
  }
  TLDeallocate(headModelData);
  headModelData = nullptr;
  for (int i = 0; i < 2; ++i) {
    TLDelete(egm[i]);
    egm[i] = nullptr;
    FaceGenDeferDelete(tri[i], &DeleteVirtual<ZarnFgTriIns>);
    tri[i] = nullptr;
  }
  FreePasses();
}

}  // namespace NS_ZARN
