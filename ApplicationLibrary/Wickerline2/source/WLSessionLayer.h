// The operations of the middleware's session layer that the core calls: player data,
// online-id data, sessions, the matching system, lobbies, peer connections and the
// ranking manager. The session layer's classes implement these interfaces; the core
// holds them through counted handles and starts their operations from its request
// queue.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLRF {
class TLRuntimeClass;
}

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace TLWL {
class WLOnlineIdDataRef;
class WLSessionInfo;
class WLRefHandle;
class WLValue;
struct WLServerInfo;
}  // namespace TLWL

namespace TLWLD {

class SessionLight;

// A player's online id (8 raw bytes), counted with an interlocked count; the last
// Release destroys it through DestroySelf.
class OnlineIDData {
 public:
  OnlineIDData() {}
  OnlineIDData(const OnlineIDData&) = delete;
  OnlineIDData& operator=(const OnlineIDData&) = delete;
  virtual ~OnlineIDData() {}
  virtual TLString GetText() = 0;
  // Writes the 8 raw bytes; false when the length is too small.
  virtual bool WriteRaw(void* buffer, tl_uint32 length) = 0;
  tl_int32 AddRef();
  // Returns the new count; at 0 the object is destroyed.
  tl_int32 Release();
  tl_int32 GetCount();
  // The text; when it is empty or force is set, the platform form also asks for the name
  // to be looked up (once until the lookup ends). The basic form answers GetText.
  virtual TLString GetTextRequestingName(bool force) {
    (void)force;
    return GetText();
  }
  // Whether both name the same player (the basic form: the same object).
  virtual bool Equals(OnlineIDData* other) { return other == this; }

 protected:
  // Destroys the object and frees its block to the heap that owns it.
  virtual void DestroySelf();

 private:
  volatile tl_int32 count_ = 0;
};

// Makes and keeps the online-id data objects of the platform.
class OnlineIDDataManager {
 public:
  virtual ~OnlineIDDataManager() {}
  // A new object from 8 raw bytes, holding one count for the caller; null on failure.
  virtual OnlineIDData* Create(const tl_uint8* raw, tl_uint32 size) = 0;
  virtual void Release(OnlineIDData* data) = 0;
  // Drops the entries that nobody but the manager holds.
  virtual void Prune() = 0;
  // The object for the id bytes (a new reference; empty when there is none), made with
  // the name (narrow, at most 16 characters; null: none) when it is new. The basic form
  // answers Create's object and ignores the name.
  virtual void GetOrCreate(TLWL::WLOnlineIdDataRef& out, const void* bytes, tl_uint32 count, const char* name);
  // Queues a name lookup for the object (the basic form looks nothing up).
  virtual void RequestName(OnlineIDData* data) { (void)data; }
};

// What a description for player data carries: the runtime class of the player-data kind
// to make and whatever that kind initialises itself from.
class PlayerDataDescription {
 public:
  virtual ~PlayerDataDescription() {}
  virtual TLRF::TLRuntimeClass* GetPlayerDataClass() const = 0;
};

// The counted player-data object behind every WLRefHandle. Release destroys the object
// and frees it to the middleware heap when the count reaches 0.
class PlayerData : public ReferenceCounter {
 public:
  PlayerData() {}
  tl_int32 Release() override;
  virtual bool IsEqual(PlayerData* other) = 0;
  virtual bool Initialize(const PlayerDataDescription& description) = 0;
  virtual bool IsUsable() = 0;
  virtual bool IsLocalPlayer() = 0;
  virtual tl_uint32 GetAddress() = 0;
  virtual tl_uint16 GetValue16() { return 0; }
  virtual TLString GetDisplayName() = 0;
  // The online-id data with one new count for the caller, or null.
  virtual OnlineIDData* GetOnlineIdData() = 0;
  virtual bool WriteTo(TLIO::TLOutputStream* writer, tl_int32 argument) = 0;
  virtual bool WriteForLightSession(TLIO::TLOutputStream* stream, SessionLight* session) = 0;
  // What the live form reads of the platform: the user id it keeps (0 when it keeps
  // none) and its 60-byte session information (false when it has none or the size is
  // not the record's).
  virtual tl_uint64 GetPlatformUserId() { return 0; }
  virtual bool GetSessionInformation(void* buffer, tl_uint32 size) {
    (void)buffer;
    (void)size;
    return false;
  }
  // A copy of the object on the middleware heap with no reference taken (null when the
  // class makes none); the player-data manager registers it.
  virtual PlayerData* Clone() { return nullptr; }

  // The runtime class of the kind every player-data class derives from.
  static TLRF::TLRuntimeClass* GetBaseRuntimeClass();
};

// What live player data is made from: a player's online id and the platform's session
// information of the session the player was met in. The live form's class is the one
// registered with SetLivePlayerDataClass.
class LivePlayerDataDescription : public PlayerDataDescription {
 public:
  static constexpr tl_uint32 kSessionInformationSize = 60;
  // Holds one new count of the online id (none when null) and copies the record.
  LivePlayerDataDescription(OnlineIDData* onlineId, const void* sessionInformation);
  LivePlayerDataDescription(const LivePlayerDataDescription&) = delete;
  LivePlayerDataDescription& operator=(const LivePlayerDataDescription&) = delete;
  ~LivePlayerDataDescription() override;
  TLRF::TLRuntimeClass* GetPlayerDataClass() const override;
  // The online id, not counted for the caller (null when none).
  OnlineIDData* GetOnlineIdData() const { return onlineId_; }
  const tl_uint8* GetSessionInformation() const { return sessionInformation_; }

 private:
  OnlineIDData* onlineId_;
  tl_uint8 sessionInformation_[kSessionInformationSize];
};

// The session layer registers the runtime class of its live player data here (null: none
// registered, so no live player data can be made).
void SetLivePlayerDataClass(TLRF::TLRuntimeClass* runtimeClass);
TLRF::TLRuntimeClass* GetLivePlayerDataClass();

}  // namespace TLWLD
