#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Platform/Live/XLiveSession.h"

TL_REGISTER_RUNTIME_CLASS(TLWLD::Xbox360LivePlayerData, "Xbox360LivePlayerData");
TL_RUNTIME_BASE_CLASS(TLWLD::Xbox360LivePlayerData, TLWLD::PlayerData);
TL_RUNTIME_CONSTRUCTOR(TLWLD::Xbox360LivePlayerData, "Xbox360LivePlayerData");
TL_REGISTER_RUNTIME_CLASS(TLWLD::SystemLinkPlayerData, "SystemLinkPlayerData");
TL_RUNTIME_BASE_CLASS(TLWLD::SystemLinkPlayerData, TLWLD::PlayerData);
TL_RUNTIME_CONSTRUCTOR(TLWLD::SystemLinkPlayerData, "SystemLinkPlayerData");
TL_REGISTER_RUNTIME_CLASS(TLWLD::Xbox360SystemLinkPlayerData, "Xbox360SystemLinkPlayerData");
TL_RUNTIME_BASE_CLASS(TLWLD::Xbox360SystemLinkPlayerData, TLWLD::SystemLinkPlayerData);
TL_RUNTIME_CONSTRUCTOR(TLWLD::Xbox360SystemLinkPlayerData, "Xbox360SystemLinkPlayerData");

namespace {

std::atomic<TLWLD::SessionIdSource> g_blockSessionIdSource{nullptr};

bool BlockWriteAll(TLIO::TLOutputStream* writer, const void* data, tl_int32 size) {
  return writer && writer->Write(data, size) == size;
}

bool BlockWriteByte(TLIO::TLOutputStream* writer, tl_uint8 value) { return BlockWriteAll(writer, &value, 1); }

bool BlockWriteBE32(TLIO::TLOutputStream* writer, tl_uint32 value) {
  const tl_uint8 bytes[4] = {static_cast<tl_uint8>(value >> 24), static_cast<tl_uint8>(value >> 16),
                             static_cast<tl_uint8>(value >> 8), static_cast<tl_uint8>(value)};
  return BlockWriteAll(writer, bytes, 4);
}

// Reads exactly size bytes when that many are readable; nothing otherwise.
bool BlockReadExactly(TLIO::TLInputStream* reader, void* out, tl_uint32 size) {
  if (!reader || reader->GetRemaining() < size) return false;
  return reader->Read(out, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

bool BlockAllZero(const tl_uint8* bytes, tl_size size) {
  for (tl_size i = 0; i < size; ++i) {
    if (bytes[i]) return false;
  }
  return true;
}

TLString BlockWiden(const char* text) {
  TLString out = TLWL::WLEmptyText();
  for (; *text; ++text) out.push_back(static_cast<tl_wchar>(static_cast<unsigned char>(*text)));
  return out;
}

// The address record's fields: ina 0-3, inaOnline 4-7, port 8-9, card address 10-15,
// online key 16-35.
void BlockAddressRecord(char* out, tl_size room, const tl_uint8* x) {
  tl_uint16 port = 0;
  std::memcpy(&port, x + 8, 2);
  std::snprintf(out, room,
                "XNADDR( ina=%u.%u.%u.%u, inaOnline=%u.%u.%u.%u, wPortOnline=%hu, "
                "abEnet=%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x, abOnline=%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:"
                "%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x )",
                x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], port, x[10], x[11], x[12], x[13], x[14], x[15], x[16],
                x[17], x[18], x[19], x[20], x[21], x[22], x[23], x[24], x[25], x[26], x[27], x[28], x[29], x[30],
                x[31], x[32], x[33], x[34], x[35]);
}

// The debug text of a platform player: id and name, address record, session id; the key
// is never shown.
TLString BlockDebugText(tl_uint64 userId, bool hasId, const TLString& name, const tl_uint8* xnAddr,
                   const tl_uint8* sessionId, bool linkForm) {
  char text[512];
  int at = hasId ? std::snprintf(text, sizeof text, "XUID=0x%llx ", static_cast<unsigned long long>(userId))
                 : std::snprintf(text, sizeof text, "XUID=Unknown ");
  std::string narrow;
  for (tl_wchar c : name) narrow.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  at += std::snprintf(text + at, sizeof text - at, linkForm ? "GamerTag=<%s> " : "GamerTag=<%s>", narrow.c_str());
  if (!linkForm) at += std::snprintf(text + at, sizeof text - at, ", ");
  BlockAddressRecord(text + at, sizeof text - at, xnAddr);
  at = static_cast<int>(std::strlen(text));
  std::snprintf(text + at, sizeof text - at, ", XNKID=%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x", sessionId[0],
                sessionId[1], sessionId[2], sessionId[3], sessionId[4], sessionId[5], sessionId[6], sessionId[7]);
  return BlockWiden(text);
}

// Reads the online id piece of a type-2 or type-3 body: the id (non-zero) and the name.
bool BlockTakeOnlineId(const tl_uint8* body, TLWL::WLOnlineIdDataRef* out) {
  tl_uint64 userId = 0;
  std::memcpy(&userId, body, 8);
  if (userId == 0) return false;
  const char* name = reinterpret_cast<const char*>(body + 44);
  TLWL::WLOnlineIdDataRef ref;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(ref, body, 8, nullptr);
  if (ref.IsNull()) return false;
  // A name from a peer fills an empty name only.
  if (auto* id = dynamic_cast<TLWLD::Xbox360OnlineIDData*>(ref.Get())) id->StoreNameIfEmpty(name, 16);
  *out = ref;
  return true;
}

TLWL::WLOnlineIdDataRef BlockOnlineIdOfAddress(tl_uint32 address) {
  TLWL::WLOnlineIdDataRef ref;
  TLString text = TLWLD::AddressText(address);
  std::string narrow;
  for (tl_wchar c : text) narrow.push_back(static_cast<char>(c));
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(ref, nullptr, 0, narrow.c_str());
  return ref;
}

}  // namespace

TLString TLWLD::AddressText(tl_uint32 address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return BlockWiden(text);
}

void TLWLD::SetSessionIdSource(SessionIdSource source) { g_blockSessionIdSource.store(source); }

// ---- the common part ----

bool TLWLD::PlayerDataCore::IsLocal() {
  TLScopedLock lock(lock_);
  return isLocal_;
}

void TLWLD::PlayerDataCore::MarkLocal() {
  TLScopedLock lock(lock_);
  isLocal_ = true;
}

bool TLWLD::PlayerDataCore::HasOnlineId() {
  TLScopedLock lock(lock_);
  return !onlineId_.IsNull();
}

TLWL::WLOnlineIdDataRef TLWLD::PlayerDataCore::GetOnlineId() {
  TLScopedLock lock(lock_);
  return onlineId_;
}

void TLWLD::PlayerDataCore::SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId) {
  TLScopedLock lock(lock_);
  onlineId_ = onlineId;
}

tl_uint64 TLWLD::PlayerDataCore::GetUserId() {
  TLWL::WLOnlineIdDataRef ref = GetOnlineId();
  auto* id = dynamic_cast<Xbox360OnlineIDData*>(ref.Get());
  return id ? id->GetUserId() : 0;
}

TLWLD::OnlineIDData* TLWLD::PlayerDataCore::GetOnlineIdData() {
  TLScopedLock lock(lock_);
  OnlineIDData* data = onlineId_.Get();
  if (data) data->AddRef();
  return data;
}

bool TLWLD::PlayerDataCore::WriteOnlineId(TLIO::TLOutputStream* writer) {
  TLWL::WLOnlineIdDataRef ref = GetOnlineId();
  if (ref.IsNull()) return false;
  tl_uint8 bytes[32] = {};
  if (!ref.WriteRaw(bytes, sizeof bytes)) return false;
  return BlockWriteAll(writer, bytes, static_cast<tl_int32>(TLWL::WLOnlineIdDataRef::GetIdSize()));
}

void TLWLD::PlayerDataCore::AssignCore(PlayerDataCore& source) {
  bool local;
  TLWL::WLOnlineIdDataRef ref;
  {
    TLScopedLock lock(source.lock_);
    local = source.isLocal_;
    ref = source.onlineId_;
  }
  TLScopedLock lock(lock_);
  isLocal_ = local;
  onlineId_ = ref;
}

void TLWLD::PlayerDataCore::GetNameField(char out[16]) {
  std::memset(out, 0, 16);
  TLWL::WLOnlineIdDataRef ref = GetOnlineId();
  TLString text = ref.GetText();
  tl_size n = 0;
  for (tl_wchar c : text) {
    if (n == 16) break;
    out[n++] = static_cast<char>(c < 0x80 ? c : '?');
  }
}

// ---- the platform's player ----

TLWLD::Xbox360LivePlayerData::Xbox360LivePlayerData(const TLWL::WLOnlineIdDataRef& onlineId,
                                                    const void* sessionInformation)
    : PlayerDataCore(onlineId) {
  if (sessionInformation) {
    const auto* info = static_cast<const tl_uint8*>(sessionInformation);
    std::memcpy(sessionId_, info, 8);
    std::memcpy(xnAddr_, info + 8, 36);
    std::memcpy(keyExchangeKey_, info + 44, 16);
  }
}

bool TLWLD::Xbox360LivePlayerData::Initialize(const PlayerDataDescription& description) {
  const auto* live = dynamic_cast<const LivePlayerDataDescription*>(&description);
  if (!live) return false;
  Xbox360LivePlayerData made(TLWL::WLOnlineIdDataRef(live->GetOnlineIdData()), live->GetSessionInformation());
  Assign(made);
  return true;
}

bool TLWLD::Xbox360LivePlayerData::IsActive() {
  TLScopedLock lock(lock_);
  return stateFlag_;
}

void TLWLD::Xbox360LivePlayerData::Activate() {
  TLScopedLock lock(lock_);
  stateFlag_ = true;
}

void TLWLD::Xbox360LivePlayerData::Deactivate() {
  TLScopedLock lock(lock_);
  stateFlag_ = false;
}

tl_uint32 TLWLD::Xbox360LivePlayerData::GetAddress() {
  TLScopedLock lock(lock_);
  return address_;
}

TLString TLWLD::Xbox360LivePlayerData::GetIdText() {
  TLString name = GetOnlineId().GetText();
  if (!name.empty()) return name;
  tl_uint8 x[36];
  tl_uint32 address;
  {
    TLScopedLock lock(lock_);
    std::memcpy(x, xnAddr_, 36);
    address = address_;
  }
  if (!BlockAllZero(x, 36)) {
    char text[32];
    std::snprintf(text, sizeof text, "%2.2x-%2.2x-%2.2x-%2.2x-%2.2x-%2.2x", x[10], x[11], x[12], x[13], x[14], x[15]);
    return BlockWiden(text);
  }
  return AddressText(address);
}

TLString TLWLD::Xbox360LivePlayerData::GetDebugText() {
  TLWL::WLOnlineIdDataRef ref = GetOnlineId();
  tl_uint8 x[36], session[8];
  {
    TLScopedLock lock(lock_);
    std::memcpy(x, xnAddr_, 36);
    std::memcpy(session, sessionId_, 8);
  }
  return BlockDebugText(GetUserId(), !ref.IsNull(), ref.GetText(), x, session, false);
}

TLWLD::Xbox360LivePlayerData& TLWLD::Xbox360LivePlayerData::Assign(Xbox360LivePlayerData& source) {
  if (&source == this) return *this;
  AssignCore(source);
  tl_uint32 address;
  tl_uint8 x[36], session[8], key[16];
  {
    TLScopedLock lock(source.lock_);
    address = source.address_;
    std::memcpy(x, source.xnAddr_, 36);
    std::memcpy(session, source.sessionId_, 8);
    std::memcpy(key, source.keyExchangeKey_, 16);
  }
  TLScopedLock lock(lock_);
  address_ = address;
  std::memcpy(xnAddr_, x, 36);
  std::memcpy(sessionId_, session, 8);
  std::memcpy(keyExchangeKey_, key, 16);
  return *this;
}

TLWLD::PlayerData* TLWLD::Xbox360LivePlayerData::Clone() {
  auto* copy = new (alignof(Xbox360LivePlayerData), GetMiddlewareHeap()) Xbox360LivePlayerData();
  if (copy) copy->Assign(*this);
  return copy;
}

bool TLWLD::Xbox360LivePlayerData::IsEqual(PlayerData* other) {
  auto* theirs = dynamic_cast<Xbox360LivePlayerData*>(other);
  if (!theirs || dynamic_cast<Xbox360SystemLinkPlayerData*>(other)) return false;
  if (theirs == this) return true;
  tl_uint8 mineX[36], theirX[36], mineS[8], theirS[8];
  tl_uint32 mineA, theirA;
  bool local;
  {
    TLScopedLock lock(lock_);
    std::memcpy(mineX, xnAddr_, 36);
    std::memcpy(mineS, sessionId_, 8);
    mineA = address_;
    local = isLocal_;
  }
  {
    TLScopedLock lock(theirs->lock_);
    std::memcpy(theirX, theirs->xnAddr_, 36);
    std::memcpy(theirS, theirs->sessionId_, 8);
    theirA = theirs->address_;
  }
  const bool mineHas = !BlockAllZero(mineX, 36), theirHas = !BlockAllZero(theirX, 36);
  if (mineHas && theirHas) {
    if (std::memcmp(mineX + 10, theirX + 10, 6) != 0) return false;
    if (mineA != 0 && theirA != 0) return mineA == theirA;
    if (std::memcmp(mineS, theirS, 8) == 0) return true;
    return local;
  }
  if (mineA != 0 && theirA == 0) return false;
  // Two players known only by their addresses are the same only at the same address.
  if (mineA != 0 && theirA != 0 && mineA != theirA) return false;
  TLWL::WLOnlineIdDataRef a = GetOnlineId(), b = theirs->GetOnlineId();
  return a.Get() == b.Get();
}

bool TLWLD::Xbox360LivePlayerData::WriteForSession(TLIO::TLOutputStream* writer, SessionLight* session) {
  if (!BlockWriteByte(writer, kBlockType)) return false;
  if (!WriteOnlineId(writer)) return false;
  tl_uint8 x[36], stored[8];
  {
    TLScopedLock lock(lock_);
    std::memcpy(x, xnAddr_, 36);
    std::memcpy(stored, sessionId_, 8);
  }
  if (!BlockWriteAll(writer, x, 36)) return false;
  char name[16];
  GetNameField(name);
  if (!BlockWriteAll(writer, name, 16)) return false;
  tl_uint8 sessionId[8];
  std::memcpy(sessionId, stored, 8);
  if (session) {
    SessionIdSource source = g_blockSessionIdSource.load();
    if (source && !source(session, sessionId)) std::memcpy(sessionId, stored, 8);
  }
  return BlockWriteAll(writer, sessionId, 8);
}

bool TLWLD::Xbox360LivePlayerData::WriteForLink(TLIO::TLOutputStream* writer, tl_int32 context) {
  if (context != 0) return false;
  return WriteForSession(writer, nullptr);
}

bool TLWLD::Xbox360LivePlayerData::Read(TLIO::TLInputStream* reader) {
  tl_uint8 body[kBlockSize - 1];
  if (!BlockReadExactly(reader, body, sizeof body)) return false;
  TLWL::WLOnlineIdDataRef ref;
  if (!BlockTakeOnlineId(body, &ref)) return false;
  TLScopedLock lock(lock_);
  onlineId_ = ref;
  std::memcpy(xnAddr_, body + 8, 36);
  if (!isLocal_) std::memcpy(sessionId_, body + 60, 8);
  return true;
}

bool TLWLD::Xbox360LivePlayerData::GetSessionInformation(void* buffer, tl_uint32 size) {
  if (!buffer || size != LivePlayerDataDescription::kSessionInformationSize) return false;
  auto* out = static_cast<tl_uint8*>(buffer);
  TLScopedLock lock(lock_);
  std::memcpy(out, sessionId_, 8);
  std::memcpy(out + 8, xnAddr_, 36);
  std::memcpy(out + 44, keyExchangeKey_, 16);
  return true;
}

void TLWLD::Xbox360LivePlayerData::SetAddress(tl_uint32 address) {
  TLScopedLock lock(lock_);
  address_ = address;
}

bool TLWLD::Xbox360LivePlayerData::HasXnAddr() {
  TLScopedLock lock(lock_);
  return !BlockAllZero(xnAddr_, 36);
}

void TLWLD::Xbox360LivePlayerData::SetXnAddr(const void* address) {
  if (!address) return;
  TLScopedLock lock(lock_);
  std::memcpy(xnAddr_, address, 36);
}

void TLWLD::Xbox360LivePlayerData::GetXnAddr(void* out) {
  TLScopedLock lock(lock_);
  std::memcpy(out, xnAddr_, 36);
}

void TLWLD::Xbox360LivePlayerData::GetSessionId(void* out) {
  TLScopedLock lock(lock_);
  std::memcpy(out, sessionId_, 8);
}

void TLWLD::Xbox360LivePlayerData::GetKeyExchangeKey(void* out) {
  TLScopedLock lock(lock_);
  std::memcpy(out, keyExchangeKey_, 16);
}

void TLWLD::Xbox360LivePlayerData::SetSessionId(const void* sessionId) {
  if (!sessionId) return;
  TLScopedLock lock(lock_);
  if (!isLocal_) std::memcpy(sessionId_, sessionId, 8);
}

void TLWLD::Xbox360LivePlayerData::ResolveXnAddr() {
  TLScopedLock lock(lock_);
  if (isLocal_) return;
  in_addr in;
  in.s_addr = htonl(address_);
  XNADDR record;
  if (XNetInAddrToXnAddr(in, &record, sessionId_) == 0) {
    std::memcpy(xnAddr_, &record, 36);
  } else {
    std::memset(xnAddr_, 0, 36);
    std::memset(sessionId_, 0, 8);
  }
}

bool TLWLD::Xbox360LivePlayerData::ResolveAddress() {
  TLScopedLock lock(lock_);
  if (isLocal_) return false;
  XNADDR record;
  std::memcpy(&record, xnAddr_, 36);
  in_addr in;
  if (XNetXnAddrToInAddr(&record, sessionId_, &in) != 0) return false;
  address_ = ntohl(in.s_addr);
  return true;
}

bool TLWLD::Xbox360LivePlayerData::UnregisterAddress() {
  TLScopedLock lock(lock_);
  if (isLocal_ || address_ == 0) return false;
  in_addr in;
  in.s_addr = htonl(address_);
  if (XNetUnregisterInAddr(in) != 0) return false;
  address_ = 0;
  return true;
}

// ---- the local-network player ----

TLWLD::SystemLinkPlayerData::SystemLinkPlayerData(tl_uint32 address) : address_(address) {
  if (address != 0) onlineId_ = BlockOnlineIdOfAddress(address);
}

tl_uint32 TLWLD::SystemLinkPlayerData::GetAddress() {
  TLScopedLock lock(lock_);
  return address_;
}

TLString TLWLD::SystemLinkPlayerData::GetDisplayName() { return AddressText(GetAddress()); }

void TLWLD::SystemLinkPlayerData::SetAddress(tl_uint32 address) {
  TLScopedLock lock(lock_);
  address_ = address;
}

bool TLWLD::SystemLinkPlayerData::IsEqual(PlayerData* other) {
  auto* theirs = dynamic_cast<SystemLinkPlayerData*>(other);
  if (!theirs || (dynamic_cast<Xbox360SystemLinkPlayerData*>(other) != nullptr) !=
                     (dynamic_cast<Xbox360SystemLinkPlayerData*>(this) != nullptr)) {
    return false;
  }
  return GetAddress() == theirs->GetAddress();
}

bool TLWLD::SystemLinkPlayerData::WriteTo(TLIO::TLOutputStream* writer, tl_int32) {
  return BlockWriteByte(writer, kBlockType) && BlockWriteBE32(writer, GetAddress());
}

TLWLD::SystemLinkPlayerData& TLWLD::SystemLinkPlayerData::Assign(SystemLinkPlayerData& source) {
  if (&source == this) return *this;
  AssignCore(source);
  TLScopedLock mine(lock_);
  TLScopedLock theirs(source.lock_);
  address_ = source.address_;
  return *this;
}

TLWLD::PlayerData* TLWLD::SystemLinkPlayerData::Clone() {
  auto* copy = new (alignof(SystemLinkPlayerData), GetMiddlewareHeap()) SystemLinkPlayerData();
  if (copy) copy->Assign(*this);
  return copy;
}

bool TLWLD::SystemLinkPlayerData::Read(TLIO::TLInputStream* reader) {
  tl_uint8 bytes[4];
  if (!BlockReadExactly(reader, bytes, 4)) return false;
  const tl_uint32 address = (tl_uint32(bytes[0]) << 24) | (tl_uint32(bytes[1]) << 16) | (tl_uint32(bytes[2]) << 8) | bytes[3];
  TLWL::WLOnlineIdDataRef ref;
  if (address != 0) ref = BlockOnlineIdOfAddress(address);
  TLScopedLock lock(lock_);
  address_ = address;
  if (address != 0) onlineId_ = ref;
  return true;
}

// ---- the local-network player with a platform identity ----

TLWLD::Xbox360SystemLinkPlayerData::Xbox360SystemLinkPlayerData(tl_uint64 sessionId, const void* key,
                                                                const void* xnAddr) {
  std::memcpy(sessionId_, &sessionId, 8);
  if (key) std::memcpy(keyExchangeKey_, key, 16);
  if (xnAddr) std::memcpy(xnAddr_, xnAddr, 36);
}

bool TLWLD::Xbox360SystemLinkPlayerData::IsEqual(PlayerData* other) {
  auto* theirs = dynamic_cast<Xbox360SystemLinkPlayerData*>(other);
  if (!theirs) return false;
  if (theirs == this) return true;
  tl_uint8 mineX[36], theirX[36];
  tl_uint32 mineA, theirA;
  {
    TLScopedLock lock(lock_);
    std::memcpy(mineX, xnAddr_, 36);
    mineA = address_;
  }
  {
    TLScopedLock lock(theirs->lock_);
    std::memcpy(theirX, theirs->xnAddr_, 36);
    theirA = theirs->address_;
  }
  if (!BlockAllZero(mineX, 36)) {
    if (std::memcmp(mineX + 10, theirX + 10, 6) != 0) return false;
    if (mineA == 0 || theirA == 0) return true;
  }
  return mineA == theirA;
}

bool TLWLD::Xbox360SystemLinkPlayerData::WriteTo(TLIO::TLOutputStream* writer, tl_int32) {
  if (!BlockWriteByte(writer, kBlockType)) return false;
  if (!WriteOnlineId(writer)) return false;
  tl_uint8 x[36];
  GetXnAddr(x);
  if (!BlockWriteAll(writer, x, 36)) return false;
  char name[16];
  GetNameField(name);
  return BlockWriteAll(writer, name, 16);
}

TLWLD::Xbox360SystemLinkPlayerData& TLWLD::Xbox360SystemLinkPlayerData::Assign(Xbox360SystemLinkPlayerData& source) {
  if (&source == this) return *this;
  SystemLinkPlayerData::Assign(source);
  TLScopedLock mine(lock_);
  TLScopedLock theirs(source.lock_);
  std::memcpy(sessionId_, source.sessionId_, 8);
  std::memcpy(keyExchangeKey_, source.keyExchangeKey_, 16);
  std::memcpy(xnAddr_, source.xnAddr_, 36);
  return *this;
}

TLWLD::PlayerData* TLWLD::Xbox360SystemLinkPlayerData::Clone() {
  auto* copy = new (alignof(Xbox360SystemLinkPlayerData), GetMiddlewareHeap()) Xbox360SystemLinkPlayerData();
  if (copy) copy->Assign(*this);
  return copy;
}

bool TLWLD::Xbox360SystemLinkPlayerData::Read(TLIO::TLInputStream* reader) {
  // The body is 60 bytes: all of them must be readable.
  tl_uint8 body[kBlockSize - 1];
  if (!BlockReadExactly(reader, body, sizeof body)) return false;
  TLWL::WLOnlineIdDataRef ref;
  if (!BlockTakeOnlineId(body, &ref)) return false;
  TLScopedLock lock(lock_);
  onlineId_ = ref;
  std::memcpy(xnAddr_, body + 8, 36);
  return true;
}

TLString TLWLD::Xbox360SystemLinkPlayerData::GetDebugText() {
  TLWL::WLOnlineIdDataRef ref = GetOnlineId();
  tl_uint8 x[36], session[8];
  {
    TLScopedLock lock(lock_);
    std::memcpy(x, xnAddr_, 36);
    std::memcpy(session, sessionId_, 8);
  }
  return BlockDebugText(GetUserId(), !ref.IsNull(), ref.GetText(), x, session, true);
}

void TLWLD::Xbox360SystemLinkPlayerData::SetSessionKeys(tl_uint64 sessionId, const void* key) {
  TLScopedLock lock(lock_);
  std::memcpy(sessionId_, &sessionId, 8);
  if (key) std::memcpy(keyExchangeKey_, key, 16);
}

void TLWLD::Xbox360SystemLinkPlayerData::GetSessionKeys(tl_uint64* sessionId, void* key) {
  TLScopedLock lock(lock_);
  if (sessionId) std::memcpy(sessionId, sessionId_, 8);
  if (key) std::memcpy(key, keyExchangeKey_, 16);
}

bool TLWLD::Xbox360SystemLinkPlayerData::HasXnAddr() {
  TLScopedLock lock(lock_);
  return !BlockAllZero(xnAddr_, 36);
}

void TLWLD::Xbox360SystemLinkPlayerData::SetXnAddr(const void* address) {
  if (!address) return;
  TLScopedLock lock(lock_);
  std::memcpy(xnAddr_, address, 36);
}

void TLWLD::Xbox360SystemLinkPlayerData::GetXnAddr(void* out) {
  TLScopedLock lock(lock_);
  std::memcpy(out, xnAddr_, 36);
}

bool TLWLD::Xbox360SystemLinkPlayerData::ResolveAddress() {
  TLScopedLock lock(lock_);
  if (address_ != 0) return true;
  XNADDR record;
  std::memcpy(&record, xnAddr_, 36);
  in_addr in;
  if (XNetXnAddrToInAddr(&record, sessionId_, &in) != 0) return false;
  address_ = ntohl(in.s_addr);
  return true;
}

// ---- the views ----

TLWLD::Xbox360LivePlayerDataHelper::Xbox360LivePlayerDataHelper(const TLWL::WLRefHandle& handle) : handle_(handle) {
  PlayerData* referent = handle_.GetReferent();
  auto* live = dynamic_cast<Xbox360LivePlayerData*>(referent);
  object_ = live;
}

void TLWLD::Xbox360LivePlayerDataHelper::SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId) {
  if (object_) object_->SetOnlineId(onlineId);
}
void TLWLD::Xbox360LivePlayerDataHelper::SetXnAddr(const void* address) {
  if (object_) object_->SetXnAddr(address);
}
void TLWLD::Xbox360LivePlayerDataHelper::SetSessionId(const void* sessionId) {
  if (object_) object_->SetSessionId(sessionId);
}
void TLWLD::Xbox360LivePlayerDataHelper::GetSessionId(void* out) {
  if (object_) {
    object_->GetSessionId(out);
  } else {
    std::memset(out, 0, 8);
  }
}
void TLWLD::Xbox360LivePlayerDataHelper::GetKeyExchangeKey(void* out) {
  if (object_) {
    object_->GetKeyExchangeKey(out);
  } else {
    std::memset(out, 0, 16);
  }
}
bool TLWLD::Xbox360LivePlayerDataHelper::ResolveAddress() { return object_ && object_->ResolveAddress(); }
bool TLWLD::Xbox360LivePlayerDataHelper::UnregisterAddress() { return object_ && object_->UnregisterAddress(); }
bool TLWLD::Xbox360LivePlayerDataHelper::WriteForSession(TLIO::TLOutputStream* writer, SessionLight* session) {
  return object_ && object_->WriteForSession(writer, session);
}
bool TLWLD::Xbox360LivePlayerDataHelper::Read(TLIO::TLInputStream* reader) { return object_ && object_->Read(reader); }
tl_uint64 TLWLD::Xbox360LivePlayerDataHelper::GetUserId() { return object_ ? object_->GetUserId() : 0; }
void TLWLD::Xbox360LivePlayerDataHelper::GetXnAddr(void* out) {
  if (object_) {
    object_->GetXnAddr(out);
  } else {
    std::memset(out, 0, 36);
  }
}

TLWLD::Xbox360SystemLinkPlayerDataHelper::Xbox360SystemLinkPlayerDataHelper(const TLWL::WLRefHandle& handle)
    : handle_(handle) {
  object_ = dynamic_cast<Xbox360SystemLinkPlayerData*>(handle_.GetReferent());
}
void TLWLD::Xbox360SystemLinkPlayerDataHelper::SetOnlineId(const TLWL::WLOnlineIdDataRef& onlineId) {
  if (object_) object_->SetOnlineId(onlineId);
}
void TLWLD::Xbox360SystemLinkPlayerDataHelper::SetSessionKeys(tl_uint64 sessionId, const void* key) {
  if (object_) object_->SetSessionKeys(sessionId, key);
}
void TLWLD::Xbox360SystemLinkPlayerDataHelper::SetXnAddr(const void* address) {
  if (object_) object_->SetXnAddr(address);
}
bool TLWLD::Xbox360SystemLinkPlayerDataHelper::ResolveAddress() { return object_ && object_->ResolveAddress(); }
tl_uint64 TLWLD::Xbox360SystemLinkPlayerDataHelper::GetUserId() { return object_ ? object_->GetUserId() : 0; }
void TLWLD::Xbox360SystemLinkPlayerDataHelper::GetSessionKeys(tl_uint64* sessionId, void* key) {
  if (object_) {
    object_->GetSessionKeys(sessionId, key);
    return;
  }
  if (sessionId) *sessionId = 0;
  if (key) std::memset(key, 0, 16);
}
void TLWLD::Xbox360SystemLinkPlayerDataHelper::GetXnAddr(void* out) {
  if (object_) {
    object_->GetXnAddr(out);
  } else {
    std::memset(out, 0, 36);
  }
}

// ---- reading a block ----

namespace {

// Fills what the registered player lacks from the block's player; never overwrites.
template <class Data>
void BlockFillRegistered(Data* registered, Data& read) {
  if (!registered) return;
  if (!registered->HasOnlineId() && read.HasOnlineId()) registered->SetOnlineId(read.GetOnlineId());
  if (!registered->HasXnAddr() && read.HasXnAddr()) {
    tl_uint8 x[36];
    read.GetXnAddr(x);
    registered->SetXnAddr(x);
  }
}

}  // namespace

TLWL::WLRefHandle TLWLD::ReadPlayerDataBlock(TLIO::TLInputStream* reader) {
  TLWL::WLRefHandle handle;
  tl_uint8 type = 0xFF;
  if (!BlockReadExactly(reader, &type, 1)) return handle;
  if (type == Xbox360LivePlayerData::kBlockType) {
    Xbox360LivePlayerData read;
    if (!read.Read(reader)) return handle;
    GetPlayerDataManager()->FindOrAddPlayerData(handle, read);
    Xbox360LivePlayerDataHelper view(handle);
    BlockFillRegistered(view.Get(), read);
  } else if (type == Xbox360SystemLinkPlayerData::kBlockType) {
    Xbox360SystemLinkPlayerData read;
    if (!read.Read(reader)) return handle;
    GetPlayerDataManager()->FindOrAddPlayerData(handle, read);
    Xbox360SystemLinkPlayerDataHelper view(handle);
    BlockFillRegistered(view.Get(), read);
  }
  return handle;
}

void TLWLD::InstallLivePlayerData() {
  SetLivePlayerDataClass(TLRF::TLGetRuntimeClassOf<Xbox360LivePlayerData>());
  InstallXbox360OnlineIDDataManager();
}
