// The prefetch step: started during boot on task line 1, it runs for the rest of the
// program. It passes through three stages (resident, area, texture), each with a flag
// that reads false while the stage is open; the resident flag tells the in-world step
// when it may build its field area. Afterwards, once a frame, it serves one numbered
// prefetch request posted by the map events and records the numbers it has served.
// While request 0 is being served it keeps cutscene 180125 from being skipped; a skip
// refused in that window is carried out by the step itself when the request ends,
// through the cutscene manager step.
//
// Exactly one prefetch step exists at a time: the newest one is the current one, and
// a destroyed step stops being current. The static operations act on the current step
// and do nothing (or answer true) without one. Main thread only.
#pragma once

#include <deque>
#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class PrefetchFileStep : public Step<PrefetchFileStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The cutscene number request 0 keeps from being skipped.
  static constexpr tl_int32 kGatedCutscene = 180125;

  // How the cutscene manager step skips a cutscene (-1: the playing one). The
  // cutscene manager step registers it while it exists; null: none exists.
  typedef void (*SkipRemoFunction)(tl_int32 remoId);

  PrefetchFileStep();
  ~PrefetchFileStep() override;

  // Queues a request number unless there is no current step or the number is already
  // queued or served.
  static void RequestPrefetch(tl_int32 number);
  // False (recording the refusal) for the gated cutscene while it is gated; true for
  // any other number, a negative one, or without a current step.
  static bool MaySkipCutscene(tl_int32 remoId);
  // The current step's resident flag; true without one.
  static bool IsResidentCacheComplete();
  // Forgets a refused skip.
  static void ClearRefusedCutscene();
  static PrefetchFileStep* GetCurrent();
  static void SetSkipRemoFunction(SkipRemoFunction function);

  bool IsAreaComplete() const { return areaFlag_ != 0; }
  bool IsTextureComplete() const { return textureFlag_ != 0; }
  tl_int32 GetCurrentRequest() const { return currentRequest_; }
  bool HasServed(tl_int32 number) const { return served_.count(number) != 0; }
  tl_uint32 GetQueuedCount() const { return static_cast<tl_uint32>(queue_.size()); }

 private:
  void Begin(float dt, TaskItem* item);
  void OpenResident(float dt, TaskItem* item);
  void WaitResident(float dt, TaskItem* item);
  void OpenArea(float dt, TaskItem* item);
  void WaitArea(float dt, TaskItem* item);
  void OpenTexture(float dt, TaskItem* item);
  void WaitTexture(float dt, TaskItem* item);
  void Settle(float dt, TaskItem* item);
  void Serve(float dt, TaskItem* item);
  void Pump();

  static const StateFunction kStates[9];

  typedef TLKR::TLStdAllocator<tl_int32> Allocator;

  tl_uint8 residentFlag_ = 1;
  tl_uint8 areaFlag_ = 1;
  tl_uint8 textureFlag_ = 1;
  std::set<tl_int32, std::less<tl_int32>, Allocator> served_;
  std::deque<tl_int32, Allocator> queue_;
  tl_int32 currentRequest_ = -1;
  tl_int32 gatedCutscene_ = -1;
  tl_int32 refusedCutscene_ = -1;
};

}  // namespace NS_ZARN
