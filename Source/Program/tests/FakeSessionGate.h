// The game session's gate as the program's tests set it: its state, member count, multiplay,
// host and guest-role answers are fields; a client is a session in state 6. It has no peers
// and carries no packets.
#pragma once

#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {
namespace programtest {

struct FakeSessionGate : GameSessionGate {
  tl_int32 state = 0;
  tl_int32 members = 0;
  bool multiplay = false, host = false, guestRole = false;
  tl_int32 GetState() override { return state; }
  bool IsActive() override { return state != 0; }
  bool IsInMultiplay() override { return multiplay; }
  bool IsMultiplayClient() override { return state == 6; }
  bool IsMultiplayHost() override { return host; }
  tl_int32 GetMemberCount() override { return members; }
  tl_int32 GetHostMember() override { return -1; }
  const void* GetMemberPeer(tl_int32) override { return nullptr; }
  tl_int32 FindMember(const void*) override { return -1; }
  bool IsLocalMember(tl_int32) override { return false; }
  tl_int32 GetRemoteSlot(tl_int32) override { return -1; }
  bool SendToAll(tl_int32, const void*, tl_uint32) override { return false; }
  bool SendToMember(tl_int32, tl_int32, const void*, tl_uint32) override { return false; }
  tl_int32 Take(tl_int32, tl_int32, void*, tl_uint32) override { return -1; }
  bool PartyHoldsGuestRole() override { return guestRole; }
};

}  // namespace programtest
}  // namespace NS_ZARN
