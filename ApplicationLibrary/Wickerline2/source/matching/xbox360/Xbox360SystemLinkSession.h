// The platform form of the local-network session, the one the program makes: the host
// creates a session key pair (key id and key-exchange key) that travels to the clients in
// the session information, next to the host's platform address; members are described by
// platform player data (platform address beside the IPv4 address); the host and search
// services are the platform forms; the voice chat gets the session's talkers while the
// voice switch is on.
//
// The session information's address blob is 60 bytes: key id (8), key (16), the host's
// platform address (36).
//
// Locks: the platform lock guards the key pair, the listeners' copies of it and the voice
// description in use; it is taken inside the network lock and inside the listeners.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSession.h"

namespace TLWLD {

class Xbox360VoiceChat;

class Xbox360SystemLinkSession : public SystemLinkSession {
 public:
  static constexpr tl_uint32 kSessionInformationSize = 60;
  static constexpr tl_uint16 kVoicePort = 10004;

  // The session port's listener: members are resolved through the platform's address
  // translation with the session's key id; otherwise the base listener.
  class Xbox360SessionListener : public SessionListener {
   public:
    explicit Xbox360SessionListener(Xbox360SystemLinkSession* owner) : SessionListener(owner), owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void SetKeys(const tl_uint8 keyId[8], const tl_uint8 key[16]);

   private:
    Xbox360SystemLinkSession* owner_;
    tl_uint8 keyId_[8] = {};
    tl_uint8 key_[16] = {};
  };
  class Xbox360UserSocketListener : public UserSocketListener {
   public:
    explicit Xbox360UserSocketListener(Xbox360SystemLinkSession* owner) : UserSocketListener(owner), owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void SetKeys(const tl_uint8 keyId[8], const tl_uint8 key[16]);

   private:
    Xbox360SystemLinkSession* owner_;
    tl_uint8 keyId_[8] = {};
    tl_uint8 key_[16] = {};
  };

  // The voice chat is the session manager's when none is given; the sockets live on the
  // given manager (the process-wide one when null).
  explicit Xbox360SystemLinkSession(SystemLinkMatchingSystem* system, Xbox360VoiceChat* voice = nullptr,
                                    SocketManager* sockets = nullptr);
  ~Xbox360SystemLinkSession() override;

  void SetUserSocketDescriptions(const WLSocketDescriptorList& descriptions) override;
  void AddPlatformSocketDescriptions(WLSocketDescriptorList& descriptions) override;
  // As the base, with the 60-byte address blob.
  void GetSessionInfo(TLWL::WLSessionInfo& info, bool withProperties) override;
  bool IsMemberTalking(const TLWL::WLRefHandle& member) override;
  bool ReservedVoiceQuery2(tl_int32, tl_int32) override { return false; }
  void Update() override;
  bool CanCompleteJoin() override { return SetUpVoice() == kMatchingOk; }
  SystemLinkHostService* CreateHostService() override;
  SystemLinkSessionSearchService* CreateSearchService() override;
  // The host from the target's 60-byte blob (empty without one).
  void MakeHostMember(TLWL::WLRefHandle& out) override;
  void OnJoinRequest(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender) override;
  SocketManager::ManagerListener* GetSessionListener() override { return &platformSessionListener_; }
  SocketManager::ManagerListener* GetUserSocketListener() override { return &platformUserSocketListener_; }
  void OnMemberJoining(const TLWL::WLRefHandle& member) override;
  void OnMemberLeaving(const TLWL::WLRefHandle& member) override;
  void ReleaseMemberAddress(tl_uint32 address) override;

  // The member of a peer address: the platform address through the translation with the
  // key id, the key pair and the IPv4 address (the player-data manager's handle).
  TLWL::WLRefHandle MakePlatformMember(tl_uint32 address, const tl_uint8 keyId[8], const tl_uint8 key[16]);
  // Inspection.
  void GetSessionKeys(tl_uint8 keyId[8], tl_uint8 key[16]);
  WLSocketDescriptor GetVoiceDescription();

 protected:
  SocketManager* Sockets() override { return sockets_ ? sockets_ : SocketManager::GetInstance(); }
  tl_uint32 DoCreate() override;
  tl_uint32 DoJoin() override;
  tl_uint32 DoLeave() override;
  // Listed members get the session's keys and their IPv4 address resolved.
  void PrepareListedMember(const TLWL::WLRefHandle& member) override;
  // The lowest card address (bytes 10 to 15 of the platform address) is elected.
  bool ElectsBefore(const TLWL::WLRefHandle& first, const TLWL::WLRefHandle& second) override;
  // The voice switch (the configuration's voice setting).
  virtual bool IsVoiceSwitchOn();
  // 0, or the failure of opening the voice socket or registering with the voice chat.
  tl_uint32 SetUpVoice();
  void TearDownVoice();
  // Writes the key pair and both listener copies together (platform lock).
  void StoreKeys(const tl_uint8 keyId[8], const tl_uint8 key[16]);
  // Unregisters the key with the platform; only when it confirms are the keys zeroed.
  void UnregisterKeys();

 private:
  Xbox360VoiceChat* Voice();

  LightMutex platformLock_;
  tl_uint8 keyId_[8] = {};
  tl_uint8 key_[16] = {};
  Xbox360SessionListener platformSessionListener_{this};
  Xbox360UserSocketListener platformUserSocketListener_{this};
  WLSocketDescriptor defaultVoice_;
  WLSocketDescriptor voice_;
  Xbox360VoiceChat* voiceChat_;
  SocketManager* sockets_;
};

}  // namespace TLWLD
