// Fakes of the session layer for the middleware's tests: player data with an id, and its
// description.
#pragma once

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace wltest {

// Player data whose equality is its id; counts the live objects.
class FakePlayerData : public TLWLD::PlayerData {
 public:
  // Atomic, so the count stays right when objects are made and destroyed on different threads.
  static inline std::atomic<int> live{0};
  FakePlayerData() { ++live; }
  ~FakePlayerData() override { --live; }
  // The cast is unchecked: both sides must be FakePlayerData.
  bool IsEqual(TLWLD::PlayerData* other) override { return id == static_cast<FakePlayerData*>(other)->id; }
  bool Initialize(const TLWLD::PlayerDataDescription& description) override;
  bool IsUsable() override { return true; }
  // The id decides the role: 1 is the local player, any other a remote one.
  bool IsLocalPlayer() override { return id == 1; }
  // Different small ids give different addresses: id 5 yields 0x0A000005.
  tl_uint32 GetAddress() override { return 0x0A000000u + static_cast<tl_uint32>(id); }
  TLString GetDisplayName() override { return TLString(u"player"); }
  TLWLD::OnlineIDData* GetOnlineIdData() override { return nullptr; }
  bool WriteTo(TLIO::TLOutputStream*, tl_int32) override { return true; }
  bool WriteForLightSession(TLIO::TLOutputStream*, TLWLD::SessionLight*) override { return true; }
  int id = 0;
};

// A class that is not player data.
class NotPlayerData {
 public:
  virtual ~NotPlayerData() {}
  int unused = 0;
};

// Carries the id for the new object and names the class to build, so a test can also pass a class
// that is not player data.
struct FakeDescription : TLWLD::PlayerDataDescription {
  FakeDescription(int id, TLRF::TLRuntimeClass* runtimeClass) : id(id), runtimeClass(runtimeClass) {}
  TLRF::TLRuntimeClass* GetPlayerDataClass() const override { return runtimeClass; }
  int id;
  TLRF::TLRuntimeClass* runtimeClass;
};

// Defined down here because the cast needs the complete FakeDescription, and inline because
// several test files may include this header. The description must really be a FakeDescription.
inline bool FakePlayerData::Initialize(const TLWLD::PlayerDataDescription& description) {
  id = static_cast<const FakeDescription&>(description).id;
  return true;
}

// A new fake on the middleware heap, as the player-data manager makes them.
inline FakePlayerData* NewFakePlayerData(int id) {
  FakePlayerData* data = new (alignof(FakePlayerData), TLWLD::GetMiddlewareHeap()) FakePlayerData();
  data->id = id;
  return data;
}

// Live player data as the session layer makes it: equal when the online ids' bytes and the
// session ids are equal.
class FakeLivePlayerData : public TLWLD::PlayerData {
 public:
  ~FakeLivePlayerData() override {
    // Gives back the reference Initialize took.
    if (onlineId) onlineId->Release();
  }
  bool IsEqual(TLWLD::PlayerData* other) override {
    auto* live = static_cast<FakeLivePlayerData*>(other);
    // Only the first 8 of the 60 session bytes count. Two objects without an online id both have
    // raw id 0, so they are equal if those bytes match.
    return RawId() == live->RawId() && std::memcmp(session, live->session, 8) == 0;
  }
  bool Initialize(const TLWLD::PlayerDataDescription& description) override {
    const auto& live = static_cast<const TLWLD::LivePlayerDataDescription&>(description);
    onlineId = live.GetOnlineIdData();
    // The description keeps its own reference; this one belongs to the object and lasts until the
    // destructor.
    if (onlineId) onlineId->AddRef();
    // Copies 60 bytes, so the description must supply at least that many.
    std::memcpy(session, live.GetSessionInformation(), sizeof session);
    return true;
  }
  bool IsUsable() override { return true; }
  bool IsLocalPlayer() override { return false; }
  tl_uint32 GetAddress() override { return 0; }
  TLString GetDisplayName() override { return TLString(u"live"); }
  TLWLD::OnlineIDData* GetOnlineIdData() override {
    // The caller receives a counted reference and has to release it; without an online id the
    // answer is null.
    if (onlineId) onlineId->AddRef();
    return onlineId;
  }
  bool WriteTo(TLIO::TLOutputStream*, tl_int32) override { return true; }
  bool WriteForLightSession(TLIO::TLOutputStream*, TLWLD::SessionLight*) override { return true; }
  tl_uint64 GetPlatformUserId() override { return platformUserId; }
  bool GetSessionInformation(void* buffer, tl_uint32 size) override {
    // The size must match exactly: 60 passes, while a larger buffer is refused as well as a
    // smaller one.
    if (!buffer || size != sizeof session) return false;
    std::memcpy(buffer, session, sizeof session);
    return true;
  }
  tl_uint64 RawId() {
    // Starting from zero gives a defined result when there is no online id.
    tl_uint64 id = 0;
    if (onlineId) onlineId->WriteRaw(&id, sizeof id);
    return id;
  }
  TLWLD::OnlineIDData* onlineId = nullptr;
  tl_uint8 session[60] = {};
  tl_uint64 platformUserId = 0;
};

// What both fake sessions answer through a holder.
template <class Base>
class FakeSessionQueries : public Base {
 public:
  // Keeps only the number of channels, not their settings.
  void ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& list) override { channels = list.size(); }
  TLWL::WLRefHandle GetHostMember() override { return host; }
  // Hands out description as the test set it; until then it is an empty one without platform data.
  void FillSessionInfo(TLWL::WLSessionInfo& info, tl_int32) override { info = description; }
  // Replaces the list with two entries, both the same host handle.
  void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& members) override { members.assign(2, host); }
  tl_size channels = 0;
  TLWL::WLRefHandle host;
  TLWL::WLSessionInfo description;
};

// A full session that is its own request target; its operations answer result.
class FakeSession : public FakeSessionQueries<TLWLD::Session>, public TLWLD::SessionTarget {
 public:
  bool IsStarted() override { return true; }
  bool IsCreated() override { return created; }
  bool IsInUse() override { return inUse; }
  // Requests find their target through the session; returning this lets one object play both
  // parts.
  TLWLD::SessionTarget* GetTarget() override { return this; }
  tl_int32 Host(const TLWL::WLVector<TLWL::WLValue>&) override { return Start(); }
  tl_int32 Join(const TLWL::WLSessionInfo&) override { return Start(); }
  tl_int32 MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>&, const TLWL::WLVector<TLWL::WLValue>&) override {
    return Start();
  }
  tl_int32 Leave(tl_uint8) override { return Start(); }
  tl_int32 RemoveMembers(const TLWL::WLVector<TLWL::WLRefHandle>&) override { return Start(); }
  bool HasPendingOperation() override { return pending; }
  // Every operation of the target ends here, so operations counts them together and one value in
  // result decides what they all answer.
  tl_int32 Start() {
    ++operations;
    return result;
  }
  int operations = 0;
  tl_int32 result = 0;
  bool pending = false;
  // A new fake is created but not in use, the state in which Host is accepted. Tests flip these
  // flags to reach the refusals.
  bool created = true;
  bool inUse = false;
};

// A light session recording the reasons of its leave and removal tasks.
class FakeLightSession : public FakeSessionQueries<TLWLD::SessionLight> {
 public:
  static inline std::atomic<int> live{0};
  FakeLightSession() { ++live; }
  ~FakeLightSession() override { --live; }
  tl_uint32 GetSessionNumber() override { return 3; }
  bool HasPendingOperation() override { return false; }
  bool Host(const TLWL::WLVector<TLWL::WLValue>&) override { return true; }
  bool Join(const TLWL::WLSessionInfo&) override { return true; }
  bool MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>&, const TLWL::WLVector<TLWL::WLValue>&) override {
    return true;
  }
  bool Leave(tl_uint32 why) override {
    // Leave and RemoveMember share this field, so a test must read it before the next call
    // overwrites it.
    reason = why;
    return true;
  }
  bool RemoveMember(const TLWL::WLRefHandle&, tl_uint32 why) override {
    reason = why;
    return true;
  }
  tl_uint32 reason = 0;
};

}  // namespace wltest
