// Mount capsules and split-archive headers: the texture-pack group answering for its
// members, the "m10_" floor entry, the character texture-pack header that loads every
// pack and unmounts afterwards, refused headers, and one load through the engine's
// pipeline with the data file opened ahead.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/Res/File/BhdFileCap.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "tools/archive/ArchiveWriter.h"

namespace filetest {

// Names are stored exactly as given here, and the tests vary them on purpose: plain, with a
// leading backslash, or with a folder in front.
struct Entry {
  std::u16string name;
  std::string data;
};

// Writes "<stem>.<headerExt>" (a BHF3 header) and "<stem>.<dataExt>" into the folder;
// answers the header's bytes.
std::string WriteSplit(const std::string& folder, const std::string& stem, const std::string& headerExt,
                       const std::vector<Entry>& entries) {
  std::vector<gwtools::Bnd3Entry> records;
  std::uint32_t id = 0;
  for (const Entry& e : entries) {
    gwtools::Bnd3Entry r;
    r.name = e.name;
    r.data = e.data;
    // Ids follow the order of the entries, starting at 0.
    r.id = id++;
    records.push_back(r);
  }
  gwtools::Bnd3Options options;
  // The writer fills two strings in this mode. The caller gets the header back to hand to a
  // capsule, while the data has to lie on disk, because the mounted device reads the entries from
  // there.
  options.headerOnly = true;
  std::string header, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(records, options, header, data, &error)) << error;
  const std::string headerPath = folder + "/" + stem + "." + headerExt;
  gwtools::WriteWholeFile(headerPath, header, &error);
  // The data path is derived from the header path, so "m13_00_00_00.tpfbhd" gets
  // "m13_00_00_00.tpfbdt" beside it.
  gwtools::WriteWholeFile(gwtools::SplitDataPath(headerPath), data, &error);
  return header;
}

// The whole of a file through the device manager, or "(none)".
std::string ReadThrough(const std::u16string& path) {
  TLIO::TLFileHandle file(path.c_str(), nullptr, 0, false);
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return "(none)";
  // One read of at most 4096 bytes is enough for the short entries used here; a longer file would
  // come back cut.
  std::string out(4096, '\0');
  const tl_int32 n = in.Read(&out[0], static_cast<tl_int32>(out.size()));
  // A file that opens but yields nothing, or whose read fails, gives an empty string. That keeps
  // it apart from "(none)", which means that the open itself did not succeed.
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

class MountTest : public FileManFixture {
 protected:
  // The base class destroys the file device manager in its own SetUp, so it runs first and the
  // "map" alias is set afterwards.
  void SetUp() override {
    FileManFixture::SetUp();
    mkdir(scratch_.Path("map").c_str(), 0755);
    ASSERT_TRUE(TLSetFileAlias(u"map", scratch_.Z("map").c_str()));
  }
  std::string Folder() { return scratch_.Path("map"); }
  // Starts the capsule's request and delivers the header.
  void LoadHeader(FileCap* capsule, const std::string& header) {
    // The first update lets the capsule make its request. Deliver needs the resource info which
    // that request puts into the handle and asserts that it is there. The second update then takes
    // the posted event and finishes the capsule.
    man_->Update();
    port_.Deliver(capsule, header);
    man_->Update();
  }

  gwtest::ScratchFolder scratch_{"gw-res-mount"};
};

TEST_F(MountTest, TwoTexturePackHeadersAnswerOnePathTheFirstAddedWinning) {
  const std::string a = WriteSplit(Folder(), "m11_00_00_00", "tpfbhd",
                                   {{u"common.tpf.dcx", "from A"}, {u"only_a.tpf.dcx", "A alone"}});
  const std::string b = WriteSplit(Folder(), "m12_00_00_00", "tpfbhd",
                                   {{u"common.tpf.dcx", "from B"}, {u"only_b.tpf.dcx", "B alone"}});
  // The link is passed with the load, hangs on the capsule while it waits, and has to be free
  // again once the header is complete.
  FileCapWaitLink link;
  FileCap* first = man_->LoadTpfbhdFile(u"map:/m11_00_00_00.tpfbhd", &link);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(&link, first->GetLinks());
  LoadHeader(first, a);
  ASSERT_TRUE(first->IsComplete());
  EXPECT_TRUE(link.IsFree());
  FileCap* second = man_->LoadTpfbhdFile(u"map:/m12_00_00_00.tpfbhd", nullptr);
  LoadHeader(second, b);
  ASSERT_TRUE(second->IsComplete());
  // Only the two headers went through the port. The entries read below come from the data files
  // through the mounted devices and add no request.
  ASSERT_EQ(2u, port_.requests.size());
  EXPECT_EQ(u"map:/m11_00_00_00.tpfbhd", port_.requests[0].path);
  EXPECT_EQ(3, port_.requests[0].kind);

  BndMultiMountDeviceCap* group = static_cast<BhdMultiMountFileCap*>(first)->GetGroup();
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(group, static_cast<BhdMultiMountFileCap*>(second)->GetGroup());
  EXPECT_EQ(group, man_->FindMountDeviceCap(u"tpfbnd"));
  EXPECT_EQ(2, group->GetMemberCount());
  EXPECT_TRUE(group->IsMounted());
  // Each member is mounted on its own too.
  EXPECT_NE(nullptr, man_->FindMountDeviceCap(u"tpfbnd@m11_00_00_00"));
  EXPECT_EQ("A alone", ReadThrough(u"tpfbnd@m11_00_00_00:/only_a.tpf.dcx"));

  // Both headers hold common.tpf.dcx. The group asks its members in the order they were added, so
  // the m11 copy is found and the m12 one stays hidden until m11 is released.
  EXPECT_EQ("from A", ReadThrough(u"tpfbnd:/common.tpf.dcx"));
  // The separator after the colon may be either slash; both spellings must reach the same entry.
  EXPECT_EQ("from A", ReadThrough(u"tpfbnd:\\common.tpf.dcx"));
  EXPECT_EQ("A alone", ReadThrough(u"tpfbnd:/only_a.tpf.dcx"));
  EXPECT_EQ("B alone", ReadThrough(u"tpfbnd:\\only_b.tpf.dcx"));
  EXPECT_EQ("(none)", ReadThrough(u"tpfbnd:/missing.tpf.dcx"));
  // The group's device must also report a missing entry by itself, since each member has been
  // asked by then and none has it.
  EXPECT_EQ(1, group->GetDevice()->QueryStatus(u"tpfbnd:/missing.tpf.dcx", 0));

  // Releasing one header removes only its member; the group goes with the last.
  man_->ReleaseFileCap(first);
  // The group capsule is still alive here because the second header holds it. After the next
  // release the pointer must not be used, so the checks there go by name.
  EXPECT_EQ(1, group->GetMemberCount());
  EXPECT_EQ(nullptr, man_->FindMountDeviceCap(u"tpfbnd@m11_00_00_00"));
  EXPECT_EQ("from B", ReadThrough(u"tpfbnd:/common.tpf.dcx"));
  EXPECT_EQ("(none)", ReadThrough(u"tpfbnd:/only_a.tpf.dcx"));
  man_->ReleaseFileCap(second);
  EXPECT_EQ(nullptr, man_->FindMountDeviceCap(u"tpfbnd"));
  EXPECT_LT(TLGetMountedFileDeviceIndex(u"tpfbnd"), 0);
  EXPECT_EQ("(none)", ReadThrough(u"tpfbnd:/common.tpf.dcx"));
}

// The same two entries are packed under two header names, so any difference in the result comes
// from the name of the header and not from its content.
TEST_F(MountTest, AnM10HeaderHidesTheFloorEntryAndOthersKeepIt) {
  const std::vector<Entry> entries = {{u"\\m15_floor_top_01.tpf.dcx", "floor"}, {u"\\m10_wall.tpf.dcx", "wall"}};
  const std::string m10 = WriteSplit(Folder(), "m10_00_00_00", "tpfbhd", entries);
  const std::string m11 = WriteSplit(Folder(), "m11_00_00_00", "tpfbhd", entries);
  FileCap* hiding = man_->LoadTpfbhdFile(u"map:/m10_00_00_00.tpfbhd", nullptr);
  LoadHeader(hiding, m10);
  ASSERT_TRUE(hiding->IsComplete());
  // Only the m10 header is mounted so far, so no other member can answer for the floor entry.
  EXPECT_EQ("(none)", ReadThrough(u"tpfbnd:/m15_floor_top_01.tpf.dcx"));
  EXPECT_EQ("wall", ReadThrough(u"tpfbnd:/m10_wall.tpf.dcx"));
  FileCap* keeping = man_->LoadTpfbhdFile(u"map:/m11_00_00_00.tpfbhd", nullptr);
  LoadHeader(keeping, m11);
  // m10 was added first and would win, but its floor entry no longer matches the name. The group
  // goes on to m11 and gets "floor" there.
  EXPECT_EQ("floor", ReadThrough(u"tpfbnd:/m15_floor_top_01.tpf.dcx"));
  EXPECT_EQ("floor", ReadThrough(u"tpfbnd@m11_00_00_00:/m15_floor_top_01.tpf.dcx"));
  EXPECT_EQ("(none)", ReadThrough(u"tpfbnd@m10_00_00_00:/m15_floor_top_01.tpf.dcx"));
  man_->ReleaseFileCap(hiding);
  man_->ReleaseFileCap(keeping);

  // The rename works on the image alone; a header without the entry stays as it was.
  std::string copy = m10;
  // Deliver copied the header into a buffer of its own, so m10 still holds the bytes as written
  // and can serve as the reference. An m11 path must leave the image alone even though the entry
  // is in it.
  TpfbhdMultiMountFileCap::HideFloorEntry(u"map:/m11_00_00_00.tpfbhd", &copy[0], static_cast<tl_uint32>(copy.size()));
  EXPECT_EQ(m10, copy);
  TpfbhdMultiMountFileCap::HideFloorEntry(u"map:/m10_00_00_00.tpfbhd", &copy[0], static_cast<tl_uint32>(copy.size()));
  EXPECT_NE(m10, copy);
  // One character changes: the "m" after the backslash becomes "_", so "\m15_floor_top_01" turns
  // into "\_15_floor_top_01". The name keeps its length, so nothing else in the image has to move.
  EXPECT_NE(std::string::npos, copy.find("\\_15_floor_top_01.tpf.dcx"));
  std::string none = WriteSplit(Folder(), "m10_01_00_00", "tpfbhd", {{u"\\m10_wall.tpf.dcx", "wall"}});
  copy = none;
  // The path comes without an alias this time. The name asks for the rename, but there is no floor
  // entry to find, so the image must stay equal byte for byte.
  TpfbhdMultiMountFileCap::HideFloorEntry(u"m10_01_00_00.tpfbhd", &copy[0], static_cast<tl_uint32>(copy.size()));
  EXPECT_EQ(none, copy);
}

TEST_F(MountTest, ACharacterTexturePackHeaderCompletesAfterAllItsPacksAndUnmountsThen) {
  const std::string header = WriteSplit(Folder(), "c2300", "chrtpfbhd",
                                        {{u"c2300\\c2300_1.tpf.dcx", "one"},
                                         {u"c2300\\c2300_2.tpf.dcx", "two"},
                                         {u"c2300\\c2300_3.tpf.dcx", "three"}});
  // The header's bytes are handed over directly, so no request is made for it. The capsule is
  // mounted and has its packs right after this call, before any update.
  ChrtpfbhdFileCap* chr = static_cast<ChrtpfbhdFileCap*>(man_->LoadChrtpfbhdFileWithData(
      u"map:/c2300.chrtpfbhd", header.data(), static_cast<tl_uint32>(header.size())));
  ASSERT_NE(nullptr, chr);
  EXPECT_EQ(FileCap::kHeld, chr->GetState());
  ASSERT_EQ(3u, chr->GetTextureCount());
  EXPECT_NE(nullptr, man_->FindMountDeviceCap(u"c2300tpf"));
  // The entry is stored with a backslash between folder and file and is opened here with a forward
  // slash.
  EXPECT_EQ("two", ReadThrough(u"c2300tpf:/c2300/c2300_2.tpf.dcx"));
  man_->Update();
  // One request per pack and none for the header. Their paths lead through the mount "c2300tpf",
  // which is why it has to stay until the last pack has its bytes.
  ASSERT_EQ(3u, port_.requests.size());
  EXPECT_EQ(u"c2300tpf:/c2300/c2300_1.tpf.dcx", port_.requests[0].path);
  EXPECT_EQ(0x83, port_.requests[0].kind);
  EXPECT_EQ(u"c2300tpf:/c2300/c2300_3.tpf.dcx", port_.requests[2].path);
  port_.Deliver(chr->GetTexture(0), "one");
  port_.Deliver(chr->GetTexture(1), "two");
  man_->Update();
  // Two of three packs are complete. The header is still held and the mount still there, because
  // the third pack may be reading through it.
  EXPECT_EQ(FileCap::kHeld, chr->GetState());
  EXPECT_NE(nullptr, man_->FindMountDeviceCap(u"c2300tpf"));
  port_.Deliver(chr->GetTexture(2), "three");
  man_->Update();
  EXPECT_TRUE(chr->IsComplete());
  for (tl_uint32 i = 0; i < 3; ++i) EXPECT_TRUE(chr->GetTexture(i)->IsComplete()) << i;
  // The packs stay usable without the mount, since their bytes are already loaded.
  EXPECT_EQ(nullptr, man_->FindMountDeviceCap(u"c2300tpf"));
  EXPECT_EQ("(none)", ReadThrough(u"c2300tpf:/c2300/c2300_2.tpf.dcx"));
  man_->ReleaseFileCap(chr);
  // The pack's capsule is registered without the ".dcx" that its request path carried. Releasing
  // the header must also let go of the packs it loaded.
  EXPECT_EQ(nullptr, man_->FindFileCap(u"c2300tpf:/c2300/c2300_1.tpf"));
}

TEST_F(MountTest, AHeaderTheReaderRefusesMountsNothingAndCompletesEmpty) {
  FileCap* group = man_->LoadTpfbhdFile(u"map:/m11_00_00_00.tpfbhd", nullptr);
  LoadHeader(group, "BHF3 but nothing after it");
  EXPECT_TRUE(group->IsComplete());
  // The group capsule exists even though the header was refused; it just has no member.
  EXPECT_EQ(0, static_cast<BhdMultiMountFileCap*>(group)->GetGroup()->GetMemberCount());
  EXPECT_EQ(nullptr, static_cast<BhdFileCap*>(group)->GetMountCap());
  // These 300 bytes carry no header signature at all, while the text above starts with the right
  // four letters and then breaks off.
  const std::string junk(300, '\x7F');
  FileCap* chr = man_->LoadChrtpfbhdFileWithData(u"map:/c1000.chrtpfbhd", junk.data(), 300);
  man_->Update();
  EXPECT_TRUE(chr->IsComplete());
  EXPECT_EQ(0u, static_cast<ChrtpfbhdFileCap*>(chr)->GetTextureCount());
  EXPECT_EQ(nullptr, man_->FindMountDeviceCap(u"c1000tpf"));
  man_->ReleaseFileCap(group);
  man_->ReleaseFileCap(chr);
}

TEST_F(MountTest, ThePhysicsGroupOpensItsDataFileAheadAndTheDeviceTakesIt) {
  const std::string header = WriteSplit(Folder(), "h10_00_00_00", "hkxbhd", {{u"h0001.hkx.dcx", "collision"}});
  FileCap* hkx = man_->LoadHkxbhdFile(u"map:/h10_00_00_00.hkxbhd", nullptr);
  man_->Update();
  ASSERT_EQ(1u, port_.requests.size());
  ASSERT_NE(nullptr, port_.requests[0].callback);
  // The scripted port only records the callback, so the test calls it by hand. It must come before
  // the header is delivered, as the data file is meant to be open by the time the mount is made.
  port_.requests[0].callback(hkx);  // on the pipeline's thread in the game
  EXPECT_TRUE(static_cast<BhdFileCap*>(hkx)->HoldsOpenedDataFile());
  port_.Deliver(hkx, header);
  man_->Update();
  ASSERT_TRUE(hkx->IsComplete());
  // Mounting hands the opened file to the device, so the capsule no longer holds it.
  EXPECT_FALSE(static_cast<BhdFileCap*>(hkx)->HoldsOpenedDataFile());
  EXPECT_EQ("collision", ReadThrough(u"hkxbnd:/h0001.hkx.dcx"));
  man_->ReleaseFileCap(hkx);
  EXPECT_EQ("(none)", ReadThrough(u"hkxbnd:/h0001.hkx.dcx"));
}

TEST_F(MountTest, AMountNameAlreadyRegisteredKeepsItsCapsule) {
  const std::string header = WriteSplit(Folder(), "c5000", "chrtpfbhd", {{u"c5000\\c5000.tpf.dcx", "t"}});
  FileCap* first = man_->RegisterFileCapWithData(u"map:/c5000.bhd", new (ResGetHeap()) BhdFileCap(), header.data(),
                                                 static_cast<tl_uint32>(header.size()));
  // The alias differs, so this is a second file capsule with its own name. The mount is named
  // after the stem alone, "c5000" for both, and the two capsules therefore meet in one mount.
  FileCap* second = man_->RegisterFileCapWithData(u"other:/c5000.bhd", new (ResGetHeap()) BhdFileCap(), header.data(),
                                                  static_cast<tl_uint32>(header.size()));
  MountDeviceCap* mount = static_cast<BhdFileCap*>(first)->GetMountCap();
  ASSERT_NE(nullptr, mount);
  EXPECT_EQ(mount, static_cast<BhdFileCap*>(second)->GetMountCap());
  // One reference for each header: the mount must survive the first release and go with the
  // second.
  EXPECT_EQ(2, mount->GetRefCount());
  EXPECT_EQ(mount, man_->FindMountDeviceCap(u"c5000"));
  man_->ReleaseFileCap(first);
  EXPECT_EQ(mount, man_->FindMountDeviceCap(u"c5000"));
  man_->ReleaseFileCap(second);
  EXPECT_EQ(nullptr, man_->FindMountDeviceCap(u"c5000"));
}

// ---- through the engine's pipeline ----

TEST(FileManEngine, AHeaderLoadsThroughThePipelineAndMounts) {
  TLDestroyFileDeviceManager();
  gwtest::ScratchFolder scratch("gw-res-engine");
  gwtest::ScopedEnvironment tmpdir("TMPDIR", scratch.Path());
  // The property is set before FileMan::Create, which brings up the pipeline.
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.CacheType", u"0");
  mkdir(scratch.Path("map").c_str(), 0755);
  ASSERT_TRUE(TLSetFileAlias(u"map", scratch.Z("map").c_str()));
  WriteSplit(scratch.Path("map"), "m13_00_00_00", "tpfbhd", {{u"t13.tpf.dcx", "through the pipeline"}});
  ASSERT_TRUE(FileMan::Create());
  EXPECT_EQ(std::u16string(u"3"),
            TLSY::TLGetRuntime()->GetSystemProperties()->GetString(u"Core.Resource.TaskManagerWorkGroup", u"").c_str());
  FileMan* man = FileMan::GetInstance();
  FileCap* header = man->LoadTpfbhdFile(u"map:/m13_00_00_00.tpfbhd", nullptr);
  FileCap* missing = man->LoadSoloFile(u"map:/missing.bin");
  // At 100 microseconds a round, 20000 rounds sleep for at least two seconds in all. A load that
  // hangs thus fails the assertion below instead of blocking the run.
  for (int i = 0; i < 20000 && !header->IsComplete(); ++i) {
    man->Update();
    TLSleepMicroseconds(100);
  }
  ASSERT_TRUE(header->IsComplete());
  EXPECT_EQ("through the pipeline", ReadThrough(u"tpfbnd:/t13.tpf.dcx"));
  man->ReleaseFileCap(header);
  // A file that cannot be opened completes empty.
  for (int i = 0; i < 20000 && !missing->IsComplete(); ++i) {
    man->Update();
    TLSleepMicroseconds(100);
  }
  EXPECT_TRUE(missing->IsComplete());
  EXPECT_EQ(0u, static_cast<SoloFileCap*>(missing)->GetCopySize());
  EXPECT_EQ(-254, missing->GetLoadError());  // never opened
  man->ReleaseFileCap(missing);
  // A request still running at shutdown is abandoned and waited for.
  FileCap* running = man->LoadSoloFile(u"map:/m13_00_00_00.tpfbdt");
  // One update starts the request, and the capsule is released while it is loading. Shutdown then
  // has to cope with a request that nobody owns any more.
  man->Update();
  EXPECT_EQ(FileCap::kLoading, running->GetState());
  man->ReleaseFileCap(running);
  // The file manager goes first because it still has to wait for its request; the resource manager
  // and the devices it relies on follow.
  FileMan::Shutdown();
  EXPECT_TRUE(TLResourceManager::Shutdown());
  TLDestroyFileDeviceManager();
}

TEST(FileManEngine, ACutContainerAndADirectoryEndAfterTheirTriesAndTheLoadsBehindThemComplete) {
  TLDestroyFileDeviceManager();
  gwtest::ScratchFolder scratch("gw-res-engine");
  gwtest::ScopedEnvironment tmpdir("TMPDIR", scratch.Path());
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.CacheType", u"0");
  mkdir(scratch.Path("map").c_str(), 0755);
  mkdir(scratch.Path("map/adir").c_str(), 0755);
  ASSERT_TRUE(TLSetFileAlias(u"map", scratch.Z("map").c_str()));
  // A container header (4096 bytes promised from 256) whose payload is no compressed data.
  std::string cut;
  auto be32 = [&cut](std::uint32_t v) {
    // Highest byte first: 4096 is written as 00 00 10 00.
    for (int shift = 24; shift >= 0; shift -= 8) cut += static_cast<char>((v >> shift) & 0xFF);
  };
  // The length is given because the fourth byte is a zero, at which a plain string append would
  // stop.
  cut.append("DCX\0", 4);
  for (std::uint32_t v : {0x10000u, 0x18u, 0x24u, 0x24u, 0x2Cu}) be32(v);
  cut.append("DCS\0", 4);
  be32(4096);
  be32(256);
  // With 300 bytes after the sizes the file is longer than the 256 promised, so its length alone
  // does not give it away.
  cut.append(300, static_cast<char>(0xFF));
  std::string error;
  ASSERT_TRUE(gwtools::WriteWholeFile(scratch.Path("map/cut.bin.dcx"), cut, &error)) << error;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(gwtools::WriteWholeFile(scratch.Path("map/good" + std::to_string(i) + ".bin"),
                                        "good file " + std::to_string(i), &error))
        << error;
  }
  ASSERT_TRUE(FileMan::Create());
  FileMan* man = FileMan::GetInstance();
  SoloFileCap* container = new (ResGetHeap()) SoloFileCap();
  // With this set, the capsule named "map:/cut.bin" loads the file "cut.bin.dcx" written above.
  container->SetDcx(true);
  FileCap* bad[2] = {man->RegisterFileCapAt(u"map:/cut.bin", container, 0), man->LoadSoloFile(u"map:/adir")};
  // Each way to fail has its own code: -253 for the payload that does not unpack, -252 for the
  // directory. A file that is not there gives -254, as the test above shows.
  const tl_int32 codes[2] = {-253, -252};
  std::vector<FileCap*> good;
  // These are registered after the two bad ones, so they show that a failing load does not block
  // what comes behind it.
  for (int i = 0; i < 5; ++i) good.push_back(man->LoadSoloFile((u"map:/good" + std::u16string(1, u'0' + i) + u".bin").c_str()));
  auto allComplete = [&] {
    for (FileCap* cap : good) {
      if (!cap->IsComplete()) return false;
    }
    return bad[0]->IsComplete() && bad[1]->IsComplete();
  };
  for (int i = 0; i < 20000 && !allComplete(); ++i) {
    man->Update();
    TLSleepMicroseconds(100);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(bad[i]->IsComplete()) << i;
    EXPECT_EQ(codes[i], bad[i]->GetLoadError()) << i;
    EXPECT_EQ(0u, static_cast<SoloFileCap*>(bad[i])->GetCopySize()) << i;
    man->ReleaseFileCap(bad[i]);
  }
  for (int i = 0; i < 5; ++i) {
    SoloFileCap* cap = static_cast<SoloFileCap*>(good[static_cast<size_t>(i)]);
    ASSERT_TRUE(cap->IsComplete()) << i;
    EXPECT_EQ(0, cap->GetLoadError());
    EXPECT_EQ("good file " + std::to_string(i),
              std::string(static_cast<const char*>(cap->GetCopy()), cap->GetCopySize()));
    man->ReleaseFileCap(cap);
  }
  FileMan::Shutdown();
  EXPECT_TRUE(TLResourceManager::Shutdown());
  TLDestroyFileDeviceManager();
}

}  // namespace filetest
