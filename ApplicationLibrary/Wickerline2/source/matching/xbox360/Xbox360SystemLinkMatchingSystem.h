// The platform form of the local-network matching system, the one the program makes when
// the middleware starts without the platform's online service: its sessions and searches
// are the platform forms, the voice-and-data kind keeps its own protocol and the local
// player is described by platform player data.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkMatchingSystem.h"

namespace TLWLD {

class Xbox360VoiceChat;

class Xbox360SystemLinkMatchingSystem : public SystemLinkMatchingSystem {
 public:
  // The sessions' sockets live on the given manager (the process-wide one when null); the
  // voice chat is the session manager's when none is given.
  explicit Xbox360SystemLinkMatchingSystem(SocketManager* sockets = nullptr, Xbox360VoiceChat* voice = nullptr)
      : sockets_(sockets), voice_(voice) {}

  // As the base, except that the voice-and-data kind (8192) stays 8192.
  tl_uint32 TranslateSocketKind(tl_int32 kind) override;
  // The user's platform id and name, the title's own platform address and the IPv4
  // address from it: the player-data manager's local player is updated, or a new local
  // player registered. False when the user's identity cannot be read.
  bool UpdateLocalPlayer(tl_uint32 userIndex) override;

 protected:
  void StopHook() override;
  MatchingSessionBase* CreateSystemLinkSession() override;
  SystemLinkSessionSearchService* CreateSearchService() override;

 private:
  SocketManager* sockets_;
  Xbox360VoiceChat* voice_;
};

}  // namespace TLWLD
