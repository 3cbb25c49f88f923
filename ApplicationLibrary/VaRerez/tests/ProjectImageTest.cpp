/*
 * Checks the loaded project image: record layouts, loading, the views that walk the records, and
 * the byte order of the immediates in expressions. Assemble turns project text into container
 * bytes and can write the container and the immediates in foreign order independently. Reader
 * makes an image of them, either completely with Read or without the byte-order step with
 * LoadOnly. The assembly also gives the offsets of labelled states and transitions, against which
 * the views are compared. Images that should match are compared over their whole blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "ApplicationLibrary/VaRerez/VaRerezBytecode.h"
#include "ApplicationLibrary/VaRerez/tests/ImageTestSupport.h"

using namespace VaRerez;
using vrztest::Assemble;
using vrztest::Reader;

namespace {

// Reads the sample below the source directory. A file that cannot be opened gives an empty text,
// which shows up later as a failed load or comparison.
std::string Demo() {
  std::ifstream in(std::string(GW_SOURCE_DIR) + "/tools/varerezasm/samples/demo.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Offsets count from the start of the block. The copy avoids reading through a pointer that may
// not be aligned, and the word is in host byte order.
tl_uint32 Word(const VaRerezProjectImage& image, tl_uint32 offset) {
  tl_uint32 v;
  std::memcpy(&v, image.GetBlock() + offset, 4);
  return v;
}

// The bytes of a loaded image.
std::vector<tl_uint8> Bytes(const VaRerezProjectImage& image, tl_uint32 size) {
  return std::vector<tl_uint8>(image.GetBlock(), image.GetBlock() + size);
}

}  // namespace

TEST(ProjectImage, LayoutsAreRegisteredInOrder) {
  CountingHeap heap;
  TLSL::TLSerializeLightLoader loader(&heap, 1, 1, 0);
  VaRerezRegisterImageLayouts(&loader);
  // The sizes stand in the order of the layout enum, because a type's index in the loader must
  // equal its enum value.
  const tl_uint32 sizes[] = {44, 16, 36, 28, 16, 8};
  ASSERT_EQ(6u, loader.GetTypeCount());
  for (tl_uint32 i = 0; i < 6; ++i) {
    EXPECT_EQ(sizes[i], loader.GetType(i)->GetSize());
    EXPECT_EQ(static_cast<tl_int32>(i), loader.FindTypeIndex(VaRerezImageLayoutKey(static_cast<VaRerezImageLayout>(i))));
  }
}

TEST(ProjectImage, ViewsReadTheRecords) {
  Reader r;
  const gwtools::VaRerezAssembly a = Assemble(Demo());
  const VaRerezProjectImage image = r.Read(a.image);
  ASSERT_TRUE(image) << VaRerezImageFaultText(r.check.fault);
  // The checked size covers the body only; the container bytes before bodyStart are not part of
  // it.
  EXPECT_EQ(a.image.size() - a.bodyStart, r.check.size);
  EXPECT_EQ(1, image.GetByteOrderFlag());
  EXPECT_EQ(0xEEu, image.GetProjectKey()[14]);
  ASSERT_EQ(4u, image.GetNameLength());
  EXPECT_EQ(u'D', image.GetNameUnit(0));
  EXPECT_EQ(u'o', image.GetNameUnit(3));
  // An index equal to the length reads as 0 instead of reading past the name.
  EXPECT_EQ(0, image.GetNameUnit(4));
  EXPECT_EQ(0u, Word(image, 36));  // the run-time words stay zero
  EXPECT_EQ(0u, Word(image, 40));
  ASSERT_EQ(2u, image.GetMapCount());
  const VaRerezMapRecord map = image.GetMap(0);
  EXPECT_EQ(7, map.GetId());
  ASSERT_EQ(3u, map.GetStateCount());
  const VaRerezStateRecord idle = map.GetState(0);
  EXPECT_EQ(a.states.at("idle"), idle.GetOffset());
  EXPECT_EQ(idle, map.GetInitialState());
  EXPECT_EQ(10, idle.GetId());
  ASSERT_EQ(2u, idle.GetTransitionCount());
  const VaRerezTransitionRecord toRun = idle.GetTransition(1);
  EXPECT_EQ(a.transitions.at("toRun"), toRun.GetOffset());
  EXPECT_TRUE(toRun.GetTarget().IsNone());  // -1 loads as none
  ASSERT_EQ(2u, toRun.GetSubTransitionCount());
  EXPECT_EQ(a.transitions.at("slow"), toRun.GetSubTransition(1).GetOffset());
  // Asking one past the last entry gives a none record, so callers can test the result instead of
  // the index.
  EXPECT_TRUE(toRun.GetSubTransition(2).IsNone());
  EXPECT_EQ(map.GetState(2), toRun.GetSubTransition(0).GetTarget());
  const VaRerezEventRecord entry = idle.GetEntryEvent(0);
  EXPECT_EQ(kVaRerezEventExternal, entry.GetKind());
  EXPECT_EQ(100, entry.GetId());
  ASSERT_EQ(3u, entry.GetArgCount());
  const VaRerezExpression text = entry.GetArg(1);
  EXPECT_EQ(kVaRerezOpString, text.GetCode()[0]);
  // One opcode byte, 12 bytes of text and one end byte. The text is stored as two-byte units with
  // a zero unit after it, so 12 bytes are five characters and the terminator.
  EXPECT_EQ(1u + 12u + 1u, text.GetSize());
  EXPECT_TRUE(entry.GetArg(3).IsNone());
  EXPECT_EQ(1u, idle.GetWhileEventCount());
  EXPECT_EQ(kVaRerezEventSetResult, idle.GetExitEvent(0).GetKind());
  EXPECT_EQ(kVaRerezEventKillChild, map.GetState(1).GetExitEvent(0).GetKind());
  EXPECT_TRUE(map.GetState(1).GetExitEvent(1).IsNone());
}

TEST(ProjectImage, ForeignContainerLoadsToTheSameRecords) {
  Reader r;
  const std::string demo = Demo();
  const gwtools::VaRerezAssembly little = Assemble(demo, false);
  const gwtools::VaRerezAssembly big = Assemble(demo, true);
  // The containers must really differ, or the equal blocks below would prove nothing about
  // conversion.
  ASSERT_NE(little.image, big.image);
  const VaRerezProjectImage a = r.Read(little.image);
  const VaRerezProjectImage b = r.Read(big.image);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b) << VaRerezImageFaultText(r.check.fault) << " / " << TLSL::TLSerializeLightStatusText(r.check.loaderStatus);
  const tl_uint32 size = static_cast<tl_uint32>(little.image.size() - little.bodyStart);
  EXPECT_EQ(Bytes(a, size), Bytes(b, size));
}

TEST(ProjectImage, HeaderVersionsAreChecked) {
  struct Case {
    const char* header;
    bool loads;
    tl_int32 status;
  };
  // The first number is the data version of the file, the second the oldest reader version that
  // may read it. The reader here has version 1, so "2 1" loads and "1 2" does not.
  const Case cases[] = {
      {"version 1 1", true, TLSL::kTLSLLoaded},
      {"version 2 1", true, TLSL::kTLSLLoaded},  // a newer file this reader may read: converted
      {"version 1 2", false, TLSL::kTLSLReaderTooOld},
      {"version 0 0", false, TLSL::kTLSLVersionTooOld},
      {"revision 2", false, TLSL::kTLSLUnsupportedRevision},
      {"revision 0", true, TLSL::kTLSLLoaded},
  };
  for (const Case& c : cases) {
    // A new Reader for each case keeps the check of one case from being read as the result of the
    // next.
    Reader r;
    const std::string text = std::string(c.header) + "\nmap 1\nstate s\n";
    const VaRerezProjectImage image = r.Read(Assemble(text).image);
    if (c.loads) {
      EXPECT_TRUE(image) << c.header;
    } else {
      EXPECT_FALSE(image) << c.header;
      // The fault only says that loading failed; the loader's own status tells why.
      EXPECT_EQ(kVaRerezImageNotLoaded, r.check.fault);
      EXPECT_EQ(c.status, r.check.loaderStatus) << c.header;
    }
  }
}

TEST(ProjectImage, NewerFileOfTheSameRecordsConverts) {
  // A file of data version 2 that a version-1 reader may read converts record by record.
  Reader r;
  const VaRerezProjectImage image = r.Read(Assemble("version 2 1\n" + Demo()).image);
  ASSERT_TRUE(image) << VaRerezImageFaultText(r.check.fault) << " " << r.check.where;
  EXPECT_EQ(7, image.GetMap(0).GetId());
}

TEST(ProjectImage, MapAndStateQueries) {
  Reader r;
  const VaRerezProjectImage image =
      r.Read(Assemble("map 3\nstate a\nmap 7\nstate b\nstate c\nstate d\nmap 7\nstate e\n").image);
  ASSERT_TRUE(image);
  // Map 7 occurs at index 1 and again at index 2, and the search returns the first.
  EXPECT_EQ(1, image.IndexOfMap(7));
  EXPECT_EQ(0, image.IndexOfMap(3));
  EXPECT_EQ(-1, image.IndexOfMap(4));
  EXPECT_TRUE(image.HasMap(7));
  EXPECT_FALSE(image.HasMap(8));
  const VaRerezMapRecord seven = image.GetMap(1);
  EXPECT_TRUE(image.ContainsMap(seven));
  // ContainsMap goes by the record and not by its id, so the second map 7 counts as well.
  EXPECT_TRUE(image.ContainsMap(image.GetMap(2)));
  EXPECT_FALSE(image.ContainsMap(image.GetMap(3)));  // none
  // Four bytes into a real record is inside the image but is not where a map record starts, so it
  // is refused.
  EXPECT_FALSE(image.ContainsMap(VaRerezMapRecord(image.GetBlock(), seven.GetOffset() + 4)));
  const VaRerezProjectImage other = r.Read(Assemble("map 3\nstate a\nmap 7\nstate b\n").image);
  EXPECT_FALSE(image.ContainsMap(other.GetMap(1)));  // same offset, another image

  EXPECT_EQ(2, seven.IndexOfState(seven.GetState(2)));  // the last state: stateCount - 1
  // A state of another map in the same image is not found: the search covers only the map's own
  // states.
  EXPECT_EQ(-1, seven.IndexOfState(image.GetMap(0).GetState(0)));
  EXPECT_EQ(-1, seven.IndexOfState(VaRerezStateRecord()));
  EXPECT_TRUE(seven.GetState(3).IsNone());
  EXPECT_TRUE(seven.GetState(-1).IsNone());
  EXPECT_EQ(seven.GetState(0), seven.GetInitialState());
}

TEST(ProjectImage, ReservePlacesRecords) {
  struct Case {
    tl_uint32 cursor, size, count, alignment, result, after;
  };
  // The cursor and the record size are both rounded up to the alignment. In the first case 5
  // becomes 8, the size 6 becomes a stride of 8, and three records move the cursor to 8 + 24 = 32.
  // A count of 0 returns 0 and leaves the cursor alone, while the last case also returns 0 as a
  // real offset, so the result alone does not tell the two apart.
  const Case cases[] = {
      {5, 6, 3, 4, 8, 32},
      {5, 6, 0, 4, 0, 5},
      {5, 6, 1, 0, 8, 16},
      {8, 4, 2, 8, 8, 24},
      {0, 36, 2, 4, 0, 72},
  };
  for (const Case& c : cases) {
    tl_uint32 cursor = c.cursor;
    EXPECT_EQ(c.result, VaRerezImageReserve(cursor, c.size, c.count, c.alignment));
    EXPECT_EQ(c.after, cursor);
  }
}

TEST(ProjectImage, FixUpConvertsEveryExpressionOnce) {
  const std::string demo = Demo();
  Reader r;
  // Native immediates, and foreign ones with byteOrderFlag 0; loaded without the fix-up.
  const gwtools::VaRerezAssembly native = Assemble(demo, false, false);
  const gwtools::VaRerezAssembly foreign = Assemble(demo, false, true);
  const tl_uint32 size = static_cast<tl_uint32>(native.image.size() - native.bodyStart);
  const VaRerezProjectImage a = r.LoadOnly(native.image);
  const VaRerezProjectImage b = r.LoadOnly(foreign.image);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(0, b.GetByteOrderFlag());
  // Verification runs on the image while its immediates are still foreign, before anything is
  // swapped.
  ASSERT_TRUE(VaRerezVerifyImage(b, size, &r.own, &r.check)) << VaRerezImageFaultText(r.check.fault);
  const std::vector<tl_uint8> before = Bytes(b, size);
  std::vector<tl_uint8> expected = Bytes(a, size);
  std::memset(expected.data(), 0, 4);  // the flag is all that stays different
  // Shows that the demo has immediates that differ between the orders; otherwise the fix-up could
  // do nothing and still pass.
  EXPECT_NE(expected, before);
  b.FixByteOrder(&r.own);
  EXPECT_EQ(expected, Bytes(b, size));
  // The fix-up swaps whatever it finds and leaves the flag as it was, so a second call undoes the
  // first. It must therefore run exactly once on an image.
  b.FixByteOrder(&r.own);
  EXPECT_EQ(before, Bytes(b, size));
  EXPECT_EQ(0, r.OutstandingScratch());

  // The whole reading does the same.
  const VaRerezProjectImage c = r.Read(foreign.image);
  // The flag word is still 0 after a complete reading, so it tells how the file was written and
  // not the present order of the bytes.
  ASSERT_TRUE(c);
  EXPECT_EQ(expected, Bytes(c, size));
  // A foreign container with foreign immediates too.
  const VaRerezProjectImage d = r.Read(Assemble(demo, true, true).image);
  ASSERT_TRUE(d);
  EXPECT_EQ(expected, Bytes(d, size));
}

TEST(ProjectImage, SwapExpressionByteOrder) {
  Reader r;
  const gwtools::VaRerezAssembly a =
      Assemble("map 1\nstate s\nentry External : 5 i32:258 + f32:1.5 f64:2.5 \"ab\" format3 , 1 2 +\n");
  const VaRerezProjectImage image = r.LoadOnly(a.image);
  ASSERT_TRUE(image);
  const VaRerezExpression x = image.GetMap(0).GetState(0).GetEntryEvent(0).GetArg(0);
  // Copied first, because the swap works in place on the image's block.
  const std::vector<tl_uint8> native(x.GetCode(), x.GetCode() + x.GetSize());
  const std::vector<tl_uint8> expectedNative = {0x45, 0x82, 0x02, 0x01, 0, 0, 0x8C, 0x80, 0, 0, 0xC0, 0x3F,
                                                0x81, 0, 0, 0, 0, 0, 0, 0x04, 0x40, 0xA5, 'a', 0, 'b', 0,
                                                0, 0, 0xA4, 0xA1};
  EXPECT_EQ(expectedNative, native);
  // The returned pointer is the address of the expression's last byte, not one past it.
  EXPECT_EQ(x.GetCode() + x.GetSize() - 1, VaRerezSwapExpressionByteOrder(x));
  // Only immediates change. The integer 258 is 0x0102, stored as 02 01 00 00 and swapped to 00 00
  // 01 02. In the string each two-byte unit is swapped by itself, so the characters keep their
  // order.
  const std::vector<tl_uint8> expectedForeign = {0x45, 0x82, 0, 0, 0x01, 0x02, 0x8C, 0x80, 0x3F, 0xC0, 0, 0,
                                                 0x81, 0x40, 0x04, 0, 0, 0, 0, 0, 0, 0xA5, 0, 'a', 0, 'b',
                                                 0, 0, 0xA4, 0xA1};
  EXPECT_EQ(expectedForeign, std::vector<tl_uint8>(x.GetCode(), x.GetCode() + x.GetSize()));
  // Opcodes are single bytes, so the walk finds the same immediates in either order and a second
  // swap restores the expression.
  VaRerezSwapExpressionByteOrder(x);
  EXPECT_EQ(native, std::vector<tl_uint8>(x.GetCode(), x.GetCode() + x.GetSize()));
  // No immediates: unchanged.
  const VaRerezExpression plain = image.GetMap(0).GetState(0).GetEntryEvent(0).GetArg(1);
  const std::vector<tl_uint8> plainBytes(plain.GetCode(), plain.GetCode() + plain.GetSize());
  VaRerezSwapExpressionByteOrder(plain);
  EXPECT_EQ(plainBytes, std::vector<tl_uint8>(plain.GetCode(), plain.GetCode() + plain.GetSize()));
}
