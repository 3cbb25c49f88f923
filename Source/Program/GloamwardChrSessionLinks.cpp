// The program's character links to the session: the characters' synchronisation clock
// and the session slot and peer of a player. The session manager they reach through the
// session gate is the one GloamwardNetLinks.cpp makes, which lets these links go before
// the network shuts down.
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrSync.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

namespace {

// The characters' synchronisation over the session: members, packets and the host come
// through the session gate (the links' base); the clock is the system clock, so that the
// machines of a session stamp their special effects on one time line.
class ProgramChrSessionLinks : public ChrSessionLinks {
 public:
  tl_uint32 GetTicks16() override {
    const tl_uint64 ms = TLDateTime::GetLocalNow().GetTicks() / TLDateTime::TicksPerMillisecond;
    return static_cast<tl_uint32>(ms / 16u);
  }
};
ProgramChrSessionLinks g_chrSessionLinks;

// The world's players and the session's members: a player is the member whose peer its
// peer handle names (the local player's is the local member's), and in a session its
// player number is its session slot number, by which the event files' entity ids 10001 on
// and the players' short handles name it alike on every machine of the session.
class ProgramChrOnlineLinks : public ChrOnlineLinks {
 public:
  tl_int32 GetSessionSlot(const PlayerIns& player) override {
    const tl_int32 state = GetSessionState();
    return state == kSessionHost || state == kSessionClient ? player.playerNo : -1;
  }
  bool IsSamePeer(const PlayerIns& player, const void* peer) override {
    const void* own = nullptr;
    player.GetPeerHandle(own);
    return own && own == peer;
  }
};
ProgramChrOnlineLinks g_chrOnlineLinks;

}  // namespace

namespace programlinks {

void InstallChrSessionLinks() { SetChrSessionLinks(&g_chrSessionLinks); }
bool ChrSessionLinksInstalled() { return &GetChrSessionLinks() == &g_chrSessionLinks; }
void InstallChrOnlineLinks() { SetChrOnlineLinks(&g_chrOnlineLinks); }
bool ChrOnlineLinksInstalled() { return &GetChrOnlineLinks() == &g_chrOnlineLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
