/*
 * Checks the network service as a counted resource: InitializeNetwork adds a start,
 * FinalizeNetwork takes one away, and the last one also takes down the allocator, the socket
 * factories and Winsock. Further tests cover what surrounds that count: appenders that finish or
 * hang during a stop, a private heap with a block still in use, the rules for registering
 * factories, and address conversion. All tests share one service object, so each must leave it
 * stopped, and the fixture unwinds and verifies this.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "Platform/Net/Winsock.h"

namespace {

using TLNW::NetworkInitParams;

// Whether the Winsock layer is started (a socket can be made).
bool DriversUp() {
  // Winsock refuses to make a socket before it is started, so this asks the system itself rather
  // than trusting the service's own count.
  SOCKET s = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return false;
  Winsock::closesocket(s);
  return true;
}

// Counts the calls a stopping service makes. With finishes false it never reports completion,
// which forces the service into its time-out.
class FakeAppender : public TLNW::TLNetworkAppenderControl {
 public:
  explicit FakeAppender(bool finishes) : finishes_(finishes) {}
  bool RequestStop() override {
    ++stopRequests;
    return true;
  }
  bool CompleteStop() override {
    ++polls;
    if (!finishes_) return false;
    // Leaves the service's list from inside the service's own call, so the stop loop has to cope
    // with the list changing under it.
    TLNW::UnregisterNetworkAppender(this);
    return true;
  }
  int stopRequests = 0;
  int polls = 0;

 private:
  bool finishes_;
};

class NetworkServiceTest : public ::testing::Test {
 protected:
  TLNWD::TLNetworkServiceImpl* service = TLNWD::GetNetworkService();
  void TearDown() override {
    // Gives back the starts of a test that an ASSERT ended early. The cap of 8 keeps a count that
    // does not fall from looping forever.
    for (int i = 0; i < 8 && service->GetStartCount() > 0; ++i) ASSERT_TRUE(TLNW::FinalizeNetwork(false));
    EXPECT_EQ(service->GetStartCount(), 0u);
    // With auto-start on, this call would start the service again, so null also shows that
    // auto-start is off.
    EXPECT_EQ(service->GetAllocator(), nullptr);
  }
};

TEST_F(NetworkServiceTest, StartsOnceAndStopsAtTheLastFinalize) {
  EXPECT_FALSE(DriversUp());
  NetworkInitParams none = TLNW::GetDefaultNetworkInitParams();
  none.allocator = nullptr;
  EXPECT_FALSE(TLNW::InitializeNetwork(&none));
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  EXPECT_EQ(service->GetStartCount(), 2u);
  EXPECT_EQ(service->GetFactoryCount(), 4u);
  EXPECT_TRUE(DriversUp());
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_TRUE(DriversUp());
  EXPECT_NE(service->GetAllocator(), nullptr);
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_FALSE(DriversUp());
  EXPECT_EQ(service->GetAllocator(), nullptr);
  EXPECT_EQ(service->GetFactoryCount(), 0u);
  // Finalize of a stopped service is harmless.
  EXPECT_TRUE(TLNW::FinalizeNetwork(false));
}

TEST_F(NetworkServiceTest, AutoStartKeepsTheServiceAndStopsOnlyTheAppenders) {
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  ASSERT_TRUE(TLNW::FinalizeNetwork(true));  // stopped, auto-start now on
  // Asked for its allocator, the service starts itself.
  ASSERT_NE(service->GetAllocator(), nullptr);
  // The start made by GetAllocator counts as 1; Initialize below makes it 2, and the Finalize
  // after it returns it to 1.
  EXPECT_EQ(service->GetStartCount(), 1u);
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  FakeAppender appender(true);
  ASSERT_TRUE(TLNW::RegisterNetworkAppender(&appender));
  EXPECT_FALSE(TLNW::RegisterNetworkAppender(&appender));
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_EQ(service->GetStartCount(), 1u);
  EXPECT_EQ(appender.stopRequests, 1);
  // The appender finishes at the first poll, so there is no second one.
  EXPECT_EQ(appender.polls, 1);
  EXPECT_FALSE(TLNW::UnregisterNetworkAppender(&appender));  // it left by itself
  EXPECT_NE(service->GetAllocator(), nullptr);
  EXPECT_TRUE(DriversUp());
  // The last Finalize stops it, and auto-start goes off.
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_EQ(service->GetAllocator(), nullptr);
  EXPECT_FALSE(DriversUp());
}

TEST_F(NetworkServiceTest, AnAppenderThatNeverFinishesDoesNotHoldFinalize) {
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  FakeAppender stuck(false);
  ASSERT_TRUE(TLNW::RegisterNetworkAppender(&stuck));
  // A short limit keeps the test quick. It is raised again below because the service object
  // outlives this test.
  service->SetAppenderStopTimeoutMs(100);
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  service->SetAppenderStopTimeoutMs(10000);
  EXPECT_EQ(stuck.stopRequests, 1);
  EXPECT_GE(stuck.polls, 1);
  EXPECT_EQ(service->GetAllocator(), nullptr);
}

TEST_F(NetworkServiceTest, APrivateHeapStillInUseAtCleanUpPanics) {
  NetworkInitParams params = TLNW::GetDefaultNetworkInitParams();
  // A heap size makes the service create a heap of its own, which is why the allocator below
  // differs from the default heap.
  params.heapSize = 256 * 1024;
  ASSERT_TRUE(TLNW::InitializeNetwork(&params));
  TLKR::TLAllocator* heap = service->GetAllocator();
  ASSERT_NE(heap, nullptr);
  EXPECT_NE(heap, TLGetDefaultHeap());
  void* leaked = heap->Allocate(64);
  ASSERT_NE(leaked, nullptr);
  // The 64 bytes still allocated make the clean-up panic, which arrives here as an exception. The
  // heap survives it, so the block can be freed afterwards.
  try {
    TLNW::FinalizeNetwork(false);
    ADD_FAILURE() << "no panic";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_NE(std::strstr(e.what(), "Network resource is not yet cleaned up."), nullptr) << e.what();
  }
  // Given back, the heap goes at the next clean-up.
  heap->Free(leaked);
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_EQ(service->GetAllocator(), nullptr);

  // A size without an allocator needs a parent; size 0 without one is refused.
  params = TLNW::GetDefaultNetworkInitParams();
  params.parentAllocator = params.allocator;
  params.allocator = nullptr;
  params.heapSize = 0;
  EXPECT_FALSE(TLNW::InitializeNetwork(&params));
  // A refused start leaves nothing counted and nothing running.
  EXPECT_EQ(service->GetStartCount(), 0u);
  EXPECT_FALSE(DriversUp());
}

class OtherTcp : public TLNW::TLSocketFactory {
 public:
  OtherTcp(tl_uint32 id, const char* name, const tl_wchar* wide) : id_(id), name_(name), wide_(wide) {}
  const char* GetName() override { return name_; }
  const tl_wchar* GetWideName() override { return wide_; }
  tl_uint32 GetProtocolId() override { return id_; }
  TLNW::TLServerSocket* CreateServerSocket(tl_uint32) override { return nullptr; }
  TLNW::TLSocket* CreateSocket(tl_uint32) override { return nullptr; }

 private:
  tl_uint32 id_;
  const char* name_;
  const tl_wchar* wide_;
};

TEST_F(NetworkServiceTest, FactoriesAreUniqueAndRefuseTheReservedFlags) {
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  // Each of the first three clashes with a registered factory in one key only: the id 0x1000, the
  // wide name TCP or the narrow name UDP. A refusal thus shows that this key alone is enough.
  OtherTcp sameId(0x1000, "Other", u"Other"), sameWide(0x7000, "Other", u"TCP"), sameName(0x7001, "UDP", u"X"),
      fresh(0x7002, "Fresh", u"Fresh");
  EXPECT_FALSE(service->RegisterSocketFactory(&sameId, false));
  EXPECT_FALSE(service->RegisterSocketFactory(&sameWide, false));
  EXPECT_FALSE(service->RegisterSocketFactory(&sameName, false));
  ASSERT_TRUE(service->RegisterSocketFactory(&fresh, false));
  EXPECT_FALSE(service->RegisterSocketFactory(&fresh, false));
  // The factory just added is the last in the list. It is a local object, so it must leave the
  // service before this test returns.
  service->RemoveSocketFactoryAt(service->GetFactoryCount() - 1);  // not owned: kept alive

  EXPECT_EQ(TLNW::CreateNetworkSocket(0x9999, 0), nullptr);
  for (tl_uint32 protocol : {0x1000u, 0x1001u, 0x4000u, 0x4001u}) {
    for (tl_uint32 flags : {0x1u, 0x2u, 0x8u, 0x9u}) {
      EXPECT_EQ(TLNW::CreateNetworkSocket(protocol, flags), nullptr) << protocol << " " << flags;
    }
  }
  for (tl_uint32 flags : {0x0u, 0x4u, 0x20u}) {
    TLNW::TLSocket* socket = TLNW::CreateNetworkSocket(TLNW::kProtocolTCP, flags);
    ASSERT_NE(socket, nullptr) << flags;
    EXPECT_EQ(socket->GetProtocolId(), TLNW::kProtocolTCP);
    // The three inputs end up alike: 0x4 is added to 0x0 and kept in 0x4, while 0x20 is replaced
    // by it.
    EXPECT_EQ(socket->GetCreationFlags(), 0x4u);
    TLNWD::NetworkDelete(socket);
  }
}

TEST_F(NetworkServiceTest, AddressesResolveAndFormat) {
  tl_uint32 address = 0;
  ASSERT_TRUE(TLNW::ResolveIPv4Address("10.1.2.3", &address));
  EXPECT_EQ(address, 0x0A010203u);
  EXPECT_FALSE(TLNW::ResolveIPv4Address(nullptr, &address));
  EXPECT_FALSE(TLNW::ResolveIPv4Address("10.1.2.3", nullptr));
  ASSERT_TRUE(TLNW::ResolveIPv4Address("localhost", &address));
  // Only the top byte is compared, so any 127.x.x.x address will do for localhost.
  EXPECT_EQ(address >> 24, 127u);
  // A 40-character name: converted whole (cut at 16 bytes it would read 127.0.0.0).
  const tl_wchar* longName = u"127.0.0.00000000000000000000000000000001";
  ASSERT_EQ(std::char_traits<tl_wchar>::length(longName), 40u);
  // The last part is 31 zeros and a 1, which still reads as the number 1.
  ASSERT_TRUE(TLNW::ResolveIPv4AddressW(longName, &address));
  EXPECT_EQ(address, 0x7F000001u);
  TLBasicStringA text;
  ASSERT_TRUE(TLNW::FormatIPv4Address(0x7F000001, &text));
  EXPECT_STREQ(text.c_str(), "127.0.0.1");
  EXPECT_FALSE(TLNW::FormatIPv4Address(1, nullptr));
}

}  // namespace
