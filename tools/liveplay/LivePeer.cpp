// gw_live_peer host|join [SECONDS]: a headless middleware peer on the local online
// service (GLOAMWARD_LIVE_BROKER, GLOAMWARD_LIVE_USER and GLOAMWARD_LIVE_ADDRESS from the
// environment), for the program tests of the session calls.
//   host: creates a session with two public slots through the platform call queue, takes
//         a slot itself, then reports its filled public slots whenever they change.
//   join: searches the sessions, reports each host's name, joins the first session found
//         and reports its filled public slots.
// Both then stay until SECONDS (default 60) have passed or a signal ends them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

using TLWLD::XSessionAPIManager;

// Runs the queue until the task ends (at most 15 s); its result, 0xFFFFFFFF when it did not end.
tl_uint32 Wait(XSessionAPIManager& queue, tl_uint32 id) {
  for (int i = 0; i < 1500 && !g_stop; ++i) {
    queue.RunQueue();
    if (XSessionAPIManager::XSessionTaskInfo* task = queue.FindResult(id)) return task->result;
    usleep(10000);
  }
  return 0xFFFFFFFFu;
}

std::string Narrow(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  return out;
}

tl_int32 ValueOf(const TLWL::WLSessionInfo& info, tl_uint32 key) {
  for (const TLWL::WLValue& v : info.GetValues()) {
    if (static_cast<tl_uint32>(v.GetKey()) == key) return v.ToInt32();
  }
  return -1;
}

// The sessions the service knows (procedure 0).
bool Search(TLWL::WLVector<TLWL::WLSessionInfo>& found) {
  TLWL::WLVector<TLWL::WLValue> values;
  values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
  found.clear();
  return XSessionAPIManager::SearchSessions(values, 8, found);
}

// The filled public slots of the session with this information; -1 when it is gone.
tl_int32 FilledPublic(const XSESSION_INFO& info) {
  TLWL::WLVector<TLWL::WLSessionInfo> found;
  if (!Search(found)) return -1;
  for (const TLWL::WLSessionInfo& s : found) {
    XSESSION_INFO other;
    if (s.CopyPlatformData(&other, sizeof other) && std::memcmp(other.sessionID, info.sessionID, 8) == 0) {
      return ValueOf(s, 0x80000004u);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (std::strcmp(argv[1], "host") != 0 && std::strcmp(argv[1], "join") != 0)) {
    std::fprintf(stderr, "usage: gw_live_peer host|join [SECONDS]\n");
    return 2;
  }
  const bool host = std::strcmp(argv[1], "host") == 0;
  const long seconds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 60;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!XLiveLocalUsesBroker()) std::printf("gw_live_peer: no broker configured; the in-process service answers\n");
  TLWLD::InstallLivePlayerData();
  TLWLD::StartPlayerDataManager();
  int status = 0;
  {
    XSessionAPIManager queue;
    XSESSION_INFO info{};
    if (host) {
      const tl_uint32 id = queue.QueueCreate(XSESSION_CREATE_HOST | XSESSION_CREATE_USES_MATCHMAKING, 0, 2, 0, nullptr);
      const tl_uint32 result = Wait(queue, id);
      if (result != 0) {
        std::printf("gw_live_peer: create failed with %u\n", result);
        status = 1;
      } else {
        info = static_cast<XSessionAPIManager::XSessionCreateTaskInfo*>(queue.FindResult(id))->info;
        std::printf("gw_live_peer: session created with 2 public slots\n");
        const tl_uint32 joined = Wait(queue, queue.QueueJoinLocal(0, 0));
        if (joined != 0) std::printf("gw_live_peer: own join failed with %u\n", joined);
      }
    } else {
      TLWL::WLVector<TLWL::WLSessionInfo> found;
      if (!Search(found)) {
        std::printf("gw_live_peer: search failed\n");
        status = 1;
      } else {
        std::printf("gw_live_peer: search found %zu session(s)\n", found.size());
        for (const TLWL::WLSessionInfo& s : found) {
          std::printf("gw_live_peer: session hosted by %s, filled public slots %d\n", Narrow(s.GetName()).c_str(),
                      ValueOf(s, 0x80000004u));
        }
        if (!found.empty() && found[0].CopyPlatformData(&info, sizeof info)) {
          const tl_uint32 view = queue.QueueCreate(XSESSION_CREATE_USES_MATCHMAKING, 0, 0, 0, &info);
          const tl_uint32 viewResult = Wait(queue, view);
          const tl_uint32 joined = viewResult == 0 ? Wait(queue, queue.QueueJoinLocal(0, 0)) : viewResult;
          if (joined == 0) {
            std::printf("gw_live_peer: joined the session of %s\n", Narrow(found[0].GetName()).c_str());
          } else {
            std::printf("gw_live_peer: join failed with %u\n", joined);
            status = 1;
          }
        }
      }
    }
    tl_int32 reported = -2;
    for (long tick = 0; status == 0 && !g_stop && tick < seconds * 10; ++tick) {
      const tl_int32 filled = FilledPublic(info);
      if (filled != reported) {
        std::printf("gw_live_peer: filled public slots %d\n", filled);
        reported = filled;
      }
      queue.RunQueue();
      usleep(100000);
    }
  }
  TLWLD::StopPlayerDataManager();
  return status;
}
