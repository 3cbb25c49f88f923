// The sound-bank capsules over the scripted pipeline with a recording sound side: the
// bank names handed over, the event project retried while the sound side is busy (and
// the queue held behind it), and the release of a pending event project.
#include <string>
#include <vector>

#include "Source/ResFileKind/SoundFileCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"

namespace filetest {

namespace {

// Logs every call as one string of kind, bank and a size digit, so a test can check order, names
// and sizes by comparing vectors. The byte pointer is ignored, so these tests say nothing about
// the content handed over.
class RecordingSide : public SoundBankSide {
 public:
  void OnFsbLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override { Note(u"samples", bank, size); }
  void OnItlLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override {
    Note(u"companion", bank, size);
  }
  bool OnFevLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override {
    Note(u"events", bank, size);
    // The call is noted before the refusal, so refused tries show up in calls too. With busy = 3,
    // calls one to three return false and the fourth returns true, leaving four notes.
    if (busy > 0) {
      --busy;
      return false;
    }
    return true;
  }
  void WaitFevIdleAndUnload(const tl_wchar* bank) override { Note(u"release", bank, 0); }
  void OnVcibLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override { Note(u"info", bank, size); }
  void OnVcsbLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override { Note(u"sound", bank, size); }
  void OnVcwbLoaded(const tl_wchar* bank, const void*, tl_uint32 size) override { Note(u"wave", bank, size); }

  void Note(const char16_t* what, const tl_wchar* bank, tl_uint32 size) {
    // Only the last decimal digit of the size is kept: 3 bytes give "3", but so would 13. Payloads
    // should stay below ten bytes for the digit to be exact.
    calls.push_back(std::u16string(what) + u" " + bank + u" " + static_cast<char16_t>(u'0' + size % 10));
  }
  std::vector<std::u16string> calls;
  int busy = 0;
};

}  // namespace

class SoundFileCapsTest : public FileManFixture {
 protected:
  void SetUp() override {
    FileManFixture::SetUp();
    SetSoundBankSide(&side_);
  }
  void TearDown() override {
    // The registered pointer is cleared while side_ still exists, since side_ dies with the
    // fixture object.
    SetSoundBankSide(nullptr);
    FileManFixture::TearDown();
  }
  template <class Kind>
  Kind* Load(const tl_wchar* path) {
    // The cast is unchecked, so a path must stand for one Kind within a test.
    return static_cast<Kind*>(man_->RegisterFileCap(path, new (ResGetHeap()) Kind()));
  }
  RecordingSide side_;
};

TEST_F(SoundFileCapsTest, EachFileReachesTheSoundSideUnderItsBankName) {
  FileCap* caps[] = {Load<FsbFileCap>(u"sound:/frpg_main.fsb"), Load<ItlFileCap>(u"sound:/frpg_main.itl"),
                     Load<FevFileCap>(u"sound:/frpg_main.fev"), Load<VcwbFileCap>(u"sound:/w.vcwb")};
  // This update sends the requests to the port; the one after Deliver hands the bytes to the sound
  // side.
  man_->Update();
  for (FileCap* c : caps) port_.Deliver(c, "abc");
  man_->Update();
  const std::vector<std::u16string> expected = {u"samples frpg_main 3", u"companion frpg_main 3",
                                                u"events frpg_main 3", u"wave w 3"};
  EXPECT_EQ(expected, side_.calls);
  for (FileCap* c : caps) {
    EXPECT_TRUE(c->IsComplete());
    man_->ReleaseFileCap(c);
  }
  man_->Update();
  EXPECT_EQ(4u, side_.calls.size());  // nothing pending: no release on the sound side
}

TEST_F(SoundFileCapsTest, ABusyEventProjectIsRetriedAndHoldsTheQueueBehindIt) {
  // Three refusals cover the three updates of the loop; the fourth update is the first that can
  // complete the capsule.
  side_.busy = 3;
  FevFileCap* fev = Load<FevFileCap>(u"sound:/m10.fev");
  CountingCap* behind = Register(u"other:/behind.bin");
  man_->Update();
  port_.Deliver(fev, "ev");
  // The capsule behind gets its bytes as well, so only the busy event project in front can keep
  // its loads at 0.
  port_.Deliver(behind, "x");
  for (int update = 1; update <= 3; ++update) {
    man_->Update();
    EXPECT_TRUE(fev->IsPending()) << update;
    EXPECT_FALSE(fev->IsComplete()) << update;
    EXPECT_EQ(0, behind->loads) << update;
  }
  man_->Update();
  EXPECT_TRUE(fev->IsComplete());
  EXPECT_FALSE(fev->IsPending());
  // Three refused tries and the accepted one, all with the same bank and the same 2 bytes.
  EXPECT_EQ(4u, side_.calls.size());
  for (const std::u16string& call : side_.calls) EXPECT_EQ(u"events m10 2", call);
  man_->Update();
  EXPECT_EQ(1, behind->loads);
  man_->ReleaseFileCap(fev);
  man_->ReleaseFileCap(behind);
  man_->Update();
}

TEST_F(SoundFileCapsTest, ReleasingAPendingEventProjectReleasesItOnTheSoundSide) {
  // Far more refusals than the updates run here, so the event project is still pending when it is
  // released.
  side_.busy = 100;
  FevFileCap* fev = Load<FevFileCap>(u"sound:/c0000.fev");
  man_->Update();
  port_.Deliver(fev, "ev");
  man_->Update();
  ASSERT_TRUE(fev->IsPending());
  man_->ReleaseFileCap(fev);
  man_->Update();
  EXPECT_EQ(nullptr, man_->FindFileCap(u"sound:/c0000.fev"));
  ASSERT_FALSE(side_.calls.empty());
  // Only the last call is compared, so the number of retries before the release is left open.
  EXPECT_EQ(u"release c0000 0", side_.calls.back());
}

TEST_F(SoundFileCapsTest, ABankRequestsItsFilesInOrderAndWithoutSampleDataSkipsTheSampleBank) {
  SoundBankFiles full = RequestSoundBankFiles(nullptr, u"zarn_main", false);
  SoundBankFiles lean = RequestSoundBankFiles(u"sound_dlc", u"voro_smain", true);
  EXPECT_EQ(nullptr, lean.samples);
  man_->Update();
  std::vector<std::u16string> paths;
  for (const Request& r : port_.requests) paths.push_back(r.path);
  const std::vector<std::u16string> expected = {u"sound:/zarn_main.fsb", u"sound:/zarn_main.itl", u"sound:/zarn_main.fev",
                                                u"sound_dlc:/voro_smain.itl", u"sound_dlc:/voro_smain.fev"};
  EXPECT_EQ(expected, paths);
  EXPECT_STREQ("FevFileCap", lean.events->GetRuntimeClass()->GetName());
  // Pointers are used so that the release acts on full and lean themselves and the cleared events
  // field can be seen; a list of values would hold copies.
  for (SoundBankFiles* files : {&full, &lean}) {
    ReleaseSoundBankFiles(*files);
    EXPECT_EQ(nullptr, files->events);
  }
  EXPECT_EQ(nullptr, man_->FindFileCap(u"sound:/zarn_main.itl"));
}

}  // namespace filetest
