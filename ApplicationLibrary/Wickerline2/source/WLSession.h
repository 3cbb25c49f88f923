// The session holder (WLSessionHandle), the session description (WLSessionInfo, which
// travels as a big-endian byte message beginning "WKLN" and the data port) and the queued
// middleware event (WLEvent).
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

namespace TLWL {
class WLSessionInfo;
class WLRankingResult;
}

namespace TLWLD {

// A full session of the session layer (system-link mode), counted through AddRef and
// Release; the holder that sees Release answer 0 destroys it.
class SessionTarget;
class RankingScoreInputCollection;

// What a full session and a light session both answer through a holder.
class SessionQueries {
 public:
  virtual ~SessionQueries() {}
  virtual void ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) = 0;
  virtual TLWL::WLRefHandle GetHostMember() = 0;
  virtual void FillSessionInfo(TLWL::WLSessionInfo& info, tl_int32 flag) = 0;
  virtual void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& members) = 0;
};

class Session : public ReferenceCounter, public SessionQueries {
 public:
  virtual bool IsStarted() = 0;
  virtual bool IsCreated() = 0;
  virtual bool IsInUse() = 0;
  // The implementation object whose operations the request queue starts.
  virtual SessionTarget* GetTarget() = 0;
};

// A light session of the session layer (live mode), counted with an embedded interlocked
// count; the last Release destroys it.
class SessionLight : public SessionQueries {
 public:
  SessionLight() {}
  SessionLight(const SessionLight&) = delete;
  SessionLight& operator=(const SessionLight&) = delete;
  virtual ~SessionLight() {}
  tl_int32 AddRef();
  tl_int32 Release();
  tl_int32 GetCount();
  virtual tl_uint32 GetSessionNumber() = 0;
  virtual bool HasPendingOperation() = 0;
  // Its own tasks; true when started.
  virtual bool Host(const TLWL::WLVector<TLWL::WLValue>& attributes) = 0;
  virtual bool Join(const TLWL::WLSessionInfo& info) = 0;
  virtual bool MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>& criteria,
                            const TLWL::WLVector<TLWL::WLValue>& keys) = 0;
  virtual bool Leave(tl_uint32 reason) = 0;
  virtual bool RemoveMember(const TLWL::WLRefHandle& member, tl_uint32 reason) = 0;
  // The sign-in of the local user may have changed.
  virtual void OnSignInChanged() {}
  // One cycle of the main thread.
  virtual void Update() {}
  // Its state word: 0 when it has nothing left to do.
  virtual tl_int32 GetState() { return 0; }
  // A member's input and output stream of a configured channel (the channel's index),
  // and the stream to every joined member of a channel; null when there is none. Every
  // stream obtained goes back through the matching release.
  virtual TLIO::TLInputStream* GetMemberInputStream(const TLWL::WLRefHandle& member, tl_int32 channel) {
    (void)member;
    (void)channel;
    return nullptr;
  }
  virtual void ReleaseMemberInputStream(TLIO::TLInputStream* stream) { (void)stream; }
  virtual TLIO::TLOutputStream* GetMemberOutputStream(const TLWL::WLRefHandle& member, tl_int32 channel) {
    (void)member;
    (void)channel;
    return nullptr;
  }
  virtual void ReleaseMemberOutputStream(TLIO::TLOutputStream* stream) { (void)stream; }
  virtual TLIO::TLOutputStream* GetAllMembersOutputStream(tl_int32 channel) {
    (void)channel;
    return nullptr;
  }
  virtual void ReleaseAllMembersOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream) {
    (void)channel;
    (void)stream;
  }

 protected:
  virtual void DestroySelf();

 private:
  volatile tl_int32 count_ = 0;
};

}  // namespace TLWLD

namespace TLWL {

// Holds the one session (full or light) the game takes part in. The counted forms own
// one reference; the uncounted copies (used only by events) own none.
class WLSessionHandle {
 public:
  WLSessionHandle() {}
  static WLSessionHandle ConstructFromSession(TLWLD::Session* session);
  static WLSessionHandle ConstructFromLightSession(TLWLD::SessionLight* session);
  static WLSessionHandle ConstructRaw(TLWLD::Session* full, TLWLD::SessionLight* light);
  // A counted copy.
  WLSessionHandle(const WLSessionHandle& source);
  WLSessionHandle& operator=(const WLSessionHandle& source) { return Assign(source); }
  ~WLSessionHandle();

  void CopyUncounted(const WLSessionHandle& source);
  void AssignUncounted(const WLSessionHandle& source);
  // Drops the pointers without releasing (the end of an uncounted copy).
  void Forget();
  WLSessionHandle& Assign(const WLSessionHandle& source);
  void Close();
  bool IsActive() const;

  // Forwarded to the full session (its requests queue) or the light session (its own
  // tasks); an empty holder answers false, nothing or an empty handle.
  void ConfigureChannels(const WLVector<WLChannelConfig>& channels);
  bool Host(const WLVector<WLValue>& attributes);
  bool Join(const WLSessionInfo& info);
  bool MatchAndJoin(const WLVector<WLValue>& criteria, const WLVector<WLValue>& keys);
  bool Leave();
  bool RemoveMember(const WLRefHandle& member);
  WLRefHandle GetHostMember();
  // True when the filled description carries platform data.
  bool GetSessionInfo(WLSessionInfo& info, tl_int32 flag);
  void GetMembers(WLVector<WLRefHandle>& members);
  // The streams of a light session's channels (none for a full session or an empty
  // holder); each obtained stream goes back through the matching release.
  TLIO::TLInputStream* GetInputStream(const WLRefHandle& member, tl_int32 channel);
  void ReleaseInputStream(TLIO::TLInputStream* stream);
  TLIO::TLOutputStream* GetOutputStream(const WLRefHandle& member, tl_int32 channel);
  void ReleaseOutputStream(TLIO::TLOutputStream* stream);
  TLIO::TLOutputStream* GetAllOutputStream(tl_int32 channel);
  void ReleaseAllOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream);

  TLWLD::Session* GetSession() const;
  TLWLD::SessionLight* GetLightSession() const;

 private:
  TLWLD::Session* full_ = nullptr;
  TLWLD::SessionLight* light_ = nullptr;
  mutable TLWLD::LightMutex lock_;
};

// A session's description: its values, name, owner's online id, the platform's session
// data and the data port.
class WLSessionInfo {
 public:
  // The most values a description carries (their count is one byte).
  static constexpr tl_size kMaxValues = 255;
  // The most bytes a written description takes.
  static constexpr tl_size kMaxBytes = 1024;

  WLSessionInfo();
  WLSessionInfo(const WLVector<WLValue>& values, const TLString& name, const WLOnlineIdDataRef& onlineId,
                const void* platformData, tl_uint32 size);
  WLSessionInfo(const WLVector<WLValue>& values, const TLString& name, const WLOnlineIdDataRef& onlineId,
                const void* platformData, tl_uint32 size, tl_uint16 port);
  WLSessionInfo(const WLSessionInfo& source);
  WLSessionInfo& operator=(const WLSessionInfo& source) { return Assign(source); }
  ~WLSessionInfo();

  WLSessionInfo& Assign(const WLSessionInfo& source);
  void SetValues(const WLVector<WLValue>& values);
  WLVector<WLValue> GetValues() const;
  TLString GetName() const;
  WLOnlineIdDataRef GetOnlineId() const;
  tl_uint32 GetPlatformDataSize() const;
  tl_uint16 GetPort() const;
  bool HasPlatformData() const;
  // False when the buffer is null or the size differs from the stored size.
  bool CopyPlatformData(void* buffer, tl_uint32 size) const;

  // The byte message in one write; false when there is no platform data, the stream is
  // not open, a field does not fit, there are more than 255 values, or the stream takes
  // fewer bytes than were built (nothing is written in the other cases).
  bool Write(TLIO::TLOutputStream* stream) const;
  // Reads a byte message; on any failure the description stays as it was.
  bool Read(TLIO::TLInputStream* stream);

 private:
  struct Parts;
  void Take(Parts& parts);

  WLVector<WLValue> values_;
  TLString name_;
  WLOnlineIdDataRef onlineId_;
  void* platformData_ = nullptr;
  tl_uint32 platformDataSize_ = 0;
  tl_uint16 port_ = 0;
  mutable TLWLD::LightMutex lock_;
};

// One result of a lobby search: the lobby's values and the platform's session information.
class WLLobbyEntry {
 public:
  WLLobbyEntry() {}
  WLLobbyEntry(const WLVector<WLValue>& values, const void* data, tl_uint32 size);
  WLLobbyEntry(const WLLobbyEntry& source);
  WLLobbyEntry& operator=(const WLLobbyEntry& source);
  ~WLLobbyEntry();
  const WLVector<WLValue>& GetValues() const { return values_; }
  const void* GetData() const { return data_; }
  tl_uint32 GetSize() const { return size_; }

 private:
  WLVector<WLValue> values_;
  void* data_ = nullptr;  // owned, on the middleware heap
  tl_uint32 size_ = 0;
};

// A server of the server-selection operations: its number and a second word (0 in
// every record the matching systems make).
struct WLServerInfo {
  WLServerInfo() {}
  WLServerInfo(tl_int32 number, tl_int32 second) : number(number), second(second) {}
  WLServerInfo(const WLServerInfo&) = default;
  WLServerInfo& operator=(const WLServerInfo&) = default;
  virtual ~WLServerInfo() {}
  tl_int32 number = 0;
  tl_int32 second = 0;
};

// A server endpoint: three words (all 0 in the operations' forms without one).
struct WLServerEndpoint {
  tl_uint32 first = 0;
  tl_uint32 second = 0;
  tl_uint32 third = 0;
};

// One notice or result of the middleware, delivered to the listeners on the event
// thread. Events carry no lock; the event manager copies them under its own.
class WLEvent {
 public:
  explicit WLEvent(tl_int32 kind = 0);
  WLEvent(tl_int32 kind, bool result, tl_uint32 tag);
  WLEvent(tl_int32 kind, bool result, tl_int32 value, tl_uint32 tag);
  WLEvent(tl_int32 kind, bool result, uintptr_t context, tl_int32 value);
  WLEvent(tl_int32 kind, bool result, uintptr_t context, tl_int32 value, tl_uint32 tag);
  WLEvent(tl_int32 kind, uintptr_t context, const WLRefHandle& member);
  WLEvent(tl_int32 kind, uintptr_t pointerWord);
  // Kind, context and a data pointer (not owned); tag 0.
  static WLEvent WithDataPointer(tl_int32 kind, uintptr_t context, uintptr_t dataPointer);
  // Kind, an uncounted copy of the holder, value and tag.
  WLEvent(tl_int32 kind, const WLSessionHandle& session, tl_int32 value, tl_uint32 tag);
  WLEvent(tl_int32 kind, const WLVector<WLSessionInfo>& sessions, tl_uint32 tag);
  WLEvent(tl_int32 kind, const WLVector<WLLobbyEntry>& lobbies, tl_uint32 tag);
  WLEvent(tl_int32 kind, const WLVector<WLServerInfo>& servers, tl_uint32 tag);
  WLEvent(tl_int32 kind, const WLVector<WLServerEndpoint>& endpoints, tl_uint32 tag);
  // Kind and a copy of the ranking rows on the middleware heap (none when that fails).
  WLEvent(tl_int32 kind, const TLWLD::RankingScoreInputCollection& scores);
  WLEvent(const WLEvent& source);
  WLEvent& operator=(const WLEvent& source) { return Assign(source); }
  ~WLEvent();
  WLEvent& Assign(const WLEvent& source);

  tl_int32 GetKind() const { return kind_; }
  bool GetResult() const { return result_; }
  tl_int32 GetValue() const { return value_; }
  uintptr_t GetContext() const { return context_; }
  const WLRefHandle& GetMember() const { return member_; }
  const WLVector<WLSessionInfo>& GetSessions() const { return sessions_; }
  const WLVector<WLLobbyEntry>& GetLobbyResults() const { return lobbies_; }
  const WLVector<WLServerInfo>& GetServers() const { return servers_; }
  const WLVector<WLServerEndpoint>& GetEndpoints() const { return endpoints_; }
  const WLSessionHandle& GetSession() const { return session_; }
  uintptr_t GetPointerWord() const { return pointerWord_; }
  tl_int32 GetWord() const { return word_; }
  const void* GetData() const { return data_; }
  tl_uint32 GetDataSize() const { return dataSize_; }
  // Copies the bytes into an owned buffer on the middleware heap (null when that fails,
  // keeping the size).
  void SetData(const void* bytes, tl_uint32 size);
  uintptr_t GetDataPointer() const { return dataPointer_; }
  tl_uint32 GetTag() const { return tag_; }
  // The ranking rows (null unless the event carries them).
  TLWLD::RankingScoreInputCollection* GetScores() const { return scores_; }
  // When the event carries ranking rows: the view name, the total and one entry per row.
  void FillRankingResult(WLRankingResult& result) const;

 private:
  void FreeData();
  void CopyScores(const TLWLD::RankingScoreInputCollection* scores);
  void FreeScores();

  tl_int32 kind_;
  bool result_ = true;
  tl_int32 value_ = 0;
  uintptr_t context_ = 0;
  WLRefHandle member_;
  WLVector<WLSessionInfo> sessions_;
  WLVector<WLLobbyEntry> lobbies_;
  WLVector<WLServerInfo> servers_;
  WLVector<WLServerEndpoint> endpoints_;
  TLWLD::RankingScoreInputCollection* scores_ = nullptr;  // owned, on the middleware heap
  WLSessionHandle session_;
  uintptr_t pointerWord_ = 0;
  tl_int32 word_ = 0;
  void* data_ = nullptr;
  tl_uint32 dataSize_ = 0;
  uintptr_t dataPointer_ = 0;
  tl_uint32 tag_ = 0;
};

}  // namespace TLWL
