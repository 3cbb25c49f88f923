/*
 * Runs one local-network search at a time and keeps a list of the sessions it has made.
 * BeginSearch creates a search service and marks the operation as searching; Update polls that
 * service, posts one event with the results or a failure, and goes back to idle, so a search is
 * reported only while Update keeps being called. CreateSession lists a session, Update drives it,
 * and DestroySession unlists and deletes it. One lock guards the search, the operation state and
 * the list. Start brings the network up before the platform hook, and Shutdown undoes the two in
 * reverse.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkMatchingSystem.h"

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

TLWLD::SystemLinkMatchingSystem::~SystemLinkMatchingSystem() {
  TLScopedLock lock(lock_);
  DeleteSearchLocked();
  sessions_.clear();
  if (networkStarted_) TLNW::FinalizeNetwork(false);
}

// The caller must hold lock_. Setting search_ back to null also reopens the way for BeginSearch,
// which refuses to start while it is set.
void TLWLD::SystemLinkMatchingSystem::DeleteSearchLocked() {
  if (!search_) return;
  search_->Stop();
  TLDelete(search_);
  search_ = nullptr;
}

bool TLWLD::SystemLinkMatchingSystem::Start() {
  TLScopedLock lock(lock_);
  // A repeated Start does not initialise the network twice. If the hook then fails, the network is
  // taken down again, so a false result leaves networkStarted_ clear.
  if (!networkStarted_) {
    if (!TLNW::InitializeNetwork(nullptr)) return false;
    networkStarted_ = true;
  }
  if (StartHook()) return true;
  TLNW::FinalizeNetwork(false);
  networkStarted_ = false;
  return false;
}

void TLWLD::SystemLinkMatchingSystem::Shutdown() {
  TLScopedLock lock(lock_);
  StopHook();
  if (networkStarted_) {
    TLNW::FinalizeNetwork(false);
    networkStarted_ = false;
  }
}

tl_uint32 TLWLD::SystemLinkMatchingSystem::TranslateSocketKind(tl_int32 kind) {
  return kind == WLSocketDescriptor::kKindStream ? 0x1000u : 0x1001u;
}

bool TLWLD::SystemLinkMatchingSystem::IsBusy() {
  TLScopedLock lock(lock_);
  return reservedFlag_;
}

bool TLWLD::SystemLinkMatchingSystem::IsIdle() {
  TLScopedLock lock(lock_);
  return operation_ == kIdle;
}

tl_int32 TLWLD::SystemLinkMatchingSystem::GetOperation() {
  TLScopedLock lock(lock_);
  return operation_;
}

tl_int32 TLWLD::SystemLinkMatchingSystem::GetResult() {
  TLScopedLock lock(lock_);
  return result_;
}

TLWLD::MatchingSessionBase* TLWLD::SystemLinkMatchingSystem::CreateSession() {
  TLScopedLock lock(lock_);
  MatchingSessionBase* session = CreateSystemLinkSession();
  if (!session) return nullptr;
  // A session that can't be listed would never be updated or found by DestroySession, so it is
  // deleted and the caller gets null.
  if (!TLWL::WLVectorAppend(sessions_, session)) {
    TLDelete(session);
    return nullptr;
  }
  return session;
}

TLWLD::SessionLight* TLWLD::SystemLinkMatchingSystem::CreateLightSession() {
  TLPanic("ApplicationLibrary/Wickerline2/source/matching/SystemLinkMatchingSystem", 404, "未実装");
  return nullptr;
}

void TLWLD::SystemLinkMatchingSystem::DestroySession(MatchingSession* session) {
  TLScopedLock lock(lock_);
  for (tl_size i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i] != session) continue;
    MatchingSessionBase* found = sessions_[i];
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
    TLDelete(found);
    return;
  }
}

tl_size TLWLD::SystemLinkMatchingSystem::GetSessionCount() {
  TLScopedLock lock(lock_);
  return sessions_.size();
}

void TLWLD::SystemLinkMatchingSystem::SetSearchAddresses(const TLWL::WLVector<tl_uint32>& addresses) {
  TLScopedLock lock(lock_);
  addresses_ = addresses;
}

TLWL::WLVector<tl_uint32> TLWLD::SystemLinkMatchingSystem::GetSearchAddresses() {
  TLScopedLock lock(lock_);
  return addresses_;
}

bool TLWLD::SystemLinkMatchingSystem::BeginSearch(const TLWL::WLVector<TLWL::WLValue>& properties,
                                                  tl_int32 maxResults, tl_uint32 tag) {
  TLScopedLock lock(lock_);
  // One search at a time: a second start would end the running search and leave the
  // system searching for ever.
  if (search_ || operation_ == kSearching) return false;
  search_ = CreateSearchService();
  if (!search_) return false;
  search_->SetRequestAddresses(addresses_);
  // tag_ and operation_ change only after the search has started, so a refused start leaves the
  // system idle with no service behind.
  if (!search_->StartSearch(properties, maxResults)) {
    DeleteSearchLocked();
    return false;
  }
  tag_ = tag;
  operation_ = kSearching;
  return true;
}

bool TLWLD::SystemLinkMatchingSystem::SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria,
                                                     const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                                                     tl_uint32 tag, const TLWL::WLServerEndpoint& server) {
  (void)values;
  (void)server;
  // A count of 0 or less becomes 25 results; a count of 8 stays 8.
  return BeginSearch(criteria, count > 0 ? count : 25, tag);
}

void TLWLD::SystemLinkMatchingSystem::Update() {
  // Under the lock throughout, so no session is destroyed while it is updated.
  TLScopedLock lock(lock_);
  {
    if (search_ && operation_ == kSearching && search_->IsSearchFinished()) {
      search_->Stop();
      if (search_->GetSearchStatus() != SystemLinkSessionSearchService::kStatusOk) {
        // A failed search still posts its event, with false in place of a result list, so whoever
        // waits on this tag gets an answer.
        GetEventManager()->Post(TLWL::WLEvent(kSearchResultEvent, false, tag_));
      } else {
        TLWL::WLVector<TLWL::WLSessionInfo> results;
        search_->GetResults(results);
        GetEventManager()->Post(TLWL::WLEvent(kSearchResultEvent, results, tag_));
      }
      DeleteSearchLocked();
      operation_ = kIdle;
    }
  }
  for (MatchingSessionBase* session : sessions_) session->Update();
}
