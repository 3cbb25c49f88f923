// Enemy data: the files of one character model, loaded once per model name and shared by
// every character of that model. EneDatManImp keeps one EneDat per name in a resource
// name table and a table of 64 slots, holds the player model's data while it has users
// and can keep every enemy data alive for a few updates (the hold counter).
//
// The files themselves (binders, the VaRerez patch, the character sound bank and the
// skeleton and rigid-body links built from the loaded model) are reached through
// EneDatFiles, so the manager's counting and readiness rules stand apart from the file
// kinds. The base answers as a program without character files does: no request gives a
// capsule, so no enemy data ever becomes ready.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/ResCap.h"

#include <vector>

namespace NS_ZARN {

// An opaque handle of one requested file capsule.
struct EneDatFile;

class EneDatFiles {
 public:
  enum Kind : tl_int32 {
    kChrbnd = 0,        // "chr:/%s.chrbnd"
    kAnibnd = 1,        // "chranibnd:/%s.anibnd" and the player's animation binders
    kVaRerezPatch = 2,  // "chresdpatch:/c0000.esd"
    kQfxbnd = 3,        // "qfxbnd:/ZARN_SfxBnd_c%04d.qfxbnd"
  };
  virtual ~EneDatFiles() {}
  // Registers the capsule of that path with one reference; null: none could be made.
  virtual EneDatFile* Request(Kind kind, const char* path) {
    (void)kind, (void)path;
    return nullptr;
  }
  virtual void Release(EneDatFile* file) { (void)file; }
  virtual bool IsLoaded(const EneDatFile* file) {
    (void)file;
    return false;
  }
  // A character binder's own readiness (loaded and its parts parsed).
  virtual bool IsBinderReady(const EneDatFile* file) { return IsLoaded(file); }
  // True for a finished capsule that came without its data (a missing or unreadable
  // file): a character or animation binder like that never makes its enemy data ready.
  virtual bool IsEmpty(const EneDatFile* file) {
    (void)file;
    return false;
  }
  // The name of the additional animation binder that a loaded animation binder names;
  // empty: none.
  virtual void GetAdditionalAnibnd(const EneDatFile* anibnd, char* out, tl_uint32 capacity) {
    (void)anibnd;
    if (capacity) out[0] = 0;
  }
  // True while a capsule of that path is registered in the file name table.
  virtual bool IsRegistered(const char* path) {
    (void)path;
    return false;
  }
  virtual void RegisterSoundBank(tl_int32 modelNumber) { (void)modelNumber; }
  virtual void ReleaseSoundBank(tl_int32 modelNumber) { (void)modelNumber; }
  // Builds the skeleton link and, when the binder holds physics data, the rigid-body link
  // from the animation binder and the model's binder; both answers are owned by the
  // caller and given back through FreeLink and FreeRigidLink.
  virtual void BuildLinks(const EneDatFile* anibnd, const EneDatFile* modelBinder, void** skeletonLink,
                          void** rigidLink) {
    (void)anibnd, (void)modelBinder;
    *skeletonLink = nullptr;
    *rigidLink = nullptr;
  }
  virtual void FreeLink(void* link) { (void)link; }
  virtual void FreeRigidLink(void* link) { (void)link; }
};

// The files the manager uses: null restores the base.
void EneDatSetFiles(EneDatFiles* files);
EneDatFiles& EneDatGetFiles();

class EneDat : public ResCap {
 public:
  static constexpr tl_int32 kPlayerAnibndCount = 14;

  EneDat() {}
  // Releases every capsule, the sound bank of its model number (1..9999) and both links.
  ~EneDat() override;

  // Requests the model's files under the name (the override ids already stored); true
  // when every request gave a capsule.
  bool Load(const char* name);
  // Polled every update until every file is loaded; then builds the links. True when
  // ready. A character or animation binder that finished without its data keeps the
  // enemy data not ready for good (traced once).
  bool CheckReady();
  bool IsReady() const { return ready_ != 0; }

  tl_int32 GetModelNumber() const { return modelNumber_; }
  tl_int16 textureOverrideId = -1;
  tl_int16 modelOverrideId = -1;
  tl_int16 wholeModelOverrideId = -1;

  EneDatFile* GetTextureBinder() const { return textureBinder_; }
  EneDatFile* GetModelBinder() const { return modelBinder_; }
  EneDatFile* GetAnimationBinder() const { return animationBinder_; }
  EneDatFile* GetCharacterBinder() const { return characterBinder_; }
  EneDatFile* GetEffectBinder() const { return effectBinder_; }
  EneDatFile* GetAdditionalAnimationBinder() const { return additionalAnimationBinder_; }
  EneDatFile* GetPlayerAnimationBinder(tl_int32 i) const {
    return i >= 0 && i < kPlayerAnibndCount ? playerAnimationBinders_[i] : nullptr;
  }
  EneDatFile* GetVaRerezPatch() const { return varerezPatch_; }
  void* GetSkeletonLink() const { return skeletonLink_; }
  void* GetRigidLink() const { return rigidLink_; }

 private:
  void BuildLinks();
  // True (and traced once) when the file finished without its data.
  bool HasEmptyBinder(const EneDatFile* file);

  EneDatFile* textureBinder_ = nullptr;
  EneDatFile* modelBinder_ = nullptr;
  EneDatFile* animationBinder_ = nullptr;
  EneDatFile* characterBinder_ = nullptr;
  EneDatFile* effectBinder_ = nullptr;
  EneDatFile* additionalAnimationBinder_ = nullptr;
  bool additionalRequested_ = false;
  bool emptyTraced_ = false;
  EneDatFile* playerAnimationBinders_[kPlayerAnibndCount] = {};
  EneDatFile* varerezPatch_ = nullptr;
  tl_uint8 ready_ = 0;
  void* skeletonLink_ = nullptr;
  void* rigidLink_ = nullptr;
  tl_int32 modelNumber_ = -1;
};

class EneDatManImp {
 public:
  static constexpr tl_int32 kSlotCount = 64;
  static constexpr tl_uint32 kBucketCount = 61;

  EneDatManImp();
  // Ends a running hold and drops the player data; enemy data still requested by
  // others stay theirs to release.
  ~EneDatManImp();
  EneDatManImp(const EneDatManImp&) = delete;
  EneDatManImp& operator=(const EneDatManImp&) = delete;

  // The enemy data of that name with one more reference. The override ids take effect
  // only when the name is new. A full table is a panic.
  EneDat* Request(const char* name, tl_int16 textureOverrideId, tl_int16 modelOverrideId,
                  tl_int16 wholeModelOverrideId);
  // One reference off; the last one (with no hold count) destroys the enemy data.
  void Release(EneDat* data);
  void Update();

  bool AddPlayerDataUser();
  bool RemovePlayerDataUser();
  // The first free slot, or -1.
  tl_int32 FindFreeIndex() const;
  bool IsPlayerDataReady() const;
  bool ArePlayerBindersReleased() const;

  void UpdateHold();
  void UpdatePlayerData();

  EneDat* Find(const char* name) const;
  EneDat* GetSlot(tl_int32 index) const { return index >= 0 && index < kSlotCount ? slots_[index] : nullptr; }
  tl_int32 GetPlayerDataUsers() const { return playerDataUsers_; }
  // The user count as its owner keeps it (the in-game stay step's reference); the next
  // UpdatePlayerData follows it.
  void SetPlayerDataUsers(tl_int32 users) { playerDataUsers_ = users; }
  EneDat* GetPlayerData() const { return playerData_; }
  tl_int32 holdCounter = 0;  // set from outside: every enemy data lives that many updates more
  bool playerModelLock = false;

 private:
  ResNameHashTable names_;
  EneDat* slots_[kSlotCount] = {};
  tl_int32 playerDataUsers_ = 0;
  EneDat* playerData_ = nullptr;
  std::vector<EneDat*> holdList_;
};

}  // namespace NS_ZARN
