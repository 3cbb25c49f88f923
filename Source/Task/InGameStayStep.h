// The resident data of a game session, whatever map is played: the resident load list
// "other:/InGameStay.loadlist", the common enemy script "chresdpatch:/enemyCommon.esd"
// (with one reference on the enemy data manager's common data) and the face-generation
// data "facegen:/FaceGen.fgbnd", handed to the face-generation manager. Ready after the
// three loads, it stays in state 6 until ReleaseResident drops everything and sends it
// to state 8, whose run finishes the task.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;

class InGameStayStep : public Step<InGameStayStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 9;

  InGameStayStep();
  // ReleaseResident.
  ~InGameStayStep() override;

  // The existing step, or a new one started on task line 2 with order key 0 (null
  // when it could not be started).
  static InGameStayStep* GetOrCreateStayStep(InGameStayStep* existing);
  // Drops the face data, the enemy-data reference (never below 0), the enemy script and
  // the resident load list, clears ready and sets state 8. Nothing for a null step.
  static void ReleaseResident(InGameStayStep* step);

  bool IsReady() const { return ready_ != 0; }
  bool HoldsEnemyReference() const { return enemyReferenced_ != 0; }

 private:
  void RequestLoadList(float dt, TaskItem* item);
  void WaitLoadList(float dt, TaskItem* item);
  void RequestEnemyScript(float dt, TaskItem* item);
  void WaitEnemyScript(float dt, TaskItem* item);
  void RequestFaceData(float dt, TaskItem* item);
  void HandOverFaceData(float dt, TaskItem* item);
  void Resident(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  // The capsule the load link waits for; null when none.
  bool IsLoading() const;
  static const StateFunction kStates[kStateCount];

  FileCap* waiting_ = nullptr;
  FileCap* loadList_ = nullptr;
  tl_uint8 enemyReferenced_ = 0;
  FileCap* enemyScript_ = nullptr;
  FileCap* faceData_ = nullptr;
  tl_uint8 ready_ = 0;
};

}  // namespace NS_ZARN
