// The bank registry and the bank capsules: one capsule per name, the files each bank
// asks for and under which alias, the slots of the map, cutscene and character banks,
// and a bank's project through the file manager into the sound library.
#include <string>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/ResFileKind/SoundFileCaps.h"
#include "Source/Sound/tests/SoundTestSupport.h"

namespace soundtest {

namespace {

// A null file gives the empty string, so a bank that has no file of the asked kind fails the name
// comparison with a readable message instead of crashing the run.
std::u16string NameOf(FileCap* file) { return file ? std::u16string(file->GetName()) : std::u16string(); }

}  // namespace

// The tests reach a capsule in two ways. Bytes delivered to a requested file arrive in the capsule
// on the next step of the file manager, or a test calls the static load callbacks itself. A
// project also needs a turn of the sound thread between two tries of its callback, because the
// first try only queues it.
class BankTest : public SoundFixture {};

TEST_F(BankTest, ABankRequestedTwiceIsOneCapsuleWithTwoReferences) {
  // The registry works without the sound system; this test needs no sound library, only capsules
  // and their file requests.
  VcBankMan* banks = VcBankMan::Create();
  VcBankResCap* a = banks->RequestSoundBank(u"sound", u"zarn_main", 1, false);
  // Bank names are matched without regard to case, so the capitals find the first capsule and
  // raise its count to 2 rather than making a second one.
  VcBankResCap* b = banks->RequestSoundBank(u"sound", u"ZARN_MAIN", 1, false);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(2, a->GetRefCount());
  EXPECT_EQ(u"sound:/zarn_main.fsb", NameOf(a->GetFsbFile()));
  EXPECT_EQ(u"sound:/zarn_main.itl", NameOf(a->GetItlFile()));
  EXPECT_EQ(u"sound:/zarn_main.fev", NameOf(a->GetFevFile()));
  // Each request needs its own release: the first lowers the count from 2 to 1 and keeps the
  // capsule, the second removes it and its files.
  banks->ReleaseSoundBank(a);
  EXPECT_EQ(a, banks->Find(u"zarn_main"));
  EXPECT_EQ(1, a->GetRefCount());
  banks->ReleaseSoundBank(a);
  EXPECT_EQ(nullptr, banks->Find(u"zarn_main"));
  EXPECT_EQ(nullptr, man_->FindFileCap(u"sound:/zarn_main.fev")) << "the files went with the bank";
}

TEST_F(BankTest, AStreamedBankAsksNoSamplesAndRegistersItsStreamWhenItsProjectArrives) {
  links.projects.clear();
  ZarnSoundSystem* system = Create();
  ASSERT_FALSE(ZarnSoundSystem::IsSoundOff());
  Drain();
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sound", u"zarn_smain", 2, true);
  EXPECT_EQ(nullptr, bank->GetFsbFile());
  EXPECT_EQ(u"sound:/zarn_smain.fev", NameOf(bank->GetFevFile()));
  // The file manager steps before the deliveries and again after them; it is the second step that
  // hands the bytes to the capsule.
  man_->Update();
  port_.Deliver(bank->GetItlFile(), "itl!");
  port_.Deliver(bank->GetFevFile(), Bytes(Project("project zarn_smain\ngroup g\nevent g/e\n")));
  man_->Update();  // the project is queued for the sound thread
  EXPECT_TRUE(HasWaveBankFile("zarn_smain.fsb"));
  EXPECT_TRUE(bank->HasFsb());
  // Queued is not loaded: the callback has asked to be called again, so the file stays pending and
  // the bank unsettled, although the stream name is already registered.
  EXPECT_FALSE(bank->IsSettled());
  EXPECT_TRUE(bank->GetFevFile()->IsPending());
  EXPECT_EQ(5, GetBankPackStatus("zarn_smain"));
  // The order matters. Pump lets the sound thread take the queued project, and only a further step
  // of the file manager repeats the callback, which then finds the result and settles the bank.
  Pump();
  man_->Update();
  EXPECT_TRUE(bank->IsSettled());
  EXPECT_TRUE(bank->HasFev());
  EXPECT_TRUE(bank->IsRegistered());
  EXPECT_FALSE(bank->HasItl()) << "the ITL copy goes once the project is handed over";
  EXPECT_EQ(bank, VcBankMan::GetInstance()->GetSlot(2));
  EXPECT_TRUE(ZarnSoundSystem::IsSoundBankSettled(u"zarn_smain"));
  // Released: the project is unloaded by name and the stream name is taken back.
  VcBankMan::GetInstance()->ReleaseSoundBank(bank);
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->GetSlot(2));
  EXPECT_FALSE(HasWaveBankFile("zarn_smain.fsb"));
  (void)system;
}

// Settled means that the bank has finished, not that it is usable. After a refusal it is settled
// but has no project and is not entered in its slot, so code that needs the sounds must look at
// more than IsSettled.
TEST_F(BankTest, ARefusedProjectSettlesTheBankWithoutItsSlot) {
  Create();
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sndmap", u"zarn_m10", 5, false);
  EXPECT_FALSE(ZarnSoundSystem::IsSoundBankSettled(u"zarn_m10"));
  // Damaged project bytes: queued, then refused on the sound thread.
  EXPECT_FALSE(VcBankResCap::OnFevLoaded("not a project", bank, 13));
  Pump();
  EXPECT_TRUE(VcBankResCap::OnFevLoaded("not a project", bank, 13));
  EXPECT_TRUE(bank->IsSettled());
  EXPECT_FALSE(bank->HasFev());
  EXPECT_FALSE(bank->IsRegistered());
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->GetSlot(5));
  // A project file that arrives empty settles the bank as well.
  VcBankResCap* empty = VcBankMan::GetInstance()->RequestSoundBank(u"sndmap", u"zarn_m11", 6, false);
  // With no data there is nothing to queue, so the very first call answers true and no turn of the
  // sound thread is needed.
  EXPECT_TRUE(VcBankResCap::OnFevLoaded(nullptr, empty, 0));
  EXPECT_TRUE(empty->IsSettled());
}

TEST_F(BankTest, ProjectsTheLibraryNeverTakesStopAtTheRetryLimit) {
  Create();
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sound", u"zarn_p100000", 50, false);
  // Nothing drains the queue: the library answers "pending" on every try.
  std::vector<uint8_t> image = Project("project zarn_p100000\n");
  // The count starts at 1 because the loop condition makes a call before the first increment: a
  // callback that answers true on its third call leaves tries at 3. The bound of 1000 turns a
  // callback that never gives up into a failed comparison instead of an endless loop.
  tl_int32 tries = 1;
  while (!VcBankResCap::OnFevLoaded(image.data(), bank, static_cast<tl_uint32>(image.size())) && tries < 1000) ++tries;
  EXPECT_EQ(VcBankResCap::kFevRetryLimit, tries);
  // At the limit the callback answers true although the load is still queued, so callers waiting
  // for the bank go on without it being registered.
  EXPECT_TRUE(bank->IsSettled());
  EXPECT_FALSE(bank->IsRegistered());
  // The bank has given its file back: the queued load reads its own copy, not the freed
  // buffer.
  std::fill(image.begin(), image.end(), 0);
  image.clear();
  image.shrink_to_fit();
  Pump();  // the project loads late; releasing the bank unloads it again
  EXPECT_EQ(0, GetBankPackStatus("zarn_p100000")) << "the late load read the copy of the project";
  VcBankMan::GetInstance()->ReleaseSoundBank(bank);
  Pump();
}

TEST_F(BankTest, SamplesFromMemoryBecomeAPackInTheBanksSlot) {
  Create();
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sound", u"zarn_main", 1, false);
  std::vector<uint8_t> fsb;
  std::string error;
  ASSERT_TRUE(soundwrite::WriteSampleBankFromText("tone a 440 0.1\n", &fsb, &error)) << error;
  // The callback is called directly, without the file manager. Samples alone are enough to
  // register the bank in its slot; no project has arrived here.
  VcBankResCap::OnFsbLoaded(fsb.data(), bank, static_cast<tl_uint32>(fsb.size()));
  EXPECT_TRUE(bank->HasFsb());
  EXPECT_EQ(fsb.size(), bank->GetFsbSize());
  EXPECT_TRUE(bank->IsRegistered());
  EXPECT_EQ(bank, VcBankMan::GetInstance()->GetSlot(1));
  VcBankResCap::OnFsbLoaded(nullptr, bank, 4);  // nothing without data
  VcBankMan::GetInstance()->ReleaseSoundBank(bank);
  // The messages are taken after the release, so the last one must come from it.
  const std::vector<Posted> posted = Drain();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(TLVC::kVCCategoryBankPack, posted.back().category) << "the pack of slot 1 is unloaded";
}

TEST_F(BankTest, MapBanksTakeTheirSlotsAndAliases) {
  ZarnSoundSystem* system = Create();
  system->LoadMapSoundBanks(2, 12);
  struct Row {
    const char16_t* name;
    tl_int32 slot;
    const char16_t* fev;
  };
  // Each of the five kinds of map bank has nine registry slots in a row, one for each map slot,
  // starting at 5, 14, 23, 32 and 41. Map slot 2 therefore gives 7, 16, 25, 34 and 43, and the
  // last possible slot is 41 + 8 = 49, just below the cutscene bank's 50.
  const Row rows[] = {
      {u"zarn_m12", 7, u"sndmap:/zarn_m12.fev"},          {u"zarn_sm12", 16, u"sndmap:/zarn_sm12.fev"},
      {u"zarn_xm12", 25, u"sndmap:/zarn_xm12.fev"},       {u"zdlc_m12", 34, u"sndmap_dlc:/zdlc_m12.fev"},
      {u"zdlc_sm12", 43, u"sndmap_dlc:/zdlc_sm12.fev"},
  };
  for (const Row& row : rows) {
    VcBankResCap* bank = VcBankMan::GetInstance()->Find(row.name);
    // The message narrows the first eight characters, which every name in the table has.
    ASSERT_NE(nullptr, bank) << std::string(row.name, row.name + 8);
    EXPECT_EQ(row.slot, bank->GetSlot());
    EXPECT_EQ(std::u16string(row.fev), NameOf(bank->GetFevFile()));
  }
  EXPECT_EQ(u"sndmap:/zarn_m12.fsb", NameOf(VcBankMan::GetInstance()->Find(u"zarn_m12")->GetFsbFile()));
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_sm12")->GetFsbFile()) << "streamed";
  EXPECT_FALSE(system->AreMapSoundBanksSettled(2));
  // Valid map slots are 0 to 8. An index outside them counts as settled, so a caller waiting on it
  // is not held up.
  EXPECT_TRUE(system->AreMapSoundBanksSettled(9));

  // The area is written with two digits, so 3 becomes m03. Area 12 has downloadable banks as well,
  // area 3 has none.
  system->LoadMapSoundBanks(3, 3);
  EXPECT_NE(nullptr, VcBankMan::GetInstance()->Find(u"zarn_m03"));
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zdlc_m03"));
  EXPECT_EQ(3, system->GetMapArea(3));

  system->LoadMapSoundBanks(9, 4);
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_m04")) << "map slot 9 does nothing";

  // The release is by map slot, not by area: it drops all five banks and sets the stored area to
  // -1.
  system->ReleaseMapSoundBanks(2);
  for (const Row& row : rows) EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(row.name));
  EXPECT_EQ(-1, system->GetMapArea(2));
}

TEST_F(BankTest, CharacterBanksCountTheirUsersInSixteenSlots) {
  ZarnSoundSystem* system = Create();
  // An id that is turned away answers the id less 1: 0 gives -1 and 9000 gives 8999. Such an
  // answer is no character slot.
  EXPECT_EQ(-1, system->LoadCharacterSoundBank(0));
  EXPECT_EQ(8999, system->LoadCharacterSoundBank(9000));
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_c9000"));

  // The answer is the character slot. The second load of the same id finds slot 0 again and only
  // raises its user count to 2, so one release leaves the bank loaded.
  EXPECT_EQ(0, system->LoadCharacterSoundBank(2200));
  EXPECT_EQ(0, system->LoadCharacterSoundBank(2200));
  system->ReleaseCharacterSoundBank(2200);
  EXPECT_NE(nullptr, VcBankMan::GetInstance()->Find(u"zarn_c2200")) << "one user left";
  EXPECT_EQ(51, VcBankMan::GetInstance()->Find(u"zarn_c2200")->GetSlot());

  EXPECT_EQ(1, system->LoadCharacterSoundBank(4500));
  VcBankResCap* dlc = VcBankMan::GetInstance()->Find(u"zdlc_c4500");
  ASSERT_NE(nullptr, dlc);
  EXPECT_EQ(u"sndchr_dlc:/zdlc_c4500.fev", NameOf(dlc->GetFevFile()));
  // Ids 2200 and 4500 hold slots 0 and 1, and these fourteen fill 2 to 15. The next new id gets
  // 16, the slot count itself, which must not be used as an index.
  for (tl_int32 id = 1000; id < 1014; ++id) system->LoadCharacterSoundBank(id);
  EXPECT_EQ(16, system->LoadCharacterSoundBank(3000)) << "no slot is free";
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_c3000"));

  system->ReleaseCharacterSoundBank(2200);
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_c2200"));
  EXPECT_EQ(-1, system->GetCharacterId(0));
}

TEST_F(BankTest, CutsceneBanksOfTheDownloadableContentComeFromTheirOwnAlias) {
  ZarnSoundSystem* system = Create();
  system->LoadCutsceneSoundBank(120100);
  VcBankResCap* bank = VcBankMan::GetInstance()->Find(u"zdlc_p120100");
  ASSERT_NE(nullptr, bank);
  EXPECT_EQ(50, bank->GetSlot());
  EXPECT_EQ(u"sndremo_dlc:/zdlc_p120100.fsb", NameOf(bank->GetFsbFile()));
  EXPECT_FALSE(system->IsCutsceneSoundBankSettled(120100));
  // Only one cutscene id is stored. Asking about another id answers settled, and releasing another
  // id leaves the stored bank alone.
  EXPECT_TRUE(system->IsCutsceneSoundBankSettled(120101)) << "not the stored cutscene";
  system->ReleaseCutsceneSoundBank(120101);
  EXPECT_NE(nullptr, VcBankMan::GetInstance()->Find(u"zdlc_p120100"));
  // The new load replaces the stored id, so from here a release must name 100000 to have an
  // effect.
  system->LoadCutsceneSoundBank(100000);
  EXPECT_NE(nullptr, VcBankMan::GetInstance()->Find(u"zarn_p100000"));
  EXPECT_EQ(100000, system->GetCutsceneId());
  system->ReleaseCutsceneSoundBank(100000);
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->Find(u"zarn_p100000"));
  EXPECT_EQ(-1, system->GetCutsceneId());
}

TEST_F(BankTest, TheBankPageShowsTheSlotAndTheFlags) {
  VcBankMan* banks = VcBankMan::Create();
  VcBankResCap* bank = banks->RequestSoundBank(u"sndmap", u"zarn_m00", 5, false);
  tl_wchar line[128];
  const struct {
    tl_int32 index;
    const char16_t* text;
  } rows[] = {
      {0, u"BANK ID【05】"},
      {1, u"Regist【×】 Stabilized【×】"},
      {2, u"VCWB【0B】 VCIB【0B】 VCSB【0B】"},
      {3, u"FSB【×0B】ITL【×0B】 FEV【×0B】"},
      {4, u"Unknown"},
  };
  for (const auto& row : rows) {
    // The capacity passed is one less than the buffer holds, which leaves room for the terminator.
    bank->FormatDebugLine(row.index, line, 127);
    EXPECT_EQ(std::u16string(row.text), std::u16string(line)) << row.index;
  }
  // Four bytes of ITL change only their own field, from a cross and 0B to a circle and 4B.
  VcBankResCap::OnItlLoaded("abcd", bank, 4);
  bank->FormatDebugLine(3, line, 127);
  EXPECT_EQ(std::u16string(u"FSB【×0B】ITL【○4B】 FEV【×0B】"), std::u16string(line));
}

TEST_F(BankTest, TheSoundClassesAreFoundByNameWithTheirBases) {
  const struct {
    const char* name;
    const char* base;
  } rows[] = {
      {"VcBankResCap", "ResCap"},          {"VCFmodCue", "VCFmodCueBase"},
      {"VCFmodDivideListenerCue", "VCFmodCueBase"}, {"VCFmodCueBase", "IVCCue"},
      {"IVCCue", nullptr},
  };
  for (const auto& row : rows) {
    TLRF::TLRuntimeClass* found = TLRF::TLRuntimeClass::FindByName(row.name);
    ASSERT_NE(nullptr, found) << row.name;
    // Bases are compared by address, so a class must be reached as the same object by its name and
    // through a derived class. IVCCue is the root and has no base.
    TLRF::TLRuntimeClass* base = found->GetBaseClass();
    if (row.base) {
      ASSERT_NE(nullptr, base) << row.name;
      EXPECT_EQ(TLRF::TLRuntimeClass::FindByName(row.base), base) << row.name;
    } else {
      EXPECT_EQ(nullptr, base);
    }
  }
}

}  // namespace soundtest
