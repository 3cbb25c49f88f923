// The sound-bank file capsules: a bank's sample data (".fsb"), its companion (".itl") and
// its event project (".fev"), requested by the sound bank manager in that order in the
// Default queue, plus three kinds for the sound library's own bank files. Each hands its
// bytes to the sound side under the file's base name. The event project may take several
// updates: while the sound side answers busy, the capsule stays at the head of its queue
// and is parsed again in the next update; releasing it while still pending asks the sound
// side to release the bank's event project.
//
// The sound side is installed by the sound code (SetSoundBankSide); without one, every
// kind completes with its bytes untouched.
#pragma once

#include "Source/Res/File/FileCap.h"

namespace NS_ZARN {

// What the capsules call on the sound side (the game's bank registry); the bank is
// named by the file's base name.
class SoundBankSide {
 public:
  virtual ~SoundBankSide() {}
  virtual void OnFsbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
  virtual void OnItlLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
  // True once the event project has been dealt with (taken, refused or failed); false
  // while the sound system is busy with it.
  virtual bool OnFevLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
  // A pending event project whose capsule goes away: waits until the sound system is
  // idle with it, then unloads it by name.
  virtual void WaitFevIdleAndUnload(const tl_wchar* bank) = 0;
  virtual void OnVcibLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
  virtual void OnVcsbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
  virtual void OnVcwbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) = 0;
};

// Not owned; null removes it. Main thread.
void SetSoundBankSide(SoundBankSide* side);
SoundBankSide* GetSoundBankSide();

#define GW_SOUND_FILE_CAP(Kind)                                              \
  class Kind : public FileCap {                                              \
    TL_DECLARE_RUNTIME_CLASS();                                              \
                                                                             \
   public:                                                                   \
    explicit Kind(FileCapWaitLink* link = nullptr) { SetPendingLink(link); } \
    void OnLoaded() override;                                                \
  };

GW_SOUND_FILE_CAP(FsbFileCap)
GW_SOUND_FILE_CAP(ItlFileCap)
GW_SOUND_FILE_CAP(VcibFileCap)
GW_SOUND_FILE_CAP(VcsbFileCap)
GW_SOUND_FILE_CAP(VcwbFileCap)

#undef GW_SOUND_FILE_CAP

class FevFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FevFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  void OnLoaded() override;
  bool NeedsMoreTime() override { return pending_; }
  void OnRelease() override;
  bool IsPending() const { return pending_; }

 private:
  bool pending_ = false;
};

// The files of one sound bank as the bank manager requests them when it makes a bank:
// "<mount>:/<bank>.fsb" (left out for a bank without sample data), ".itl" and ".fev",
// in that order, in the Default queue without the container flag; the mount is "sound"
// when none is named. The bank keeps the capsules and gives them back together.
struct SoundBankFiles {
  FileCap* samples = nullptr;
  FileCap* companion = nullptr;
  FileCap* events = nullptr;
};
SoundBankFiles RequestSoundBankFiles(const tl_wchar* mount, const tl_wchar* bank, bool withoutSamples,
                                     FileCapWaitLink* link = nullptr);
void ReleaseSoundBankFiles(SoundBankFiles& files);

}  // namespace NS_ZARN
