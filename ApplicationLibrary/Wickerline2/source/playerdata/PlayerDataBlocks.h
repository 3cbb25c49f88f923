// The player data of the platform's sessions and of local-network play, and the
// player-data block that carries one player inside a session message:
//
//   type 0  SystemLinkPlayerData         the IPv4 address, big-endian (5 bytes in all)
//   type 2  Xbox360LivePlayerData        user id (8 raw bytes), network address record (36),
//                                        name (16, zero-padded), session id (8) - 69 bytes
//   type 3  Xbox360SystemLinkPlayerData  user id, network address record, name - 61 bytes
//
// A block from a peer is untrusted: ReadPlayerDataBlock takes its body only when all of
// it is readable, registers nothing from a block that failed, and never renames or
// re-addresses a registered player (a name from a block fills an empty name only; an
// address record is taken only when the registered one is empty). Diagnostic texts show
// the user id and the name, never the key-exchange key.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace TLWLD {

// What every player-data class of the session layer keeps: the local flag, the online
// id and the lock guarding the object's fields.
class PlayerDataCore : public PlayerData {
 public:
  PlayerDataCore() {}
  explicit PlayerDataCore(const TLWL::WLOnlineIdDataRef& onlineId) : onlineId_(onlineId) {}

  bool IsLocal();
  void MarkLocal();
  bool HasOnlineId();
  TLWL::WLOnlineIdDataRef GetOnlineId();
  void SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId);
  // The user id of the online id; 0 when none.
  tl_uint64 GetUserId();

  bool IsLocalPlayer() override { return IsLocal(); }
  OnlineIDData* GetOnlineIdData() override;
  bool Initialize(const PlayerDataDescription&) override { return false; }
  bool IsUsable() override { return true; }
  // Reads the body of the block (its type byte already read); false when it is short or
  // malformed, and then nothing changed.
  virtual bool Read(TLIO::TLInputStream* reader) = 0;
  virtual TLString GetDebugText() { return TLWL::WLEmptyText(); }

 protected:
  // Writes the online id's 8 bytes; false without an online id.
  bool WriteOnlineId(TLIO::TLOutputStream* writer);
  // Copies the local flag and the online id of the source (under its lock, then this
  // object's).
  void AssignCore(PlayerDataCore& source);
  // The name piece of a block: the online id's text, narrow, zero-padded to 16 bytes.
  void GetNameField(char out[16]);

  bool isLocal_ = false;
  TLWL::WLOnlineIdDataRef onlineId_;
  LightMutex lock_;
};

class Xbox360LivePlayerData : public PlayerDataCore {
 public:
  static constexpr tl_uint32 kBlockSize = 69;
  static constexpr tl_uint8 kBlockType = 2;

  Xbox360LivePlayerData() {}
  explicit Xbox360LivePlayerData(const TLWL::WLOnlineIdDataRef& onlineId) : PlayerDataCore(onlineId) {}
  // Session id, address record and key from the 60-byte session information.
  Xbox360LivePlayerData(const TLWL::WLOnlineIdDataRef& onlineId, const void* sessionInformation);

  // Initialises from a LivePlayerDataDescription.
  bool Initialize(const PlayerDataDescription& description) override;
  bool IsEqual(PlayerData* other) override;
  bool IsUsable() override { return IsActive(); }
  tl_uint32 GetAddress() override;
  TLString GetDisplayName() override { return GetIdText(); }
  bool WriteTo(TLIO::TLOutputStream* writer, tl_int32 context) override { return WriteForLink(writer, context); }
  bool WriteForLightSession(TLIO::TLOutputStream* writer, SessionLight* session) override {
    return WriteForSession(writer, session);
  }
  tl_uint64 GetPlatformUserId() override { return GetUserId(); }
  bool GetSessionInformation(void* buffer, tl_uint32 size) override;
  PlayerData* Clone() override;
  bool Read(TLIO::TLInputStream* reader) override;
  TLString GetDebugText() override;

  bool IsActive();
  void Activate();
  void Deactivate();
  TLString GetIdText();
  Xbox360LivePlayerData& Assign(Xbox360LivePlayerData& source);
  // The type-2 block; with a session, that session's platform session id.
  bool WriteForSession(TLIO::TLOutputStream* writer, SessionLight* session);
  // False for a non-zero context; else WriteForSession without a session.
  bool WriteForLink(TLIO::TLOutputStream* writer, tl_int32 context);

  void SetAddress(tl_uint32 address);
  bool HasXnAddr();
  void SetXnAddr(const void* address);
  void GetXnAddr(void* out);
  void GetSessionId(void* out);
  void GetKeyExchangeKey(void* out);
  // Ignored for the local player's data.
  void SetSessionId(const void* sessionId);
  // The platform's address record and session id of the address (ordinal 60); cleared on
  // failure. Not for the local player's data.
  void ResolveXnAddr();
  // The platform's IPv4 address of the address record (ordinal 57). Not for the local
  // player's data.
  bool ResolveAddress();
  // Releases the address with the platform (ordinal 63). Not for the local player's data.
  bool UnregisterAddress();

 private:
  tl_uint32 address_ = 0;
  tl_uint8 xnAddr_[36] = {};
  tl_uint8 sessionId_[8] = {};
  tl_uint8 keyExchangeKey_[16] = {};
  bool stateFlag_ = true;
};

class SystemLinkPlayerData : public PlayerDataCore {
 public:
  static constexpr tl_uint32 kBlockSize = 5;
  static constexpr tl_uint8 kBlockType = 0;

  SystemLinkPlayerData() {}
  // The address in host order; a non-zero one asks for the online id of its dotted text.
  explicit SystemLinkPlayerData(tl_uint32 address);

  bool IsEqual(PlayerData* other) override;
  tl_uint32 GetAddress() override;
  TLString GetDisplayName() override;
  bool WriteTo(TLIO::TLOutputStream* writer, tl_int32 context) override;
  bool WriteForLightSession(TLIO::TLOutputStream*, SessionLight*) override { return false; }
  PlayerData* Clone() override;
  bool Read(TLIO::TLInputStream* reader) override;

  void SetAddress(tl_uint32 address);
  SystemLinkPlayerData& Assign(SystemLinkPlayerData& source);

 protected:
  tl_uint32 address_ = 0;
};

class Xbox360SystemLinkPlayerData : public SystemLinkPlayerData {
 public:
  static constexpr tl_uint32 kBlockSize = 61;
  static constexpr tl_uint8 kBlockType = 3;

  Xbox360SystemLinkPlayerData() {}
  Xbox360SystemLinkPlayerData(tl_uint64 sessionId, const void* key, const void* xnAddr);

  bool IsEqual(PlayerData* other) override;
  bool WriteTo(TLIO::TLOutputStream* writer, tl_int32 context) override;
  PlayerData* Clone() override;
  bool Read(TLIO::TLInputStream* reader) override;
  TLString GetDebugText() override;

  Xbox360SystemLinkPlayerData& Assign(Xbox360SystemLinkPlayerData& source);
  void SetSessionKeys(tl_uint64 sessionId, const void* key);
  void GetSessionKeys(tl_uint64* sessionId, void* key);
  bool HasXnAddr();
  void SetXnAddr(const void* address);
  void GetXnAddr(void* out);
  // When the address is still 0: the platform's address of the record (ordinal 57).
  bool ResolveAddress();

 private:
  tl_uint8 sessionId_[8] = {};
  tl_uint8 keyExchangeKey_[16] = {};
  tl_uint8 xnAddr_[36] = {};
};

// Checked views of a handle's player data: every operation of a view whose handle holds
// no object of its class does nothing and answers false, 0 or zeros.
class Xbox360LivePlayerDataHelper {
 public:
  explicit Xbox360LivePlayerDataHelper(const TLWL::WLRefHandle& handle);
  virtual ~Xbox360LivePlayerDataHelper() {}
  bool IsValid() const { return object_ != nullptr; }
  void SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId);
  void SetXnAddr(const void* address);
  void SetSessionId(const void* sessionId);
  void GetSessionId(void* out);
  void GetKeyExchangeKey(void* out);
  bool ResolveAddress();
  bool UnregisterAddress();
  virtual bool WriteForSession(TLIO::TLOutputStream* writer, SessionLight* session);
  bool Read(TLIO::TLInputStream* reader);
  tl_uint64 GetUserId();
  void GetXnAddr(void* out);
  Xbox360LivePlayerData* Get() const { return object_; }

 private:
  TLWL::WLRefHandle handle_;
  Xbox360LivePlayerData* object_ = nullptr;
};

class Xbox360SystemLinkPlayerDataHelper {
 public:
  explicit Xbox360SystemLinkPlayerDataHelper(const TLWL::WLRefHandle& handle);
  bool IsValid() const { return object_ != nullptr; }
  void SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId);
  void SetSessionKeys(tl_uint64 sessionId, const void* key);
  void SetXnAddr(const void* address);
  bool ResolveAddress();
  tl_uint64 GetUserId();
  void GetSessionKeys(tl_uint64* sessionId, void* key);
  void GetXnAddr(void* out);
  Xbox360SystemLinkPlayerData* Get() const { return object_; }

 private:
  TLWL::WLRefHandle handle_;
  Xbox360SystemLinkPlayerData* object_ = nullptr;
};

// Reads one player-data block (type byte and body) and answers the registered player's
// handle; empty when the type is unknown, the body short or the registry full.
TLWL::WLRefHandle ReadPlayerDataBlock(TLIO::TLInputStream* reader);

// Where a session's platform session id comes from (the platform light session installs
// it); without one, a live player written for a session carries its stored id.
typedef bool (*SessionIdSource)(SessionLight* session, tl_uint8 out[8]);
void SetSessionIdSource(SessionIdSource source);

// Registers the live player-data class with the player-data manager and installs the
// platform's online-id data manager (the middleware's start calls it).
void InstallLivePlayerData();

// The dotted decimal text of an address in host order.
TLString AddressText(tl_uint32 address);

}  // namespace TLWLD
