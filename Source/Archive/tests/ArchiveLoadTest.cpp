// Background loading end to end: tool-written game archives mounted as devices, the
// resource manager set up as the game sets it up, and files requested through its
// load-event queues, read by the loader threads and inflated by the post-processor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "Source/Archive/TLBinder5FileDevice.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace archiveloadtest {

// Gives letters from 'a' to 'p': a 13-byte cycle, shifted by 0 to 3 letters depending on the
// 512-byte block, so the text repeats enough to pack well while neighbouring blocks still differ.
// With seed 3 the first two bytes are 'd' (3) and 'k' (10).
std::string Payload(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i * 7 + seed) % 13) + 'a' + ((i >> 9) & 3));
  return s;
}

std::string Dcx(const std::string& data) {
  GWTools::ContainerOptions options;
  std::vector<tl_uint8> out;
  std::string error;
  // EXPECT is used because ASSERT cannot leave a function that returns a value; after a failed
  // write the caller still gets whatever the writer put in out.
  EXPECT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &out, &error)) << error;
  return std::string(out.begin(), out.end());
}

// The event codes stand in the order they were popped. The bytes and size are filled in after a
// final code of 1 and otherwise stay empty and 0.
struct Outcome {
  std::vector<tl_int32> codes;
  std::string bytes;
  tl_uint32 size = 0;
};

class ArchiveLoadTest : public iotest::ScratchTest {
 protected:
  void SetUp() override {
    iotest::ScratchTest::SetUp();
    // The manager has to be set up before it can create queues; TearDown goes the other way and
    // deletes the queues before the shutdown.
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10));
    const tl_int32 priorities[] = {100, 100, 100, 100, 0};
    for (tl_int32 priority : priorities) {
      TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
      ASSERT_NE(nullptr, queue);
      queue->SetPriority(priority);
      queues_.push_back(queue);
    }
  }
  void TearDown() override {
    for (TLResourceFileLoadEventQueue* queue : queues_) TLDelete(queue);
    EXPECT_TRUE(TLResourceManager::Shutdown());
    iotest::ScratchTest::TearDown();
  }
  void Mount(const std::vector<gwtools::Bhd5File>& files) {
    std::string header, data, error;
    // A failed ASSERT here leaves Mount alone, not the test that called it.
    ASSERT_TRUE(gwtools::WriteBhd5(files, gwtools::Bhd5Options{0, 16}, header, data, &error)) << error;
    iotest::WriteFile(Path("dvdbnd0.bhd5"), header);
    iotest::WriteFile(Path("dvdbnd0.bdt"), data);
    ASSERT_TRUE(TLMountBinder5Archive(u"dvdbnd0", Z("dvdbnd0.bhd5").c_str(), Z("dvdbnd0.bdt").c_str(), nullptr));
    // With this alias "chr:/c0001.chrbnd" is looked up as "dvdbnd0:/chr/c0001.chrbnd", which is
    // why the tests list their files under "/chr".
    ASSERT_TRUE(TLSetFileAlias(u"chr", u"dvdbnd0:/chr"));
  }
  // Requests the path and drains the queue until a final event (1 or negative).
  Outcome Load(const std::u16string& path, tl_uint8 kind, TLResourceFileLoadEventQueue* queue = nullptr) {
    if (!queue) queue = queues_[0];
    TLResourceFileRequest request(path.c_str(), nullptr);
    request.kind = kind;
    TLResourceFileHandle handle;
    queue->RequestFile(handle, request);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(queue->Submit());
    Outcome outcome;
    // The condition can run many times, so the codes collect in outcome outside it. Code 2 does
    // not end the wait. If the wait gives up, the last code is not final and the bytes stay empty.
    EXPECT_TRUE(rsdtest::WaitFor([&] {
      TLResourceFileLoadEvent event;
      while (queue->PeekEvent(event)) {
        outcome.codes.push_back(event.code);
        queue->PopEvent();
      }
      return !outcome.codes.empty() && (outcome.codes.back() == 1 || outcome.codes.back() < 0);
    }));
    if (!outcome.codes.empty() && outcome.codes.back() == 1) {
      const char* data = static_cast<const char*>(handle.Get(TLResourceHandle::kGetNoCheck));
      outcome.size = handle.GetSize();
      // The contents are copied out before Unlock, so the outcome does not depend on the handle,
      // which ends with this call.
      if (data) outcome.bytes.assign(data, outcome.size);
      handle.Unlock();
    }
    return outcome;
  }

  std::vector<TLResourceFileLoadEventQueue*> queues_;
};

TEST_F(ArchiveLoadTest, DcxAndPlainFilesLoadThroughTheGameSetUp) {
  const std::string chr = Payload(300000, 3);
  const std::string plain = Payload(70000, 5);
  Mount({{u"/chr/c0000.chrbnd.dcx", Dcx(chr)}, {u"/chr/c0001.chrbnd", plain}});
  const Outcome dcx = Load(u"chr:/c0000.chrbnd.dcx", 0x83);
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), dcx.codes);
  // The reported size is that of the inflated data, 300000 bytes, not of the packed file in the
  // archive.
  EXPECT_EQ(chr.size(), dcx.size);
  EXPECT_TRUE(dcx.bytes == chr);
  const Outcome file = Load(u"chr:/c0001.chrbnd", 3);
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), file.codes);
  EXPECT_TRUE(file.bytes == plain);
}

TEST_F(ArchiveLoadTest, FailuresEndOnlyTheirOwnTransfer) {
  std::string damaged = Dcx(Payload(5000, 1));
  // Four bytes replace four, so the archive around the file stays valid and the damage first
  // matters when the file is inflated.
  damaged.replace(0, 4, "XYZ!");
  Mount({{u"/chr/damaged.dcx", damaged}, {u"/chr/empty.bin", ""}, {u"/chr/ok.bin", "payload"}});
  const struct {
    const char16_t* path;
    tl_uint8 kind;
    tl_int32 code;
  } cases[] = {
      {u"chr:/missing.bin", 3, -254},
      {u"chr:/damaged.dcx", 0x83, -246},
      {u"chr:/empty.bin", 3, -252},
  };
  // The last code alone is compared, since other events may come before the failure. An entry of
  // size 0 (-252) is told apart from a path without an entry (-254).
  for (const auto& c : cases) {
    const Outcome outcome = Load(c.path, c.kind);
    ASSERT_FALSE(outcome.codes.empty());
    EXPECT_EQ(c.code, outcome.codes.back()) << iotest::Narrow(c.path);
  }
  // This goes through the same queue as the three failed requests, so it shows that they left the
  // queue usable.
  const Outcome ok = Load(u"chr:/ok.bin", 3);
  EXPECT_EQ("payload", ok.bytes);
}

TEST_F(ArchiveLoadTest, StreamPostsAChunkPerBufferThenCompletes) {
  const tl_uint32 kBuffer = 4096;
  const std::string data = Payload(3 * kBuffer + 100, 9);
  Mount({{u"/chr/stream.bin", data}});
  TLResourceStreamLoadEventQueue* queue = TLResourceManager::CreateStreamLoadEventQueue();
  ASSERT_NE(nullptr, queue);
  // The payload is 3 * 4096 + 100 = 12388 bytes and takes four buffers, the last holding 100
  // bytes. No buffer is released before the final event, so the pool needs all four.
  ASSERT_TRUE(queue->SetupBufferPool(kBuffer, 4, nullptr));
  TLResourceStreamRequest request(u"chr:/stream.bin", nullptr);
  request.kind = 3;
  TLResourceStreamHandle handle;
  queue->RequestStream(handle, request);
  ASSERT_TRUE(handle.IsValid());
  ASSERT_TRUE(queue->Submit());
  std::vector<tl_int32> codes;
  EXPECT_TRUE(rsdtest::WaitFor([&] {
    TLResourceStreamLoadEvent event;
    while (queue->PeekEvent(event)) {
      codes.push_back(event.code);
      queue->PopEvent();
    }
    return !codes.empty() && (codes.back() == 1 || codes.back() < 0);
  }));
  // The four 3s are the four filled buffers, between the 2 and the final 1.
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 3, 3, 3, 1}), codes);
  std::string received;
  TLResourceInfo* info = handle.GetInfo();
  TLResourceInfo::OutputBuffer buffer;
  // Releasing the front buffer is what moves the loop on to the next one; it also hands the buffer
  // back, so the pool counts four free ones afterwards.
  while (info->GetFrontOutputBuffer(&buffer)) {
    received.append(static_cast<const char*>(buffer.data), buffer.size);
    handle.ReleaseFrontBuffer();
  }
  EXPECT_TRUE(received == data);
  EXPECT_EQ(4u, queue->CountFreeBuffers());
  handle.Release();
  TLDelete(queue);
}

}  // namespace archiveloadtest
