// An IPv4 socket address from a host-order address and port.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Net/Winsock.h"

namespace TLNWD {

inline sockaddr_in MakeAddress(tl_uint32 address, tl_uint16 port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

}  // namespace TLNWD
