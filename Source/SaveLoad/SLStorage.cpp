/*
 * Keeps reference-counted folder records and finds the one a user's select, save or load works on.
 * Each storage guards its folder and flag with its own lock, because a session thread may use it
 * while the game's thread changes it. The table has no lock: the system's select, save, load, bind
 * and reset calls hold the system's lock around it. Lookups turn a signed-in user into an index of
 * 0 to 3, then into a storage that the table holds one reference to.
 */
#include "Source/SaveLoad/SLStorage.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"
#include "Source/SaveLoad/SLCommon.h"

namespace SaveLoad2 {

bool SLIsFolder(const tl_wchar* path) {
  if (!path || !path[0]) return false;
  // Access 0 is enough to read attributes, and CreateFileW opens a directory only with the
  // backup-semantics flag.
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(file);
  return folder;
}

tl_int32 SLStorage::GetState() {
  TLScopedLock hold(lock_);
  // The disk is asked on each call, so the state can change without SetFolder: a deleted folder
  // goes from 0 to 1 if the flag is set, else to 3.
  if (!folder_.empty() && SLIsFolder(folder_.c_str())) return 0;
  return wasValid_ ? 1 : 3;
}

tl_uint64 SLStorage::GetFreeSpace() {
  TLScopedLock hold(lock_);
  ULARGE_INTEGER free{0};
  if (folder_.empty() || !GetDiskFreeSpaceExW(folder_.c_str(), &free, nullptr, nullptr)) return 0;
  return free.QuadPart;
}

void SLStorage::SetFolder(const tl_wchar* folder) {
  TLScopedLock hold(lock_);
  folder_.assign(folder ? folder : u"");
  // File names can then be appended directly: "D:\Save" becomes "D:\Save\", while "D:\" stays as
  // it is.
  if (folder_.size() > 1 && folder_[folder_.size() - 1] != u'\\') folder_.append(u"\\");
}

void SLStorage::GetFolder(TLTX::TLString& out) {
  TLScopedLock hold(lock_);
  out.assign(folder_.c_str());
}

void SLStorage::Release() {
  if (references_.fetch_sub(1) == 1) {
    this->~SLStorage();
    TLDeallocate(this);
  }
}

void SLStorage::SetWasValid(bool value) {
  TLScopedLock hold(lock_);
  wasValid_ = value;
}

tl_int32 SLStorageTable::GetUserIndex(TLUP::TLUserKey user) {
  if (!user.IsValid()) return -1;
  TLUP::TLRegistry* registry = TLUP::TLUserPreferenceService::GetInstance()->FindRegistry(user);
  tl_int32 index = -1;
  if (!registry || !registry->GetInt("User.UserIndex", &index)) return -1;
  return index;
}

bool SLStorageTable::IsSignedIn(TLUP::TLUserKey user) {
  if (!user.IsValid()) return false;
  TLUP::TLRegistry* registry = TLUP::TLUserPreferenceService::GetInstance()->FindRegistry(user);
  tl_int32 status = 0;
  return registry && registry->GetInt("User.SigninStatus", &status) && status != 0;
}

SLStorage* SLStorageTable::GetSelectedStorage(TLUP::TLUserKey user) {
  if (!IsSignedIn(user)) return nullptr;
  const tl_int32 index = GetUserIndex(user);
  if (index < 0 || index >= kUsers) return nullptr;
  if (!selected_[index]) selected_[index] = new (SLGetHeap()) SLStorage();
  return selected_[index];
}

// A remembered storage of the same format wins unless its state is 3; then comes the selected
// storage under the same condition, if the format allows it; then the remembered one even in state
// 3. Only a format with no entry gets a new, folderless storage, so repeated calls don't add
// duplicates.
SLStorage* SLStorageTable::GetStorageFor(TLUP::TLUserKey user, const SLContentFormat& format) {
  if (!IsSignedIn(user)) return nullptr;
  const tl_int32 index = GetUserIndex(user);
  if (index < 0 || index >= kUsers) return nullptr;
  SLStorage* fallback = nullptr;
  Pair* last = nullptr;
  for (Pair* p = lists_[index]; p; p = p->next) {
    last = p;
    if (!p->format.Equals(format)) continue;
    if (p->storage->GetState() != 3) return p->storage;
    fallback = p->storage;
    break;
  }
  if (format.UsesSelectedStorage() && selected_[index] && selected_[index]->GetState() != 3) return selected_[index];
  if (fallback) return fallback;
  while (last && last->next) last = last->next;
  Pair* pair = new (SLGetHeap()) Pair(format);
  if (!pair) return nullptr;
  pair->storage = new (SLGetHeap()) SLStorage();
  if (!pair->storage) {
    TLDelete(pair);
    return nullptr;
  }
  // No entry matched, so the loop reached the end and last is the tail, or null for an empty list.
  if (last) {
    last->next = pair;
  } else {
    lists_[index] = pair;
  }
  return pair->storage;
}

void SLStorageTable::ForgetIndex(tl_int32 index) {
  if (index < 0 || index >= kUsers) return;
  for (Pair* p = lists_[index]; p;) {
    Pair* next = p->next;
    // Drops only the table's reference; a session holding its own keeps the storage alive.
    p->storage->Release();
    TLDelete(p);
    p = next;
  }
  lists_[index] = nullptr;
  if (selected_[index]) selected_[index]->Release();
  selected_[index] = nullptr;
}

// An unknown user gives -1, which ForgetIndex ignores.
void SLStorageTable::ForgetUser(TLUP::TLUserKey user) { ForgetIndex(GetUserIndex(user)); }

void SLStorageTable::Clear() {
  for (tl_int32 i = 0; i < kUsers; ++i) ForgetIndex(i);
}

}  // namespace SaveLoad2
