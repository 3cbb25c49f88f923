/*
 * Covers two streams that sit over other storage: a memory buffer with a writing and a reading
 * side, and a view that limits an input stream to a range. The buffer tests write through one side
 * and read through the other, then close each in turn. The view tests compare its own position
 * with that of the inner stream, which moves along with it. Buffers filled with their own indices
 * let a byte's value tell where it came from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLSharedMemoryStream.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace TLIO;

namespace sharedbounded {

// Values repeat after 256 bytes, so a value identifies its position only in shorter buffers.
std::vector<tl_uint8> Counting(size_t n) {
  std::vector<tl_uint8> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<tl_uint8>(i);
  return bytes;
}

}  // namespace sharedbounded

TEST(SharedMemoryStream, DrainingReturnsTheOffsetsToTheFront) {
  tl_uint8 storage[8];
  TLSharedMemoryStream shared(storage, sizeof storage);
  auto* out = shared.GetOutputStream();
  auto* in = shared.GetInputStream();
  const char text[] = "abcdefgh";
  char got[8];
  EXPECT_EQ(5, out->Write(text, 5));
  EXPECT_EQ(5u, in->GetRemaining());
  EXPECT_EQ(5, in->Read(got, 8));
  EXPECT_EQ(0, std::memcmp(got, "abcde", 5));
  EXPECT_FALSE(in->IsReadable());
  // An open but empty stream answers -1 here, while a request for zero bytes, as at the end of the
  // test, returns 0.
  EXPECT_EQ(-1, in->Read(got, 1));
  // All 8 bytes fit only because the read above emptied the buffer and reset both offsets;
  // otherwise just 3 would be left behind the first 5.
  EXPECT_EQ(8, out->Write(text, 8));
  EXPECT_EQ(0u, out->GetWritableSize());
  EXPECT_EQ(3, in->Skip(3));
  EXPECT_EQ(5, in->Read(got, 8));
  EXPECT_EQ(0, std::memcmp(got, "defgh", 5));
  EXPECT_EQ(0, in->Read(got, 0));
}

TEST(SharedMemoryStream, ClosedSidesAndAGrowingBuffer) {
  TLSharedMemoryStream shared(nullptr, 4, true);
  auto* out = shared.GetOutputStream();
  auto* in = shared.GetInputStream();
  const auto bytes = sharedbounded::Counting(10);
  // The buffer starts with 4 bytes and may grow, so the write is taken whole.
  EXPECT_EQ(10, out->Write(bytes.data(), 10));
  tl_uint8 got[10];
  EXPECT_EQ(10, in->Read(got, 10));
  EXPECT_EQ(0, std::memcmp(got, bytes.data(), 10));
  in->Close();
  EXPECT_EQ(-1, in->Read(got, 1));
  EXPECT_EQ(0u, in->GetRemaining());
  EXPECT_EQ(0, in->Skip(4));
  out->Close();
  // A closed writing side reports 0 bytes, whereas a closed reading side reports -1.
  EXPECT_EQ(0, out->Write(bytes.data(), 1));
}

TEST(StreamDomainDecorator, ReadsItsRangeAndEnds) {
  const auto bytes = sharedbounded::Counting(200);
  TLMemoryInputStream inner(bytes.data(), 200);
  // The end is exclusive: the view covers bytes 100 to 109, and its own positions run from 0 to
  // 10.
  TLStreamDomainDecorator view(&inner, 100, 110);
  ASSERT_TRUE(view.Seek(0, 0));
  tl_uint8 got[50];
  EXPECT_EQ(10, view.Read(got, 50));
  EXPECT_EQ(100, got[0]);
  EXPECT_EQ(109, got[9]);
  EXPECT_TRUE(view.IsEof());
  EXPECT_EQ(0u, view.GetRemaining());
  EXPECT_EQ(0, view.Read(got, 50));
  // Three back from the end is 10 - 3 = 7, which is 107 in the inner stream.
  EXPECT_TRUE(view.Seek(-3, 2));
  EXPECT_EQ(7, view.Tell());
  EXPECT_EQ(107, inner.Tell());
  EXPECT_EQ(3, view.Read(got, 50));
  EXPECT_EQ(107, got[0]);
  EXPECT_FALSE(view.Seek(0, 3));
}

TEST(StreamDomainDecorator, PositionStaysInsideTheRangeForEveryOrigin) {
  const auto bytes = sharedbounded::Counting(200);
  TLMemoryInputStream inner(bytes.data(), 200);
  TLStreamDomainDecorator view(&inner, 100, 110);
  struct Case {
    tl_int64 from;
    tl_int64 offset;
    tl_int32 origin;
    tl_int64 to;
  };
  // Targets outside the range are pulled to its nearest edge and the seek still succeeds: 6 - 9
  // gives 0 and 6 + 9 gives 10. The extreme offsets check that this holds where adding the range
  // start of 100 to the largest value would overflow.
  const Case cases[] = {
      {0, 4, 0, 4},     {0, 50, 0, 10},  {0, -5, 0, 0},   {6, -2, 1, 4},  {6, -9, 1, 0},
      {6, 9, 1, 10},    {0, -4, 2, 6},   {0, 3, 2, 10},   {0, -40, 2, 0}, {0, 0x7FFFFFFFFFFFFFFFLL, 1, 10},
      {5, -0x7FFFFFFFFFFFFFFFLL, 1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(view.Seek(c.from, 0));
    EXPECT_TRUE(view.Seek(c.offset, c.origin));
    EXPECT_EQ(c.to, view.Tell()) << c.offset << " from " << c.origin;
    EXPECT_EQ(100 + c.to, inner.Tell());
    tl_uint8 got[20];
    const tl_int32 n = view.Read(got, 20);
    // Never a byte of a neighbouring range.
    EXPECT_EQ(10 - c.to, n < 0 ? 0 : n);
    if (n > 0) {
      EXPECT_EQ(100 + c.to, got[0]);
    }
  }
}

TEST(StreamDomainDecorator, EmptyRangePanicsAndUnboundViewFails) {
  const auto bytes = sharedbounded::Counting(16);
  TLMemoryInputStream inner(bytes.data(), 16);
  EXPECT_EQ("Seek Head[4] Seek End[4]...", gwtest::PanicText([&] { TLStreamDomainDecorator view(&inner, 4, 4); }));
  TLStreamDomainDecorator view;
  // Opening a default-made view applies the same check as the constructor.
  EXPECT_EQ("Seek Head[7] Seek End[7]...", gwtest::PanicText([&] { view.Open(&inner, 7, 7); }));
  TLStreamDomainDecorator unbound;
  tl_uint8 got[4];
  EXPECT_EQ(-1, unbound.Read(got, 4));
  EXPECT_FALSE(unbound.Seek(0, 0));
  EXPECT_EQ(-1, unbound.GetLastError());
  EXPECT_EQ(0u, unbound.GetRemaining());
  TLStreamDomainDecorator bound(&inner, 2, 6);
  // Closing the view also closes the inner stream, so this has to come after the other uses of it.
  bound.Close();
  EXPECT_FALSE(bound.IsBound());
  EXPECT_FALSE(inner.IsOpen());
}
