// Fakes of the session layer for the middleware's tests: player data with an id, and its
// description.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace wltest {

// Player data whose equality is its id; counts the live objects.
class FakePlayerData : public TLWLD::PlayerData {
 public:
  static inline std::atomic<int> live{0};
  FakePlayerData() { ++live; }
  ~FakePlayerData() override { --live; }
  bool IsEqual(TLWLD::PlayerData* other) override { return id == static_cast<FakePlayerData*>(other)->id; }
  bool Initialize(const TLWLD::PlayerDataDescription& description) override;
  bool IsUsable() override { return true; }
  bool IsLocalPlayer() override { return id == 1; }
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

struct FakeDescription : TLWLD::PlayerDataDescription {
  FakeDescription(int id, TLRF::TLRuntimeClass* runtimeClass) : id(id), runtimeClass(runtimeClass) {}
  TLRF::TLRuntimeClass* GetPlayerDataClass() const override { return runtimeClass; }
  int id;
  TLRF::TLRuntimeClass* runtimeClass;
};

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

}  // namespace wltest
