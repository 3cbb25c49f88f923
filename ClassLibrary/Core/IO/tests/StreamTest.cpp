/*
 * Drives the memory, file and buffered streams through their public calls and checks the byte
 * counts they return and the position, end and error state they leave behind. Within a test the
 * stream keeps its state from one expectation to the next, so most expected numbers depend on the
 * calls above them and lines cannot be reordered freely. The file tests work in the scratch folder
 * of their fixture, and a stream there borrows a handle declared before it. Seek origins are 0 for
 * the start, 1 for the current position and 2 for the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/IO/TLBufferedInputStream.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace TLIO;
using iotest::Narrow;

TEST(MemoryInputStream, ReadsSeeksAndEnds) {
  const char data[] = "0123456789";
  TLMemoryInputStream in(data, 10);
  char buffer[16];
  EXPECT_EQ(0, in.Read(buffer, 0));
  EXPECT_EQ(4, in.Read(buffer, 4));
  // Three back from the end at 10 is 7, so the read of 8 that follows finds 3 bytes and returns a
  // short count.
  EXPECT_TRUE(in.Seek(-3, 2));
  EXPECT_EQ(7, in.Tell());
  EXPECT_EQ(3, in.Read(buffer, 8));
  EXPECT_EQ("789", std::string(buffer, 3));
  EXPECT_TRUE(in.IsEof());
  // At the end an empty read still gives 0, while a read that asks for a byte gives -1.
  EXPECT_EQ(0, in.Read(buffer, 0));
  EXPECT_EQ(-1, in.Read(buffer, 1));
  struct Case {
    tl_int64 from, offset;
    tl_int32 origin;
    tl_int64 to;
  };
  // Targets outside the buffer are clamped and the seek still succeeds: 10 + 5 lands on 10, and 3
  // - 9 = -6 lands on 0.
  for (const Case& c : {Case{0, 5, 2, 10}, Case{0, 20, 0, 10}, Case{10, -5, 1, 5}, Case{3, -9, 1, 0}}) {
    in.Seek(c.from, 0);
    EXPECT_TRUE(in.Seek(c.offset, c.origin));
    EXPECT_EQ(c.to, in.Tell());
  }
  // An unknown origin is refused and the position stays at 0, where the last case left it. That is
  // why the skip below returns 10, the distance really moved, and not the 100 asked for.
  EXPECT_FALSE(in.Seek(1, 3));
  EXPECT_EQ(0, in.Tell());
  EXPECT_EQ(10, in.Skip(100));
  EXPECT_FALSE(in.Open(data, 2));  // already open: keeps the old buffer
  // Had the refused Open taken effect, 2 bytes would remain here.
  EXPECT_EQ(0u, in.GetRemaining());
  in.Close();
  EXPECT_EQ(-1, in.Read(buffer, 1));
  EXPECT_TRUE(in.IsEof());
  EXPECT_TRUE(in.Open(data, 2));
  EXPECT_EQ(2, in.Read(buffer, 16));
}

TEST(MemoryInputStream, PseudoAsynchronousReads) {
  const char data[] = "abcd";
  TLMemoryInputStream in(data, 4);
  char buffer[10];
  // The read is finished inside the call, yet ReadAsync returns false both for this one and for
  // the one at the end. GetAsyncResult tells them apart: true with 4 bytes transferred of the 10
  // asked for, then false when nothing was left.
  EXPECT_FALSE(in.ReadAsync(buffer, 10));
  // Starts at a value other than 0 so that the check below proves the call wrote it.
  tl_uint32 outstanding = 7, transferred = 0;
  EXPECT_TRUE(in.GetAsyncResult(&outstanding, &transferred));
  EXPECT_EQ(0u, outstanding);
  EXPECT_EQ(4u, transferred);
  EXPECT_FALSE(in.ReadAsync(buffer, 10));
  EXPECT_FALSE(in.GetAsyncResult(&outstanding, &transferred));
}

TEST(MemoryOutputStream, FixedBufferTakesWhatFits) {
  char buffer[8];
  TLMemoryOutputStream out(buffer, 8);
  EXPECT_TRUE(out.Seek(0, 0));
  EXPECT_EQ(5, out.Write("abcde", 5));
  EXPECT_EQ(0, out.GetLastError());
  // Only 3 of the 8 bytes are free after "abcde", so "fgh" is stored, the short count is returned
  // and the error is set. A partial write is not rolled back.
  EXPECT_EQ(3, out.Write("fghij", 5));
  EXPECT_EQ(kTLIODiskFull, out.GetLastError());
  EXPECT_EQ(8, out.Tell());
  EXPECT_EQ(0u, out.GetWritableSize());
  EXPECT_EQ("abcdefgh", std::string(buffer, 8));
  // The end keeps its larger value after a seek back.
  EXPECT_TRUE(out.Seek(0, 0));
  EXPECT_EQ(2, out.Write("XY", 2));
  EXPECT_EQ(2, out.Tell());
  EXPECT_TRUE(out.Seek(0, 2));
  EXPECT_EQ(8, out.Tell());
  EXPECT_FALSE(out.Seek(0, 3));
}

TEST(MemoryOutputStream, GrowableBufferGrowsByItsStep) {
  struct Case {
    tl_uint32 step;
    tl_uint32 grown;
  };
  // After 16 bytes, 40 more need 56. A step of 0 grows to exactly that; a step of 100 gives 16 +
  // 100 = 116, which already covers it.
  for (const Case& c : {Case{0, 56}, Case{100, 116}}) {
    TLMemoryOutputStream out(nullptr, 16, true, c.step);
    char bytes[40];
    std::memset(bytes, 'x', sizeof bytes);
    // Filling the initial capacity exactly must not trigger growth.
    EXPECT_EQ(16, out.Write(bytes, 16));
    EXPECT_EQ(16u, out.GetBuffer().capacity);
    EXPECT_EQ(40, out.Write(bytes, 40));
    EXPECT_EQ(c.grown, out.GetBuffer().capacity) << "step " << c.step;
    EXPECT_EQ(56, out.Tell());
    EXPECT_EQ(0, out.GetLastError());
  }
  // The first write of more than the initial capacity takes what it needs.
  TLMemoryOutputStream big(nullptr, 16, true, 0);
  char bytes[100] = {};
  EXPECT_EQ(100, big.Write(bytes, 100));
  EXPECT_EQ(100u, big.GetBuffer().capacity);
  // No capacity and nothing asked: an empty block, and the buffer still grows.
  TLMemoryOutputStream empty(nullptr, 0, true, 0);
  EXPECT_EQ(0, empty.Write(bytes, 0));
  EXPECT_EQ(0u, empty.GetBuffer().capacity);
  EXPECT_TRUE(empty.GetBuffer().growable);
  EXPECT_EQ(100, empty.Write(bytes, 100));
  EXPECT_EQ(100u, empty.GetBuffer().capacity);
}

TEST(MemoryOutputStream, WritingWithoutBufferOrAllocatorPanics) {
  TLMemoryOutputStream out;
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ("Logical error. Neigther buffer or allocator is set.", gwtest::PanicText([&] { out.Write("x", 1); }));
  char buffer[4];
  EXPECT_TRUE(out.Open(buffer, 4));
  // An open stream refuses a second Open, even with the same buffer; it has to be closed first.
  EXPECT_FALSE(out.Open(buffer, 4));
  out.Close();
  EXPECT_FALSE(out.IsOpen());
  // The refused Open leaves the stream closed, so the next one, which brings an allocator, can
  // succeed.
  EXPECT_FALSE(out.Open(nullptr, 4));
  EXPECT_TRUE(out.Open(TLGetDefaultHeap(), 8, false, 0));
}

TEST(MemoryOutputStream, PaddingFillsToTheAlignment) {
  struct Case {
    tl_uint32 position, alignment, padded;
  };
  // From 17 the next multiple of 16 is 32, hence 15 bytes. An alignment of 12, not a power of two,
  // adds nothing, although 24 would be 7 bytes away.
  for (const Case& c : {Case{16, 16, 0}, Case{17, 16, 15}, Case{17, 12, 0}, Case{1, 4096, 4095}}) {
    TLMemoryOutputStream out(nullptr, 16, true, 0);
    char zero[8192] = {};
    // The written bytes are 'a', so the zeros checked after the position cannot have come from
    // this array.
    std::memset(zero, 'a', sizeof zero);
    out.Write(zero, static_cast<tl_int32>(c.position));
    EXPECT_EQ(c.padded, out.WritePadding(c.alignment, 0)) << c.position << "/" << c.alignment;
    EXPECT_EQ(c.position + c.padded, out.Tell());
    for (tl_uint32 i = c.position; i < c.position + c.padded; ++i) ASSERT_EQ(0, out.GetData()[i]);
  }
  // A full fixed buffer stops the padding with what fitted.
  char buffer[20];
  TLMemoryOutputStream fixed(buffer, 20);
  fixed.Seek(0, 0);
  fixed.Write("0123456789012345678", 17);
  // Reaching 32 from 17 takes 15 bytes but 3 are left, so the count returned is 3 and the error
  // tells the caller that the alignment was not reached.
  EXPECT_EQ(3u, fixed.WritePadding(16, 0));
  EXPECT_EQ(kTLIODiskFull, fixed.GetLastError());
}

class FileStream : public iotest::ScratchTest {};

TEST_F(FileStream, UnboundStreamsReportNoFile) {
  // A handle on a missing file, made first: a stream borrows its handle, which must
  // outlive it.
  TLFileHandle missing(Z("none.txt").c_str(), nullptr, 0, false);
  TLFileInputStream in;
  EXPECT_EQ(kTLIONotFound, in.GetLastError());
  EXPECT_FALSE(in.Open(nullptr, false));
  EXPECT_EQ(kTLIONotFound, in.GetLastError());
  char c;
  EXPECT_EQ(-1, in.Read(&c, 1));
  TLFileOutputStream out;
  EXPECT_EQ(kTLIONotFound, out.GetLastError());
  // Without a file a write reports 0 bytes, whereas a read reports -1.
  EXPECT_EQ(0, out.Write("x", 1));
  EXPECT_FALSE(out.Seek(0, 0));
  // The input stream cannot open the missing file.
  EXPECT_FALSE(missing.IsAvailable());
  EXPECT_FALSE(in.Open(&missing, false));
  EXPECT_EQ(kTLIONotFound, in.GetLastError());
}

TEST_F(FileStream, TheHandleServesThePatchedFileWhenItExists) {
  mkdir(Path("base").c_str(), 0755);
  mkdir(Path("patch").c_str(), 0755);
  iotest::WriteFile(Path("base/a.txt"), "base-a");
  iotest::WriteFile(Path("base/b.txt"), "base-b");
  iotest::WriteFile(Path("patch/a.txt"), "patch-a");
  ASSERT_TRUE(TLSetFileAlias(u"data", Z("base").c_str()));
  ASSERT_TRUE(TLSetPatchFileAlias(u"data", Z("patch").c_str()));
  // Makes a new stream for each call, so the bytes come from the start of whichever file the
  // handle selects at that moment. A failed read comes back as an empty string.
  auto read = [](TLFileHandle& file) {
    TLFileInputStream in(&file, false);
    char buffer[32];
    const tl_int32 n = in.Read(buffer, 32);
    return n > 0 ? std::string(buffer, n) : std::string();
  };
  {
    TLFileHandle a(u"data:/a.txt", nullptr, 0, false);
    EXPECT_TRUE(a.HasAlternative());
    EXPECT_TRUE(a.IsAlternativeActive());
    EXPECT_EQ("patch-a", read(a));
    EXPECT_TRUE(a.UsePatch(false));
    EXPECT_EQ("base-a", read(a));
    // Forcing the alternative wins over the UsePatch(false) made just before.
    a.SetForceAlternative(true);
    EXPECT_EQ("patch-a", read(a));
  }
  {
    TLFileHandle b(u"data:/b.txt", nullptr, 0, false);
    // The patch alias alone gives the handle an alternative path. As patch/b.txt does not exist,
    // that path is not active and the base file is read.
    EXPECT_TRUE(b.HasAlternative());
    EXPECT_FALSE(b.IsAlternativeActive());
    EXPECT_EQ("base-b", read(b));
  }
  TLSetPatchSystemEnabled(false);
  {
    TLFileHandle a(u"data:/a.txt", nullptr, 0, false);
    EXPECT_FALSE(a.HasAlternative());
    EXPECT_EQ("base-a", read(a));
  }
  // Back on before the alias is removed, so the missing alternative below is due to the alias and
  // not to the switch.
  TLSetPatchSystemEnabled(true);
  ASSERT_TRUE(TLSetPatchFileAlias(u"data", u"data:"));  // removes the patch alias
  {
    TLFileHandle a(u"data:/a.txt", nullptr, 0, false);
    EXPECT_FALSE(a.HasAlternative());
    EXPECT_FALSE(a.UsePatch(true));
    EXPECT_EQ("base-a", read(a));
  }
}

TEST_F(FileStream, HandleQueriesAndSiblings) {
  iotest::WriteFile(Path("f.txt"), "12345");
  TLFileHandle file(Z("f.txt").c_str(), nullptr, 0, false);
  EXPECT_TRUE(file.IsFile());
  EXPECT_FALSE(file.IsDirectory());
  EXPECT_EQ(5, file.GetSize());
  EXPECT_TRUE(file.GetLastWriteTime().IsValid());
  EXPECT_EQ(kTLMediumFixedDisk, file.QueryMedium());
  TLFileHandle folder;
  // A null name gives the folder that holds the file.
  file.OpenSibling(folder, nullptr);
  EXPECT_TRUE(folder.IsDirectory());
  EXPECT_EQ(Narrow(Z("").c_str()), Narrow(folder.GetPath()));
  // Open refuses while an operator is open.
  TLFileInputStream in(&file, false);
  ASSERT_TRUE(in.IsOpen());
  // The refused Open must also leave the old path in place, while cloning is still allowed with
  // the stream open.
  EXPECT_FALSE(file.Open(Z("other.txt").c_str(), 0, 0, false));
  EXPECT_EQ(Narrow(Z("f.txt").c_str()), Narrow(file.GetPath()));
  TLFileHandle clone;
  EXPECT_TRUE(file.CloneInto(clone));
  EXPECT_TRUE(clone.IsAvailable());
  in.Close();
  // A closed handle answers with its defaults.
  TLFileHandle closed;
  EXPECT_EQ(kTLMediumUndetermined, closed.QueryMedium());
  EXPECT_FALSE(closed.IsAvailable());
  EXPECT_EQ(0, closed.GetLastError());
  EXPECT_TRUE(closed.GetPath().empty());
  EXPECT_EQ(nullptr, closed.GetExtension());
  // Narrow paths open the same file.
  TLFileHandle narrow(Narrow(Z("f.txt").c_str()).c_str(), nullptr, 0, false);
  EXPECT_TRUE(narrow.IsFile());
  // A copy opens the same path again.
  TLFileHandle copy(file);
  EXPECT_TRUE(copy.IsFile());
}

TEST(BufferedInputStream, ReadsThroughItsBufferUntilTheInnerEnd) {
  const char data[] = "0123456789abcdefghij";  // 20 bytes
  TLMemoryInputStream inner(data, 20);
  TLBufferedInputStream in(&inner, TLGetDefaultHeap(), 8, false);
  char buffer[32];
  // The first read pulls 8 bytes from the inner stream and hands out 3, which leaves 5 buffered
  // and 12 inside.
  EXPECT_EQ(3, in.Read(buffer, 3));
  EXPECT_EQ("012", std::string(buffer, 3));
  EXPECT_EQ(17u, in.GetRemaining());  // 5 in the buffer, 12 inside
  EXPECT_EQ(4, in.Skip(4));
  EXPECT_EQ(10, in.Skip(10));  // 1 from the buffer, 9 from the inner stream
  // 3 read and 7 + 7 skipped make 17, so 3 of the 20 bytes are left for a read of 32.
  EXPECT_EQ(3, in.Read(buffer, 32));
  EXPECT_EQ("hij", std::string(buffer, 3));
  EXPECT_EQ(-1, in.Read(buffer, 32));
  // Reaching the end is reported by the -1 count alone and is not recorded as an error.
  EXPECT_EQ(0, in.GetLastError());
  in.Close();
  EXPECT_FALSE(in.IsOpen());
  // Set up once: a second Open keeps the first buffer.
  TLBufferedInputStream later;
  EXPECT_TRUE(later.Open(&inner, TLGetDefaultHeap(), 256, false));
  EXPECT_FALSE(later.Open(&inner, TLGetDefaultHeap(), 256, false));
  EXPECT_EQ(-1, TLBufferedInputStream().GetLastError());
  EXPECT_EQ("TLBufferedInputStream construction failed.",
            gwtest::PanicText([&] { TLBufferedInputStream(&inner, nullptr, 8, false); }));
}

TEST(MemoryOutputStream, LongPaddingMatchesShortBuffers) {
  TLMemoryOutputStream out(nullptr, 16, true, 0);
  out.Write("x", 1);
  // One byte is written, so 8192 - 1 = 8191 fill bytes are due, far beyond the initial capacity of
  // 16. The loop starts at 1 to pass over the 'x'.
  EXPECT_EQ(8191u, out.WritePadding(8192, 0x5A));
  EXPECT_EQ(8192, out.Tell());
  for (int i = 1; i < 8192; ++i) ASSERT_EQ(0x5A, out.GetData()[i]) << i;
}

TEST_F(FileStream, HugeForwardMovesNeverWrapRound) {
  const tl_int64 huge = 0x7FFFFFFFFFFFFFFFLL;
  char bytes[10] = {};
  TLMemoryInputStream memory(bytes, 10);
  EXPECT_EQ(4, memory.Read(bytes, 4));
  // Adding the largest offset to position 4 would overflow a signed 64-bit sum; the seek must stop
  // at the end, 10.
  EXPECT_TRUE(memory.Seek(huge, 1));
  EXPECT_EQ(10, memory.Tell());

  TLMemoryOutputStream output(nullptr, 16, true, 0);
  EXPECT_EQ(8, output.Write("01234567", 8));
  // Moves away from the end so that the next seek has to travel. It stops at 8, the end of the
  // written data, and not at the capacity of 16.
  EXPECT_TRUE(output.Seek(2, 0));
  EXPECT_TRUE(output.Seek(huge, 1));
  EXPECT_EQ(8, output.Tell());
  EXPECT_TRUE(output.Seek(huge, 2));
  EXPECT_EQ(8, output.Tell());

  // A skip count read from a damaged file must not send the stream back to its start.
  iotest::WriteFile(Path("ten.bin"), "0123456789");
  TLFileHandle file(Z("ten.bin").c_str(), nullptr, 0, false);
  TLFileInputStream in(&file, false);
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(4, in.Read(bytes, 4));
  // Unlike the memory stream, the file stream returns the count asked for, although the position
  // moves only from 4 to 10.
  EXPECT_EQ(huge, in.Skip(huge));
  EXPECT_EQ(10, in.Tell());
  EXPECT_EQ(-1, in.Read(bytes, 1));

  // The write side may pass the end; a move from the end that passes the largest
  // offset either fails or lands on it, never on a wrapped position.
  TLFileHandle made(Z("made.bin").c_str(), nullptr, 0, false);
  TLFileOutputStream out(&made, false, false);
  ASSERT_TRUE(out.IsOpen());
  EXPECT_EQ(3, out.Write("abc", 3));
  const bool moved = out.Seek(huge, 2);
  EXPECT_EQ(moved ? huge : 3, out.Tell());
  // The position may now be the largest offset, so truncation on close is switched off before the
  // stream goes out of scope.
  out.SetTruncateOnClose(false);
}

TEST(BufferedInputStream, SkipOfTheSmallestCountAfterBufferingDoesNotOverflow) {
  const char data[] = "0123456789abcdefghij";  // 20 bytes
  TLMemoryInputStream inner(data, 20);
  TLBufferedInputStream in(&inner, TLGetDefaultHeap(), 8, false);
  char buffer[32];
  ASSERT_EQ(3, in.Read(buffer, 3));  // 5 bytes wait in the buffer
  // The inner memory stream compares the count as unsigned: it skips to its end.
  EXPECT_EQ(17, in.Skip(INT64_MIN));
  EXPECT_EQ(0u, in.GetRemaining());
}
