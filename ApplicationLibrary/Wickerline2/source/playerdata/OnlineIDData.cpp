/*
 * Keeps one shared object per platform user id and fills in names by asynchronous lookups.
 * GetOrCreate turns raw id bytes into a registry entry, GetTextRequestingName returns the text
 * known so far and queues the id when a name is wanted, and repeated calls of Update turn the
 * queue into a platform lookup and later hand the names back through SetName. One lookup runs at a
 * time. The manager's lock guards the registry, the pending lock guards the queue, and an id has a
 * lock of its own; they are taken in the order manager, pending, id.
 */
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLiveSession.h"

// ---- the basic manager's answer ----

void TLWLD::OnlineIDDataManager::GetOrCreate(TLWL::WLOnlineIdDataRef& out, const void* bytes, tl_uint32 count,
                                             const char*) {
  // A manager whose Create calls GetOrCreate, as the platform one does, must override GetOrCreate
  // too, or the two would call each other without end.
  out = TLWL::WLOnlineIdDataRef::Adopt(Create(static_cast<const tl_uint8*>(bytes), count));
}

// ---- the online id ----

TLWLD::Xbox360OnlineIDData::Xbox360OnlineIDData(tl_uint64 userId, const char* name) : userId_(userId) {
  if (name) CopyName(name, kNameSize);
}

// Takes no lock: the setters hold the id's lock, and in the constructor nobody else has the object
// yet. Characters outside printable ASCII are dropped and the rest close up, so "A", tab, "B" is
// kept as "AB".
void TLWLD::Xbox360OnlineIDData::CopyName(const char* name, tl_uint32 length) {
  std::memset(name_, 0, sizeof name_);
  tl_uint32 kept = 0;
  // Both limits are tested before name[i] is read, so a name without a terminator is not read past
  // its length.
  for (tl_uint32 i = 0; i < length && i < kNameSize && name[i] != 0; ++i) {
    const char c = name[i];
    if (c >= 0x20 && c <= 0x7E) name_[kept++] = c;
  }
}

TLString TLWLD::Xbox360OnlineIDData::GetText() {
  TLString text = TLWL::WLEmptyText();
  TLScopedLock lock(lock_);
  // A name that fills the whole array has no terminator, so the size ends the loop as well.
  for (tl_uint32 i = 0; i < kNameSize && name_[i] != 0; ++i) text.push_back(static_cast<tl_wchar>(name_[i]));
  return text;
}

bool TLWLD::Xbox360OnlineIDData::WriteRaw(void* buffer, tl_uint32 length) {
  // Serialize writes the size back, so it gets a local copy here. The caller learns only whether
  // the buffer was large enough.
  tl_uint32 size = length;
  return Serialize(buffer, &size);
}

bool TLWLD::Xbox360OnlineIDData::Serialize(void* buffer, tl_uint32* size) {
  if (!buffer || !size || *size < kSerializedSize) return false;
  TLScopedLock lock(lock_);
  // The id is written in the machine's own byte order, the form GetOrCreate reads back.
  std::memcpy(buffer, &userId_, kSerializedSize);
  *size = kSerializedSize;
  return true;
}

// Returns the name known at the call, possibly empty; a requested name shows up in a later call.
// The flag keeps an id from being queued again until SetName clears it, even when force is set.
TLString TLWLD::Xbox360OnlineIDData::GetTextRequestingName(bool force) {
  TLString text = GetText();
  bool request = false;
  {
    TLScopedLock lock(lock_);
    if ((force || name_[0] == 0) && !nameRequested_) {
      nameRequested_ = true;
      request = true;
    }
  }
  // The id's lock is released before the manager is called. StartLookup reads user ids while it
  // holds the pending lock, so asking with the id's lock held would take the two in opposite
  // orders and could deadlock.
  if (request) {
    if (OnlineIDDataManager* manager = GetPlayerDataManager()->GetOnlineIdDataManager()) manager->RequestName(this);
  }
  return text;
}

bool TLWLD::Xbox360OnlineIDData::Equals(OnlineIDData* other) {
  auto* theirs = dynamic_cast<Xbox360OnlineIDData*>(other);
  if (!theirs) return false;
  // The own id is read first, so the two locks are not held together and two threads comparing the
  // same pair from opposite sides cannot block each other.
  const tl_uint64 mine = GetUserId();
  return mine == theirs->GetUserId();
}

tl_uint64 TLWLD::Xbox360OnlineIDData::GetUserId() {
  TLScopedLock lock(lock_);
  return userId_;
}

// Ends a request whatever its outcome: a null name clears the stored one, and the flag is reset
// either way so that the name can be asked for again.
void TLWLD::Xbox360OnlineIDData::SetName(const char* name, tl_uint32 length) {
  TLScopedLock lock(lock_);
  if (name) {
    CopyName(name, length);
  } else {
    std::memset(name_, 0, sizeof name_);
  }
  nameRequested_ = false;
}

// Unlike SetName, this leaves the request flag alone, so a lookup under way still counts as
// requested. Null changes nothing.
void TLWLD::Xbox360OnlineIDData::StoreName(const char* name, tl_uint32 length) {
  TLScopedLock lock(lock_);
  if (name) CopyName(name, length);
}

bool TLWLD::Xbox360OnlineIDData::StoreNameIfEmpty(const char* name, tl_uint32 length) {
  TLScopedLock lock(lock_);
  if (!name || name_[0] != 0) return false;
  CopyName(name, length);
  return true;
}

void TLWLD::Xbox360OnlineIDData::GetName(char out[kNameSize]) {
  TLScopedLock lock(lock_);
  std::memcpy(out, name_, kNameSize);
}

bool TLWLD::Xbox360OnlineIDData::IsNameRequested() {
  TLScopedLock lock(lock_);
  return nameRequested_;
}

// ---- the manager ----

TLWLD::Xbox360OnlineIDDataManager::Xbox360OnlineIDDataManager() {}

TLWLD::Xbox360OnlineIDDataManager::~Xbox360OnlineIDDataManager() {
  TLScopedLock lock(lock_);
  {
    TLScopedLock pending(pendingLock_);
    pending_.clear();
  }
  if (lookupRunning_) {
    // A lookup the platform will not cancel may still write its blocks and its record:
    // they are left to it.
    if (XCancelOverlapped(overlapped_) == ERROR_SUCCESS ||
        XGetOverlappedResult(overlapped_, nullptr, FALSE) != ERROR_IO_INCOMPLETE) {
      FreeBlocks();
    }
    lookupRunning_ = false;
  } else {
    FreeBlocks();
  }
  inFlight_.clear();
  registry_.clear();
}

TLWLD::OnlineIDData* TLWLD::Xbox360OnlineIDDataManager::Create(const tl_uint8* raw, tl_uint32 size) {
  TLWL::WLOnlineIdDataRef ref;
  GetOrCreate(ref, raw, size, nullptr);
  OnlineIDData* data = ref.Get();
  // Without this count, ref's destructor could leave the caller with an object held only by the
  // registry, which the next purge may free.
  if (data) data->AddRef();  // the caller's count; ref's goes with it
  return data;
}

void TLWLD::Xbox360OnlineIDDataManager::Release(OnlineIDData* data) {
  if (data) data->Release();
}

void TLWLD::Xbox360OnlineIDDataManager::GetOrCreate(TLWL::WLOnlineIdDataRef& out, const void* bytes,
                                                    tl_uint32 count, const char* name) {
  out.Reset();
  // On any failure out stays null: wrong size, id 0, a full registry or no memory.
  if (!bytes || count != Xbox360OnlineIDData::kSerializedSize) return;
  tl_uint64 userId = 0;
  std::memcpy(&userId, bytes, sizeof userId);
  if (userId == 0) return;
  TLScopedLock lock(lock_);
  for (TLWL::WLOnlineIdDataRef& entry : registry_) {
    auto* data = static_cast<Xbox360OnlineIDData*>(entry.Get());
    if (data->GetUserId() == userId) {
      // A known id keeps the name it has; the name argument is used only for a new entry.
      // MakeLocalOnlineId therefore offers its name once more afterwards.
      out = entry;
      return;
    }
  }
  // Unused entries are thrown out only when the limit is reached. If all are still in use, the new
  // id is refused.
  if (registry_.size() >= kRegistryLimit) {
    PurgeLocked();
    if (registry_.size() >= kRegistryLimit) return;
  }
  auto* data = new (alignof(Xbox360OnlineIDData), GetMiddlewareHeap()) Xbox360OnlineIDData(userId, name);
  if (!data) return;
  TLWL::WLOnlineIdDataRef created(data);
  if (!TLWL::WLVectorAppend(registry_, created)) return;
  out = created;
}

void TLWLD::Xbox360OnlineIDDataManager::RequestName(OnlineIDData* data) {
  if (!data) return;
  TLScopedLock lock(pendingLock_);
  TLWL::WLVectorAppend(pending_, TLWL::WLOnlineIdDataRef(data));
}

void TLWLD::Xbox360OnlineIDDataManager::PurgeLocked() {
  for (tl_size i = 0; i < registry_.size();) {
    // A count of 1 means that only the registry holds the id. Ids waiting in the queue or in a
    // running lookup have further counts and stay.
    if (registry_[i].Get()->GetCount() == 1) {
      // The last entry takes the freed place.
      if (i + 1 != registry_.size()) registry_[i] = registry_.back();
      registry_.pop_back();
    } else {
      ++i;
    }
  }
}

void TLWLD::Xbox360OnlineIDDataManager::Purge() {
  TLScopedLock lock(lock_);
  PurgeLocked();
  Update();
}

void TLWLD::Xbox360OnlineIDDataManager::FreeBlocks() {
  TLDeallocateToHeap(lookupRequest_, GetMiddlewareHeap());
  TLDeallocateToHeap(lookupResult_, GetMiddlewareHeap());
  TLDeallocateToHeap(overlapped_, GetMiddlewareHeap());
  lookupRequest_ = nullptr;
  lookupResult_ = nullptr;
  overlapped_ = nullptr;
  lookupResultSize_ = 0;
}

void TLWLD::Xbox360OnlineIDDataManager::Abandon() {
  // Clearing the request flags lets the ids be queued again later. This has to come before
  // inFlight_ is cleared, as the list is needed to reach them.
  for (TLWL::WLOnlineIdDataRef& entry : inFlight_) static_cast<Xbox360OnlineIDData*>(entry.Get())->SetName(nullptr, 0);
  lookupRunning_ = false;
  FreeBlocks();
  inFlight_.clear();
}

void TLWLD::Xbox360OnlineIDDataManager::StartLookup() {
  {
    TLScopedLock lock(pendingLock_);
    if (pending_.empty()) return;
    const tl_size count = pending_.size();
    lookupRequest_ = static_cast<FIND_USER_INFO*>(
        TLAllocate(sizeof(FIND_USER_INFO) * count, alignof(FIND_USER_INFO), GetMiddlewareHeap()));
    if (!lookupRequest_) return;  // pending stays for the next try
    std::memset(lookupRequest_, 0, sizeof(FIND_USER_INFO) * count);
    for (tl_size i = 0; i < count; ++i) {
      lookupRequest_[i].qwUserId = static_cast<Xbox360OnlineIDData*>(pending_[i].Get())->GetUserId();
    }
    // Room is made before anything is moved, so a failure leaves the queue whole for the next try.
    if (!TLWL::WLVectorReserve(inFlight_, inFlight_.size() + count)) {
      FreeBlocks();
      return;
    }
    for (TLWL::WLOnlineIdDataRef& entry : pending_) inFlight_.push_back(entry);
    pending_.clear();
  }
  XUSER_SIGNIN_INFO signIn{};
  if (XUserGetSigninInfo(static_cast<DWORD>(GetUserIndex()), XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &signIn) !=
          ERROR_SUCCESS ||
      signIn.xuid == 0) {
    Abandon();
    return;
  }
  // inFlight_ is empty when a lookup starts, so this count equals the number of records in the
  // request block.
  const DWORD count = static_cast<DWORD>(inFlight_.size());
  lookupResultSize_ = XUserFindUsersResponseSize(count);
  lookupResult_ = TLAllocate(lookupResultSize_, 16, GetMiddlewareHeap());
  overlapped_ = static_cast<XOVERLAPPED*>(TLAllocate(sizeof(XOVERLAPPED), alignof(XOVERLAPPED), GetMiddlewareHeap()));
  if (!lookupResult_ || !overlapped_) {
    Abandon();
    return;
  }
  std::memset(overlapped_, 0, sizeof *overlapped_);
  const DWORD result = XUserFindUsers(signIn.xuid, count, lookupRequest_, lookupResultSize_, lookupResult_, overlapped_);
  // Both immediate success and pending count as running; Update collects the result in either
  // case.
  if (result != ERROR_SUCCESS && result != ERROR_IO_PENDING) {
    Abandon();
    return;
  }
  lookupRunning_ = true;
}

void TLWLD::Xbox360OnlineIDDataManager::Update() {
  if (!lookupRunning_) {
    StartLookup();
    if (!lookupRunning_) return;
  }
  DWORD transferred = 0;
  // FALSE means that the call does not wait, so Update can be called often and returns at once
  // while the lookup is unfinished.
  const DWORD status = XGetOverlappedResult(overlapped_, &transferred, FALSE);
  if (status == ERROR_IO_INCOMPLETE) return;
  if (status != ERROR_SUCCESS) {
    Abandon();
    return;
  }
  const auto* response = static_cast<const FIND_USERS_RESPONSE*>(lookupResult_);
  // Names are matched to ids by position alone, so a response with another number of records
  // cannot be assigned and is dropped as a whole.
  if (response->dwResults != inFlight_.size()) {
    Abandon();
    return;
  }
  const auto* records = reinterpret_cast<const FIND_USER_INFO*>(static_cast<const tl_uint8*>(lookupResult_) +
                                                                sizeof(FIND_USERS_RESPONSE));
  for (tl_size i = 0; i < inFlight_.size(); ++i) {
    static_cast<Xbox360OnlineIDData*>(inFlight_[i].Get())->SetName(records[i].szGamerTag, XUSER_NAME_SIZE);
  }
  lookupRunning_ = false;
  FreeBlocks();
  inFlight_.clear();
}

tl_size TLWLD::Xbox360OnlineIDDataManager::GetRegistrySize() {
  TLScopedLock lock(lock_);
  return registry_.size();
}

tl_size TLWLD::Xbox360OnlineIDDataManager::GetPendingCount() {
  TLScopedLock lock(pendingLock_);
  return pending_.size();
}

bool TLWLD::Xbox360OnlineIDDataManager::IsLookupRunning() {
  TLScopedLock lock(lock_);
  return lookupRunning_;
}

TLWLD::OnlineIDDataManager* TLWLD::CreateXbox360OnlineIDDataManager() {
  return new (alignof(Xbox360OnlineIDDataManager), GetMiddlewareHeap()) Xbox360OnlineIDDataManager();
}

void TLWLD::InstallXbox360OnlineIDDataManager() { SetOnlineIDDataManagerFactory(&CreateXbox360OnlineIDDataManager); }

void TLWLD::MakeLocalOnlineId(TLWL::WLOnlineIdDataRef& out, tl_uint64 id, const TLString& name) {
  char narrow[17] = {};
  for (tl_size i = 0; i < name.size() && i < 16; ++i) {
    const tl_wchar c = name[i];
    // Unprintable characters become '?' here, so CopyName has nothing to drop and the length is
    // kept: "Zoë" becomes "Zo?". The 17th byte stays 0 as the terminator.
    narrow[i] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
  }
  GetPlayerDataManager()->GetOrCreateOnlineId(out, &id, 8, narrow);
  if (out.IsNull()) return;
  // An entry made earlier without a name gets this one now, while a name already there is not
  // replaced. The cast gives null for an id of another type, which is then left alone.
  if (auto* named = dynamic_cast<Xbox360OnlineIDData*>(out.Get())) named->StoreNameIfEmpty(narrow, 16);
}
