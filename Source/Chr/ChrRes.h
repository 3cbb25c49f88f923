// The per-character resource record: a small state machine, stepped every frame by the
// world presence update, that requests the character's enemy data while the character
// is wanted in the world and gives it back once it is not. Also the character handle and
// network synchronisation id that the character factory gives placed characters.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EneDat;
class EneDatManImp;
struct MsbPartRef;

// Kind 1 in bits 28-29, slot in bits 14-19, entry index in bits 0-13.
tl_int32 ChrFactoryHandle(tl_int32 slot, tl_int32 index);
// ((slot & 0x1F) << 11) | (index & 0x7FF); -1 when either is negative.
tl_int32 ChrFactoryNetSyncId(tl_int32 slot, tl_int32 index);

// Where a resource record finds its enemy-data manager and the model name of its part.
// The base knows no manager (records then never request anything) and reads model names
// from the placed part's layout.
class ChrResLinks {
 public:
  virtual ~ChrResLinks() {}
  virtual EneDatManImp* GetEneDatMan() { return nullptr; }
  // The name of the model entry of the layout's part; false when there is none, or when
  // the name holds anything but letters, digits and '_' (it goes into file paths; a
  // trace says so).
  virtual bool GetPartModelName(const MsbPartRef* layout, tl_int32 partIndex, char* out, tl_uint32 capacity);
};
void ChrResSetLinks(ChrResLinks* links);  // null restores the base
ChrResLinks& ChrResGetLinks();

class ChrRes {
 public:
  enum State : tl_int32 { kIdle = 0, kRequest = 1, kLoading = 2, kLoaded = 3, kRelease = 4, kEnter = 5, kReady = 6, kLeave = 7 };

  ChrRes(const MsbPartRef* partRef, tl_int32 partIndex, tl_uint8 resFlag);
  // Gives back the enemy data it holds.
  ~ChrRes();
  ChrRes(const ChrRes&) = delete;
  ChrRes& operator=(const ChrRes&) = delete;

  void Step(tl_float32 dt);
  void RequestState(tl_int32 state) { requestedState_ = state; }
  // True only in the idle state when neither binder of the model is registered.
  bool FilesReleased() const;
  // The character counts as resource-ready only here.
  bool IsReady() const { return state_ == kReady; }

  tl_int32 GetState() const { return state_; }
  tl_float32 GetTimeInState() const { return timeInState_; }
  EneDat* GetEneDat() const { return eneDat_; }

  bool wanted = false;
  tl_int16 textureOverrideId = -1;
  tl_int16 modelOverrideId = -1;
  tl_int16 wholeModelOverrideId = -1;

 private:
  bool GetModelName(char* out, tl_uint32 capacity) const;
  void ReleaseEneDat();

  const MsbPartRef* partRef_;
  tl_int32 partIndex_;
  tl_uint8 resFlag_;
  tl_int32 state_ = kIdle;
  tl_int32 requestedState_ = -1;
  tl_float32 timeInState_ = 0.0f;
  EneDat* eneDat_ = nullptr;
  EneDatManImp* eneDatMan_ = nullptr;  // the manager the enemy data came from
};

}  // namespace NS_ZARN
