// gw_system_link_peer host|join|join-on-input N [SECONDS]: a headless middleware peer on
// the local network (system link) at 127.0.0.N (1 to 8), for the program test of
// local-network play. Its own address takes the sockets' binds and the platform's title
// address; the local network's loopback addresses 127.0.0.1 to 127.0.0.8 take the
// search's broadcast. The user comes from GLOAMWARD_LIVE_USER.
//   host: creates a session for at most two members that hands the host on when the host
//         is lost.
//   join: searches the local network (at most 3 s), reports each session found and joins
//         the first.
//   join-on-input: searches at once and joins the first session found when a line
//         arrives on its input.
// Each reports the result of its requests, the members that join and leave, the host and
// when this machine becomes host; all stay until SECONDS (default 60) have passed or a
// signal ends them.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Topology.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLiveSession.h"
#include "Platform/Net/Winsock.h"

namespace {

// A signal handler may do little more than set a volatile sig_atomic_t. The main loop reads this
// flag each tick, so a signal ends the run through the ordinary leave and shutdown steps instead
// of cutting them off.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

TLWLD::Xbox360SystemLinkMatchingSystem* g_system = nullptr;
// The socket manager takes a plain function pointer, so this reaches the system through g_system.
// It may run only while g_system is set, which main does before it installs the translator.
tl_uint32 KindOf(tl_int32 kind) { return g_system->TranslateSocketKind(kind); }

std::string AddressText(tl_uint32 address) {
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return text;
}

// Everything outside printable ASCII becomes '?', one for each unit, so a control character in
// another peer's session name cannot break up the line-based report.
std::string Narrow(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  return out;
}

// What the event thread hands over: the search's results and each request's result.
struct Results {
  // Guards the three fields below, which the event thread writes and the main loop reads.
  std::mutex lock;
  // Set even when the search found nothing, so that main can tell "no answer yet" from "no
  // session". The field first has meaning only when found is true.
  bool searched = false;
  bool found = false;
  TLWL::WLSessionInfo first;
};
Results g_results;

bool OnEvent(const TLWL::WLEvent* event, void*) {
  const tl_int32 kind = event->GetKind();
  if (kind == TLWLD::SystemLinkMatchingSystem::kSearchResultEvent) {
    const TLWL::WLVector<TLWL::WLSessionInfo>& sessions = event->GetSessions();
    std::printf("gw_system_link_peer: search found %zu session(s)\n", sessions.size());
    for (const TLWL::WLSessionInfo& s : sessions) {
      std::printf("gw_system_link_peer: session hosted by %s\n", Narrow(s.GetName()).c_str());
    }
    // Taken after the printing, to hold the lock briefly. The fields change together under it, so
    // main cannot see searched without the matching found.
    std::lock_guard<std::mutex> guard(g_results.lock);
    g_results.searched = true;
    g_results.found = !sessions.empty();
    if (g_results.found) g_results.first.Assign(sessions[0]);
    return true;
  }
  // Stays null for an event kind that none of the tests below match, and such an event is passed
  // over without a report.
  const char* name = nullptr;
  if (kind == TLWLD::MatchingSessionBase::GetResultEventKind(TLWLD::MatchingSessionBase::kCreate)) name = "create";
  if (kind == TLWLD::MatchingSessionBase::GetResultEventKind(TLWLD::MatchingSessionBase::kJoin)) name = "join";
  if (kind == TLWLD::MatchingSessionBase::GetResultEventKind(TLWLD::MatchingSessionBase::kLeave)) name = "leave";
  if (kind == TLWLD::SystemLinkSession::kVersionMismatchEvent) name = "version check";
  if (name) {
    std::printf("gw_system_link_peer: %s result 0x%08X\n", name, static_cast<unsigned>(event->GetValue()));
  }
  return true;
}

// The game's side of the session: takes each joining member, left member and host change
// and reports them.
void Follow(TLWLD::MatchingSessionBase* session, bool* hosting) {
  // Each of the three loops peeks again after taking an entry and ends on an invalid handle, so
  // several changes within one tick are all reported.
  for (TLWL::WLRefHandle m = session->PeekJoiningMember(); m.IsValid(); m = session->PeekJoiningMember()) {
    std::printf("gw_system_link_peer: member joined %s\n", AddressText(m.GetAddress()).c_str());
    session->AcceptJoiningMember();
  }
  for (TLWL::WLRefHandle m = session->PeekLeftMember(); m.IsValid(); m = session->PeekLeftMember()) {
    std::printf("gw_system_link_peer: member left %s\n", AddressText(m.GetAddress()).c_str());
    session->PopLeftMember();
  }
  for (TLWL::WLRefHandle m = session->PeekHostChange(); m.IsValid(); m = session->PeekHostChange()) {
    std::printf("gw_system_link_peer: host is %s\n", AddressText(m.GetAddress()).c_str());
    session->AcceptHostChange();
  }
  // The caller keeps the last state seen, so a line appears only when it changes. It starts as
  // false, so a peer that creates a session reports itself as host once.
  const bool now = session->IsHosting();
  if (now != *hosting) {
    std::printf(now ? "gw_system_link_peer: this machine is host\n" : "gw_system_link_peer: no longer host\n");
    *hosting = now;
  }
}

// The user's identity where the middleware reads it: the platform's signed-in user.
class UserRegistry : public TLUP::TLRegistry {
 public:
  // Must succeed before the registry is handed to the middleware. A zero XUID counts as no user,
  // just like a failed call.
  bool Load() {
    XUSER_SIGNIN_INFO info{};
    if (XUserGetSigninInfo(0, 0, &info) != 0 || info.xuid == 0) return false;
    xuid_ = info.xuid;
    // Copies at most 15 characters into the 16 zeroed units, so the name keeps its terminator.
    for (int i = 0; i < 15 && info.szUserName[i]; ++i) name_[i] = static_cast<char16_t>(info.szUserName[i]);
    return true;
  }
  // The size is the buffer's room in bytes on entry and the bytes written on return. An unknown
  // key, a wrong type or too little room answers false and leaves both untouched.
  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override {
    if (std::strcmp(key, "User.Xbox360.XUID") == 0 && type == TLUP::kRegistryEight && buffer && *size >= 8) {
      std::memcpy(buffer, &xuid_, 8);
      *size = 8;
      return true;
    }
    if (std::strcmp(key, "User.OnlineName") == 0 && type == TLUP::kRegistryText && buffer && *size >= 2) {
      // Copies the whole 32-byte array or as much as fits: room for 64 bytes gives 32, room for 20
      // gives 20. The reported size therefore includes the zero padding after the name.
      const tl_uint32 count = *size < sizeof name_ ? *size : static_cast<tl_uint32>(sizeof name_);
      std::memcpy(buffer, name_, count);
      *size = count;
      return true;
    }
    return false;
  }
  bool Set(const char*, tl_uint32, const void*, tl_uint32) override { return false; }
  bool Exists(const char* key) override {
    return std::strcmp(key, "User.Xbox360.XUID") == 0 || std::strcmp(key, "User.OnlineName") == 0;
  }
  bool Load(TLIO::TLReader&) override { return false; }
  bool Save(TLIO::TLWriter&) override { return false; }

 private:
  tl_uint64 xuid_ = 0;
  char16_t name_[16] = {};
};

// The zero timeout keeps the main loop from stalling. At the end of input read returns 0, so a
// closed input does not count as a line.
bool InputLine() {
  pollfd in{0, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return false;
  char buffer[64];
  return read(0, buffer, sizeof buffer) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool host = argc >= 3 && std::strcmp(argv[1], "host") == 0;
  const bool join = argc >= 3 && std::strcmp(argv[1], "join") == 0;
  const bool onInput = argc >= 3 && std::strcmp(argv[1], "join-on-input") == 0;
  const long n = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  // With too few arguments all three modes are false and n is 0. Text that does not start with a
  // number also gives 0, so it ends in the usage message.
  if ((!host && !join && !onInput) || argc > 4 || n < 1 || n > 8) {
    std::fprintf(stderr, "usage: gw_system_link_peer host|join|join-on-input N(1-8) [SECONDS]\n");
    return 2;
  }
  const long seconds = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 60;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Line buffering makes each report visible at once even when the output is a pipe, so a program
  // reading it need not wait for a full buffer.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const tl_uint32 own = 0x7F000000u | static_cast<tl_uint32>(n);
  Winsock::SetOwnAddress(own);
  const XNADDR title = XLiveLocalTitleAddressAt(static_cast<std::uint8_t>(n));
  XLiveLocalSetTitleAddress(&title, XNET_GET_XNADDR_STATIC | XNET_GET_XNADDR_ETHERNET);
  XLiveLocalSetLocalNetwork(TRUE);

  UserRegistry registry;
  // No thread runs yet and nothing is installed, so this early return needs none of the teardown
  // at the end.
  if (!registry.Load()) {
    std::printf("gw_system_link_peer: no signed-in user\n");
    return 1;
  }
  // The middleware keeps using this object from main's stack, so the pointer is reset to null
  // before main returns.
  TLWLD::SetCurrentUserRegistry(&registry);
  TLWLD::InstallLivePlayerData();
  TLWLD::StartPlayerDataManager();
  TLWL::WLStartEventThread();
  // Registered before the first request is made, so no request's result can arrive without a
  // listener.
  TLWL::WLGetEventManager()->AddListener(&OnEvent, nullptr);
  int status = 0;
  {
    TLWLD::Xbox360SystemLinkMatchingSystem system;
    g_system = &system;
    TLWL::WLVector<tl_uint32> addresses;
    for (tl_uint32 last = 1; last <= 8; ++last) addresses.push_back(0x7F000000u | last);
    system.SetSearchAddresses(addresses);
    TLWLD::SocketManager* sockets = TLWLD::SocketManager::GetInstance();
    // The session is given a pointer to this set, so the set must outlive it. DestroySession runs
    // before this block ends.
    TLWLD::WLTopologySet topologies;
    topologies.AddTopology(TLWLD::WLTopologySet::kFullMesh);
    topologies.SelectTopology(0);
    TLWLD::MatchingSessionBase* session = nullptr;
    bool acquired = false;
    // On either failure session stays null and status becomes 1, which skips the requests and the
    // loop but still runs the shutdown below.
    if (!system.Start()) {
      std::printf("gw_system_link_peer: the network did not start\n");
      status = 1;
    } else if (!system.UpdateLocalPlayer(0)) {
      std::printf("gw_system_link_peer: the user's identity is unknown\n");
      status = 1;
    } else {
      sockets->Acquire();
      // Remembers that Acquire was reached, so that Release is called only to match it.
      acquired = true;
      sockets->SetKindTranslator(&KindOf);
      session = system.CreateSession();
      TLWL::WLRefHandle local;
      TLWLD::GetPlayerDataManager()->GetLocalPlayerData(local);
      std::printf("gw_system_link_peer: this machine is %s\n", AddressText(local.GetAddress()).c_str());
      session->SetUserSocketController(&topologies);
    }
    if (session && host) {
      TLWL::WLVector<TLWL::WLValue> values;
      values.push_back(TLWL::WLValue(TLWLD::SystemLinkSession::kMaxMembersKey, 2, 0));
      values.push_back(TLWL::WLValue(TLWLD::SystemLinkSession::kHostMigrationKey, 1, 0));
      if (session->RequestCreate(values) != TLWLD::kRequestAccepted) status = 1;
    } else if (session) {
      // Both join modes search at once. The answer arrives through OnEvent, and join-on-input only
      // delays its use.
      if (!system.BeginSearch(TLWL::WLVector<TLWL::WLValue>(), 8, 0)) status = 1;
    }
    bool hosting = false;
    bool joinAsked = false;
    bool input = false;
    // A tick sleeps 10 ms, so 100 make about a second and the default of 60 seconds gives 6000
    // ticks. The work in each tick comes on top.
    for (long tick = 0; status == 0 && !g_stop && tick < seconds * 100; ++tick) {
      sockets->Update();
      system.Update();
      Follow(session, &hosting);
      // The flag latches, so a line that arrives before the search's answer is remembered and the
      // input is not read again.
      if (onInput && !input) input = InputLine();
      if (!host && !joinAsked && (!onInput || input)) {
        // Held through RequestJoin, because the request reads g_results.first, which the event
        // thread could otherwise overwrite.
        std::lock_guard<std::mutex> guard(g_results.lock);
        if (g_results.searched) {
          // Set whatever the outcome, so a join is tried at most once.
          joinAsked = true;
          if (!g_results.found) {
            std::printf("gw_system_link_peer: no session to join\n");
          } else if (session->RequestJoin(g_results.first) != TLWLD::kRequestAccepted) {
            status = 1;
          }
        }
      }
      usleep(10000);
    }
    if (session) {
      // A leave tells the others before this peer goes.
      if (session->IsIdle() && !session->IsInactive() && session->RequestLeave(0) == TLWLD::kRequestAccepted) {
        // The leave needs further updates to finish, so they go on here until the session is idle
        // again, for at most 300 ticks of 10 ms, about three seconds.
        for (int i = 0; i < 300 && !session->IsIdle(); ++i) {
          sockets->Update();
          system.Update();
          usleep(10000);
        }
      }
      system.DestroySession(session);
    }
    system.Shutdown();
    if (acquired) sockets->Release();
    // Cleared before system is destroyed at the end of the block, so the pointer never outlives
    // its object.
    g_system = nullptr;
  }
  TLWL::WLGetEventManager()->RemoveListener(&OnEvent, nullptr);
  TLWL::WLStopEventThread();
  TLWLD::StopPlayerDataManager();
  TLWLD::SetCurrentUserRegistry(nullptr);
  return status;
}
