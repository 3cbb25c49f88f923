/*
 * Pins down the exact text and returned count of a printf-style formatter, including results that
 * differ from the C library's. Plain conversions go through Fmt into a roomy buffer and ExpectRows
 * compares them; capacity cases reach the lenient and strict cores through variadic shims, because
 * those take a va_list. Capacity leaves out the terminator, so a buffer needs one element more.
 * The last test formats into blocks from a malloc-backed heap that records the requested size and
 * can be told to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace {

// Formats into a roomy buffer through the checked front end's format type.
template <class... Args>
std::string Fmt(TLFormatStringA<TLFormatArg<Args>...> format, Args... args) {
  char buffer[512];
  const tl_int32 n = TLFormatAUnchecked(buffer, 511, format.text, TLFormatPass(args)...);
  // A negative count becomes a huge size_t here and so fails as well.
  EXPECT_EQ(static_cast<size_t>(n), std::string(buffer).size());
  return buffer;
}

struct Row {
  std::string actual;
  const char* expected;
};

void ExpectRows(const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(rows[i].expected, rows[i].actual) << "row " << i;
}

// Runs the lenient or strict narrow core through a variadic shim.
tl_int32 Core(bool strict, char* buffer, tl_int32 capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const tl_int32 n = strict ? TLVFormatStrictCoreA(buffer, capacity, format, args)
                            : TLVFormatCoreA(buffer, capacity, format, args);
  va_end(args);
  return n;
}

// Capacity counts tl_wchar units, not bytes.
tl_int32 CoreW(bool strict, tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, ...) {
  va_list args;
  va_start(args, format);
  const tl_int32 n = strict ? TLVFormatStrictCoreW(buffer, capacity, format, args)
                            : TLVFormatCoreW(buffer, capacity, format, args);
  va_end(args);
  return n;
}

// Enters by the strict front end: with capacity 0 it returns 0 and leaves the buffer untouched,
// where the strict core gives -1 for "%y".
tl_int32 StrictA(char* buffer, tl_int32 capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const tl_int32 n = TLVFormatStrictA(buffer, capacity, format, args);
  va_end(args);
  return n;
}

using gwtest::PanicText;

}  // namespace

TEST(Format, Integers) {
  // A negative * width means left-justified (-4 with 7 gives "7   "), and a negative * precision
  // counts as none. Precision 0 prints nothing for a zero value unless # asks for octal. %hd does
  // not narrow: 70000 stays 70000. (1 << 20) - 1 is twenty binary ones, the longest %b text that
  // fits; one more digit panics, as tested further down.
  const Row rows[] = {
      {Fmt("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
      {Fmt("%+d % d %+d", 0, 7, -3), "+0  7 -3"},
      {Fmt("[%.0d][%#.0o][%#x][%#.0x]", 0, 0, 0, 0), "[][0][0][]"},
      {Fmt("%#x %#X %X %#o %o", 255, 255, 0xabc, 8, 8), "0xff 0XFF ABC 010 10"},
      {Fmt("%#08x|%#-8x|%.3d|%-+6d|", 255, 255, 7, 42), "0x0000ff|0xff    |007|+42   |"},
      {Fmt("%ld %u %d", -1, 0xFFFFFFFFu, -2147483647 - 1), "4294967295 4294967295 -2147483648"},
      {Fmt("%I64d %lld %I64u", tl_int64{-1}, -1LL, ~tl_uint64{0}), "-1 -1 18446744073709551615"},
      {Fmt("%I64d %I64x", std::numeric_limits<tl_int64>::min(), tl_uint64{0x123456789ab}),
       "-9223372036854775808 123456789ab"},
      {Fmt("%b %b", 5, (1 << 20) - 1), "101 11111111111111111111"},
      {Fmt("%*d|%*d|%.*d", 4, 7, -4, 7, -2, 5), "   7|7   |5"},
      {Fmt("%hd %Zd %Zx", 70000, 5, 255), "70000 5 ff"},
  };
  ExpectRows(rows, std::size(rows));
}

// The eight-digit minimum holds when no width is given; an explicit width pads with spaces
// instead, so %8p of 0x1234 starts with four blanks. Larger addresses simply grow, here to ten
// digits.
TEST(Format, PointersUseAtLeastEightDigits) {
  EXPECT_EQ("00001234", Fmt("%p", reinterpret_cast<void*>(0x1234)));
  EXPECT_EQ("0000ABCD", Fmt("%P", reinterpret_cast<void*>(0xabcd)));
  EXPECT_EQ("123456789a", Fmt("%p", reinterpret_cast<void*>(tl_uint64{0x123456789a})));
  EXPECT_EQ("    1234", Fmt("%8p", reinterpret_cast<void*>(0x1234)));
}

TEST(Format, Floats) {
  // The mantissa of %e may lie below 1: 9.9 is expected as 0.990000e+001, which is the same value.
  // Exponents have at least three digits, and zero prints with e-308. 1e20 exceeds the largest
  // 64-bit integer, so its digits cannot come from a plain conversion to one.
  const Row rows[] = {
      {Fmt("%5.2f", 3.14159), " 3.14"},
      {Fmt("%f %f", 1.5, -2.5), "1.500000 -2.500000"},
      {Fmt("%.1f %.0f %+.1f", 0.25, 2.7, 2.25), "0.2 2 +2.2"},  // 0.5 does not round up; no digits, no rounding
      {Fmt("%.2f %.1f", 9.999, 99.96), "10.00 100.0"},         // the carry reaches a new leading digit
      {Fmt("%08.2f|%-8.1f|% .1f|%8.1f", -3.5, 2.5, 1.0, -1.25), "-0003.50|2.5     | 1.0|    -1.2"},
      {Fmt("%g %g %g %#g", 100.0, 0.5, 0.001, 100.0), "100 0.5 0.001 100.0000"},
      {Fmt("%g", 1e-10), "1e-010"},
      {Fmt("%e %e %e", 9.9, 0.25, 12345.0), "0.990000e+001 0.250000e+000 1.234500e+004"},
      {Fmt("%E %.2e %e", 12345.0, -12345.0, 1e100), "1.234500E+004 -1.23e+004 1.000000e+100"},
      {Fmt("%e %g", 0.0, 0.0), "0.000000e-308 0e-308"},
      {Fmt("%f|%f|%f|%8f|%-8f|", std::nan(""), -HUGE_VAL, HUGE_VAL, std::nan(""), -HUGE_VAL),
       "nan|-inf|+inf|     nan|-inf    |"},
      {Fmt("%.0f", 1e20), "100000000000000000000"},
  };
  ExpectRows(rows, std::size(rows));
}

TEST(Format, StringsCharactersAndOthers) {
  const char* none = nullptr;
  // An unknown conversion prints its own letter and takes no argument, which is why the 5 is still
  // there for %I. The low byte of 0x3042 is 0x42, hence the "B".
  const Row rows[] = {
      {Fmt("%s|%.3s|%5s|%-5s|%05s", none, "abcdef", "ab", "ab", "ab"), "<NULL>|abc|   ab|ab   |000ab"},
      {Fmt("%ls %ws %S %hs %hS", u"wide", u"w", u"S", "h", "hS"), "wide w S h hS"},
      {Fmt("%ls", u"a\u3042"), "aB"},  // a wide unit keeps its low byte
      {Fmt("%c|%3c|%-3c|%03c", 'x', 'y', 'z', 'w'), "x|  y|z  |00w"},
      {Fmt("%%|%y|%Q|%I|%Zs|100%", 5), "%|y|Q|5|Zs|100"},  // an I without 64 is the conversion i
  };
  ExpectRows(rows, std::size(rows));
  // Starts at -1 so that a %n that stores nothing is noticed.
  tl_int32 count = -1;
  EXPECT_EQ("abcd", Fmt("ab%ncd", &count));
  EXPECT_EQ(2, count);
}

TEST(Format, CapacityInTheLenientAndStrictCores) {
  struct Case {
    const char* format;
    // Must match the conversion in format, since a variadic callee cannot check what it was
    // passed.
    bool takesNumber;  // else a text
    tl_int32 capacity;
    const char* lenientText;
    tl_int32 lenientCount;
    tl_int32 strictCount;
  };
  // Six digits exceed capacity 4, yet "ab" after them is still written, giving 2; a width that
  // does not fit drops the "y" behind it too. With "%sZ" the text gets three of the four places
  // and Z the last.
  const Case cases[] = {
      {"abcdef", false, 4, "abcd", 4, -1},
      {"%dab", true, 4, "ab", 2, -1},        // the number does not fit and is left out
      {"x%5dy", true, 4, "x", 1, -1},        // the width does not fit: formatting ends
      {"%sZ", false, 4, "abcZ", 4, 4},       // a text is cut, which is no failure
      {"a\x82\xa0", false, 2, "a", 1, -1},   // a Shift-JIS character is never split
      {"a\x82\xa0", false, 3, "a\x82\xa0", 3, 3},
      {"%y", false, 0, "", 0, -1},
  };
  for (const Case& c : cases) {
    for (bool strict : {false, true}) {
      // Left uninitialised, so the row with capacity 0 also shows that the lenient core writes a
      // terminator there.
      char buffer[16];
      const tl_int32 n = c.takesNumber ? Core(strict, buffer, c.capacity, c.format, 123456)
                                       : Core(strict, buffer, c.capacity, c.format, "abcdef");
      EXPECT_EQ(strict ? c.strictCount : c.lenientCount, n) << c.format << (strict ? " strict" : " lenient");
      if (!strict) {
        EXPECT_STREQ(c.lenientText, buffer) << c.format;
      }
    }
  }
}

TEST(Format, FieldsNeverRunPastTheCapacity) {
  // A sign or a space that neither the width nor the precision covers must still fit:
  // such a field is left out instead of being written past the buffer.
  char a[8] = "#######";
  // With capacity 1 the core may touch index 0 and, for the terminator, index 1; index 2 must keep
  // its mark. The cases below check the same boundary at capacity + 1.
  EXPECT_EQ(0, Core(false, a, 1, "% d", 7));  // " 7"
  EXPECT_EQ(0, a[0]);
  EXPECT_EQ('#', a[2]);
  char b[8] = "#######";
  EXPECT_EQ(0, Core(false, b, 2, "%.2d", -7));  // "-07"
  EXPECT_EQ(0, b[0]);
  EXPECT_EQ('#', b[3]);
  char c[8] = "#######";
  EXPECT_EQ(-1, Core(true, c, 3, "% .1f", 2.5));  // " 2.5"
  EXPECT_EQ('#', c[4]);
  // Four characters fit capacity 4 exactly, and the terminator now lands on index 4.
  EXPECT_EQ(4, Core(true, c, 4, "% .1f", 2.5));
  EXPECT_STREQ(" 2.5", c);
}

TEST(Format, NullBufferMeasuresAndStrictFrontEndWithoutRoom) {
  EXPECT_EQ(11, TLFormatA(nullptr, 0x7FFFFFFF, "%d-%s-%c", 12345, "abc", 'x'));
  char buffer[2] = {'#', '#'};
  EXPECT_EQ(0, StrictA(buffer, 0, "abc"));
  EXPECT_EQ('#', buffer[0]);
  char big[32];
  EXPECT_EQ(7, TLFormatAUnbounded(big, "%s%d", "abc", 1234));
  EXPECT_STREQ("abc1234", big);
}

TEST(Format, WideCore) {
  tl_wchar buffer[64];
  // %hS widens each byte with its sign, so 0x82 (-126) becomes 0xFF82, while %c keeps the whole
  // unit 0x3042.
  EXPECT_EQ(17, TLFormatW(buffer, 63, u"%s=%d %hS %5.2f|%c", u"key", 42, "n\x82", 3.14159, 0x3042));
  EXPECT_EQ(std::u16string(u"key=42 n\xFF82  3.14|\u3042"), buffer);
  EXPECT_EQ(4, CoreW(false, buffer, 4, u"\u3042bcdef"));
  EXPECT_EQ(std::u16string(u"\u3042bcd"), buffer);
  EXPECT_EQ(2, CoreW(false, buffer, 4, u"%dab", 123456));
  EXPECT_EQ(std::u16string(u"ab"), buffer);
  EXPECT_EQ(-1, CoreW(true, buffer, 4, u"%dab", 123456));
  EXPECT_EQ(17, TLFormatWUnbounded(buffer, u"%hs|%ls|%e", u"h", u"l", 0.0));
  EXPECT_EQ(std::u16string(u"h|l|0.000000e-308"), buffer);
}

TEST(Format, OverflowsOfTheScratchTextsPanic) {
  // These limits belong to the formatter's own scratch space: the precision cases panic even
  // though they measure with a null buffer.
  EXPECT_EQ("_formatInteger() tmpbuf overflow.", PanicText([] {
              char b[64];
              TLFormatA(b, 63, "%b", 1 << 20);
            }));
  EXPECT_EQ("tmp buffer overflow", PanicText([] {
              char b[64];
              TLFormatA(nullptr, 0x7FFFFFFF, "%.400f", 1.0);
              (void)b;
            }));
  EXPECT_EQ("tmp buffer overflow", PanicText([] { TLFormatA(nullptr, 0x7FFFFFFF, "%.400e", 1.0); }));
  // One digit, the point and 300 decimals make 302, which still fits.
  EXPECT_EQ(302, TLFormatA(nullptr, 0x7FFFFFFF, "%.300f", 1.0));
}

namespace {

// A heap over malloc for the front ends that allocate.
class MallocAllocator : public TLKR::TLAllocator {
 public:
  tl_int32 GetHeapId() override { return 0; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0; }
  tl_uint32 GetSize() override { return 0; }
  tl_uint32 GetFreeBytes() override { return 0; }
  tl_uint32 GetLargestFreeBlock() override { return 0; }
  tl_uint32 CountBlocksInUse() override { return 0; }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  // Records the size before the failure check, so a refused request is noted too.
  void* Allocate(tl_size size) override {
    lastSize = size;
    return fail ? nullptr : std::malloc(size);
  }
  // Forwards to Allocate, so lastSize and fail work for aligned requests as well; the alignment
  // itself is ignored.
  void* AllocateAligned(tl_size size, tl_size) override { return Allocate(size); }
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void Free(void* block) override { std::free(block); }
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size) override { return Allocate(size); }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void* block) override { std::free(block); }
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return true; }
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) override { return false; }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void* block) override { return block; }
  void FillBlock(void*, const void*, tl_uint32) override {}

  tl_size lastSize = 0;
  bool fail = false;
};

}  // namespace

TEST(Format, ToHeapAllocatesTheMeasuredLength) {
  MallocAllocator heap;
  char* text = TLFormatToHeapVariadic(&heap, "%s-%03d", "id", 7);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("id-007", text);
  // Six characters and the terminator.
  EXPECT_EQ(7u, heap.lastSize);
  heap.Free(text);

  // An empty result still gets a block of its own, so null can stand for a failed allocation.
  char* empty = TLFormatToHeapVariadic(&heap, "%s", "");
  ASSERT_NE(nullptr, empty);
  EXPECT_STREQ("", empty);
  heap.Free(empty);

  tl_wchar* wide = TLFormatToHeapVariadicW(&heap, u"%d\u3042", 12);
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(std::u16string(u"12\u3042"), wide);
  // Sizes are in bytes: three units and the terminator, two bytes each.
  EXPECT_EQ(8u, heap.lastSize);
  heap.Free(wide);

  heap.fail = true;
  EXPECT_EQ(nullptr, TLFormatToHeapVariadic(&heap, "abc"));
}
