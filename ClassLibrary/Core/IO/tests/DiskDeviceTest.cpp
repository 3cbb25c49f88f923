/*
 * Drives the disk device against real files, from three levels: bare operators made by the
 * manager, file handles with their streams, and the device object itself. Most tests prepare a
 * file with host calls through Path, reach the same file through its Z form, and then compare both
 * the returned value and the status from GetLastError. That pairing matters because one return
 * value can have several causes, such as -1 from Read at the end of a file and on an operator that
 * is not open. An operator is bound, opened, used, closed and then released with TLDelete, while
 * handles and streams end with their scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"

using namespace TLIO;
using iotest::Narrow;

namespace {

class DiskDevice : public iotest::ScratchTest {
 protected:
  // An unbound operator for the path straight from the manager, bound with option bits 0.
  TLFileOperator* OpenOperator(const std::u16string& path) {
    // The result may be null, as it is for a mount that no device serves, so callers test it
    // before use. A non-null operator belongs to the caller, who releases it with TLDelete.
    TLWString text = TLMakeWString(path.c_str(), TLGetDefaultHeap());
    TLFileOperator* op = TLOpenFileOperator(text, nullptr, nullptr);
    if (op) op->Bind(text, 0, 0);
    return op;
  }
};

// Returns the folder of the running program with its closing slash. readlink adds no terminator,
// hence the size less one and the explicit zero. If the call fails, n is -1 and the text is empty;
// rfind then gives npos, npos + 1 wraps to 0, and the result is an empty string.
std::string ProgramFolder() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = 0;
  std::string s = exe;
  return s.substr(0, s.rfind('/') + 1);
}

}  // namespace

TEST_F(DiskDevice, ReadsAFileToItsEnd) {
  iotest::WriteFile(Path("ten.bin"), "0123456789");
  TLFileOperator* op = OpenOperator(Z("ten.bin"));
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(kTLOpenRead));
  EXPECT_EQ(10, op->GetSize());
  char buffer[16] = {};
  EXPECT_EQ(10, op->Read(buffer, 16));
  EXPECT_EQ("0123456789", std::string(buffer, 10));
  EXPECT_TRUE(op->IsEof());
  // Reading at the end gives -1 rather than 0, and the status stays 0. The status is what tells
  // the end of the file from a real failure.
  EXPECT_EQ(-1, op->Read(buffer, 16));
  EXPECT_EQ(0, op->GetLastError());
  EXPECT_EQ(0u, op->GetRemaining());
  // Bounded seeks stop at the end; unbounded ones may pass it.
  EXPECT_TRUE(op->Seek(true, 20, 0));
  EXPECT_EQ(10, op->Tell());
  // The third argument picks the origin: 0 start, 1 current position, 2 end. Here 10 - 20 would be
  // -10, which the bounded form raises to 0.
  EXPECT_TRUE(op->Seek(true, -20, 2));
  EXPECT_EQ(0, op->Tell());
  EXPECT_FALSE(op->IsEof());
  // With the bound off the same origin gives 10 + 20 = 30, beyond the ten bytes that exist.
  EXPECT_TRUE(op->Seek(false, 20, 2));
  EXPECT_EQ(30, op->Tell());
  EXPECT_TRUE(op->Seek(true, 4, 0));
  // Position 4 plus 2 gives 6, so four bytes remain and the 16-byte request below is answered with
  // 4.
  EXPECT_TRUE(op->Seek(true, 2, 1));
  EXPECT_EQ(6, op->Tell());
  EXPECT_EQ(4, op->Read(buffer, 16));
  EXPECT_EQ("6789", std::string(buffer, 4));
  // 3 names no origin, and the call fails instead of falling back to one.
  EXPECT_FALSE(op->Seek(true, 0, 3));
  // Synchronous mode answers the asynchronous poll with nothing outstanding.
  tl_uint32 outstanding = 9, transferred = 9;
  // Both variables start at 9 so that the zeros checked below must have been written by the call.
  EXPECT_TRUE(op->GetAsyncResult(&outstanding, &transferred));
  EXPECT_EQ(0u, outstanding);
  EXPECT_EQ(0u, transferred);
  EXPECT_TRUE(op->Close());
  TLDelete(op);
}

TEST_F(DiskDevice, OpenFailuresGiveTheirStatus) {
  TLFileOperator* op = OpenOperator(Z("missing.bin"));
  ASSERT_NE(nullptr, op);
  // Asking about a missing file is not an error: the answer is false and the status stays 0. The
  // Open that follows is what sets a status.
  EXPECT_FALSE(op->Exists());
  EXPECT_EQ(0, op->GetLastError());
  EXPECT_FALSE(op->Open(kTLOpenRead));
  EXPECT_EQ(kTLIONotFound, op->GetLastError());
  char c;
  EXPECT_EQ(-1, op->Read(&c, 1));
  EXPECT_EQ(kTLIONotOpen, op->GetLastError());
  TLDelete(op);

  iotest::WriteFile(Path("ro.bin"), "x");
  // Mode 0444 leaves the file readable but takes away every write bit, so Exists and IsWritable
  // give different answers and the open mode decides the outcome.
  chmod(Path("ro.bin").c_str(), 0444);
  op = OpenOperator(Z("ro.bin"));
  ASSERT_NE(nullptr, op);
  EXPECT_TRUE(op->Exists());
  EXPECT_FALSE(op->IsWritable());
  EXPECT_FALSE(op->Open(kTLOpenWrite));
  EXPECT_EQ(kTLIOReadOnly, op->GetLastError());
  EXPECT_TRUE(op->Open(kTLOpenRead));
  op->Close();
  TLDelete(op);

  // A read-only flag set on a closed operator refuses writing as well.
  op = OpenOperator(Z("new.bin"));
  ASSERT_NE(nullptr, op);
  EXPECT_TRUE(op->SetReadOnly(true));
  EXPECT_FALSE(op->Open(kTLOpenWrite));
  EXPECT_EQ(kTLIOReadOnly, op->GetLastError());
  // The refusal comes before anything is created on disk; an open for writing would otherwise have
  // made the file.
  EXPECT_FALSE(iotest::Exists(Path("new.bin")));
  TLDelete(op);
}

TEST_F(DiskDevice, WritesSeeksAndTruncatesThroughStreams) {
  iotest::WriteFile(Path("data.bin"), std::string(100, 'a'));
  for (bool truncate : {true, false}) {
    // Each pass needs the full 100 bytes again, because the truncating pass leaves only ten
    // behind.
    iotest::WriteFile(Path("data.bin"), std::string(100, 'a'));
    TLFileHandle file(Z("data.bin").c_str(), nullptr, 0, false);
    ASSERT_TRUE(file.IsAvailable());
    TLFileOutputStream out(&file, false, false);
    ASSERT_TRUE(out.IsOpen());
    out.SetTruncateOnClose(truncate);
    EXPECT_EQ(10, out.Write("0123456789", 10));
    EXPECT_EQ(10, out.Tell());
    out.Close();
    EXPECT_EQ(0, out.GetLastError());
    const std::string bytes = iotest::ReadFile(Path("data.bin"));
    // Ten bytes are written over the first ten of 100. Truncating on close cuts the file at the
    // position reached, 10; without it the other 90 bytes stay.
    EXPECT_EQ(truncate ? 10u : 100u, bytes.size());
    EXPECT_EQ("0123456789", bytes.substr(0, 10));
  }
  // Writing creates the file; a seek past the end leaves a gap; append writes at the end.
  {
    // The inner block ends the stream before the file is read back. The stream is declared after
    // the handle it points to, so it is destroyed first; swapping the two would leave it with a
    // dangling pointer.
    TLFileHandle file(Z("made.bin").c_str(), nullptr, 0, false);
    TLFileOutputStream out(&file, false, false);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(3, out.Write("abc", 3));
    EXPECT_TRUE(out.Seek(5, 0));
    EXPECT_EQ(1, out.Write("z", 1));
  }
  // "abc" fills offsets 0 to 2, the gap at 3 and 4 reads as zeros, and "z" lands at 5, which makes
  // six bytes. The explicit length is needed because the literal holds zero characters.
  EXPECT_EQ(std::string("abc\0\0z", 6), iotest::ReadFile(Path("made.bin")));
  {
    TLFileHandle file(Z("made.bin").c_str(), nullptr, 0, false);
    // The second argument selects appending: the stream already stands at 6 before the first
    // write.
    TLFileOutputStream out(&file, true, false);
    EXPECT_EQ(6, out.Tell());
    EXPECT_EQ(2, out.Write("!!", 2));
  }
  EXPECT_EQ(std::string("abc\0\0z!!", 8), iotest::ReadFile(Path("made.bin")));
  // Reading back through an input stream.
  TLFileHandle file(Z("made.bin").c_str(), nullptr, 0, false);
  TLFileInputStream in(&file, false);
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(8u, in.GetRemaining());
  // Skip returns the count it passed over. Five of eight bytes leave "z!!" for the next read.
  EXPECT_EQ(5, in.Skip(5));
  char buffer[8];
  EXPECT_EQ(3, in.Read(buffer, 8));
  EXPECT_EQ("z!!", std::string(buffer, 3));
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(-1, in.Read(buffer, 8));
}

TEST_F(DiskDevice, UnbufferedTransfersCompleteAtTheFirstPoll) {
  std::string content(1024, 0);
  // The cast keeps the low eight bits, so index 37 gives 259 and is stored as 3.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  iotest::WriteFile(Path("sectors.bin"), content);
  TLFileOperator* op = OpenOperator(Z("sectors.bin"));
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(kTLOpenRead | kTLOpenUnbuffered));
  const tl_uint32 alignment = op->GetBufferAlignment();
  ASSERT_GE(alignment, 1u);
  // The test moves 512 bytes at a time, which works unbuffered only if the device's alignment
  // divides 512.
  ASSERT_EQ(0u, 512 % alignment);
  // 4096 is a multiple of 512 and so of the checked alignment. The second half, at buffer + 512,
  // is aligned for the same reason.
  alignas(4096) static char buffer[1024];
  ASSERT_TRUE(op->ReadAsync(buffer, 512));
  // One transfer may be outstanding per operator. The second request is refused as busy until
  // GetAsyncResult has collected the first, even though the data may already be there.
  EXPECT_FALSE(op->ReadAsync(buffer + 512, 512));
  EXPECT_EQ(kTLIOBusy, op->GetLastError());
  tl_uint32 outstanding = 1, transferred = 0;
  ASSERT_TRUE(op->GetAsyncResult(&outstanding, &transferred));
  EXPECT_EQ(0u, outstanding);
  EXPECT_EQ(512u, transferred);
  // The position has moved by the transferred amount, so the next ReadAsync continues at 512
  // without a seek.
  EXPECT_EQ(512, op->Tell());
  ASSERT_TRUE(op->ReadAsync(buffer + 512, 512));
  ASSERT_TRUE(op->GetAsyncResult(&outstanding, &transferred));
  EXPECT_EQ(512u, transferred);
  EXPECT_TRUE(op->IsEof());
  EXPECT_EQ(content, std::string(buffer, 1024));
  op->Close();
  TLDelete(op);
}

TEST_F(DiskDevice, EnumeratesAFolder) {
  mkdir(Path("dir").c_str(), 0755);
  mkdir(Path("dir/sub").c_str(), 0755);
  // b.txt is made before a.txt so that creation order differs from the name order expected below.
  iotest::WriteFile(Path("dir/b.txt"), "b");
  iotest::WriteFile(Path("dir/a.txt"), "a");
  TLFileHandle folder(Z("dir").c_str(), nullptr, 0, false);
  ASSERT_TRUE(folder.IsDirectory());
  ASSERT_TRUE(folder.BeginEnumeration());
  // A handle runs one enumeration at a time. A second begin fails and leaves the running one
  // usable, as the loop below shows.
  EXPECT_FALSE(folder.BeginEnumeration());
  EXPECT_EQ(kTLIOEnumerationRunning, folder.GetLastError());
  std::vector<std::string> names;
  TLWString entry = TLMakeWString(TLGetDefaultHeap());
  while (folder.NextEntry(entry)) names.push_back(Narrow(entry));
  // NextEntry returns false when the entries run out, and the status confirms that this was the
  // reason the loop stopped.
  EXPECT_EQ(kTLIONoMoreEntries, folder.GetLastError());
  folder.EndEnumeration();
  const std::string prefix = Narrow(TLMakeWString(Z("dir\\").c_str(), TLGetDefaultHeap()));
  // Entries come back as full paths, sorted by name, and a subfolder is marked by a trailing
  // backslash.
  EXPECT_EQ((std::vector<std::string>{prefix + "a.txt", prefix + "b.txt", prefix + "sub\\"}), names);

  // The enumerator collects the same entries.
  TLFileEnumerator enumerator;
  folder.CreateEnumerator(enumerator);
  TLWStringList list{TLKR::TLStdAllocator<TLWString>(TLGetDefaultHeap())};
  EXPECT_TRUE(enumerator.Collect(list));
  EXPECT_EQ(3u, list.size());

  // A file is no directory.
  TLFileHandle file(Z("dir/a.txt").c_str(), nullptr, 0, false);
  EXPECT_FALSE(file.BeginEnumeration());
  EXPECT_EQ(kTLIONotDirectory, file.GetLastError());
}

// The handle's name and extension: after the last backslash, the extension without its dot.
TEST_F(DiskDevice, FileNameAndExtensionFollowTheLastBackslash) {
  // Null and the empty string are different answers: "made/trailing." has an extension of no
  // characters, while "dotted.dir/plain" has none, since the dot in the folder name does not
  // count. The test creates none of these files, because the answers come from the path text.
  struct Case {
    const char* path;
    const char* name;       // null: none
    const char* extension;  // null: none
  } cases[] = {
      {"made/y.txt", "y.txt", "txt"},
      {"made/archive.tar.gz", "archive.tar.gz", "gz"},
      {"dotted.dir/plain", "plain", nullptr},
      {"made/trailing.", "trailing.", ""},
      {"made/", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TLFileHandle file(Z(c.path).c_str(), nullptr, 0, false);
    const tl_wchar* name = file.GetFileName();
    const tl_wchar* extension = file.GetExtension();
    if (c.name) {
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(c.name, Narrow(name));
    } else {
      EXPECT_EQ(name, nullptr);
    }
    if (c.extension) {
      ASSERT_NE(extension, nullptr);
      EXPECT_EQ(c.extension, Narrow(extension));
    } else {
      EXPECT_EQ(extension, nullptr);
    }
  }
}

TEST_F(DiskDevice, FolderOperations) {
  TLFileHandle folder(Z("made").c_str(), nullptr, 0, false);
  EXPECT_FALSE(folder.IsAvailable());
  EXPECT_TRUE(folder.CreateDirectory());
  EXPECT_TRUE(folder.IsDirectory());
  EXPECT_TRUE(folder.CreateDirectory());  // an existing folder counts as success
  iotest::WriteFile(Path("made/x.txt"), "x");
  TLFileHandle file(Z("made/x.txt").c_str(), nullptr, 0, false);
  // The path exists but is a file, so the leniency shown to an existing folder does not apply.
  EXPECT_FALSE(file.CreateDirectory());
  EXPECT_EQ(kTLIONotDirectory, file.GetLastError());
  // The handle follows the rename: its name and extension change, and the Delete further down
  // removes y.txt, not x.txt.
  EXPECT_TRUE(file.RenameNarrow("y.txt"));
  EXPECT_TRUE(iotest::Exists(Path("made/y.txt")));
  EXPECT_EQ("y.txt", Narrow(file.GetFileName()));
  EXPECT_EQ("txt", Narrow(file.GetExtension()));
  // A new name is a name, never a path of its own.
  EXPECT_FALSE(file.RenameNarrow("..\\escaped.txt"));
  EXPECT_FALSE(iotest::Exists(Path("escaped.txt")));
  EXPECT_TRUE(file.Delete());
  EXPECT_FALSE(iotest::Exists(Path("made/y.txt")));
  // The file has been deleted by now, so the folder is empty when its own turn comes.
  EXPECT_TRUE(folder.Delete());
  EXPECT_FALSE(iotest::Exists(Path("made")));
}

TEST_F(DiskDevice, TitleInstallAndTempMounts) {
  const std::u16string program = iotest::ZPath(ProgramFolder());
  // Both mounts lead to the folder of the running program. The operator is made but never opened,
  // so sub/x.txt need not exist; the path text alone is compared.
  for (const tl_wchar* mount : {u"title:/sub/x.txt", u"install:/sub/x.txt"}) {
    TLFileOperator* op = OpenOperator(mount);
    ASSERT_NE(nullptr, op) << Narrow(mount);
    EXPECT_EQ(Narrow(program.c_str()) + "sub\\x.txt", Narrow(op->GetPath()));
    TLDelete(op);
  }
  // temp: is the per-user temporary folder.
  {
    TLFileHandle file(u"temp:/note.txt", nullptr, 0, false);
    TLFileOutputStream out(&file, false, false);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(4, out.Write("note", 4));
  }
  EXPECT_EQ("note", iotest::ReadFile(TempFolder() + "/note.txt"));
  struct stat st;
  // lstat looks at the entry itself and does not follow a symbolic link. The mask 07777 keeps the
  // permission and special bits and drops the file type, so exactly 0700 must remain.
  ASSERT_EQ(0, lstat(TempFolder().c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);
  // A component that climbs back inside stays allowed.
  TLFileHandle inside(u"temp:/a/../note.txt", nullptr, 0, false);
  // The test makes no folder "a", yet the file is found: "a/.." is folded away in the path and not
  // walked on disk.
  EXPECT_TRUE(inside.IsFile());
  // The debug mount and unknown mounts are refused.
  EXPECT_EQ(nullptr, OpenOperator(u"debug:/x"));
  EXPECT_EQ(kTLMediumFixedDisk, TLQueryFileStatus(u"temp:/note.txt", 0));
}

TEST_F(DiskDevice, HostilePathsGetAStatusAndTouchNothing) {
  iotest::WriteFile(Path("victim.txt"), "keep");
  // The rows cover climbing out with either slash, climbing from a subfolder, a drive path inside
  // a mount, mounts and drives that are not served, a server share, and a lone surrogate, which is
  // not valid UTF-16.
  const std::u16string cases[] = {
      u"temp:/../victim.txt",           u"temp:/..\\victim.txt",        u"temp:/a/../../victim.txt",
      u"title:/../../../../tmp/x.txt", u"install:/..\\..\\x.txt",     u"temp:/Z:\\tmp\\x.txt",
      u"debug:/x.txt",                 u"nosuch:/x.txt",               u"C:\\Windows\\x.txt",
      u"\\\\server\\share\\x.txt",     u"temp:/\xD800.txt",
  };
  for (const std::u16string& path : cases) {
    TLFileHandle file(path.c_str(), nullptr, 0, false);
    TLFileOutputStream out(&file, false, false);
    EXPECT_FALSE(out.IsOpen()) << Narrow(path.c_str());
    // A refusal is reported as a negative status, and every later operation then fails quietly:
    // Write reports 0 bytes and Delete returns false.
    EXPECT_LT(out.GetLastError(), 0) << Narrow(path.c_str());
    EXPECT_EQ(0, out.Write("evil", 4));
    EXPECT_FALSE(file.Delete());
  }
  EXPECT_EQ("keep", iotest::ReadFile(Path("victim.txt")));
  // Another program may own a /tmp/x.txt, so its mere presence is no failure; it must also hold
  // the text written here.
  EXPECT_FALSE(iotest::Exists("/tmp/x.txt") && iotest::ReadFile("/tmp/x.txt") == "evil");
}

TEST_F(DiskDevice, PathsOverTheLimitAreRefusedBeforeTheyAreCopied) {
  // 70,000 units, wide and narrow: the handle refuses them with a status, and the
  // system heap (which the open copies paths to) never sees them.
  const std::u16string wide = u"temp:/" + std::u16string(70000, u'a');
  const std::string narrow = "temp:/" + std::string(140000, 'a');
  iotest::WriteFile(Path("short.txt"), "s");
  TLKR::TLAllocator* system = TLGetSystemHeap();
  {
    TLFileHandle first(Z("short.txt").c_str(), nullptr, 0, false);  // what the first open sets up stays
    ASSERT_TRUE(first.IsFile());
  }
  // Counted after the first open, whose lasting blocks would otherwise look like a leak in the
  // comparisons below.
  const tl_uint32 blocks = system->CountBlocksInUse();
  {
    TLFileHandle file(wide.c_str(), nullptr, 0, false);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(kTLIORefused, file.GetLastError());
    TLFileOutputStream out(&file, false, false);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(0, out.Write("evil", 4));
    TLFileHandle narrowFile(narrow.c_str(), nullptr, 0, false);
    EXPECT_FALSE(narrowFile.IsOpen());
    EXPECT_EQ(kTLIORefused, narrowFile.GetLastError());
    EXPECT_EQ(blocks, system->CountBlocksInUse());
  }
  // At the limit the path goes on to the devices; its copies do not fit in the test
  // program's system heap of 256 KiB, and the open ends with a status.
  const std::u16string longest = u"temp:/" + std::u16string(kTLMaxPathLength - 6, u'a');
  TLFileHandle file(longest.c_str(), nullptr, 0, false);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(kTLIOOutOfMemory, file.GetLastError());
  // The failed open has given back whatever it managed to allocate before running out.
  EXPECT_EQ(blocks, system->CountBlocksInUse());
  // A refused handle opens the next path as usual.
  TLFileHandle reused(wide.c_str(), nullptr, 0, false);
  reused.Open(Z("short.txt").c_str(), 0, 0, false);
  EXPECT_TRUE(reused.IsFile());
  EXPECT_EQ(0, reused.GetLastError());
}

// A status query of a path longer than MAX_PATH answers "undetermined" from the text
// alone: with the system heap all but full, nothing the query would copy there fits,
// and the answer still comes, for every mount form the device serves.
TEST_F(DiskDevice, AStatusQueryOfAPathOverTheLimitCopiesNothing) {
  TLKR::TLAllocator* system = TLGetSystemHeap();
  // A path through an alias is expanded on a copy: one the heap cannot hold answers
  // "undetermined" as well.
  ASSERT_TRUE(TLGetFileDeviceManager()->SetAlias(u"farquery", u"temp:/far"));
  // Keeps each filler block so that the heap can be emptied again before the last two queries,
  // which need room.
  std::vector<void*> filler;
  // Fills the heap with ever smaller blocks: 65536, 16384, 4096, 1024, 256, 64 and 16 bytes. The
  // margin of 64 leaves room beyond the block itself, so the last round stops once the largest
  // free block is at most 80 bytes. A failed allocation ends just the current size.
  for (tl_uint32 size = 1u << 16; size >= 16; size /= 4) {
    while (system->GetLargestFreeBlock() > size + 64) {
      void* block = system->Allocate(size);
      if (!block) break;
      filler.push_back(block);
    }
  }
  ASSERT_LT(system->GetLargestFreeBlock(), 600u);
  win32::MicrosoftDiskFileDevice device;
  for (const char16_t* prefix : {u"temp:/", u"title:/", u"install:/", u"Z:\\", u"nosuch:\\", u""}) {
    // One length is a single unit over the limit, the other far over it. resize counts the prefix
    // too: with MAX_PATH at 260, "temp:/" is followed by 255 letters to make 261.
    for (tl_size length : {static_cast<tl_size>(MAX_PATH) + 1, static_cast<tl_size>(32000)}) {
      std::u16string path = prefix;
      path.resize(length, u'a');
      EXPECT_EQ(kTLMediumUndetermined, device.QueryStatus(path.c_str(), 0)) << Narrow(prefix) << length;
      // The same question through the manager, which must not need a copy on the way to the device
      // either.
      EXPECT_EQ(kTLMediumUndetermined, TLQueryFileStatus(path.c_str(), 0)) << Narrow(prefix) << length;
    }
  }
  std::u16string aliased = u"farquery:/";
  aliased.resize(2000, u'a');
  EXPECT_EQ(kTLMediumUndetermined, TLQueryFileStatus(aliased.c_str(), 0));
  for (void* block : filler) system->Free(block);
  // Within the limit the device answers as ever, and with room the aliased path too.
  EXPECT_EQ(kTLMediumFixedDisk, device.QueryStatus(u"temp:/note.txt", 0));
  // The alias expands to temp:/far/note.txt. The test creates no such file, so the answer
  // describes the medium and not the file's presence.
  EXPECT_EQ(kTLMediumFixedDisk, TLQueryFileStatus(u"farquery:/note.txt", 0));
}

TEST_F(DiskDevice, NamesAreFoundIgnoringCase) {
  mkdir(Path("Data").c_str(), 0755);
  iotest::WriteFile(Path("Data/Model.BIN"), "m");
  // The folder and the file name both differ in case from what is on disk, so each component has
  // to be matched ignoring case.
  TLFileHandle file(Z("data/model.bin").c_str(), nullptr, 0, false);
  EXPECT_TRUE(file.IsFile());
  EXPECT_EQ(1, file.GetSize());
}

TEST_F(DiskDevice, ClonesShareTheHandleAndNeverCloseIt) {
  iotest::WriteFile(Path("c.bin"), "clone");
  TLFileOperator* op = OpenOperator(Z("c.bin"));
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(kTLOpenRead));
  TLFileOperator* copy = op->Clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(copy->SharesHandle());
  // Closing the copy succeeds but merely detaches it: its status becomes "not open" while the
  // original goes on reading.
  EXPECT_TRUE(copy->Close());
  EXPECT_EQ(kTLIONotOpen, copy->GetLastError());
  char buffer[5];
  EXPECT_EQ(5, op->Read(buffer, 5));  // the handle still works
  // The copy is an object of its own and needs its own TLDelete, although the file handle is
  // shared.
  TLDelete(copy);
  op->Close();
  TLDelete(op);
}

TEST_F(DiskDevice, TheRedirectedFormOpensAFreshTemporaryFile) {
  TLFileDevice* disk = TLGetDefaultFileDevice();
  ASSERT_NE(nullptr, disk);
  TLWString path = TLMakeWString(u"ignored.txt", TLGetDefaultHeap());
  // The last argument asks for the redirected form. The given name then plays no part in the
  // resulting path, which lies in the temporary folder.
  TLFileOperator* op = disk->CreateOperator(path, u"ignored.txt", nullptr, nullptr, true);
  ASSERT_NE(nullptr, op);
  const std::string folder = Narrow(iotest::ZPath(TempFolder() + "/").c_str());
  // Compares the folder and the three characters after it; the rest of the name is left open.
  EXPECT_EQ(folder + "TL2", Narrow(op->GetPath()).substr(0, folder.size() + 3));
  op->Bind(op->GetPathString(), 0, 0);
  // The file is already there, and empty, before any Open: creating the operator made it.
  EXPECT_TRUE(op->IsFile());
  EXPECT_EQ(0, op->GetSize());
  TLDelete(op);
}

TEST_F(DiskDevice, RebindForgetsTheOldFile) {
  iotest::WriteFile(Path("one.bin"), "1");
  iotest::WriteFile(Path("two.bin"), "22");
  // The cast is unchecked and relies on the disk device having made this operator. It is needed
  // because the test calls Rebind on the concrete type.
  auto* op = static_cast<win32::MicrosoftDiskFileOperator*>(OpenOperator(Z("one.bin")));
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(kTLOpenRead));
  // An open operator refuses to change its file, and the size of 1 after Close shows that it still
  // refers to one.bin.
  EXPECT_FALSE(op->Rebind(Z("two.bin").c_str(), 0));
  op->Close();
  EXPECT_EQ(1, op->GetSize());
  EXPECT_TRUE(op->Rebind(Z("two.bin").c_str(), 1));
  EXPECT_EQ(0, op->GetStateBits());
  // A size remembered from one.bin would still give 1 here.
  EXPECT_EQ(2, op->GetSize());
  // The option value 1 passed to Rebind appears as kOptionA. The mask 6 looks at two flag bits
  // together, so the comparison also proves that no other bit within it is set.
  EXPECT_EQ(static_cast<tl_uint32>(TLFileOperator::kOptionA), op->GetFlags() & 6);
  TLDelete(op);
}
