// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkHostService.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "Platform/Live/XLiveNet.h"
#include "Platform/Live/XLiveSession.h"

namespace {

// Lets RegisterSessionKey succeed when the host's key is registered a second time.
constexpr int kAlreadyRegistered = 10037;

// Checks the remaining length first, so a stream that is too short is left unread. A null stream
// gives false.
bool ReadExactly(TLIO::TLInputStream* stream, void* data, tl_int32 size) {
  return stream && stream->GetRemaining() >= static_cast<tl_uint32>(size) && stream->Read(data, size) == size;
}

}  // namespace

void TLWLD::Xbox360SystemLinkHostService::SetSessionKey(const tl_uint8 sessionId[8], const tl_uint8 key[16]) {
  TLScopedLock lock(keyLock_);
  std::memcpy(sessionId_, sessionId, 8);
  std::memcpy(key_, key, 16);
}

// Id and key are copied under one lock, so a caller never gets the id of one session with the key
// of another.
void TLWLD::Xbox360SystemLinkHostService::GetSessionKey(tl_uint8 sessionId[8], tl_uint8 key[16]) {
  TLScopedLock lock(keyLock_);
  std::memcpy(sessionId, sessionId_, 8);
  std::memcpy(key, key_, 16);
}

// Works on a copy, so keyLock_ is not held during the platform call. On any other result XNet
// itself is shut down before false is returned.
bool TLWLD::Xbox360SystemLinkHostService::RegisterSessionKey() {
  tl_uint8 sessionId[8];
  tl_uint8 key[16];
  GetSessionKey(sessionId, key);
  const int result = XNetRegisterKey(sessionId, key);
  if (result == 0 || result == kAlreadyRegistered) return true;
  XNetCleanup();
  return false;
}

void TLWLD::Xbox360SystemLinkHostService::ClearSessionKey() {
  TLScopedLock lock(keyLock_);
  std::memset(sessionId_, 0, sizeof sessionId_);
  std::memset(key_, 0, sizeof key_);
}

// Expects the header word, 24 bytes of keys (id in 0 to 7, key in 8 to 23), a 36-byte address and
// the filter list, in that order. version is filled in even when the word is then refused.
bool TLWLD::Xbox360SystemLinkHostService::ReadSearchRequest(TLIO::TLInputStream* stream,
                                                            TLWL::WLVector<TLWL::WLValue>& filter,
                                                            const TLWL::WLRefHandle& searcher, tl_uint16* version) {
  tl_uint16 word = 0;
  if (!ReadMessageHeader(stream, &word)) return false;
  if (version) *version = word;
  if (word != GetConfiguration()->GetSystemLinkPort()) return false;
  tl_uint8 keys[24];
  tl_uint8 address[36];
  if (!ReadExactly(stream, keys, 24) || !ReadExactly(stream, address, 36) || !ReadValueList(stream, filter)) {
    return false;
  }
  // Reached only after the whole request has been read, so a truncated one leaves the searcher's
  // data unchanged.
  Xbox360SystemLinkPlayerDataHelper data(searcher);
  tl_uint64 sessionId;
  std::memcpy(&sessionId, keys, 8);
  data.SetSessionKeys(sessionId, keys + 8);
  data.SetXnAddr(address);
  return true;
}

// Uses the same 24-byte layout as the request: the id first, the key from offset 8.
bool TLWLD::Xbox360SystemLinkHostService::WriteReplyKeys(TLIO::TLOutputStream* stream) {
  tl_uint8 keys[24];
  GetSessionKey(keys, keys + 8);
  return stream && stream->Write(keys, 24) == 24;
}

bool TLWLD::Xbox360SystemLinkHostService::MakePeerHandle(TLWL::WLRefHandle& out, const TLWL::WLRefHandle& searcher) {
  // Emptied first, so a false return leaves no earlier peer in the handle.
  out.Reset();
  Xbox360SystemLinkPlayerDataHelper source(searcher);
  if (!source.IsValid() || !IsPlayerDataManagerStarted()) return false;
  tl_uint64 sessionId = 0;
  tl_uint8 key[16];
  tl_uint8 address[36];
  source.GetSessionKeys(&sessionId, key);
  source.GetXnAddr(address);
  // The peer's data is built completely before the manager sees it, because FindOrAddPlayerData
  // either finds a matching entry or adds this one.
  Xbox360SystemLinkPlayerData peer(sessionId, key, address);
  if (source.Get()->IsLocal()) peer.MarkLocal();
  peer.SetOnlineId(source.Get()->GetOnlineId());
  peer.SetAddress(searcher.GetAddress());
  GetPlayerDataManager()->FindOrAddPlayerData(out, peer);
  return out.IsValid();
}

// Takes the keys that ReadSearchRequest or MakePeerHandle stored. Only a result of 0 counts as
// success here.
bool TLWLD::Xbox360SystemLinkHostService::RegisterPeerKey(const TLWL::WLRefHandle& peer) {
  Xbox360SystemLinkPlayerDataHelper data(peer);
  if (!data.IsValid()) return false;
  tl_uint64 sessionId = 0;
  tl_uint8 key[16];
  data.GetSessionKeys(&sessionId, key);
  tl_uint8 id[8];
  // The id went into the integer by a plain byte copy, so copying it back restores the bytes in
  // their original order on any byte order.
  std::memcpy(id, &sessionId, 8);
  return XNetRegisterKey(id, key) == 0;
}

// Only the id is needed to unregister; the key is fetched because both are read together.
void TLWLD::Xbox360SystemLinkHostService::UnregisterPeerKey(const TLWL::WLRefHandle& peer) {
  Xbox360SystemLinkPlayerDataHelper data(peer);
  if (!data.IsValid()) return;
  tl_uint64 sessionId = 0;
  tl_uint8 key[16];
  data.GetSessionKeys(&sessionId, key);
  tl_uint8 id[8];
  std::memcpy(id, &sessionId, 8);
  XNetUnregisterKey(id);
}

// The entry carries just the address. The handle stays empty when the player data manager has not
// started.
TLWL::WLRefHandle TLWLD::Xbox360SystemLinkHostService::MakeAddressHandle(tl_uint32 address) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  Xbox360SystemLinkPlayerData data;
  data.SetAddress(address);
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}
