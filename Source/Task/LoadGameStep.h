// The load-game road that the title flow starts as a child on task line 2 when the
// title result is 3: the list of saved characters, the load of the chosen slot, and the
// map of the saved game handed back to the title step through its map-to-play field.
// Every way back to the title sets the title result to 4 and leaves the map at -1; so
// does a lost link, a changed sign-in or lost storage. A slot image that cannot be
// collected or read shows message 45120 and changes nothing.
//
// SaveFileHelper is the read-only view of a character slot image's 84-byte header.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class InGameStep;

class SaveFileHelper {
 public:
  static constexpr tl_int32 kHeaderWords = 21;

  // The header copied from the first 84 bytes of the image (little-endian words; a
  // shorter image leaves the missing words 0).
  SaveFileHelper(const void* image, tl_uint32 size);
  virtual ~SaveFileHelper() {}

  // Word 0..20 of the header; 0 outside.
  tl_int32 GetHeaderWord(tl_int32 index) const;
  // Header word 1: the map the slot was saved on.
  tl_int32 GetMapId() const { return GetHeaderWord(1); }
  tl_uint32 GetImageSize() const { return size_; }
  const void* GetImage() const { return image_; }

 private:
  tl_int32 header_[kHeaderWords] = {};
  tl_uint32 size_;
  const void* image_;
};

class LoadGameStep : public Step<LoadGameStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 10;
  static constexpr tl_int32 kEndingAreaMap = 0x0C010000;
  static constexpr tl_int32 kMenuSoundId = 11111;

  LoadGameStep();
  ~LoadGameStep() override;

  // What the title step hands over: its in-game step and the address of its
  // map-to-play field; each is taken only while the step's own is still empty.
  void HandOver(InGameStep* inGame, tl_int32* mapToPlay);

  // Runs the state table only while the game manager exists.
  void Execute(float dt, TaskItem* item) override;

  static const char* GetStateName(tl_int32 state);
  // The map of a return point id: (id / 100000 mod 100) << 24 | (id / 10000 mod 10) << 16.
  static tl_int32 MapOfReturnPoint(tl_int32 id);

  InGameStep* GetInGameStep() const { return inGame_; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

 private:
  void NetworkCheck(float dt, TaskItem* item);
  void NetworkCheckWait(float dt, TaskItem* item);
  void MakeProfile(float dt, TaskItem* item);
  void ProfileSelectBootWait(float dt, TaskItem* item);
  void WarningNoProfileData(float dt, TaskItem* item);
  void SelectProfile(float dt, TaskItem* item);
  void ProfileDataLoad(float dt, TaskItem* item);
  void ProfileDataLoadWait(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);
  void MenuExitWait(float dt, TaskItem* item);

  // Title result 4 and the last state.
  void ReturnToTitle();
  // The request dropped, title result 4 and the last state when the flow is
  // interrupted; true then.
  bool BackOnLoss();
  // Collects and reads the loaded image and hands its map over; false when the image
  // could not be collected or read.
  bool TakeLoadedSlot();
  void SetPendingMessage(tl_int32 textId, tl_int32 param1, tl_int32 param2, tl_int32 type);

  static const StateFunction kStates[kStateCount];

  tl_int32 pendingType_ = 0;
  tl_int32 pendingText_ = 0;
  tl_int32 pendingParam1_ = 0;
  tl_int32 pendingParam2_ = 0;
  tl_float32 pollDelay_ = 0.0f;
  tl_float32 pollDelayReload_ = 1.2f;
  InGameStep* inGame_ = nullptr;
  tl_int32* mapToPlay_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
