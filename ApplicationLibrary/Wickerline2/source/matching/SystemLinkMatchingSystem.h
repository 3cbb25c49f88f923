// The matching system of the local network: it creates, keeps, updates and destroys the
// local-network matching sessions and runs one session search at a time through a search
// service. It has no light sessions and no lobbies. The platform form supplies the
// session and search-service forms.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/MatchingSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/session/FullSession.h"

namespace TLWLD {

class SystemLinkMatchingSystem : public MatchingSystem, public MatchingSessionSource {
 public:
  static constexpr tl_int32 kIdle = 0;
  static constexpr tl_int32 kSearching = 7;
  static constexpr tl_int32 kSearchResultEvent = 16;

  SystemLinkMatchingSystem() {}
  SystemLinkMatchingSystem(const SystemLinkMatchingSystem&) = delete;
  SystemLinkMatchingSystem& operator=(const SystemLinkMatchingSystem&) = delete;
  // Deletes a search still running; the sessions still listed are forgotten, not deleted.
  ~SystemLinkMatchingSystem() override;

  bool Start() override;
  void Shutdown() override;
  void Update() override;
  // 4096 maps to 0x1000, any other kind to 0x1001.
  tl_uint32 TranslateSocketKind(tl_int32 kind) override;
  bool IsBusy() override;
  void CancelOperation() {}
  bool IsIdle();
  tl_int32 GetOperation();
  tl_int32 GetResult();

  // A new session of the platform form, kept in the list (null when none could be made).
  MatchingSessionBase* CreateSession();
  // Not available on the local network: raises the engine panic.
  SessionLight* CreateLightSession() override;
  // No yes/no query is answered on the local network.
  bool QueryMatching(tl_int32) override { return false; }
  tl_int32 GetMatchingState() override { return GetResult(); }
  // Deletes the session when it is in the list; otherwise nothing.
  void DestroySession(MatchingSession* session) override;
  tl_size GetSessionCount();

  // One search: refused while one runs (the running search is left alone).
  bool BeginSearch(const TLWL::WLVector<TLWL::WLValue>& properties, tl_int32 maxResults, tl_uint32 tag);
  // The addresses each new search sends its request to (none: the broadcast address).
  void SetSearchAddresses(const TLWL::WLVector<tl_uint32>& addresses);
  TLWL::WLVector<tl_uint32> GetSearchAddresses();
  // The local player's platform identity and address (the platform form's; true here).
  virtual bool UpdateLocalPlayer(tl_uint32 userIndex) {
    (void)userIndex;
    return true;
  }

  bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria, const TLWL::WLVector<TLWL::WLValue>& values,
                      tl_int32 count, tl_uint32 tag, const TLWL::WLServerEndpoint& server) override;
  bool ServerRequest(tl_uint32, const TLWL::WLServerEndpoint&, tl_int32, tl_int32) override { return false; }
  bool QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>&, tl_uint32) override { return false; }
  bool RequestServerList(tl_int32, tl_uint32) override { return false; }
  bool RequestServerEndpoints(tl_int32, tl_uint32) override { return false; }
  bool SearchLobbies(const TLWL::WLVector<TLWL::WLValue>&, tl_int32, tl_uint32) override { return false; }

 protected:
  // Default: a platform hook of the console form; on this platform the start needs nothing.
  virtual bool StartHook() { return true; }
  virtual void StopHook() {}
  // The platform form's session and search service, on the middleware heap.
  virtual MatchingSessionBase* CreateSystemLinkSession() = 0;
  virtual SystemLinkSessionSearchService* CreateSearchService() = 0;

 private:
  void DeleteSearchLocked();

  LightMutex lock_;
  bool reservedFlag_ = false;
  TLWL::WLVector<MatchingSessionBase*> sessions_;
  tl_int32 operation_ = kIdle;
  tl_int32 result_ = 0;
  tl_uint32 tag_ = 0;
  SystemLinkSessionSearchService* search_ = nullptr;
  TLWL::WLVector<tl_uint32> addresses_;
  bool networkStarted_ = false;
};

}  // namespace TLWLD
