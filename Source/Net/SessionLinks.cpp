/*
 * Wraps the middleware's free functions and managers behind an object that other code fetches
 * through GetSessionMiddleware, and does the same for the world links. Nearly every call is gated
 * on the middleware's main thread running, so with the middleware down the queries answer false or
 * empty and the requests do nothing. Installed replacements are held as plain pointers and are not
 * owned here.
 */
#include "Source/Net/SessionLinks.h"

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "Platform/Live/XLiveSession.h"

namespace NS_ZARN {

namespace {
SessionMiddleware g_baseMiddleware;
SessionWorldLinks g_baseWorld;
SessionMiddleware* g_middleware = nullptr;
SessionWorldLinks* g_world = nullptr;

// The middleware answers only while its main thread runs.
bool Running() { return TLWLD::IsMainThreadStarted(); }
}  // namespace

void SessionMiddleware::Initialize() {
  // Does nothing when already running or when no broker is configured, so a second call starts no
  // second set of threads.
  if (Running() || !XLiveLocalUsesBroker()) return;
  TLWL::WLStartEventThread();
  TLWL::WLStartSurveillance();
  if (!TLWL::WLStartMainThread(true, false)) {
    // The main thread failed to start: the two helpers are stopped in reverse order, leaving
    // nothing half started.
    TLWL::WLStopSurveillance();
    TLWL::WLStopEventThread();
  }
}

void SessionMiddleware::Shutdown() {
  if (!Running()) return;
  TLWL::WLStopMainThread();
  TLWL::WLStopSurveillance();
  TLWL::WLStopEventThread();
}

bool SessionMiddleware::IsSignedIn() { return Running() && TLWL::WLIsSignedIn(); }
bool SessionMiddleware::IsOnline() { return Running() && TLWL::WLGetSecondSignInFlag(); }
bool SessionMiddleware::IsLinkUp() { return Running() && TLWL::WLIsLinkUp(); }
bool SessionMiddleware::StartServices() { return Running(); }

void SessionMiddleware::AddListener(TLWL::WLEventCallback callback, void* context) {
  // Gated on the event thread, not the main thread, because the event manager is what gets used
  // here.
  if (TLWLD::IsEventThreadStarted()) TLWL::WLGetEventManager()->AddListener(callback, context);
}

void SessionMiddleware::RemoveListener(TLWL::WLEventCallback callback, void* context) {
  if (TLWLD::IsEventThreadStarted()) TLWL::WLGetEventManager()->RemoveListener(callback, context);
}

void SessionMiddleware::CreateSession(TLWL::WLSessionHandle& holder) {
  if (Running()) holder = TLWL::WLGetSessionManager()->CreateSession();
}

void SessionMiddleware::GetLocalMember(TLWL::WLRefHandle& out) {
  if (Running()) {
    TLWL::WLGetLocalPlayer(out);
  } else {
    // The caller's handle is emptied, so it cannot keep an earlier member.
    out.Reset();
  }
}

// Any answer but 0 holds the list requests back.
tl_int32 SessionMiddleware::ReadNetworkStatus() { return Running() ? 0 : 5; }

bool SessionMiddleware::RequestServerList(tl_int32 count, tl_uint32 context) {
  return Running() && TLWL::WLGetSessionManager()->RequestServerList(count, context);
}

bool SessionMiddleware::RequestLobbies(const TLWL::WLServerInfo& server, tl_uint32 context) {
  return Running() && TLWL::WLGetSessionManager()->RequestServerEndpoints(server.number, context);
}

void SessionMiddleware::UseLobby(const TLWL::WLLobbyEntry& lobby) { (void)lobby; }

void SetSessionMiddleware(SessionMiddleware* middleware) { g_middleware = middleware; }
SessionMiddleware& GetSessionMiddleware() { return g_middleware ? *g_middleware : g_baseMiddleware; }
void SetSessionWorldLinks(SessionWorldLinks* links) { g_world = links; }
SessionWorldLinks& GetSessionWorldLinks() { return g_world ? *g_world : g_baseWorld; }

}  // namespace NS_ZARN
