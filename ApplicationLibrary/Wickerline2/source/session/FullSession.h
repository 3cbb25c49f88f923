// The full session: the game's network session when the middleware does not run light
// sessions. A thin, counted wrapper around a matching session that the matching system
// made for it: the game's create, join, search-and-join, leave and kick become requests of
// the middleware's request queue, which starts them on the matching session; once per pass
// of the main thread the full session polls the matching session and turns its member
// changes and codes into middleware events. It owns the topology set through which the
// members are connected, which is its matching session's user-socket controller.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Topology.h"

namespace TLWLD {

// What made a matching session takes it back.
class MatchingSessionSource {
 public:
  virtual ~MatchingSessionSource() {}
  virtual void DestroySession(MatchingSession* session) = 0;
};

// A member and the last member code it reported.
struct WLSessionMemberRecord {
  TLWL::WLRefHandle member;
  tl_int32 code = 0;
};

class FullSession : public Session {
 public:
  // Event kinds of the full session.
  enum : tl_int32 {
    kEventMemberJoined = 14,
    kEventMemberLeft = 15,
    kEventHost = 17,
    kEventHostIsLocal = 18,
    kEventRemoved = 30,
    kEventCode = 32,
    kEventCodeConfirmed = 33,
    kEventHostLeft = 34,
  };

  // The matching session gets the session id as its user index and the topology set as
  // its controller; the set gets a full mesh, made current.
  FullSession(tl_int32 sessionId, MatchingSystem* system, MatchingSessionSource* source, MatchingSessionBase* session,
              SocketManager* sockets = nullptr);
  FullSession(const FullSession&) = delete;
  FullSession& operator=(const FullSession&) = delete;
  ~FullSession() override;

  // ReferenceCounter: one higher while open and in session.
  tl_int32 GetCount() override;

  // The game's requests: false when closed, when the condition fails, without a matching
  // session or when the request queue refuses.
  bool Create(const TLWL::WLVector<TLWL::WLValue>& values);
  bool Join(const TLWL::WLSessionInfo& target);
  bool SearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& search, const TLWL::WLVector<TLWL::WLValue>& values);
  bool Leave(tl_uint8 reason);
  bool Kick(const TLWL::WLRefHandle& member);

  TLWL::WLRefHandle GetHost();
  void GetSessionInfo(TLWL::WLSessionInfo& out, bool withProperties);
  bool FindSocketDescription(tl_int32 socketId, WLSocketDescriptor& out);
  TLIO::TLInputStream* GetInputStream(tl_int32 socketId, const TLWL::WLRefHandle& member, bool withReference);
  TLIO::TLOutputStream* GetOutputStream(tl_int32 socketId, const TLWL::WLRefHandle& member, bool withReference);
  TLIO::TLOutputStream* GetMultiOutputStream(tl_int32 socketId, bool flag);
  bool CloseMultiOutputStream(tl_int32 socketId, TLIO::TLOutputStream* stream);
  void SetSocketSettings(const WLSocketDescriptorList& settings);
  bool IsIdle();
  tl_int32 GetSessionId();
  MatchingSessionBase* GetMatchingSession();
  bool IsClosed();
  bool IsInSession();
  void Close();
  // One pass of the main thread.
  void Update();

  // Session
  bool IsStarted() override { return !IsClosed(); }
  bool IsCreated() override { return !IsClosed(); }
  bool IsInUse() override { return IsInSession(); }
  SessionTarget* GetTarget() override { return &target_; }
  void ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override { (void)channels; }
  TLWL::WLRefHandle GetHostMember() override { return GetHost(); }
  void FillSessionInfo(TLWL::WLSessionInfo& info, tl_int32 flag) override { GetSessionInfo(info, flag != 0); }
  void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& members) override;

  tl_size GetMemberRecordCount();
  tl_int32 GetLastEventCode();

 private:
  // What the request queue starts: the matching session's requests (0 when accepted).
  class Target : public SessionTarget {
   public:
    explicit Target(FullSession* owner) : owner_(owner) {}
    tl_int32 Host(const TLWL::WLVector<TLWL::WLValue>& attributes) override;
    tl_int32 Join(const TLWL::WLSessionInfo& info) override;
    tl_int32 MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>& criteria,
                          const TLWL::WLVector<TLWL::WLValue>& keys) override;
    tl_int32 Leave(tl_uint8 reason) override;
    tl_int32 RemoveMembers(const TLWL::WLVector<TLWL::WLRefHandle>& members) override;
    bool HasPendingOperation() override;

   private:
    FullSession* owner_;
  };

  void ClearLocked();
  void Post(const TLWL::WLEvent& event);
  TLWL::WLEvent MemberEvent(tl_int32 kind, const TLWL::WLRefHandle& member);

  bool open_ = true;
  tl_int32 sessionId_;
  TLWL::WLVector<WLSessionMemberRecord> records_;
  WLSocketDescriptorList settings_;
  WLSocketDescriptorList working_;
  WLTopologySet topologies_;
  MatchingSystem* system_;
  MatchingSessionSource* source_;
  MatchingSessionBase* session_;
  bool inSession_ = false;
  tl_int32 lastEventCode_ = 0;
  Target target_;
  LightMutex lock_;
};

}  // namespace TLWLD
