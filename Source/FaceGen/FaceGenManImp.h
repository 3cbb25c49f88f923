// The face-generation manager: the face data set (control set, triangle and statistical
// shape models per generated mesh, the statistical texture model, the mean face images,
// the head model bytes, the face texture pack and animation binder) read from the face
// data binder, and the worker "FaceGenMan::Thread" that runs texture and geometry passes
// over the jobs of every face-generated model.
//
// Main thread: construction, loading, registering, requests, removal, Step, destruction.
// Worker: the passes, one message each (0 texture, 1 geometry, 2 leave). The register lock
// orders every change of the pending and active lists: the worker moves pending jobs to
// the active lists under it, and the main thread's removals from the active lists hold it
// as well as the pass lock (which keeps a pass out of the job). Lock order: the worker
// takes the register lock, lets it go, then its pass lock, never holding two; the main
// thread takes a pass lock only by trying (inside the register lock), so it never waits
// for a running pass and no thread waits for a lock while holding one the other needs.
//
// Where a part is missing (no worker thread, a data-set entry missing or refused, a
// face instance missing) requests and jobs do nothing and the job stays idle. A second
// LoadDataSet frees what it replaces. Tests may run the passes on their own thread
// (TexturePass, GeometryPass) or wait for the worker's passes through the pass-done hook.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace NS_ZARN {

class FileCap;
class FgFlverModel;
class TpfResCap;
class AnibndResCap;
class TriFlverMappingIns;
class ZarnFgCtlIns;
class ZarnFgTriIns;
class ZarnFgEgmIns;
class ZarnFgEgtIns;
class ZarnFgMeanImageIns;
class ZarnFgTextureIns;
class ZarnFgGeoIns;
class ZarnFgFgIns;

// A plain list of job pointers (append, find, unlink, clear).
template <class T>
class FaceJobList {
 public:
  FaceJobList() = default;
  ~FaceJobList();
  FaceJobList(const FaceJobList&) = delete;
  FaceJobList& operator=(const FaceJobList&) = delete;
  bool Append(T* job);
  bool Contains(const T* job) const;
  bool Remove(const T* job);
  void Clear() { count_ = 0; }
  tl_int32 Count() const { return count_; }
  T* At(tl_int32 i) const { return items_[i]; }

 private:
  T** items_ = nullptr;
  tl_int32 count_ = 0;
  tl_int32 capacity_ = 0;
};

class FaceGenManImp : public TLKR::TLRunnable {
 public:
  enum : tl_int32 { kMessageTexture = 0, kMessageGeometry = 1, kMessageQuit = 2 };
  static constexpr tl_uint32 kStackSize = 0x4000;  // the engine raises it to its minimum
  static constexpr tl_int32 kPriorityLevel = 2;    // below normal
  static constexpr tl_int32 kThreadValue = 1024;

  // Builds the manager and starts its worker.
  FaceGenManImp();
  ~FaceGenManImp() override;
  FaceGenManImp(const FaceGenManImp&) = delete;
  FaceGenManImp& operator=(const FaceGenManImp&) = delete;

  // The singleton pointer the in-game step sets and clears.
  static FaceGenManImp* GetInstance();
  static void SetInstance(FaceGenManImp* manager);

  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // Ends the worker once the pass it is in is over and waits for it; later requests do
  // nothing. A pass reaches the data set through the singleton pointer, so whoever clears
  // the pointer of a running manager stops its worker first.
  void StopWorker();

  // The face data binder's bytes (a loaded file capsule, or bytes directly).
  void LoadDataSet(FileCap* fileCapsule);
  void LoadDataSet(const tl_uint8* bytes, tl_uint32 size);
  void ReleaseDataSet();
  // Builds the head-model information and its entity the first time; 0.
  tl_int32 CreateHeadModelInfo(const TriFlverMappingIns& mapping);

  ZarnFgTextureIns* AddTextureJob(ZarnFgFgIns* faceInstance);
  ZarnFgGeoIns* AddGeometryJob(ZarnFgFgIns* faceInstance, tl_int32 index);
  void RequestTexture(ZarnFgTextureIns* job);
  void RequestGeometry(ZarnFgGeoIns* job);
  void RemoveTextureJob(ZarnFgTextureIns* job);
  void RemoveGeometryJob(ZarnFgGeoIns* job);
  void Step();
  // Whether a pass asked for has still to end on the worker (the fixed-step clock waits for
  // it at the frame's end, so that a generated face lands in the same frame on any machine).
  bool HasQueuedPasses() const { return queuedPasses_.load(std::memory_order_acquire) > 0; }
  // The face instance a model gives up: deleted now when no job set aside for deletion
  // reads it, else kept until the step that deletes the last such job (a running pass
  // may still read it through its job).
  void ReleaseFaceInstance(ZarnFgFgIns* faceInstance);

  void TexturePass();
  void GeometryPass();

  // ---- for tests
  // Called on the worker after every pass (message 0 or 1) with the message id.
  typedef void (*PassHook)(void* context, tl_int32 id);
  void SetPassDoneHook(PassHook hook, void* context);
  TLKR::TLThread* GetThread() const { return thread; }
  tl_int32 CountDoomedTextureJobs() const { return doomedTextureJobs.Count(); }
  tl_int32 CountDoomedGeometryJobs() const { return doomedGeometryJobs.Count(); }
  tl_int32 CountDoomedFaceInstances() const { return doomedFaces.Count(); }
  tl_int32 CountPendingGeometryJobs() const { return pendingGeometryJobs.Count(); }
  tl_int32 CountActiveGeometryJobs() const { return activeGeometryJobs.Count(); }
  // Holds a pass lock as a running pass would.
  void LockPassForTesting(bool texture);
  void UnlockPassForTesting(bool texture);

  ZarnFgCtlIns* ctl = nullptr;
  ZarnFgTriIns* tri[2] = {nullptr, nullptr};
  ZarnFgEgmIns* egm[2] = {nullptr, nullptr};
  ZarnFgEgtIns* egt = nullptr;
  ZarnFgMeanImageIns* meanImage[2] = {nullptr, nullptr};
  tl_uint8* headModelData = nullptr;
  tl_uint32 headModelSize = 0;
  FgFlverModel* infoModel = nullptr;
  tl_uint32 infoEntity = 0;
  TpfResCap* faceTexturePack = nullptr;
  AnibndResCap* faceAniBinder = nullptr;

 private:
  FaceJobList<ZarnFgTextureIns> activeTextureJobs;
  FaceJobList<ZarnFgGeoIns> activeGeometryJobs;
  FaceJobList<ZarnFgTextureIns> pendingTextureJobs;
  FaceJobList<ZarnFgGeoIns> pendingGeometryJobs;
  FaceJobList<ZarnFgTextureIns> doomedTextureJobs;
  FaceJobList<ZarnFgGeoIns> doomedGeometryJobs;
  FaceJobList<ZarnFgFgIns> doomedFaces;
  bool IsReadByDoomedJob(const ZarnFgFgIns* faceInstance) const;
  // Deletes the kept face instances that no job set aside for deletion reads any more.
  void DeleteFreedFaces();
  // The passes read the data set without a lock of its own: the main thread waits for a
  // running pass to end before it replaces or frees a part of the set, and the next pass
  // finds the new set (or none). The worker never holds two locks, so taking both here
  // cannot deadlock.
  void HoldPasses();
  void FreePasses();
  TLKR::TLThread* thread = nullptr;
  // Passes posted to the worker and not yet run: counted up before the post, down after the pass.
  std::atomic<tl_int32> queuedPasses_{0};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> registerLock;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> textureLock;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> geometryLock;
  PassHook passHook_ = nullptr;
  void* passHookContext_ = nullptr;
};

// The deferred deletion of a face object (list 1 of the deferred-delete manager; at once
// when there is none).
void FaceGenDeferDelete(void* object, void (*function)(void*));

}  // namespace NS_ZARN
