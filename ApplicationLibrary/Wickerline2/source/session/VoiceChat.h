// The voice chat of the platform's sessions: per registered session the members whose
// voice the local player may hear, under the platform's privilege and mute rules. This
// program has no voice engine: the switch comes from the middleware configuration's
// voice flag, which is off, and while it is off every operation answers at once
// (RegisterSession false, AddTalker false, UnregisterSession true, Update nothing).
// With the switch on (tests only) the bookkeeping runs, but nothing reaches the running
// state that exchanges voice data.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

namespace TLWLD {

class Xbox360VoiceChat : public Thread {
 public:
  static constexpr tl_size kMaxMembers = 16;
  static constexpr tl_uint32 kLocalBufferSize = 420;
  enum State : tl_int32 { kIdle = 0, kWorkerStarted = 1, kRunning = 2 };

  // The switch from the configuration's voice flag.
  Xbox360VoiceChat();
  // The switch given (for tests).
  explicit Xbox360VoiceChat(bool enabled);
  ~Xbox360VoiceChat() override;

  void Update() override {}  // the worker's pass does nothing

  bool RegisterSession(const void* sessionKey, const WLSocketDescriptor& voiceSocket);
  bool UnregisterSession(const void* sessionKey);
  bool AddTalker(const void* sessionKey, const TLWL::WLRefHandle& member);
  void RemoveTalker(const void* sessionKey, const TLWL::WLRefHandle& member);
  bool IsTalking(const void* sessionKey, const TLWL::WLRefHandle& member);
  bool IsTalkerRegistered(const void* sessionKey, const TLWL::WLRefHandle& member);
  // The voice chat's own step, called from the sessions' updates.
  void UpdateVoice();

  // Splits received bytes into voice packets (user index, 16-bit little-endian length,
  // data) and answers how many whole packets there were; a buffer of 2 bytes or fewer
  // holds none, a length beyond the bytes left ends the split. Without an engine the
  // packets go nowhere.
  tl_uint32 ReceiveBuffer(tl_uint64 userId, const tl_uint8* bytes, tl_uint32 size);

  bool IsEnabled() const { return enabled_; }
  State GetState();
  tl_size GetSessionCount();
  tl_size GetMemberCount(const void* sessionKey);

 private:
  struct SessionRecord {
    const void* key = nullptr;
    TLWL::WLVector<TLWL::WLRefHandle> members;
    WLSocketDescriptor voiceSocket;
  };

  bool IsPermitted(const TLWL::WLRefHandle& member);
  void Shutdown();

  void* engine_ = nullptr;  // no voice engine in this program
  State state_ = kIdle;
  tl_uint64 lastSend_ = 0;
  tl_uint8 localBuffer_[kLocalBufferSize] = {};
  tl_uint16 buffered_ = 0;
  bool enabled_ = false;
  bool localTalkerRegistered_ = false;
  bool stopRequested_ = false;
  tl_int32 remoteTalkerCount_ = 0;
  tl_uint64 remoteTalkers_[16] = {};
  TLWL::WLVector<SessionRecord*> sessions_;
  SessionRecord* current_ = nullptr;
  LightMutex lock_;
};

}  // namespace TLWLD
