// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "Platform/Live/XLiveNet.h"
#include "Platform/Live/XLiveSession.h"

namespace {

bool WriteBytes(TLIO::TLOutputStream* stream, const void* data, tl_int32 size) {
  return stream && stream->Write(data, size) == size;
}

bool ReadBytes(TLIO::TLInputStream* stream, void* data, tl_int32 size) {
  // The length is checked before reading, so a message that is too short is refused without taking
  // bytes from the stream.
  return stream && stream->GetRemaining() >= static_cast<tl_uint32>(size) && stream->Read(data, size) == size;
}

}  // namespace

// Runs one search pass under a key pair of its own: make and register the pair, wait for the
// machine's address, run the base's search, then unregister the pair. The members filled here are
// what WriteSearchRequest sends.
void TLWLD::Xbox360SystemLinkSessionSearchService::Search() {
  if (XNetCreateKey(sessionId_, key_) != 0 || XNetRegisterKey(sessionId_, key_) != 0) {
    XNetCleanup();
    // The worker tries again on its next pass, a bounded number of times.
    if (++keyAttempts_ >= kKeyAttempts) FailSearch();
    return;
  }
  // Only failures in a row count towards the limit: 29 failed passes followed by a good one start
  // again at 0.
  keyAttempts_ = 0;
  XNADDR record;
  bool known = false;
  for (tl_int32 attempt = 0; attempt < kAddressAttempts; ++attempt) {
    std::memset(&record, 0, sizeof record);
    if (XNetGetTitleXnAddr(&record) != XNET_GET_XNADDR_PENDING) {
      known = true;
      break;
    }
    Pause(16666);
  }
  if (!known) {
    // The pair was registered above, so this way out has to release it too.
    XNetUnregisterKey(sessionId_);
    FailSearch();
    return;
  }
  std::memcpy(address_, &record, sizeof address_);
  SystemLinkSessionSearchService::Search();
  XNetUnregisterKey(sessionId_);
}

bool TLWLD::Xbox360SystemLinkSessionSearchService::WriteSearchRequest(TLIO::TLOutputStream* stream,
                                                                      const TLWL::WLVector<TLWL::WLValue>& filter,
                                                                      tl_uint16 version) {
  // The fixed part after the header is 8 + 16 + 36 = 60 bytes, followed by the filter. The host
  // reads the fields in this order, so both sides must change together.
  return WriteMessageHeader(stream, version) && WriteBytes(stream, sessionId_, 8) && WriteBytes(stream, key_, 16) &&
         WriteBytes(stream, address_, 36) && WriteValueList(stream, filter);
}

bool TLWLD::Xbox360SystemLinkSessionSearchService::ReadSearchReply(TLIO::TLInputStream* stream,
                                                                   const TLWL::WLRefHandle& host,
                                                                   TLWL::WLSessionInfo& out) {
  tl_uint16 version = 0;
  tl_uint8 information[kSessionInformationSize] = {};
  // The reply brings only the key id and the key, 24 bytes. The remaining 36 are filled in below
  // from the address the reply came from.
  if (!ReadMessageHeader(stream, &version) || !ReadBytes(stream, information, 24)) return false;
  // The address in network order.
  const tl_uint32 address = host.GetAddress();
  const tl_uint8 bytes[4] = {static_cast<tl_uint8>(address >> 24), static_cast<tl_uint8>(address >> 16),
                             static_cast<tl_uint8>(address >> 8), static_cast<tl_uint8>(address)};
  in_addr in;
  std::memcpy(&in.s_addr, bytes, 4);
  XNADDR record;
  tl_uint8 unused[8];
  // A host whose address cannot be translated is dropped, since its description would lack the
  // platform address that a join needs.
  if (XNetInAddrToXnAddr(in, &record, unused) != 0) return false;
  std::memcpy(information + 24, &record, 36);
  TLWL::WLVector<TLWL::WLValue> values;
  if (!ReadValueList(stream, values)) return false;
  TLString name;
  for (const TLWL::WLValue& value : values) {
    // The last text value under the name key wins; without one the name stays empty.
    if (value.GetKey() == kNameKey && value.GetText()) name = *value.GetText();
  }
  out = TLWL::WLSessionInfo(values, name, TLWL::WLOnlineIdDataRef(), information, sizeof information, version);
  return true;
}

// The handle rests on the IPv4 address alone, with no session keys, and is empty while the
// player-data manager is not started.
TLWL::WLRefHandle TLWLD::Xbox360SystemLinkSessionSearchService::MakeAddressHandle(tl_uint32 address) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  Xbox360SystemLinkPlayerData data;
  data.SetAddress(address);
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}
