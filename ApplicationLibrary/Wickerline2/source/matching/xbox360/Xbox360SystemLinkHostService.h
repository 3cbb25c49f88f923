// The platform form of the host service: it registers the session's key pair, reads the
// searcher's key pair and address record from each request, makes platform player data
// for the searcher and puts the session's key pair into each reply.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"

namespace TLWLD {

class Xbox360SystemLinkHostService : public SystemLinkHostService {
 public:
  explicit Xbox360SystemLinkHostService(SocketManager* sockets = nullptr) : SystemLinkHostService(sockets) {}
  ~Xbox360SystemLinkHostService() override { StopAnswering(); }

  void SetSessionKey(const tl_uint8 sessionId[8], const tl_uint8 key[16]);
  void GetSessionKey(tl_uint8 sessionId[8], tl_uint8 key[16]);

  // 0 or 10037 (already registered) counts as registered.
  bool RegisterSessionKey() override;
  void ClearSessionKey() override;
  bool ReadSearchRequest(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLValue>& filter,
                         const TLWL::WLRefHandle& searcher, tl_uint16* version) override;
  bool WriteReplyKeys(TLIO::TLOutputStream* stream) override;
  bool MakePeerHandle(TLWL::WLRefHandle& out, const TLWL::WLRefHandle& searcher) override;
  bool RegisterPeerKey(const TLWL::WLRefHandle& peer) override;
  void UnregisterPeerKey(const TLWL::WLRefHandle& peer) override;
  TLWL::WLRefHandle MakeAddressHandle(tl_uint32 address) override;

 private:
  tl_uint8 sessionId_[8] = {};
  tl_uint8 key_[16] = {};
  LightMutex keyLock_;
};

}  // namespace TLWLD
