/*
 * Keeps the registry of player-data objects and the online-id manager behind them. A description
 * names a runtime class, from which an object is built and initialised; it is then matched against
 * the registered entries, so equal players share one handle. Registered objects live by counting:
 * the entry holds one count, and Prune drops whatever has no other holder. Registry and local
 * player are guarded by one lock, while the atomics at the top carry the start flag, the live
 * class and the online-id factory. The factory has to be set before the manager is built, because
 * only the constructor reads it.
 */
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {

constexpr char kUnit[] = "ApplicationLibrary\\Wickerline2\\source\\playerdata\\PlayerDataManager";

// Raised by StartPlayerDataManager; lowered by StopPlayerDataManager and by the manager's
// destructor.
std::atomic<bool> g_started{false};
std::atomic<TLRF::TLRuntimeClass*> g_liveClass{nullptr};
std::atomic<TLWLD::OnlineIDDataManagerFactory> g_factory{nullptr};

class BasicOnlineIDData : public TLWLD::OnlineIDData {
 public:
  // Copies eight bytes without a length check; Create has already refused anything shorter.
  explicit BasicOnlineIDData(const tl_uint8* raw) { std::memcpy(raw_, raw, sizeof(raw_)); }
  TLString GetText() override {
    static const char kDigits[] = "0123456789ABCDEF";
    TLString text = TLWL::WLEmptyText();
    // High half first, so byte 0x3F gives "3F" and the eight bytes give 16 digits.
    for (tl_uint8 byte : raw_) {
      text.push_back(static_cast<tl_wchar>(kDigits[byte >> 4]));
      text.push_back(static_cast<tl_wchar>(kDigits[byte & 15]));
    }
    return text;
  }
  bool WriteRaw(void* buffer, tl_uint32 length) override {
    // All or nothing: a buffer shorter than eight bytes is refused and left untouched.
    if (!buffer || length < sizeof(raw_)) return false;
    std::memcpy(buffer, raw_, sizeof(raw_));
    return true;
  }

 private:
  tl_uint8 raw_[8];
};

class BasicOnlineIDDataManager : public TLWLD::OnlineIDDataManager {
 public:
  ~BasicOnlineIDDataManager() override {
    for (TLWLD::OnlineIDData* data : entries_) data->Release();
  }
  TLWLD::OnlineIDData* Create(const tl_uint8* raw, tl_uint32 size) override {
    // Bytes beyond the eighth are ignored. No search for an equal id is made, so two calls with
    // the same bytes give two objects.
    if (!raw || size < 8) return nullptr;
    BasicOnlineIDData* data = new (alignof(BasicOnlineIDData), TLWLD::GetMiddlewareHeap()) BasicOnlineIDData(raw);
    if (!data) return nullptr;
    data->AddRef();  // the manager's count
    if (!TLWL::WLVectorAppend(entries_, static_cast<TLWLD::OnlineIDData*>(data))) {
      // The caller's count is not yet taken here, so this gives back the only one added.
      data->Release();
      return nullptr;
    }
    data->AddRef();  // the caller's
    return data;
  }
  void Release(TLWLD::OnlineIDData* data) override {
    if (data) data->Release();
  }
  void Prune() override {
    // Walks from the back, so an erase shifts only entries already visited; with three entries i
    // runs 2, 1, 0.
    for (tl_size i = entries_.size(); i-- > 0;) {
      // A count of 1 is the manager's own, so nobody else holds the id.
      if (entries_[i]->GetCount() <= 1) {
        entries_[i]->Release();
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

 private:
  TLWL::WLVector<TLWLD::OnlineIDData*> entries_;
};

}  // namespace

TL_REGISTER_RUNTIME_CLASS(TLWLD::PlayerData, "TLWLD::PlayerData");

TLWLD::LivePlayerDataDescription::LivePlayerDataDescription(OnlineIDData* onlineId, const void* sessionInformation)
    : onlineId_(onlineId) {
  // The description keeps its own count until its destructor, so the id outlives the caller's
  // reference.
  if (onlineId_) onlineId_->AddRef();
  if (sessionInformation) {
    // A non-null pointer must offer as many readable bytes as the member holds; null gives zeros
    // instead.
    std::memcpy(sessionInformation_, sessionInformation, sizeof sessionInformation_);
  } else {
    std::memset(sessionInformation_, 0, sizeof sessionInformation_);
  }
}

TLWLD::LivePlayerDataDescription::~LivePlayerDataDescription() {
  if (onlineId_) onlineId_->Release();
}

TLRF::TLRuntimeClass* TLWLD::LivePlayerDataDescription::GetPlayerDataClass() const { return GetLivePlayerDataClass(); }

// The release store pairs with the acquire load in the getter, so a thread that sees the pointer
// also sees the class set up before it. Until this is called the getter answers null, and
// CreatePlayerData panics for a live description.
void TLWLD::SetLivePlayerDataClass(TLRF::TLRuntimeClass* runtimeClass) {
  g_liveClass.store(runtimeClass, std::memory_order_release);
}

TLRF::TLRuntimeClass* TLWLD::GetLivePlayerDataClass() { return g_liveClass.load(std::memory_order_acquire); }

TLRF::TLRuntimeClass* TLWLD::PlayerData::GetBaseRuntimeClass() { return TLRF::TLGetRuntimeClassOf<PlayerData>(); }

TLWLD::OnlineIDDataManager* TLWLD::CreateBasicOnlineIDDataManager() {
  return new (alignof(BasicOnlineIDDataManager), GetMiddlewareHeap()) BasicOnlineIDDataManager();
}

void TLWLD::SetOnlineIDDataManagerFactory(OnlineIDDataManagerFactory factory) {
  g_factory.store(factory, std::memory_order_release);
}

TLWLD::PlayerDataManager::PlayerDataManager() {
  OnlineIDDataManagerFactory factory = g_factory.load(std::memory_order_acquire);
  onlineIds_ = factory ? factory() : CreateBasicOnlineIDDataManager();
  if (!onlineIds_) TLPanic(kUnit, 223, "Create OnlineIDDataManager Failed.");
}

TLWLD::PlayerDataManager::~PlayerDataManager() {
  {
    // Player handles go before the online-id manager is deleted, so objects destroyed with them
    // still find it alive.
    TLScopedLock lock(lock_);
    local_.Reset();
    entries_.clear();
  }
  TLDelete(onlineIds_);
  g_started.store(false, std::memory_order_release);
}

void TLWLD::PlayerDataManager::CreatePlayerData(Entry& out, const PlayerDataDescription& description) {
  out = Entry();
  TLRF::TLRuntimeClass* runtimeClass = description.GetPlayerDataClass();
  TLRF::TLObjectRef created;
  if (runtimeClass) {
    TLRF::TLRuntimeConstructionContext context(GetMiddlewareHeap(), false);
    runtimeClass->CreateInstance(created, &context);
  }
  if (created.IsEmpty()) TLPanic(kUnit, 90, "プレイヤーデータの作成に失敗しました");
  // The class reported by the created object takes precedence; the description's class serves only
  // when none is reported.
  TLRF::TLRuntimeClass* createdClass = created.runtimeClass ? created.runtimeClass : runtimeClass;
  if (!createdClass->IsDerivedFrom(PlayerData::GetBaseRuntimeClass())) {
    createdClass->DestroyInstance(created, GetMiddlewareHeap());
    TLPanic(kUnit, 93, "プレイヤーデータのデータ型が不正です");
  }
  // Player-data classes have PlayerData as their first base, at the object's address.
  PlayerData* object = static_cast<PlayerData*>(created.object);
  out.object = object;
  object->Initialize(description);
  // The handle is set after Initialize, so it first refers to an object that has been through its
  // setup.
  out.handle.SetReferent(object);
}

void TLWLD::PlayerDataManager::GetLocalPlayerData(TLWL::WLRefHandle& out) {
  TLScopedLock lock(lock_);
  out = local_;
}

// Builds an object from the description just to compare it; on a match that object goes away with
// its Entry and the registered handle is answered. Entries that are not usable are passed over but
// stay registered until Prune.
void TLWLD::PlayerDataManager::FindOrCreate(TLWL::WLRefHandle& out, const PlayerDataDescription& description) {
  TLScopedLock lock(lock_);
  Entry candidate;
  CreatePlayerData(candidate, description);
  for (Entry& entry : entries_) {
    if (entry.object->IsUsable() && entry.handle.Equals(candidate.handle)) {
      out = entry.handle;
      return;
    }
  }
  Entry created;
  CreatePlayerData(created, description);
  if (TLWL::WLVectorAppend(entries_, created)) {
    out = created.handle;
  } else {
    out.Reset();
  }
}

void TLWLD::PlayerDataManager::SetLocalPlayerData(const PlayerDataDescription& description) {
  TLScopedLock lock(lock_);
  TLWL::WLRefHandle handle;
  // FindOrCreate takes lock_ again on the same thread, so the mutex has to be re-entrant.
  FindOrCreate(handle, description);
  local_ = handle;
}

void TLWLD::PlayerDataManager::Prune() {
  TLScopedLock lock(lock_);
  for (tl_size i = entries_.size(); i-- > 0;) {
    // The local player is also held by local_, which keeps its count above 1 and its entry in
    // place.
    if (entries_[i].object->GetCount() <= 1) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Runs after the entries are dropped, so ids held only by those players can go in the same pass.
  onlineIds_->Prune();
}

void TLWLD::PlayerDataManager::FindOrAddPlayerData(TLWL::WLRefHandle& out, PlayerData& candidate) {
  out.Reset();
  TLScopedLock lock(lock_);
  for (Entry& entry : entries_) {
    if (entry.object->IsUsable() && entry.object->IsEqual(&candidate)) {
      out = entry.handle;
      return;
    }
  }
  // At 256 entries one sweep drops those with no outside holder. If all 256 are still held, the
  // request is refused and out stays empty.
  if (entries_.size() >= kRegistryLimit) {
    for (tl_size i = entries_.size(); i-- > 0;) {
      if (entries_[i].object->GetCount() <= 1) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (entries_.size() >= kRegistryLimit) return;
  }
  // The registry keeps the clone, never the caller's object, so the candidate may be a temporary.
  PlayerData* copy = candidate.Clone();
  if (!copy) return;
  Entry created;
  created.object = copy;
  created.handle.SetReferent(copy);
  if (TLWL::WLVectorAppend(entries_, created)) out = created.handle;
}

// A refused registration gives an empty handle, which then replaces the previous local player.
void TLWLD::PlayerDataManager::SetLocalPlayer(PlayerData& candidate) {
  TLWL::WLRefHandle handle;
  FindOrAddPlayerData(handle, candidate);
  TLScopedLock lock(lock_);
  local_ = handle;
}

void TLWLD::PlayerDataManager::GetOrCreateOnlineId(TLWL::WLOnlineIdDataRef& out, const void* bytes, tl_uint32 count,
                                                   const char* name) {
  onlineIds_->GetOrCreate(out, bytes, count, name);
}

tl_size TLWLD::PlayerDataManager::GetEntryCount() {
  TLScopedLock lock(lock_);
  return entries_.size();
}

TLWLD::OnlineIDData* TLWLD::PlayerDataManager::CreateOnlineIdData(const tl_uint8* raw, tl_uint32 size) {
  // The basic manager's Create changes its vector without locking, so the lock is held around it
  // here.
  TLScopedLock lock(lock_);
  return onlineIds_->Create(raw, size);
}

void TLWLD::PlayerDataManager::ReleaseOnlineIdData(OnlineIDData* data) {
  TLScopedLock lock(lock_);
  onlineIds_->Release(data);
}

TLWLD::PlayerDataManager* TLWLD::GetPlayerDataManager() { return Singleton<PlayerDataManager>::Get(); }

void TLWLD::StartPlayerDataManager() {
  // Fetched before the flag is raised, so whoever sees the flag finds the manager built.
  GetPlayerDataManager();
  g_started.store(true, std::memory_order_release);
}

void TLWLD::StopPlayerDataManager() {
  // The exchange lets one caller alone see true, so repeated or concurrent stops destroy the
  // manager once.
  if (g_started.exchange(false, std::memory_order_acq_rel)) Singleton<PlayerDataManager>::Destroy();
}

bool TLWLD::IsPlayerDataManagerStarted() { return g_started.load(std::memory_order_acquire); }

void TLWLD::PrunePlayerData() {
  if (g_started.load(std::memory_order_acquire)) GetPlayerDataManager()->Prune();
}

TLWLD::OnlineIDData* TLWLD::CreateOnlineIdData(const tl_uint8* raw, tl_uint32 size) {
  return GetPlayerDataManager()->CreateOnlineIdData(raw, size);
}
