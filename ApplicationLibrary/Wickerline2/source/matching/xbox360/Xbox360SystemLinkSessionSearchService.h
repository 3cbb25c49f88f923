// The platform form of the local-network search: the request carries the search's own
// key pair and the machine's platform address; each reply carries the host session's key
// pair, and its session description holds the 60-byte platform session information (key
// id, key, host address record).
//
// The key pair and the machine's address are tried a bounded number of times; a search
// that cannot have them ends with the failure status.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"

namespace TLWLD {

class Xbox360SystemLinkSessionSearchService : public SystemLinkSessionSearchService {
 public:
  static constexpr tl_uint32 kSessionInformationSize = 60;
  // Passes that try to make and register a key pair before the search fails.
  static constexpr tl_int32 kKeyAttempts = 30;
  // Polls of the machine's address (16.666 ms apart: about 3 s) before the search fails.
  static constexpr tl_int32 kAddressAttempts = 180;

  explicit Xbox360SystemLinkSessionSearchService(SocketManager* sockets = nullptr)
      : SystemLinkSessionSearchService(sockets) {}
  ~Xbox360SystemLinkSessionSearchService() override { Stop(); }

  void Search() override;
  bool WriteSearchRequest(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& filter,
                          tl_uint16 version) override;
  bool ReadSearchReply(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& host,
                       TLWL::WLSessionInfo& out) override;
  TLWL::WLRefHandle MakeAddressHandle(tl_uint32 address) override;

  tl_int32 GetKeyAttempts() const { return keyAttempts_; }

 private:
  tl_uint8 sessionId_[8] = {};
  tl_uint8 key_[16] = {};
  tl_uint8 address_[36] = {};
  tl_int32 keyAttempts_ = 0;
};

}  // namespace TLWLD
