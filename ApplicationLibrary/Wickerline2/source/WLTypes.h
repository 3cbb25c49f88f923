// The value types the middleware and the game exchange: the locked, counted handle to a
// player's data (WLRefHandle), locked pointers to peer connections and lobbies
// (WLLockedPointer), the counted online-id reference (WLOnlineIdDataRef), the tagged
// value with a key (WLValue), the channel configuration (WLChannelConfig) and the
// standard vectors on the middleware heap (WLVector).
//
// Every handle and locked pointer carries its own re-entrant lock, taken for each
// operation; an empty one answers neutral values (false, 0, -1, null, empty text).
#pragma once

#include <utility>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/WLSessionLayer.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLWLD {
// Binds engine containers to the middleware heap.
struct MiddlewareHeapTraits {
  static TLKR::TLAllocator* GetAllocator() { return GetMiddlewareHeap(); }
};
}  // namespace TLWLD

namespace TLWL {

template <class T>
using WLAllocator = TLKR::TLStdAllocator<T, TLWLD::MiddlewareHeapTraits>;
// A standard vector on the middleware heap.
template <class T>
using WLVector = std::vector<T, WLAllocator<T>>;

// Appends one copy inside the allocation transaction; false when the heap could not grow.
template <class T>
bool WLVectorAppend(WLVector<T>& list, const T& item);
// Reserves room inside the allocation transaction; false when the heap could not grow.
template <class T>
bool WLVectorReserve(WLVector<T>& list, tl_size count);

// An empty wide string with encoding 1 (UTF-16).
TLString WLEmptyText();

// A counted reference to a player's online-id data (8 bytes). No lock: one reference
// object must not be changed by two threads at once.
class WLOnlineIdDataRef {
 public:
  WLOnlineIdDataRef() {}
  explicit WLOnlineIdDataRef(TLWLD::OnlineIDData* data);
  // Takes over a count the caller already holds (no new count).
  static WLOnlineIdDataRef Adopt(TLWLD::OnlineIDData* data);
  WLOnlineIdDataRef(const WLOnlineIdDataRef& other);
  WLOnlineIdDataRef& operator=(const WLOnlineIdDataRef& other) { return Assign(other); }
  ~WLOnlineIdDataRef() { Reset(); }
  WLOnlineIdDataRef& Assign(const WLOnlineIdDataRef& source);
  void Reset();
  TLString GetText() const;
  // False when empty, or when the buffer or the length is null.
  bool WriteRaw(void* buffer, tl_uint32 length) const;
  static tl_uint32 GetIdSize() { return 8; }
  TLWLD::OnlineIDData* Get() const { return data_; }
  bool IsNull() const { return data_ == nullptr; }

 private:
  TLWLD::OnlineIDData* data_ = nullptr;
};

// A locked handle to a counted player-data object.
class WLRefHandle {
 public:
  WLRefHandle() {}
  WLRefHandle(const WLRefHandle& source) { CopyConstruct(source); }
  WLRefHandle& operator=(const WLRefHandle& source) { return Assign(source); }
  ~WLRefHandle();
  // A handle holding one new reference to the object (none when null).
  static WLRefHandle ConstructFromObject(TLWLD::PlayerData* object);

  WLRefHandle& Assign(const WLRefHandle& source);
  void SetReferent(TLWLD::PlayerData* object);
  void Reset();
  bool IsValid() const;
  // False when either handle is empty; else the player data's own equality.
  bool Equals(const WLRefHandle& other) const;
  bool NotEquals(const WLRefHandle& other) const { return !Equals(other); }
  bool GetPlayerDataFlag() const;
  tl_uint32 GetAddress() const;
  tl_uint16 GetValue16() const;
  TLString GetDisplayName() const;
  WLOnlineIdDataRef GetOnlineIdData() const;
  TLString GetOnlineIdText() const;
  bool WriteTo(TLIO::TLOutputStream* writer, tl_int32 argument) const;
  bool WriteForLightSession(TLIO::TLOutputStream* stream, TLWLD::SessionLight* session) const;
  tl_int32 GetChannelOffset() const { return channelOffset_; }
  void SetChannelOffset(tl_int32 offset) { channelOffset_ = offset; }
  // The referent, read under the lock (no reference taken).
  TLWLD::PlayerData* GetReferent() const;

 private:
  void CopyConstruct(const WLRefHandle& source);

  TLWLD::PlayerData* referent_ = nullptr;
  mutable TLWLD::LightMutex lock_;
  tl_int32 channelOffset_ = 0;
};

// A locked, counted pointer to a peer connection or a lobby of the session layer (T
// supplies AddRef and Release and the operations forwarded below).
template <class T>
class WLLockedPointer {
 public:
  WLLockedPointer() {}
  explicit WLLockedPointer(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  WLLockedPointer(const WLLockedPointer& source) {
    TLScopedLock lock(source.lock_);
    object_ = source.object_;
    if (object_) object_->AddRef();
  }
  WLLockedPointer& operator=(const WLLockedPointer& source) {
    T* object;
    {
      TLScopedLock lock(source.lock_);
      object = source.object_;
      if (object) object->AddRef();  // the temporary reference
    }
    {
      TLScopedLock lock(lock_);
      Reset();
      object_ = object;
      if (object_) object_->AddRef();
    }
    if (object) object->Release();
    return *this;
  }
  ~WLLockedPointer() { Reset(); }
  void Reset() {
    TLScopedLock lock(lock_);
    if (object_) object_->Release();
    object_ = nullptr;
  }
  bool IsValid() const {
    TLScopedLock lock(lock_);
    return object_ != nullptr;
  }

  // Peer connection.
  tl_int32 GetConnectionNumber() const { return Forward(-1, [](T* o) { return o->GetConnectionNumber(); }); }
  tl_int32 GetState() const { return Forward(0, [](T* o) { return o->GetState(); }); }
  WLOnlineIdDataRef GetOnlineIdData() const {
    return Forward(WLOnlineIdDataRef(), [](T* o) { return WLOnlineIdDataRef::Adopt(o->GetOnlineIdData()); });
  }
  TLString GetOnlineIdText() const { return GetOnlineIdData().GetText(); }
  bool Connect() const { return Forward(false, [](T* o) { return o->Connect(); }); }
  bool Disconnect() const { return Forward(false, [](T* o) { return o->Disconnect(); }); }
  template <class U = T>
  auto OpenInputStream(tl_int32 channel) const -> decltype(std::declval<U*>()->OpenInputStream(channel)) {
    return Forward(static_cast<decltype(std::declval<U*>()->OpenInputStream(channel))>(nullptr),
                   [channel](T* o) { return o->OpenInputStream(channel); });
  }
  template <class U = T>
  auto OpenOutputStream(tl_int32 channel) const -> decltype(std::declval<U*>()->OpenOutputStream(channel)) {
    return Forward(static_cast<decltype(std::declval<U*>()->OpenOutputStream(channel))>(nullptr),
                   [channel](T* o) { return o->OpenOutputStream(channel); });
  }
  template <class Stream>
  bool CloseInputStream(tl_int32 channel, Stream* stream) const {
    if (!stream) return false;
    return Forward(false, [&](T* o) { return o->CloseInputStream(channel, stream); });
  }
  template <class Stream>
  bool SendOutputStream(tl_int32 channel, Stream* stream) const {
    if (!stream) return false;
    return Forward(false, [&](T* o) { return o->SendOutputStream(channel, stream); });
  }
  template <class Data>
  bool SendOnChannel(tl_int32 channel, const Data& data) const {
    return Forward(false, [&](T* o) { return o->SendOnChannel(channel, data); });
  }
  // Lobby.
  template <class Values>
  bool Open(const Values& values, tl_uint32 tag) const {
    return Forward(false, [&](T* o) { return o->Open(values, tag); });
  }
  bool Close(tl_uint32 tag) const { return Forward(false, [&](T* o) { return o->Close(tag); }); }
  template <class Values>
  bool SetValues(const Values& values) const {
    return Forward(false, [&](T* o) { return o->SetValues(values); });
  }
  template <class Values>
  bool Search(const Values& values, tl_int32 count, tl_uint32 tag) const {
    return Forward(false, [&](T* o) { return o->Search(values, count, tag); });
  }
  bool IsOpen() const { return Forward(false, [](T* o) { return o->IsOpen(); }); }

 private:
  template <class R, class F>
  R Forward(R empty, F&& f) const {
    TLScopedLock lock(lock_);
    if (!object_) return empty;
    return f(object_);
  }

  T* object_ = nullptr;
  mutable TLWLD::LightMutex lock_;
};

// A tagged value with a key. Text values own a wide string on the middleware heap.
class WLValue {
 public:
  enum Kind : tl_int32 { kEmpty = 0, kInt32 = 1, kInt64 = 2, kDouble = 3, kText = 4 };
  static constexpr tl_int32 kNoKey = static_cast<tl_int32>(0x80000000u);

  WLValue() {}
  explicit WLValue(tl_int32 key) : key_(key), kind_(kInt32) {}
  WLValue(tl_int32 key, tl_int32 value, tl_int32 extra);
  WLValue(tl_int32 key, tl_int64 value, tl_int32 extra);
  WLValue(tl_int32 key, tl_float64 value);
  WLValue(tl_int32 key, const TLString& text);
  WLValue(const WLValue& source);
  WLValue& operator=(const WLValue& source) { return Assign(source); }
  ~WLValue() { Clear(); }
  WLValue& Assign(const WLValue& source);
  // Frees an owned text and sets the payload to 0; key and kind stay.
  void Clear();

  tl_int32 GetKey() const { return key_; }
  tl_int32 GetKind() const { return kind_; }
  tl_int32 GetExtra() const { return extra_; }
  // The extra field: a search value's comparison operator (0 none, 1 to 6).
  void SetExtra(tl_int32 extra) { extra_ = extra; }
  // The owned text of a text value (null for other kinds or a failed allocation).
  const TLString* GetText() const { return kind_ == kText ? payload_.text : nullptr; }

  tl_int32 ToInt32() const;
  tl_int64 ToInt64() const;
  tl_float64 ToDouble() const;
  TLString ToText() const;

  bool Equals(tl_int32 value) const;
  bool Equals(tl_int64 value) const;
  bool Equals(tl_float64 value) const;
  bool Equals(const TLString& value) const;
  bool Equals(const WLValue& value) const;
  bool Less(tl_int32 value) const;
  bool Less(tl_int64 value) const;
  bool Less(tl_float64 value) const;
  bool Less(const TLString& value) const;
  bool Less(const WLValue& value) const;
  bool LessOrEqual(tl_int32 value) const;
  bool LessOrEqual(tl_int64 value) const;
  bool LessOrEqual(tl_float64 value) const;
  bool LessOrEqual(const TLString& value) const;
  bool LessOrEqual(const WLValue& value) const;

 private:
  struct Operand;
  // The sign of this value against the operand; false when they cannot be compared.
  bool Compare(const Operand& operand, tl_int32* sign) const;
  bool CompareValue(const WLValue& value, tl_int32* sign) const;

  tl_int32 key_ = kNoKey;
  tl_int32 kind_ = kEmpty;
  union Payload {
    tl_int32 i32;
    tl_int64 i64;
    tl_float64 f64;
    TLString* text;
    tl_uint64 bits;
  } payload_{.bits = 0};
  tl_int32 extra_ = 0;
};

// A channel configuration: channel number (0x80000000 none), protocol code, port,
// option flags and three buffer sizes.
struct WLChannelConfig {
  static constexpr tl_int32 kNoChannel = static_cast<tl_int32>(0x80000000u);
  WLChannelConfig() {}
  WLChannelConfig(tl_int32 channel, tl_int32 protocolCode, tl_int32 portNumber, tl_int32 optionFlags)
      : channel(channel), protocol(protocolCode), port(portNumber), flags(optionFlags) {}
  WLChannelConfig(tl_int32 channel, tl_int32 protocolCode, tl_int32 portNumber, tl_int32 optionFlags, tl_int32 a,
                  tl_int32 b, tl_int32 c)
      : channel(channel), protocol(protocolCode), port(portNumber), flags(optionFlags), sizeA(a), sizeB(b), sizeC(c) {}
  bool IsValid() const { return protocol != 0 && channel != kNoChannel; }

  tl_int32 channel = kNoChannel;
  tl_int32 protocol = 0;
  tl_int32 port = 0;
  tl_int32 flags = 0;
  tl_int32 sizeA = 0;
  tl_int32 sizeB = 0;
  tl_int32 sizeC = 0;
};

template <class T>
bool WLVectorAppend(WLVector<T>& list, const T& item) {
  return TLKR::TLAllocationTransaction::Run([&] { list.push_back(item); });
}

template <class T>
bool WLVectorReserve(WLVector<T>& list, tl_size count) {
  return TLKR::TLAllocationTransaction::Run([&] { list.reserve(count); });
}

}  // namespace TLWL
