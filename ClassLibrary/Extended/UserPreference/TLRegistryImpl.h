// The registry of one user (see TLRegistry.h). It listens to the notify service: a
// change of its user to signed out removes every stored value.
#pragma once

#include <atomic>
#include <map>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"

namespace TLUP {

namespace detail {
struct TLRegistrySetting;
}

class TLRegistryImpl : public TLRegistry, public TLUserPreferenceNotifyListener {
 public:
  // Getter and setter of a declared key.
  typedef bool (*Getter)(TLRegistryImpl* registry, const char* key, tl_uint32 type, void* buffer, tl_uint32* size);
  typedef bool (*Setter)(TLRegistryImpl* registry, const char* key, tl_uint32 type, const void* data,
                         tl_uint32 size);

  TLRegistryImpl(TLKR::TLAllocator* heap, TLUserKey key);
  ~TLRegistryImpl() override;

  void OnSigninStateChanged(TLUserKey key, tl_uint32 state) override;
  void OnProfileSettingsChanged(TLUserKey) override {}
  void OnSigninStateTransition(tl_uint32, tl_uint32) override {}

  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override;
  bool Set(const char* key, tl_uint32 type, const void* data, tl_uint32 size) override;
  bool Exists(const char* key) override;
  bool Load(TLIO::TLReader& reader) override;
  bool Save(TLIO::TLWriter& writer) override;

  TLUserKey GetUserKey() const { return key_; }
  tl_int32 GetUserSlot() const { return slot_; }
  tl_uint32 GetSigninState() const { return signinState_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  tl_uint32 CountDeclaredKeys() const { return static_cast<tl_uint32>(declared_.size()); }
  tl_uint32 CountStoredValues();

  // Used by the declared getters (which share the registry's slot and state words).
  const detail::TLRegistrySetting* FindSetting(const char* key);

 private:
  struct Declared {
    const char* text;
    Getter getter;
    Setter setter;
  };
  struct Stored {
    char* text;
    tl_uint32 type;
    void* bytes;
    tl_uint32 size;
  };
  typedef TLKR::TLStdAllocator<std::pair<const tl_uint32, Declared>> DeclaredAlloc;
  typedef TLKR::TLStdAllocator<std::pair<const tl_uint32, Stored>> StoredAlloc;
  typedef std::map<tl_uint32, Declared, std::less<tl_uint32>, DeclaredAlloc> DeclaredTable;
  typedef std::map<tl_uint32, Stored, std::less<tl_uint32>, StoredAlloc> StoredTable;

  void Declare(const char* text, Getter getter, Setter setter);
  bool GetStored(const char* key, tl_uint32 type, void* buffer, tl_uint32* size);
  bool SetStored(const char* key, tl_uint32 type, const void* data, tl_uint32 size);
  void FreeEntry(Stored& entry);
  void RemoveAll(StoredTable& table);

  DeclaredTable declared_;
  StoredTable stored_;
  TLKR::TLAllocator* heap_;
  TLUserKey key_;
  tl_int32 slot_ = -1;
  // Written by the notify thread without the lock.
  std::atomic<tl_uint32> signinState_{0};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

}  // namespace TLUP
