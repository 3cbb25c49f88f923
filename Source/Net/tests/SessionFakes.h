// Stand-ins of the session tests and the fuzz harness: a light session whose members'
// channels are in-memory streams, player data with an id, the middleware and the game
// around the session.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Net/SessionLinks.h"

namespace nettest {

// Player data whose equality is its id; id 1 is the local player.
class NetFakePlayer : public TLWLD::PlayerData {
 public:
  // The cast is unchecked, so the other object must be a non-null NetFakePlayer. Two separately
  // made players with the same id compare equal.
  bool IsEqual(TLWLD::PlayerData* other) override { return id == static_cast<NetFakePlayer*>(other)->id; }
  bool Initialize(const TLWLD::PlayerDataDescription&) override { return true; }
  bool IsUsable() override { return true; }
  bool IsLocalPlayer() override { return id == 1; }
  tl_uint32 GetAddress() override { return static_cast<tl_uint32>(id); }
  TLString GetDisplayName() override { return TLString(u"player"); }
  TLWLD::OnlineIDData* GetOnlineIdData() override { return nullptr; }
  bool WriteTo(TLIO::TLOutputStream*, tl_int32) override { return true; }
  bool WriteForLightSession(TLIO::TLOutputStream*, TLWLD::SessionLight*) override { return true; }
  int id = 0;
};

// Each call allocates a new player from the middleware heap. Two calls with id 3 give handles
// whose players are equal through IsEqual but sit at different addresses, so code that compares
// GetReferent pointers needs the same handle again.
inline TLWL::WLRefHandle NetMember(int id) {
  NetFakePlayer* p = new (alignof(NetFakePlayer), TLWLD::GetMiddlewareHeap()) NetFakePlayer();
  p->id = id;
  return TLWL::WLRefHandle::ConstructFromObject(p);
}

// An output stream that keeps what it takes, with a settable free space.
class NetOut : public TLIO::TLPseudoAsyncOutputStream {
 public:
  void SetLastError(tl_int32) override {}
  // The error is 0 even after a refused write, so a caller sees the refusal only in the return
  // value of Write.
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    // A write is taken whole or not at all: with room at 10, 11 bytes return 0 and leave both
    // bytes and writes unchanged.
    if (count < 0 || static_cast<tl_uint32>(count) > room) return 0;
    const auto* b = static_cast<const tl_uint8*>(buffer);
    bytes.insert(bytes.end(), b, b + count);
    ++writes;
    return count;
  }
  // Room is a fixed limit for each write and does not shrink as bytes pile up; a test lowers it to
  // simulate a full channel.
  tl_uint32 GetWritableSize() override { return room; }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }
  std::vector<tl_uint8> bytes;
  tl_uint32 room = 65536;
  int writes = 0;
};

// An input stream that hands out its chunks, one per read.
class NetIn : public TLIO::TLPseudoAsyncInputStream {
 public:
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  // A read never crosses a chunk boundary, which lets a test choose how data is split. With a
  // 5-byte chunk, a read of 3 returns 3 and the next read of 3 returns the remaining 2, even if
  // another chunk waits behind it.
  tl_int32 Read(void* buffer, tl_int32 count) override {
    if (chunks.empty() || count <= 0) return 0;
    std::vector<tl_uint8>& c = chunks.front();
    const tl_int32 n = static_cast<tl_int32>(c.size()) < count ? static_cast<tl_int32>(c.size()) : count;
    std::copy(c.begin(), c.begin() + n, static_cast<tl_uint8*>(buffer));
    c.erase(c.begin(), c.begin() + n);
    // A used-up chunk is dropped at once, so that IsReadable turns false as soon as the last byte
    // is taken.
    if (c.empty()) chunks.pop_front();
    return n;
  }
  bool IsReadable() override { return !chunks.empty(); }
  // Counts the front chunk only, matching what one Read can deliver, not the total of all queued
  // chunks.
  tl_uint32 GetRemaining() override { return chunks.empty() ? 0 : static_cast<tl_uint32>(chunks.front().size()); }
  tl_int64 Skip(tl_int64) override { return 0; }
  void Close() override {}
  bool IsOpen() override { return true; }
  std::deque<std::vector<tl_uint8>> chunks;
};

// A light session with in-memory channels. Its members are the handles it is given.
class NetFakeSession : public TLWLD::SessionLight {
 public:
  void ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& list) override {
    channels.assign(list.begin(), list.end());
  }
  TLWL::WLRefHandle GetHostMember() override { return host; }
  void FillSessionInfo(TLWL::WLSessionInfo&, tl_int32) override {}
  void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) override { out.assign(members.begin(), members.end()); }
  tl_uint32 GetSessionNumber() override { return 1; }
  bool HasPendingOperation() override { return false; }
  bool Host(const TLWL::WLVector<TLWL::WLValue>& attributes) override {
    // The attributes are recorded before the answer is given, so a test can inspect them even when
    // accept is false.
    hosted.assign(attributes.begin(), attributes.end());
    return accept;
  }
  bool Join(const TLWL::WLSessionInfo&) override { return accept; }
  bool MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>&, const TLWL::WLVector<TLWL::WLValue>&) override {
    return accept;
  }
  bool Leave(tl_uint32) override {
    // Counts refused calls too; acceptLeave starts as false, so leaving fails until a test allows
    // it.
    ++leaves;
    return acceptLeave;
  }
  bool RemoveMember(const TLWL::WLRefHandle& member, tl_uint32) override {
    // Only the id is noted. The members list stays as it is, so GetMembers still reports the
    // removed member until the test changes the list. The handle must refer to a player, as it is
    // dereferenced without the check IdOf makes.
    removed.push_back(static_cast<NetFakePlayer*>(member.GetReferent())->id);
    return true;
  }
  static int IdOf(const TLWL::WLRefHandle& member) {
    // An invalid handle maps to id 0, so all invalid handles share one stream per channel.
    return member.IsValid() ? static_cast<NetFakePlayer*>(member.GetReferent())->id : 0;
  }
  TLIO::TLInputStream* GetMemberInputStream(const TLWL::WLRefHandle& member, tl_int32 channel) override {
    if (member.GetPlayerDataFlag()) return nullptr;
    // The stream is created on first use. Map entries keep their address when others are inserted,
    // so a pointer handed out earlier stays usable while the session lives and the entry is not
    // erased.
    return &in[{IdOf(member), channel}];
  }
  TLIO::TLOutputStream* GetMemberOutputStream(const TLWL::WLRefHandle& member, tl_int32 channel) override {
    // Setting noMemberStream takes away only the per-member output; input streams and the
    // all-members streams still work.
    if (member.GetPlayerDataFlag() || noMemberStream) return nullptr;
    return &out[{IdOf(member), channel}];
  }
  // The channel indexes a two-element array directly, so it must be 0 or 1.
  TLIO::TLOutputStream* GetAllMembersOutputStream(tl_int32 channel) override { return &all[channel]; }

  std::vector<TLWL::WLRefHandle> members;
  TLWL::WLRefHandle host;
  std::vector<TLWL::WLChannelConfig> channels;
  std::vector<TLWL::WLValue> hosted;
  std::vector<int> removed;
  std::map<std::pair<int, int>, NetIn> in;
  std::map<std::pair<int, int>, NetOut> out;
  NetOut all[2];
  bool accept = true;
  bool acceptLeave = false;
  bool noMemberStream = false;
  int leaves = 0;

 protected:
  // Does nothing, so the lifetime of the session stays with whoever created it.
  void DestroySelf() override {}
};

class NetFakeMiddleware : public NS_ZARN::SessionMiddleware {
 public:
  void Initialize() override {}
  void Shutdown() override {}
  bool IsSignedIn() override { return signedIn; }
  bool IsOnline() override { return true; }
  bool StartServices() override { return true; }
  void AddListener(TLWL::WLEventCallback, void*) override {}
  void RemoveListener(TLWL::WLEventCallback, void*) override {}
  void CreateSession(TLWL::WLSessionHandle& holder) override {
    // With no session set, the holder is left untouched, which is how a test plays a failed
    // creation.
    if (session) holder = TLWL::WLSessionHandle::ConstructFromLightSession(session);
  }
  void GetLocalMember(TLWL::WLRefHandle& outMember) override { outMember = local; }
  tl_int32 ReadNetworkStatus() override { return 1; }
  bool RequestServerList(tl_int32, tl_uint32) override { return false; }
  bool RequestLobbies(const TLWL::WLServerInfo&, tl_uint32) override { return false; }
  void UseLobby(const TLWL::WLLobbyEntry&) override { ++lobbyUses; }
  bool signedIn = true;
  NetFakeSession* session = nullptr;
  TLWL::WLRefHandle local;
  int lobbyUses = 0;
};

class NetFakeWorld : public NS_ZARN::SessionWorldLinks {
 public:
  bool HasEventManager() override { return true; }
  void CallEventHook(const char* name) override { hooks.push_back(name); }
  bool HasPendingSummons() override { return pendingSummons; }
  bool HasPlayerCharacter(const TLWL::WLRefHandle&) override { return withCharacters; }
  tl_int32 GetLocalChrType() override { return 0; }
  tl_int32 ExportEventFlags(tl_uint8* buffer, tl_int32 capacity) override {
    // When the buffer is too small, nothing is written and the needed size is returned, so the
    // caller must compare the result with its capacity: 16 flags into 8 bytes return 16. The two
    // world state writers follow the same rule.
    if (flagSize > capacity) return flagSize;
    // Bytes count up from 0, so a shifted or reordered copy shows; the values wrap after 255.
    for (tl_int32 i = 0; i < flagSize; ++i) buffer[i] = static_cast<tl_uint8>(i);
    return flagSize;
  }
  bool ImportEventFlags(const tl_uint8*, tl_int32 size) override {
    imported.push_back(size);
    return true;
  }
  tl_int32 WriteWorldObjState(tl_uint8* buffer, tl_int32 capacity) override {
    if (objSize > capacity) return objSize;
    // Object state is filled with 0xA0 and character state with 0xC0, so the two blocks can be
    // told apart in a sent message.
    for (tl_int32 i = 0; i < objSize; ++i) buffer[i] = 0xA0;
    return objSize;
  }
  tl_int32 WriteWorldChrState(tl_uint8* buffer, tl_int32 capacity) override {
    if (chrSize > capacity) return chrSize;
    for (tl_int32 i = 0; i < chrSize; ++i) buffer[i] = 0xC0;
    return chrSize;
  }
  // The comma expression counts the call and then yields true, whatever the count is.
  bool RefreshLocalChrType() override { return ++refreshes, true; }
  void SetLocalPeerHandle(const TLWL::WLRefHandle& member) override { localPeer = member.GetReferent(); }
  void OnForceJoinTimeOut(tl_int32 kind) override { timeOuts.push_back(kind); }
  bool KeepsForceJoin(tl_int32 kind) override { return kind == keptKind; }
  // A player character is the address of its entry in `players`: {peer, number}.
  bool DescribePlayer(const void* player, const void** peer, tl_int32* number) override {
    for (const auto& p : players) {
      // Entries match by address, not by content. Fill the players vector before taking an address
      // from it, because growth can move the entries. If none matches, both outputs stay
      // unwritten.
      if (&p != player) continue;
      *peer = p.first;
      *number = p.second;
      return true;
    }
    return false;
  }
  void NotifyPlayerRemoval(tl_int32 number, tl_int32 variant) override { removals.push_back({number, variant}); }
  tl_int32 GetInvitationTendency() override { return 7; }
  void SetHostTendency(tl_int32 value) override { tendency = value; }
  // The local player's shown effects {id, fraction}; none without `effectList`.
  tl_int32 CollectLocalEffects(tl_int32* ids, tl_float32* fractions, tl_int32 capacity) override {
    // -1 means there is no effect list, which differs from 0, an existing list with no effects.
    if (!effectList) return -1;
    tl_int32 n = 0;
    // Extra effects are cut off without notice: three effects with a capacity of 2 return 2.
    for (; n < static_cast<tl_int32>(effects.size()) && n < capacity; ++n) {
      ids[n] = effects[static_cast<size_t>(n)].first;
      fractions[n] = effects[static_cast<size_t>(n)].second;
    }
    return n;
  }
  bool effectList = false;
  std::vector<std::pair<tl_int32, tl_float32>> effects;
  bool pendingSummons = false;
  std::vector<std::string> hooks;
  std::vector<tl_int32> imported;
  int refreshes = 0;
  const void* localPeer = nullptr;
  std::vector<tl_int32> timeOuts;
  tl_int32 keptKind = -100;
  std::vector<std::pair<const void*, tl_int32>> players;
  std::vector<std::pair<tl_int32, tl_int32>> removals;
  bool withCharacters = true;
  tl_int32 flagSize = 16;
  tl_int32 objSize = 40;
  tl_int32 chrSize = 24;
  tl_int32 tendency = -1;
};

// Builds an 8-byte header, kind then size, followed by the payload. The size is written as given
// and not taken from the payload, so a test can build frames whose header disagrees with their
// content.
inline std::vector<tl_uint8> NetFrame(tl_int32 kind, tl_int32 size, const std::vector<tl_uint8>& payload) {
  std::vector<tl_uint8> out;
  for (tl_int32 w : {kind, size}) {
    // Writes the low byte first: a size of 258 becomes 02 01 00 00. The unsigned cast makes the
    // shift well defined for negative values, so -1 gives four FF bytes.
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<tl_uint8>(static_cast<tl_uint32>(w) >> s));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace nettest
