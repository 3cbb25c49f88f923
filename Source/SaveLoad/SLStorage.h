// The storages (folders where save files live) that the library remembers per user, and
// the table that finds one for a select, a save or a load.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"
#include "Source/SaveLoad/SLContentFormat.h"

namespace SaveLoad2 {

class SLStorage {
 public:
  SLStorage() {}
  SLStorage(const SLStorage&) = delete;
  SLStorage& operator=(const SLStorage&) = delete;

  // 0 the folder exists; else 1 when it was valid once; else 3 (no folder).
  tl_int32 GetState();
  // The bytes free to the caller on the folder's volume; 0 when that cannot be asked.
  tl_uint64 GetFreeSpace();
  // Stores the folder (it ends with a backslash unless it is one character or empty).
  void SetFolder(const tl_wchar* folder);
  // A copy of the folder.
  void GetFolder(TLTX::TLString& out);
  void SetWasValid(bool value);

  // Held by the table and by every session that uses the storage; the last release
  // deletes it, so a session keeps its storage when the table forgets it.
  void AddRef() { references_.fetch_add(1); }
  void Release();

 private:
  std::atomic<tl_int32> references_{1};
  TLTX::TLString folder_;
  bool wasValid_ = false;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

// Whether the path names an existing folder.
bool SLIsFolder(const tl_wchar* path);

class SLStorageTable {
 public:
  static constexpr tl_int32 kUsers = 4;

  SLStorageTable() {}
  ~SLStorageTable() { Clear(); }
  SLStorageTable(const SLStorageTable&) = delete;
  SLStorageTable& operator=(const SLStorageTable&) = delete;

  // The user's index ("User.UserIndex", -1 when missing) and whether the user is signed
  // in (valid key, a registry, "User.SigninStatus" non-zero).
  static tl_int32 GetUserIndex(TLUP::TLUserKey user);
  static bool IsSignedIn(TLUP::TLUserKey user);

  // The selected storage of a signed-in user of index 0..3, made on first use; else none.
  SLStorage* GetSelectedStorage(TLUP::TLUserKey user);
  SLStorage* GetStorageFor(TLUP::TLUserKey user, const SLContentFormat& format);
  // Releases the storages of the user's index (nothing for an index that cannot be found).
  void ForgetUser(TLUP::TLUserKey user);
  void ForgetIndex(tl_int32 index);
  void Clear();
  // Whether the index has a selected storage or a remembered one.
  bool HasStorages(tl_int32 index) const {
    return index >= 0 && index < kUsers && (lists_[index] != nullptr || selected_[index] != nullptr);
  }

 private:
  struct Pair {
    SLContentFormat format;
    SLStorage* storage = nullptr;
    Pair* next = nullptr;
    explicit Pair(const SLContentFormat& f) : format(f) {}
  };
  Pair* lists_[kUsers] = {};
  SLStorage* selected_[kUsers] = {};
};

}  // namespace SaveLoad2
