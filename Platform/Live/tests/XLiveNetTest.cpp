/*
 * Exercises the network layer's start-up record and its sockets over the loopback address.
 * Start-up and clean-up must pair, both for the network layer and for the socket layer, so each
 * test ends by showing that one clean-up too many is refused. The socket test sends from one
 * datagram socket to another, at and just above the size limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Live/XLiveNet.h"

namespace {

TEST(XLiveNetTest, StartUpRecordIsCheckedAndKeptAndCleanUpNeedsStartUp) {
  EXPECT_EQ(XNetCleanup(), WSANOTINITIALISED);
  EXPECT_NE(XNetGetEthernetLinkStatus() & XNET_ETHERNET_LINK_ACTIVE, 0u);
  XNetStartupParams params{};
  params.cfgSizeOfStruct = 12;
  EXPECT_EQ(XNetStartup(&params), WSAEINVAL);
  EXPECT_EQ(XNetStartup(nullptr), WSAEINVAL);
  params.cfgSizeOfStruct = 13;
  // Distinctive values, read back below to show that the record was kept and not only checked.
  params.cfgFlags = 0x08;
  params.cfgQosPairWaitTimeInSeconds = 2;
  ASSERT_EQ(XNetStartup(&params), 0);
  XNetStartupParams kept = XLiveLocalGetNetStartupParams();
  EXPECT_EQ(kept.cfgFlags, 0x08);
  EXPECT_EQ(kept.cfgQosPairWaitTimeInSeconds, 2);
  EXPECT_EQ(XNetCleanup(), 0);
  EXPECT_EQ(XNetCleanup(), WSANOTINITIALISED);
}

TEST(XLiveNetTest, PlatformSocketsArePlainDatagramsWithTheSmallerLimit) {
  WSADATA data;
  ASSERT_EQ(XWSAStartup(0x0202, &data), 0);
  EXPECT_EQ(XSocketCreate(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(XWSAGetLastError(), WSAEPROTONOSUPPORT);
  SOCKET secure = XSocketCreate(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKET voice = XSocketCreate(AF_INET, SOCK_DGRAM, IPPROTO_VDP);
  ASSERT_NE(secure, INVALID_SOCKET);
  ASSERT_NE(voice, INVALID_SOCKET);
  // The port stays zero, so the system picks a free one; XSocketGetSockName then supplies the
  // address to send to.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(XSocketBind(voice, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  sockaddr_in to{};
  int length = sizeof to;
  ASSERT_EQ(XSocketGetSockName(voice, reinterpret_cast<sockaddr*>(&to), &length), 0);
  std::int32_t size = 0;
  // The length is passed by pointer and last described an address, so it must be set again to the
  // option's size.
  length = sizeof size;
  ASSERT_EQ(XSocketGetSockOpt(secure, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&size), &length), 0);
  EXPECT_EQ(size, XNET_MAX_DATAGRAM);

  std::vector<char> big(XNET_MAX_DATAGRAM + 1, 'v');
  EXPECT_EQ(XSocketSendTo(secure, big.data(), static_cast<int>(big.size()), 0, reinterpret_cast<sockaddr*>(&to),
                          sizeof to),
            SOCKET_ERROR);
  EXPECT_EQ(XWSAGetLastError(), WSAEMSGSIZE);
  ASSERT_EQ(XSocketSendTo(secure, big.data(), XNET_MAX_DATAGRAM, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            XNET_MAX_DATAGRAM);
  WSAEVENT event = XWSACreateEvent();
  ASSERT_EQ(XWSAEventSelect(voice, event, FD_READ), 0);
  DWORD waited = WSA_WAIT_TIMEOUT;
  // Delivery may lag behind the send, so this waits in steps of 1 millisecond, at most 1000 times,
  // and a lost datagram fails the test instead of hanging it.
  for (int i = 0; i < 1000 && waited != WSA_WAIT_EVENT_0; ++i) waited = XWSAWaitForMultipleEvents(1, &event, 0, 1, 0);
  EXPECT_EQ(waited, WSA_WAIT_EVENT_0);
  std::vector<char> in(2048);
  // The buffer is larger than the limit, so the count shows the datagram arrived whole, and that
  // the refused one wasn't sent cut short ahead of it.
  EXPECT_EQ(XSocketRecvFrom(voice, in.data(), static_cast<int>(in.size()), 0, nullptr, nullptr), XNET_MAX_DATAGRAM);
  EXPECT_TRUE(XWSACloseEvent(event));
  EXPECT_EQ(XSocketClose(secure), 0);
  EXPECT_EQ(XSocketClose(voice), 0);
  EXPECT_EQ(XWSACleanup(), 0);
  EXPECT_EQ(XWSACleanup(), WSANOTINITIALISED);
}

}  // namespace
