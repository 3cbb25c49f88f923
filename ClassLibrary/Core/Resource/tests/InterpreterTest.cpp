// The container interpreter: which kinds get one, and the read plans of DCX and bare
// DCP headers.
#include <gtest/gtest.h>

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"

namespace interpretertest {

// The header fields are big-endian whatever the host's byte order: 4096 is stored as 00 00 10 00.
void PutBig32(tl_uint8* at, tl_uint32 value) {
  at[0] = static_cast<tl_uint8>(value >> 24);
  at[1] = static_cast<tl_uint8>(value >> 16);
  at[2] = static_cast<tl_uint8>(value >> 8);
  at[3] = static_cast<tl_uint8>(value);
}

struct Header {
  tl_uint8 bytes[kTLResourceHeaderSize] = {};
};

// The compressed size is fixed at 100, from which the size limits tested further down are worked
// out. Fields not written here stay 0.
Header Dcx(tl_uint32 format, tl_uint32 uncompressed) {
  Header h;
  std::memcpy(h.bytes, "DCX\0", 4);
  PutBig32(h.bytes + 0x04, format);
  std::memcpy(h.bytes + 0x18, "DCS\0", 4);
  PutBig32(h.bytes + 0x1C, uncompressed);
  PutBig32(h.bytes + 0x20, 100);
  return h;
}

Header Dcp(tl_uint32 record, tl_uint32 alignment, tl_uint32 compressed, tl_uint32 uncompressed) {
  Header h;
  std::memcpy(h.bytes, "DCP\0", 4);
  std::memcpy(h.bytes + 4, "DFLT", 4);
  PutBig32(h.bytes + 0x08, record);
  h.bytes[0x1C] = static_cast<tl_uint8>(alignment >> 8);
  h.bytes[0x1D] = static_cast<tl_uint8>(alignment);
  std::memcpy(h.bytes + 0x20, "DCS\0", 4);
  PutBig32(h.bytes + 0x24, uncompressed);
  PutBig32(h.bytes + 0x28, compressed);
  return h;
}

TLResourceFileRequest Range(tl_int64 begin, tl_int64 end) {
  TLResourceFileRequest request(u"chr:/c0000.chrbnd.dcx", nullptr);
  request.begin = begin;
  request.end = end;
  return request;
}

TEST(InterpreterTest, DefaultFactoryServesContainerKindsOnly) {
  ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 4, 4, 2));
  // The kinds sit on the edges: 0x80 is the first and 0xFE the last to get an interpreter, with
  // 0x7F and 0xFF just outside.
  const struct {
    tl_uint8 kind;
    bool interpreter;
  } cases[] = {{0x80, true}, {0x83, true}, {0xFE, true}, {0xFF, false}, {0x7F, false}, {0x03, false}, {0x00, false}};
  for (const auto& c : cases) {
    TLResourceInterpreter* interpreter = TLResourceManagerImpl::GetInstance()->CreateInterpreter(c.kind);
    EXPECT_EQ(c.interpreter, interpreter != nullptr) << int(c.kind);
    TLDelete(interpreter);
  }
  EXPECT_TRUE(TLResourceManager::Shutdown());
}

TEST(InterpreterTest, HeaderPassReadsTheFirst44Bytes) {
  TLRSD::DCXFileInterpreter interpreter;
  TLResourceReadPlan plan;
  ASSERT_TRUE(interpreter.PlanHeaderRead(&plan, Range(1000, 5000)));
  EXPECT_EQ(1000, plan.begin);
  EXPECT_EQ(1044, plan.end);
  EXPECT_EQ(44u, plan.outputSize);
  EXPECT_EQ(1, plan.headerPass & 1);
  // The header must end at an offset that exists: the last begin that allows it is
  // planned, anything beyond it (or before 0) is refused.
  ASSERT_TRUE(interpreter.PlanHeaderRead(&plan, Range(INT64_MAX - 44, INT64_MAX)));
  EXPECT_EQ(INT64_MAX, plan.end);
  // INT64_MAX - 43 is the first begin whose end, 44 bytes on, would overflow.
  for (const tl_int64 begin : {INT64_MAX - 43, INT64_MAX, tl_int64(-1), INT64_MIN}) {
    EXPECT_FALSE(interpreter.PlanHeaderRead(&plan, Range(begin, begin))) << begin;
  }
}

TEST(InterpreterTest, DcxFormatLimitAndRange) {
  TLRSD::DCXFileInterpreter interpreter;
  TLResourceReadPlan plan;
  // Set by hand because PlanHeaderRead does not run here; InspectHeader must clear the bit, which
  // tells the header pass from the data pass.
  plan.headerPass = 1;
  const Header accepted = Dcx(0x10000, 4096);
  ASSERT_TRUE(interpreter.InspectHeader(&plan, Range(0x200, 0x9000), accepted.bytes));
  EXPECT_EQ(0x200, plan.begin);  // inside a larger range: the request's own bounds
  EXPECT_EQ(0x9000, plan.end);
  EXPECT_EQ(4096u, plan.outputSize);
  EXPECT_EQ(0, plan.headerPass & 1);
  const Header refused = Dcx(0x10001, 4096);
  EXPECT_FALSE(interpreter.InspectHeader(&plan, Range(0, 0), refused.bytes));
  Header damaged = Dcx(1, 4096);
  // The format is an accepted one, so the refusal comes from the damaged second tag alone.
  std::memcpy(damaged.bytes + 0x18, "DCA\0", 4);
  EXPECT_FALSE(interpreter.InspectHeader(&plan, Range(0, 0), damaged.bytes));
  Header empty;
  EXPECT_FALSE(interpreter.InspectHeader(&plan, Range(0, 0), empty.bytes));
}

TEST(InterpreterTest, BareDcpPlansAlignedRecordAndData) {
  TLRSD::DCXFileInterpreter interpreter;
  // The length is the record plus 12 bytes from the DCS tag on, then the data, each rounded up to
  // the alignment: 32 + 12 = 44 becomes 48 and 100 becomes 112. Alignments 0 and 1 leave both as
  // they are. In the last case 0x10000000B rounds up to 0x10000FFFE, the next multiple of 0xFFFF,
  // and the data is already a multiple, so the sum needs 64-bit arithmetic.
  const struct {
    tl_uint32 record, alignment, compressed;
    tl_int64 length;
  } cases[] = {
      {32, 16, 100, 48 + 112},
      {32, 0, 100, 32 + 12 + 100},
      {32, 1, 100, 32 + 12 + 100},
      {0xFFFFFFFFu, 0xFFFF, 0xFFFFFFFFu, 0x10000fffell + 0xffffffffll},
  };
  for (const auto& c : cases) {
    TLResourceReadPlan plan;
    const Header h = Dcp(c.record, c.alignment, c.compressed, 777);
    // The request's end of 0 sets no bound here: the plan's end comes from the header's sizes,
    // counted from begin.
    ASSERT_TRUE(interpreter.InspectHeader(&plan, Range(64, 0), h.bytes)) << c.record;
    EXPECT_EQ(64, plan.begin);
    EXPECT_EQ(64 + c.length, plan.end) << c.record << " " << c.alignment;
    EXPECT_EQ(777u, plan.outputSize);
    EXPECT_EQ(0u, plan.repeatCount);
  }
  // A plan that would pass the 64-bit range is refused rather than wrapped.
  TLResourceReadPlan plan;
  // The begin used below leaves room for 100 bytes, while this header asks for more than eight
  // billion.
  const Header huge = Dcp(0xFFFFFFFFu, 0xFFFF, 0xFFFFFFFFu, 1);
  EXPECT_FALSE(interpreter.InspectHeader(&plan, Range(INT64_MAX - 100, 0), huge.bytes));
}

TEST(InterpreterTest, DeclaredSizesMustFitTheBytesPresentAndWhatTheCompressedBytesCanGive) {
  using TLRSD::DCXFileInterpreter;
  Header cut = Dcx(0x10000, 4096);  // compressed 100: the records and 100 bytes, 176 in all
  // Tested with 1 MiB present, so the file is long enough and the promised 3 GiB is what fails.
  Header large = Dcx(0x10000, 0xC0000000u);
  // Deflate gives at most about 1032 bytes for one. The check allows one compressed byte extra, so
  // 100 bytes may promise (100 + 1) * 1032 = 104232 and not one more.
  Header inflated = Dcx(0x10000, 101 * 1032);
  Header limit = Dcx(0x10000, 101 * 1032 + 1);
  // Isolates the size limit: 2 MiB times 1032 is over 2 GiB, more than the 1 GiB and 1 byte
  // promised, and the 3 MiB present cover the compressed data, so neither of the other checks can
  // refuse it.
  Header gigantic = Dcx(0x10000, 0x40000001u);
  PutBig32(gigantic.bytes + 0x20, 0x00200000u);  // even 2 MiB compressed may not promise this
  const Header bare = Dcp(32, 16, 100, 4096);  // 48 + 112 bytes
  const Header empty = Dcp(32, 0, 0, 16);      // its records fill the header: no data
  // 0 + 12 + 20 = 32 is less than the 44 bytes of the header itself, so it is refused however many
  // bytes are present.
  const Header small = Dcp(0, 0, 20, 16);      // 12 + 20 bytes, inside the header
  const Header neither = {};
  const struct {
    const char* what;
    const Header* header;
    tl_uint64 present;
    bool fits;
  } cases[] = {
      {"DCX whole", &cut, 176, true},
      {"DCX ending after its header", &cut, 44, false},
      {"DCX one byte short", &cut, 175, false},
      {"DCX promising gigabytes from 100 bytes", &large, 1u << 20, false},
      {"DCX at the inflation limit", &inflated, 176, true},
      {"DCX past the inflation limit", &limit, 176, false},
      {"DCX past the size limit", &gigantic, 0x00300000u, false},
      {"DCP whole", &bare, 160, true},
      {"DCP one byte short", &bare, 159, false},
      {"DCP without data", &empty, 1000, false},
      {"DCP ending inside its header", &small, 1000, false},
      {"neither form", &neither, 1000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fits, DCXFileInterpreter::FitsBytesPresent(c.header->bytes, c.present)) << c.what;
  }
}

}  // namespace interpretertest
