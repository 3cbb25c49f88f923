/*
 * Checks the string templates, the fixed-capacity strings and their allocator, the path helpers
 * and the formatting calls through their public behaviour. Strings built on the counting allocator
 * let a test compare allocation totals and outstanding buffers, so growth, buffer hand-over and
 * release can be verified along with the text. The encoding byte runs through many of the tests: 0
 * selects UTF-8, 3 selects Shift-JIS, and 1 is what wide strings start with. Errors arrive in two
 * ways, as exceptions read by ExpectThrowText and as panics whose message gwtest::PanicText
 * returns.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Text/TLPath.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Text/tests/TestAllocator.h"

namespace {

// Strings made without an allocator argument share the static heap inside TestAllocator, so tests
// that check live counts pass a TestHeap of their own.
typedef TLTX::TLBasicString<tl_wchar, TestStringTraits> WString;
typedef TLTX::TLBasicString<char, TestStringTraits> NString;

// Copies by size rather than up to a terminator, so embedded zero units and a wrong size show up
// in a comparison; a check through c_str() sees only the text before the first zero.
std::u16string Std(const WString& s) { return std::u16string(s.data(), s.size()); }
std::string Std(const NString& s) { return std::string(s.data(), s.size()); }

// A missing exception is recorded without ending the test. An exception not derived from
// std::exception is not caught here and leaves the helper.
template <class S>
void ExpectThrowText(const char* text, S statement) {
  try {
    statement();
    ADD_FAILURE() << "nothing thrown, expected " << text;
  } catch (const std::exception& e) {
    EXPECT_STREQ(text, e.what());
  }
}

}  // namespace

TEST(EngineString, EditsLikeAStandardString) {
  TestHeap heap;
  TestAllocator<tl_wchar> alloc(&heap);
  {
    // The strings live in an inner block so that their destructors have run before the live count
    // is compared with zero.
    WString s(u"hello", alloc);
    s.append(u" world");
    s.insert(0, u">> ");
    s.replace(3, 5, u"HELLO");
    EXPECT_EQ(u">> HELLO world", Std(s));
    s.erase(0, 3);
    EXPECT_EQ(u"HELLO world", Std(s));
    EXPECT_EQ(6u, s.find(u"world"));
    EXPECT_EQ(WString::npos, s.find(u"worlds"));
    // In "HELLO world" the lower-case l stands at index 9, while the set "lL" is first met at
    // index 2, the upper-case L.
    EXPECT_EQ(9u, s.rfind(u'l'));
    EXPECT_EQ(2u, s.find_first_of(u"lL"));
    EXPECT_EQ(u"world", Std(s.substr(6)));
    EXPECT_EQ(0, s.compare(u"HELLO world"));
    EXPECT_LT(s.compare(u"HELLO worlds"), 0);
    EXPECT_GT(s.compare(u"HELLO"), 0);
    EXPECT_EQ(u'\0', s.c_str()[s.size()]);

    // Growth keeps the text; text taken from the string itself survives the move.
    for (int i = 0; i < 5; ++i) s.append(s);
    // Each pass doubles the text: 11, 22, 44, 88, 176, 352 units.
    EXPECT_EQ(11u * 32, s.size());
    EXPECT_EQ(u"HELLO worldHELLO", Std(s.substr(0, 16)));
    // The source is units 6 to 10 of the same string, "world". Making room at 3 shifts those
    // units, so the insertion has to give the text as it was before the shift.
    s.insert(3, s.c_str() + 6, 5);
    EXPECT_EQ(u"HELworldLO world", Std(s.substr(0, 16)));
    s.resize(4);
    EXPECT_EQ(u"HELw", Std(s));
    s.resize(6, u'!');
    EXPECT_EQ(u"HELw!!", Std(s));
    // One outstanding buffer after all the growth means each outgrown one was given back.
    EXPECT_EQ(1, heap.live);
  }
  EXPECT_EQ(0, heap.live);
}

// Assigning text that fits the room copies it in place; text from the string's own
// buffer, or too long for the room, goes the general way. Either way the text is right.
TEST(EngineString, AssignmentsInPlaceAndFromTheStringsOwnText) {
  TestHeap heap;
  TestAllocator<tl_wchar> alloc(&heap);
  {
    WString s(u"a longer text than the inline room", alloc);
    // Taken after the constructor, so the count already includes whatever the 34-unit text needed;
    // the cases below must not raise it.
    const int grown = heap.allocations;
    const struct {
      const tl_wchar* text;
      tl_size length;
      const tl_wchar* expected;
    } cases[] = {
        {u"short", 5, u"short"},
        {u"", 0, u""},
        {u"exactly as long as the room was", 31, u"exactly as long as the room was"},
        {u"cut here", 3, u"cut"},
    };
    for (const auto& c : cases) {
      s.assign(c.text, c.length);
      EXPECT_EQ(std::u16string(c.expected), Std(s));
      // Shorter text leaves old units behind it in the buffer, so the terminator must be written
      // anew at each length. The "cut here" case also shows that the count of 3, not the source's
      // own terminator, ends the copy.
      EXPECT_EQ(0, s.data()[s.size()]);
      EXPECT_EQ(grown, heap.allocations);
    }
    s.assign(u"overlapping tail");
    // Index 12 is the t of "tail", so source and destination are in one buffer; the next
    // assignment goes further and has them coincide.
    s.assign(s.data() + 12, 4);
    EXPECT_EQ(u"tail", Std(s));
    s.assign(s.data(), s.size());
    EXPECT_EQ(u"tail", Std(s));
    s.assign(u"a text that is longer than any room this string had before, by far");
    EXPECT_EQ(u"a text that is longer than any room this string had before, by far", Std(s));
    EXPECT_LT(grown, heap.allocations);
  }
  EXPECT_EQ(0, heap.live);
}

// A heap buffer handed from one string to another keeps its room and is freed once.
TEST(EngineString, ABufferReleasedByOneStringIsAdoptedByAnother) {
  TestHeap heap;
  TestAllocator<tl_wchar> alloc(&heap);
  {
    WString from(u"a path long enough for a heap buffer", alloc);
    const tl_size capacity = from.capacity();
    tl_size room = 0;
    // Ownership passes to the caller together with the capacity written to room; the string is
    // left empty and the heap still counts the buffer as live.
    tl_wchar* buffer = from.ReleaseBuffer(&room);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(capacity, room);
    EXPECT_TRUE(from.empty());
    EXPECT_EQ(1, heap.live);
    WString to(alloc);
    // Both strings use the same allocator, which matters because the adopting string later returns
    // the buffer through its own. Only the room is taken over, not the old text, so the string
    // starts empty.
    to.AdoptBuffer(buffer, room);
    EXPECT_TRUE(to.empty());
    EXPECT_EQ(room, to.capacity());
    const int allocations = heap.allocations;
    to.assign(u"another path, in the same room");
    EXPECT_EQ(u"another path, in the same room", Std(to));
    EXPECT_EQ(allocations, heap.allocations);
    // Text kept inline has no buffer to give.
    WString small(u"tiny", alloc);
    // A null result leaves the string as it was, so a caller must test the pointer before using
    // room.
    EXPECT_EQ(nullptr, small.ReleaseBuffer(&room));
    EXPECT_EQ(u"tiny", Std(small));
  }
  EXPECT_EQ(0, heap.live);
}

TEST(EngineString, PositionAndLengthErrorsCarryTheEngineTexts) {
  // With three units the last valid index for at() is 2, and the end position is 3, so 4 is
  // already outside for insert and substr.
  WString s(u"abc");
  ExpectThrowText("invalid string position", [&] { s.at(3); });
  ExpectThrowText("invalid string position", [&] { s.insert(4, u"x"); });
  ExpectThrowText("invalid string position", [&] { s.erase(5); });
  ExpectThrowText("invalid string position", [&] { (void)s.substr(4); });
  ExpectThrowText("string too long", [&] { s.reserve(s.max_size() + 1); });
  // The count alone is within max_size(); it is the sum with the three units present that exceeds
  // it.
  ExpectThrowText("string too long", [&] { s.append(s.max_size(), u'x'); });
  // The refused calls must have left the text untouched.
  EXPECT_EQ(u"abc", Std(s));
  EXPECT_EQ(u'c', s.at(2));
}

TEST(EngineString, CopiesKeepTheEncodingByteAndAssignmentKeepsTheAllocator) {
  // Two heaps make it visible which allocator a string holds after a copy or an assignment.
  TestHeap a, b;
  WString wide(u"text", TestAllocator<tl_wchar>(&a));
  EXPECT_EQ(1, wide.GetEncoding());
  wide.SetEncoding(0);
  WString copy(wide);
  EXPECT_EQ(0, copy.GetEncoding());
  EXPECT_TRUE(copy.get_allocator() == wide.get_allocator());

  // The braces are needed: with parentheses this line would declare a function taking a reference
  // parameter named b.
  WString target{TestAllocator<tl_wchar>(&b)};
  // Assigning from another string brings its encoding byte along but not its allocator, so the
  // target stays on heap b. Assigning plain text, as done further down, changes neither.
  target = wide;
  EXPECT_EQ(0, target.GetEncoding());
  EXPECT_EQ(&b, target.get_allocator().heap);
  target.SetEncoding(3);
  target = u"a zero-terminated text longer than inline";
  EXPECT_EQ(3, target.GetEncoding());
  EXPECT_EQ(&b, target.get_allocator().heap);
  EXPECT_EQ(1, b.live);

  NString narrow{TestAllocator<char>(&a)};
  EXPECT_EQ(3, narrow.GetEncoding());
}

TEST(EngineString, WideTextAppendedToNarrowStringsIsConvertedByTheEncodingByte) {
  NString sjis;
  // No code is given, so the string's own byte, initially 3, decides the conversion.
  sjis.AppendWide(u"\u3042\uFF76a");
  // The literal is split because the letter a would otherwise be read as a further hex digit of
  // the escape before it.
  EXPECT_EQ("\x82\xA0\xB6" "a", Std(sjis));  // U+3042 two bytes, U+FF76 one

  // The default marker (1) uses the narrow string's own encoding byte.
  NString utf8;
  utf8.SetEncoding(0);
  utf8.AppendWide(u"abc", NString::npos, 1);
  utf8.AppendWide(u"\u3042", 1, 1);
  EXPECT_EQ("abc\xE3\x81\x82", Std(utf8));

  // Insertion in the middle, with an explicit code.
  NString mixed("ab");
  // The explicit 0 takes precedence over the string's own 3, so three UTF-8 bytes go in between a
  // and b.
  mixed.InsertWide(1, u"\u3042", NString::npos, 0);
  EXPECT_EQ("a\xE3\x81\x82" "b", Std(mixed));

  // A wide string whose encoding byte is 1 converts to the narrow string's Shift-JIS.
  WString wide(u"\u3042x");
  NString fromWide(wide);
  EXPECT_EQ(3, fromWide.GetEncoding());
  EXPECT_EQ("\x82\xA0x", Std(fromWide));
  // Any wide code other than the marker 1 is meant literally: with 0 the same text comes out as
  // UTF-8.
  wide.SetEncoding(0);
  EXPECT_EQ("\xE3\x81\x82x", Std(NString(wide)));

  // What the converter cannot write stays zero; code 4 has no converter at all.
  NString unmapped;
  // Room is measured first, two bytes for U+00A5 and one for a, making 3. The encoder then stops
  // at U+00A5, so the a after it is not written either and all three bytes stay zero.
  unmapped.AppendWide(u"\u00A5a");
  EXPECT_EQ(std::string("\0\0\0", 3), Std(unmapped));
  NString doubleByte;
  doubleByte.AppendWide(u"\u3042a", NString::npos, 4);
  EXPECT_EQ(std::string("\0\0\0", 3), Std(doubleByte));
  NString utf16;
  utf16.SetEncoding(7);
  // Code 7 measures as zero bytes, so nothing is appended, unlike code 4, which measures room but
  // writes nothing into it.
  utf16.AppendWide(u"abc", NString::npos, 7);
  EXPECT_TRUE(utf16.empty());

  EXPECT_EQ("\x82\xA0", Std(NString(u"\u3042", 3)));
}

TEST(EngineString, NarrowTextInsertedIntoWideStringsIsDecodedByTheEncodingByte) {
  WString wide(u"[]");
  // The length npos means up to the terminator. The bytes 82 A0 form one unit and B6 another, so
  // three bytes become two units.
  wide.InsertNarrow(1, "\x82\xA0\xB6", WString::npos, 3);
  EXPECT_EQ(u"[\u3042\uFF76]", Std(wide));

  wide.SetEncoding(0);
  // Without a code argument the byte set just before selects UTF-8.
  wide.AppendNarrow("\xE3\x81\x82");
  EXPECT_EQ(u"[\u3042\uFF76]\u3042", Std(wide));

  wide.AssignNarrow("x\xE3\x81\x82", 0);
  EXPECT_EQ(u"x\u3042", Std(wide));

  NString narrow("a\x82\xA0");
  // The narrow string's 3 chooses the decoder, but the new wide string still starts with its own
  // 1.
  WString fromNarrow(narrow);
  EXPECT_EQ(1, fromNarrow.GetEncoding());
  EXPECT_EQ(u"a\u3042", Std(fromNarrow));
  narrow.SetEncoding(0);
  wide.AssignNarrow(narrow);  // not UTF-8: measuring and decoding stop at 0x82
  EXPECT_EQ(u"a", Std(wide));

  // Building from bytes with an explicit code stores that code as the string's encoding byte,
  // unlike building from a narrow string.
  WString fromCode("\xE3\x81\x82", 0);
  EXPECT_EQ(0, fromCode.GetEncoding());
  EXPECT_EQ(u"\u3042", Std(fromCode));
  WString zeros("abc", 4);  // no converter for code 4: the measured room stays zero
  EXPECT_EQ(std::u16string(3, u'\0'), Std(zeros));
}

TEST(EngineString, LowerCaseCopyAndCountedTextComparisons) {
  WString s(u"ABC\\Def.TXT");
  s.SetEncoding(0);
  WString lower = s.ToLower();
  EXPECT_EQ(u"abc\\def.txt", Std(lower));
  EXPECT_EQ(0, lower.GetEncoding());
  EXPECT_EQ(u"ABC\\Def.TXT", Std(s));

  const tl_wchar text[] = u"abcd";
  // The view covers three units of a longer text with no terminator after them, so the comparison
  // has to respect the view's length and also require the other text to end there.
  EXPECT_TRUE((TLTX::TLStringView{3, text}.EqualsCStr(u"abc")));
  EXPECT_FALSE((TLTX::TLStringView{3, text}.EqualsCStr(u"abcd")));
  EXPECT_FALSE((TLTX::TLStringView{3, text}.EqualsCStr(u"ab")));
  EXPECT_TRUE((TLTX::TLStringView{0, text}.EqualsCStr(u"")));

  EXPECT_TRUE(TLWideEquals(text, 3, u"abc", 3));
  EXPECT_FALSE(TLWideEquals(text, 3, u"abd", 3));
  EXPECT_FALSE(TLWideEquals(text, 3, text, 4));
  EXPECT_FALSE(TLWideEquals(u"a\0b", 3, u"a\0c", 3));  // units after a zero unit count too
  EXPECT_FALSE(TLWideEquals(u"AbC", 3, u"abc", 3));
  EXPECT_TRUE(TLWideEqualsNoCase(u"AbC\\z", 5, u"aBc\\Z", 5));
  EXPECT_FALSE(TLWideEqualsNoCase(u"ab", 2, u"abc", 3));
  // These two differ by 0x20 exactly as upper and lower case letters do, as does the pair on the
  // next line, so a fold that merely sets that bit would wrongly match both.
  EXPECT_FALSE(TLWideEqualsNoCase(u"[", 1, u"{", 1));            // only letters fold
  EXPECT_FALSE(TLWideEqualsNoCase(u"\u00C4", 1, u"\u00E4", 1));  // and only ASCII ones
}

TEST(FixedString, HoldsOneCharacterLessThanItsBufferAndNeverReallocates) {
  TLTX::TLFixedWString256 s;
  EXPECT_EQ(255u, s.capacity());
  EXPECT_EQ(1, s.GetEncoding());
  // The last index is 254, and 254 % 26 is 20, which is the letter u expected at the back.
  for (int i = 0; i < 255; ++i) s.push_back(static_cast<tl_wchar>(u'a' + i % 26));
  EXPECT_EQ(255u, s.size());
  ExpectThrowText("string too long", [&] { s.push_back(u'x'); });
  // An append that does not fit is refused whole; the size stays 255.
  ExpectThrowText("string too long", [&] { s.append(u"xy"); });
  EXPECT_EQ(255u, s.size());
  EXPECT_EQ(u'u', s.back());

  TLTX::TLFixedWString256 copy(s);  // a copy has its own buffer
  EXPECT_EQ(Std(WString(s.data(), s.size())), std::u16string(copy.data(), copy.size()));
  EXPECT_NE(s.data(), copy.data());
  copy = u"short";
  // The short text replaces 255 units; reading it back through c_str() shows that the terminator
  // moved as well.
  s = copy;
  EXPECT_EQ(u"short", std::u16string(s.c_str()));

  // These 31 digits fill the string completely, so one more character must throw.
  TLTX::TLFixedString32 narrow("0123456789012345678901234567890");
  EXPECT_EQ(31u, narrow.size());
  EXPECT_EQ(3, narrow.GetEncoding());
  ExpectThrowText("string too long", [&] { narrow += 'x'; });
}

TEST(FixedString, TheAllocatorHandsItsBufferOutOnce) {
  typedef TLKR::TLFixedStdAllocator<tl_wchar, 8> Alloc;
  Alloc a;
  // The refused request does not use up the buffer: the allocation of 8 after it still succeeds.
  EXPECT_EQ("Expected buffer size too large", gwtest::PanicText([&] { a.allocate(9); }));
  tl_wchar* p = a.allocate(8);
  EXPECT_EQ(0u, reinterpret_cast<tl_size>(p) % alignof(tl_wchar));
  EXPECT_TRUE(a.IsHandedOut());
  EXPECT_EQ("Memory already allocated.", gwtest::PanicText([&] { a.allocate(1); }));
  // A wrong count is rejected before anything is released, so the correct call that follows can
  // still return the buffer.
  EXPECT_EQ("Invalid item number.", gwtest::PanicText([&] { a.deallocate(p, 9); }));
  a.deallocate(p, 8);
  EXPECT_FALSE(a.IsHandedOut());
  EXPECT_EQ(p, a.allocate(2));

  // A copied allocator does not grant the original's full size: a request for 2 items panics,
  // while 1 item is granted.
  Alloc copied(a);
  EXPECT_TRUE(copied.IsCopy());
  EXPECT_EQ("Tried to allocate too large memory block from copied TLFixedStdAllocator.",
            gwtest::PanicText([&] { copied.allocate(2); }));
  EXPECT_NE(nullptr, copied.allocate(1));
}

TEST(FixedString, AppendFormatCutsAtTheCapacityAndRefusesWhatDoesNotFit) {
  // 70 characters formatted: the first 63 are kept.
  TLTX::TLFixedWString64 s;
  s.AppendFormat("0123456789012345678901234567890123456789012345678901234567890123456789");
  EXPECT_EQ(63u, s.size());
  EXPECT_EQ(u"012345678901234567890123456789012345678901234567890123456789012", std::u16string(s.c_str()));
  EXPECT_EQ(1, s.GetEncoding());

  // 10 more characters on 60: refused, the 60 stay.
  TLTX::TLFixedWString64 full;
  for (int i = 0; i < 60; ++i) full.push_back(u'x');
  // The ten digits are within the 63-character limit on their own, so they are not cut; it is the
  // append that fails, because 60 + 10 exceeds 63.
  ExpectThrowText("string too long", [&] { full.AppendFormat("%d", 1234567890); });
  EXPECT_EQ(60u, full.size());
  EXPECT_EQ(u'x', full.back());

  // Plain appends and numbers, as the debug report builds its name; the narrow
  // buffer is given back each time, so appends can follow one another.
  TLTX::TLFixedWString64 name(u"dbgreport_");
  name.AppendFormat("%04d%02d", 2026, 7);
  name.AppendFormat("_%s", "\x82\xa0");  // Shift-JIS hiragana a
  EXPECT_EQ(u"dbgreport_202607_\u3042", std::u16string(name.c_str()));
}

TEST(String, TryFormatVReportsWhetherTheTextFitTheGivenSize) {
  // A generic lambda serves both string types; its C-style variable arguments supply the va_list
  // that TryFormatV takes, started after format, the last named parameter.
  auto attempt = [](auto& s, tl_int32 size, const auto* format, ...) {
    va_list args;
    va_start(args, format);
    const tl_int32 n = s.TryFormatV(size, format, args);
    va_end(args);
    return n;
  };
  WString w;
  EXPECT_EQ(5, attempt(w, 8, u"%d-%s", 12, u"ab"));
  EXPECT_EQ(u"12-ab", std::u16string(w.c_str()));
  EXPECT_LT(attempt(w, 3, u"%d", 123456), 0);
  EXPECT_EQ(3u, w.size());  // keeps its size characters for the caller to replace
  NString a;
  // The size counts characters without the terminator: "beef" fits in 4 and fails in 3.
  EXPECT_EQ(4, attempt(a, 4, "%x", 0xBEEF));
  EXPECT_STREQ("beef", a.c_str());
  EXPECT_LT(attempt(a, 3, "%x", 0xBEEF), 0);
  // The format operation with a hint still lands on the whole text.
  w.format(2, u"%d", 123456);
  EXPECT_EQ(u"123456", std::u16string(w.c_str()));
}

TEST(Path, ExtensionFileNameAndDirectory) {
  // The extension is sought only after the separator, so "a.b\c" has none. A name without a
  // directory gives a null file name rather than the whole text.
  struct Case {
    std::u16string path;
    const char16_t* extension;  // null: none
    const char16_t* fileName;
    tl_size directoryLength;    // 0: none
  } cases[] = {
      {u"a.b\\c", nullptr, u"c", 4},
      {u"name.txt", u".txt", nullptr, 0},
      {u"a\\b.c\\d.e", u".e", u"d.e", 6},
      {u"dir\\file", nullptr, u"file", 4},
      {u"a\\dir\\", nullptr, u"dir\\", 2},   // a trailing backslash is not the separator
      {u"dir\\", nullptr, nullptr, 0},
      {u"name", nullptr, nullptr, 0},
      {u"", nullptr, nullptr, 0},
      {u"\\x", nullptr, u"x", 1},
      {u"a.b.c", u".c", nullptr, 0},
  };
  for (const Case& c : cases) {
    WString path(c.path.c_str());
    const tl_wchar* ext = TLPath::GetExtension(path);
    const tl_wchar* file = TLPath::GetFileName(path);
    const tl_wchar* dir = nullptr;
    // A value no case expects, so a call that failed to write the length would be noticed.
    tl_size dirLength = 99;
    TLPath::SplitDirectory(path, &dir, &dirLength);
    const std::string label = testing::PrintToString(c.path);
    if (c.extension) {
      ASSERT_NE(nullptr, ext) << label;
      EXPECT_EQ(std::u16string(c.extension), std::u16string(ext)) << label;
      // The result must point into the path's own text, not to a copy, so it is usable only as
      // long as that text stays in place.
      EXPECT_TRUE(ext >= path.data() && ext < path.data() + path.size()) << label;
    } else {
      EXPECT_EQ(nullptr, ext) << label;
    }
    if (c.fileName) {
      ASSERT_NE(nullptr, file) << label;
      EXPECT_EQ(std::u16string(c.fileName), std::u16string(file)) << label;
    } else {
      EXPECT_EQ(nullptr, file) << label;
    }
    // The length includes the separator: "a\b.c\d.e" gives 6 for "a\b.c\", and "\x" gives 1.
    EXPECT_EQ(c.directoryLength, dirLength) << label;
    EXPECT_EQ(c.directoryLength ? path.data() : nullptr, dir) << label;
  }
}

TEST(EngineString, FormatReplacesTheText) {
  TestHeap heap;
  {
    WString s(u"old text", TestAllocator<tl_wchar>(&heap));
    s.SetEncoding(0);
    s.format(u"%d-%s-%04x", 12, u"ab", 0xBEEFu);
    EXPECT_EQ(u"12-ab-beef", Std(s));
    // Formatting replaces the text but leaves the encoding byte alone.
    EXPECT_EQ(0, s.GetEncoding());
    s.format(u"");
    EXPECT_TRUE(s.empty());

    NString n;
    n.format("%s=%d", "\x82\xA0", -5);
    EXPECT_EQ("\x82\xA0=-5", Std(n));

    // A format argument that is the string's own text goes through a temporary.
    s = u"abc";
    s.FormatViaTemp(u"[%s]", s.c_str());
    EXPECT_EQ(u"[abc]", Std(s));
    EXPECT_EQ(0, s.GetEncoding());
  }
  EXPECT_EQ(0, heap.live);
}

TEST(EngineString, FormatOfTheStringsOwnBufferPanics) {
  WString s(u"%d");
  // The format would be read from the same buffer that receives the result, so both variants
  // refuse it, and the final check shows the text unchanged.
  EXPECT_EQ("format() can not handle oneself as a format string.",
            gwtest::PanicText([&] { s.FormatUnchecked(s.c_str(), 1); }));
  EXPECT_EQ("format() can not handle oneself as a format string.",
            gwtest::PanicText([&] { s.FormatWithHintUnchecked(4, s.c_str(), 1); }));
  EXPECT_EQ(u"%d", Std(s));
}

TEST(EngineString, FormatWithAHintFallsBackToMeasuringWhenTheTextIsLonger) {
  WString s(u"previous contents");
  // Six digits do not fit the hint of 4, yet the whole number must come out; the hint is no limit
  // on the result.
  s.format(4, u"%d", 123456);
  EXPECT_EQ(u"123456", Std(s));
  s.format(4, u"%d", 123);
  EXPECT_EQ(u"123", std::u16string(s.c_str()));
  s.format(0, u"");
  EXPECT_EQ(u"", std::u16string(s.c_str()));
  s.format(0, u"%d", 7);  // a hint of 0 counts as success with an empty text
  EXPECT_EQ(u"", Std(s));
}

TEST(EngineString, DefaultAndGivenHeapStrings) {
  TLString wide(u"\u3042b");
  EXPECT_EQ(1, wide.GetEncoding());
  TLBasicStringA narrow(wide);  // the wide string's code 1 means the narrow string's own
  EXPECT_EQ(3, narrow.GetEncoding());
  EXPECT_EQ("\x82\xA0" "b", std::string(narrow.c_str()));
  // The narrow string's 3 selects Shift-JIS decoding, which completes the round trip.
  TLString back(narrow);
  EXPECT_EQ(u"\u3042b", std::u16string(back.c_str()));

  TLKR::TLAllocator* heap = TLGetSystemHeap();
  // The text is long so that the string really takes memory from the heap it was given; a copy
  // then names the same heap.
  TLString onHeap(u"a text long enough to leave the inline storage", heap);
  EXPECT_EQ(heap, onHeap.get_allocator().GetHeap());
  TLString copy(onHeap);
  EXPECT_EQ(heap, copy.get_allocator().GetHeap());
  TLBasicStringA narrowOnHeap(heap);
  EXPECT_EQ(3, narrowOnHeap.GetEncoding());
  // The cast gives the null pointer a character type for choosing the constructor. The length of 5
  // is disregarded and the string is empty.
  EXPECT_TRUE(TLString(static_cast<const tl_wchar*>(nullptr), 5).empty());
}

TEST(EngineString, TemporaryStringsLiveOnTheThreadsTemporaryHeap) {
  // Declared first so that it is destroyed last, after the temporary strings whose memory comes
  // from the thread's heap.
  TLKR::TLTemporaryHeap scope;
  // Text short enough for the inline storage would sit inside the object, and the address check
  // below would not hold.
  TLTemporaryString wide(u"temporary text beyond the inline storage");
  EXPECT_EQ(TLKR::kTemporaryHeapId, wide.get_allocator().GetHeap()->GetHeapId());
  EXPECT_TRUE(TLKR::TLTemporaryHeap::IsInThreadHeap(wide.data()));
  EXPECT_EQ(1, wide.GetEncoding());

  TLTemporaryString fromNarrow("\xE3\x81\x82", 0);
  EXPECT_EQ(0, fromNarrow.GetEncoding());
  EXPECT_EQ(u"\u3042", std::u16string(fromNarrow.c_str()));
  TLTemporaryStringA fromWide(u"\u3042", 3);
  EXPECT_EQ("\x82\xA0", std::string(fromWide.c_str()));

  EXPECT_EQ(1, TLTemporaryString::MakeEmpty(1).GetEncoding());
  EXPECT_EQ("unicode string must be set to UTF-16", gwtest::PanicText([] { (void)TLTemporaryString::MakeEmpty(3); }));

  TLString source(u"a\u3042");
  // The result is on the temporary heap although the source string is not, and it carries the
  // requested code as its encoding byte.
  TLTemporaryStringA utf8 = source.ToNarrow(0);
  EXPECT_EQ(0, utf8.GetEncoding());
  EXPECT_EQ("a\xE3\x81\x82", std::string(utf8.c_str()));
  EXPECT_EQ(TLKR::kTemporaryHeapId, utf8.get_allocator().GetHeap()->GetHeapId());
  // The unnamed result lives until the end of the full expression, long enough for its characters
  // to be copied.
  EXPECT_EQ("a\x82\xA0", std::string(source.ToNarrow(3).c_str()));
}
