/*
 * Runs the stream readers and writers over memory streams and checks both the values and the exact
 * counts and states they report. The reader tests follow a stream past its end, where the good
 * flag drops before the error flag rises. The writer tests look at the bytes that arrive in a
 * recording stream, and in one case at the sizes of the single writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLIO;

namespace {

// Records the size of every write it receives.
class RecordingStream : public TLMemoryOutputStream {
 public:
  RecordingStream() : TLMemoryOutputStream(nullptr, 64, true, 0) {}
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    sizes.push_back(count);
    return TLMemoryOutputStream::Write(buffer, count);
  }
  // Takes the bytes from the start up to the current position, so it shows the whole output only
  // while nothing has moved that position back.
  std::string Bytes() { return std::string(reinterpret_cast<const char*>(GetData()), static_cast<size_t>(Tell())); }
  std::vector<tl_int32> sizes;
};

}  // namespace

TEST(InputStreamReader, LineReadsToTheEndOfTheStream) {
  const char text[] = "ab\nz";
  TLMemoryInputStream in(text, 4);
  TLInputStreamReader reader(&in);
  char line[16];
  EXPECT_EQ(2, reader.ReadLineA(line, 16, '\n', true));
  EXPECT_STREQ("ab", line);
  EXPECT_EQ(1, reader.ReadLineA(line, 16, '\n', true));
  EXPECT_STREQ("z", line);
  // Reaching the end while reading "z" clears the good state, but it is no error because a
  // character was delivered.
  EXPECT_FALSE(reader.IsGood());
  EXPECT_FALSE(reader.HasError());
  // The first read that finds nothing still returns 1, with an empty line, and raises the error.
  // Only the read after it returns -1, so a result of 1 alone does not prove that a character was
  // read.
  EXPECT_EQ(1, reader.ReadLineA(line, 16, '\n', true));
  EXPECT_EQ(0, line[0]);
  EXPECT_TRUE(reader.HasError());
  EXPECT_EQ(-1, reader.ReadLineA(line, 16, '\n', true));
}

TEST(InputStreamReader, LineReadsStopAtTheBufferAndAtDelimiterSets) {
  const char text[] = "0123456789\n";
  TLMemoryInputStream in(text, 11);
  TLInputStreamReader reader(&in);
  char line[16];
  // The size of 4 includes the terminator, so three characters are stored. The fourth stays in the
  // stream: 11 - 3 = 8 bytes remain.
  EXPECT_EQ(3, reader.ReadLineA(line, 4, '\n', true));
  EXPECT_STREQ("012", line);
  EXPECT_EQ(8u, reader.GetRemaining());
  const char words[] = "one two\tthree";
  TLMemoryInputStream in2(words, 13);
  TLInputStreamReader set(&in2);
  EXPECT_EQ(3, set.ReadLineASet(line, 16, " \t", true));
  EXPECT_STREQ("one", line);
  EXPECT_EQ(3, set.ReadLineASet(line, 16, " \t", true));
  EXPECT_STREQ("two", line);
}

TEST(InputStreamReader, AOneCharacterWideSetReadsAsThatDelimiter) {
  // A one-character set reads as that delimiter alone, so a NUL inside the line is
  // stored; in both readers.
  const tl_wchar text[] = {u'a', 0, u'b', u'\n', u'c'};
  for (int endian = 0; endian < 2; ++endian) {
    TLMemoryInputStream in(text, sizeof text);
    TLInputStreamReader plain(&in);
    TLEndianInputStreamReader ordered(&in, 1);
    // The two readers are different types, so each branch needs the cast to the shared base.
    TLReader& reader = endian ? static_cast<TLReader&>(ordered) : static_cast<TLReader&>(plain);
    tl_wchar line[8] = {};
    EXPECT_EQ(3, reader.ReadLineWSet(line, 8, u"\n", true)) << endian;
    // Finding b at index 2 shows that the NUL took index 1 and did not end the line.
    EXPECT_EQ(u'b', line[2]) << endian;
  }
}

TEST(InputStreamReader, TypedReadsAndByteOrders) {
  const tl_uint8 bytes[] = {1, 2};
  TLMemoryInputStream big(bytes, 2);
  // Order 0 puts the high byte first: 1 * 256 + 2 = 258. Order 1 puts it last: 2 * 256 + 1 = 513.
  EXPECT_EQ(258, TLEndianInputStreamReader(&big, 0).ReadUInt16());
  TLMemoryInputStream little(bytes, 2);
  EXPECT_EQ(513, TLEndianInputStreamReader(&little, 1).ReadUInt16());
  // A short read fills with zeros and sets no error; the next read does.
  TLMemoryInputStream shortStream(bytes, 2);
  TLInputStreamReader reader(&shortStream);
  EXPECT_EQ(0x0201u, reader.ReadUInt32());
  EXPECT_FALSE(reader.IsGood());
  EXPECT_FALSE(reader.HasError());
  reader.ReadUInt32();
  EXPECT_TRUE(reader.HasError());
}

TEST(OutputStreamWriter, TypedWritesZerosAndTexts) {
  RecordingStream out;
  TLOutputStreamWriter writer(&out);
  EXPECT_EQ(300, writer.WriteZeros(300));
  // Zeros go out in blocks of at most 128 bytes: 128 + 128 + 44 = 300.
  EXPECT_EQ((std::vector<tl_int32>{128, 128, 44}), out.sizes);
  RecordingStream endian;
  TLEndianOutputStreamWriter big(&endian, 0);
  EXPECT_EQ(2, big.WriteUInt16(258));
  TLEndianOutputStreamWriter little(&endian, 1);
  EXPECT_EQ(2, little.WriteUInt16(258));
  EXPECT_EQ(std::string("\x01\x02\x02\x01", 4), endian.Bytes());
  RecordingStream text;
  TLOutputStreamWriter plain(&text);
  EXPECT_EQ(3, plain.WriteCString("abc"));
  // The count is in bytes, two for each wide character, and no terminator is written.
  EXPECT_EQ(4, plain.WriteWString(u"de"));
  EXPECT_EQ(std::string("abcd\0e\0", 7), text.Bytes());
}

TEST(CharacterOutputStreamWriter, ConvertsIntoItsEncoding) {
  RecordingStream narrow;
  TLCharacterOutputStreamWriter utf8(&narrow, 0);
  // The result counts the wide text, 2 characters of 2 bytes, although only 2 bytes reach the
  // stream.
  EXPECT_EQ(4, utf8.WriteWString(u"AB"));
  EXPECT_EQ("AB", narrow.Bytes());
  RecordingStream wide;
  TLCharacterOutputStreamWriter utf16(&wide, 1);
  utf16.WriteWString(u"AB");
  EXPECT_EQ(4, wide.Tell());
  // A long text of three-byte characters converts whole.
  std::u16string kana(200, u'\u3042');
  RecordingStream long8;
  TLCharacterOutputStreamWriter writer(&long8, 0);
  writer.WriteWString(kana.c_str());
  // 200 characters of 3 bytes each; a smaller total would mean that part of the text was lost.
  EXPECT_EQ(600, long8.Tell());
}
