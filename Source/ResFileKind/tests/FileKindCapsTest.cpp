// The per-kind file capsules over the scripted pipeline: the request paths the kinds
// rewrite, the hand-over to the managers under the base name, the references the
// capsules keep and give back, and the copy kinds.
#include <iterator>
#include <string>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Tex/TexMan.h"

namespace filetest {

class FileKindCapsTest : public FileManFixture {
 protected:
  // Only registers the capsule. No request is made until an update runs, which lets a test line up
  // several capsules and start them together.
  template <class Kind>
  Kind* Load(const tl_wchar* path) {
    return static_cast<Kind*>(man_->RegisterFileCap(path, new (ResGetHeap()) Kind()));
  }
  // Starts the request, delivers the bytes and runs the update that parses them.
  void Arrive(FileCap* capsule, const std::string& bytes) {
    man_->Update();
    // The capsule must be loading by now, as the delivery answers an open request. A failed ASSERT
    // returns from this helper only, so the calling test carries on and may report follow-up
    // failures.
    ASSERT_EQ(FileCap::kLoading, capsule->GetState());
    port_.Deliver(capsule, bytes);
    man_->Update();
    ASSERT_TRUE(capsule->IsComplete());
  }
};

TEST_F(FileKindCapsTest, KindsRewriteTheirRequestPaths) {
  struct Case {
    FileCap* capsule;
    std::u16string expected;
  };
  // The elements of a braced list are evaluated from left to right, so the capsules are registered
  // in table order and request i belongs to case i. In area m12, block 00 moves to the _dlc root
  // and ends in 01, block 01 moves with its number unchanged, and block 02 stays where it was. Of
  // the two animation binders only c4510 moves. Every expected path is in lower case, moved or
  // not.
  const Case cases[] = {
      {Load<AnibndFileCap>(u"chranibnd:/C4510_C4510.ANIBND"), u"chranibnd_dlc:/c4510_c4510.anibnd"},
      {Load<AnibndFileCap>(u"chranibnd:/c4511_c4511.anibnd"), u"chranibnd:/c4511_c4511.anibnd"},
      {Load<McpFileCap>(u"map:/m12_00_00_00/m12_00_00_00.mcp"), u"map_dlc:/m12_00_00_01/m12_00_00_01.mcp"},
      {Load<McgFileCap>(u"map:/m12_01_00_00/m12_01_00_00.mcg"), u"map_dlc:/m12_01_00_00/m12_01_00_00.mcg"},
      {Load<McpFileCap>(u"map:/m12_02_00_00/m12_02_00_00.mcp"), u"map:/m12_02_00_00/m12_02_00_00.mcp"},
      {Load<McpFileCap>(u"map:/m11_01_00_00/m11_01_00_00.mcp"), u"map:/m11_01_00_00/m11_01_00_00.mcp"},
      {Load<MsbFileCap>(u"map:/MapStudio/m12_01_00_00.msb"), u"map_dlc:/mapstudio/m12_01_00_00.msb"},
      {Load<BreakobjFileCap>(u"breakobj:/m12_00_00_00.breakobj"), u"breakobj_dlc:/m12_00_00_01.breakobj"},
      {Load<TpfFileCap>(u"other:/SYSTEX_TEX.tpf"), u"other:/systex_tex.tpf"},
  };
  man_->Update();
  // Has to be an ASSERT: the loop below indexes the requests by case number and would run past
  // their end if one were absent.
  ASSERT_EQ(std::size(cases), port_.requests.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].expected, port_.requests[i].path) << i;
    EXPECT_EQ(cases[i].capsule, port_.requests[i].owner) << i;
  }
  for (const Case& c : cases) man_->ReleaseFileCap(c.capsule);
}

TEST_F(FileKindCapsTest, ATexturePackWithoutBytesCompletesWithoutAResource) {
  ASSERT_TRUE(TpfMan::Create());
  TpfFileCap* pack = Load<TpfFileCap>(u"other:/SYSTEX_TEX.tpf");
  // An empty delivery still completes the capsule, but nothing may reach the manager, so the base
  // name stays unknown there as well.
  Arrive(pack, "");
  EXPECT_EQ(nullptr, pack->GetResource());
  EXPECT_EQ(nullptr, TpfMan::GetInstance()->FindTpf(u"SYSTEX_TEX"));
  man_->ReleaseFileCap(pack);
  man_->Update();
  TpfMan::Destroy();
}

TEST_F(FileKindCapsTest, DeletingACompletedTexturePackGivesBackOneReference) {
  ASSERT_TRUE(TpfMan::Create());
  TpfFileCap* pack = Load<TpfFileCap>(u"menutexture:/menu_0.tpf");
  Arrive(pack, "not a pack");
  TpfResCap* resource = pack->GetResource();
  // The delivered bytes are no texture pack, yet a resource is made and entered under the base
  // name. Bad content is thus no reason for a null resource, unlike an empty file.
  ASSERT_NE(nullptr, resource);
  EXPECT_EQ(resource, TpfMan::GetInstance()->FindTpf(u"menu_0"));
  // Another holder of the same resource.
  ASSERT_EQ(resource, TpfMan::GetInstance()->LoadTpf(u"menu_0", nullptr, 0));
  // Loading a name that already exists returns the same resource and adds a reference, even with
  // null bytes. One count is the capsule's and one is the test's.
  EXPECT_EQ(2, resource->GetRefCount());
  man_->ReleaseFileCap(pack);
  man_->Update();
  EXPECT_EQ(nullptr, man_->FindFileCap(u"menutexture:/menu_0.tpf"));
  // The capsule gives back just its own reference. If it gave back two, the resource would be gone
  // while the test still holds it.
  EXPECT_EQ(1, resource->GetRefCount());
  // This was the last reference, and with it the name leaves the manager.
  TpfMan::GetInstance()->ReleaseTpf(resource);
  EXPECT_EQ(nullptr, TpfMan::GetInstance()->FindTpf(u"menu_0"));
  TpfMan::Destroy();
}

TEST_F(FileKindCapsTest, LayoutsInTwoFoldersShareTheirBaseNameAndOneResource) {
  ASSERT_TRUE(MsbMan::Create());
  MsbFileCap* a = Load<MsbFileCap>(u"map:/a/x.msb");
  MsbFileCap* b = Load<MsbFileCap>(u"map:/b/x.msb");
  // One update starts both requests, so both layouts are parsed in the same later update. The
  // folders differ but the base name is "x" for both: one capsule creates the resource and the
  // other gets a second reference to it, whatever its own bytes say.
  man_->Update();
  port_.Deliver(a, "first");
  port_.Deliver(b, "second");
  man_->Update();
  ASSERT_TRUE(a->IsComplete());
  ASSERT_TRUE(b->IsComplete());
  ASSERT_NE(nullptr, a->GetResource());
  EXPECT_EQ(a->GetResource(), b->GetResource());
  EXPECT_EQ(a->GetResource(), MsbMan::GetInstance()->FindMsb(u"x"));
  EXPECT_EQ(2, a->GetResource()->GetRefCount());
  man_->ReleaseFileCap(a);
  man_->Update();
  // The resource has to outlive the first capsule, because the second one still uses it. It goes
  // only when that one is released too.
  EXPECT_EQ(1, b->GetResource()->GetRefCount());
  man_->ReleaseFileCap(b);
  man_->Update();
  EXPECT_EQ(nullptr, MsbMan::GetInstance()->FindMsb(u"x"));
  MsbMan::Destroy();
}

TEST_F(FileKindCapsTest, AKindWhoseManagerIsNotRunningCompletesWithoutAResource) {
  // No state machine manager is created in this test. The capsule has to cope with that twice:
  // when its bytes arrive, and again when it is released with no resource to give back.
  EsdFileCap* esd = Load<EsdFileCap>(u"chresdpatch:/enemyCommon.esd");
  Arrive(esd, "bytes");
  EXPECT_EQ(nullptr, esd->GetResource());
  man_->ReleaseFileCap(esd);
  man_->Update();
}

TEST_F(FileKindCapsTest, CopyKindsKeepTheirBytesAndAnEmptyFileKeepsNothing) {
  NfdFileCap* empty = Load<NfdFileCap>(u"event:/ev1.nfd");
  Arrive(empty, "");
  // Size and pointer have to agree: an empty file gives size 0 and a null copy, not an empty
  // allocation.
  EXPECT_EQ(0u, empty->GetSize());
  EXPECT_EQ(nullptr, empty->GetCopy());

  BreakobjFileCap* full = Load<BreakobjFileCap>(u"breakobj:/m10_00_00_00.breakobj");
  Arrive(full, "breakable");
  ASSERT_EQ(9u, full->GetSize());
  ASSERT_NE(nullptr, full->GetCopy());
  // The string is built with the stored size, as nothing here says that the copy ends in a zero.
  EXPECT_EQ("breakable", std::string(static_cast<const char*>(full->GetCopy()), full->GetSize()));

  // Only the completion of this kind is checked, inside the helper. No resource or copy is asked
  // of it.
  MapTextureFileCap* touched = Load<MapTextureFileCap>(u"maptpf:/m10/m10_9999.tpf");
  Arrive(touched, "texture");
  for (FileCap* c : {static_cast<FileCap*>(empty), static_cast<FileCap*>(full), static_cast<FileCap*>(touched)}) {
    man_->ReleaseFileCap(c);
  }
  man_->Update();
}

TEST(FileKindCapsClasses, EveryKindRegistersUnderItsNameWithTheCapsuleBase) {
  TLRF::TLRuntimeClass* base = FileCap::GetRuntimeClassStatic();
  const char* const names[] = {"TpfFileCap",    "VpoFileCap",       "FpoFileCap",       "FlverFileCap",
                               "AnibndFileCap", "MspFileCap",       "MtdFileCap",       "HkxPwvFileCap",
                               "RumblebndFileCap", "PartsbndFileCap", "ObjbndFileCap", "MsbFileCap",
                               "LuaFileCap",    "NvmFileCap",       "McpFileCap",       "McgFileCap",
                               "QfxFileCap",    "EsdFileCap",       "NfdFileCap",       "BreakobjFileCap",
                               "MapTextureFileCap"};
  // The lookup goes by the plain class name, and the check is on the direct base. A class
  // registered between a kind and the capsule base would make it fail. No file manager is needed
  // for this, hence the test without the fixture.
  for (const char* name : names) {
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record) << name;
    EXPECT_EQ(base, record->GetBaseClass()) << name;
  }
  // Looking up by name and asking the class itself must lead to one and the same record, not to
  // two equal ones.
  EXPECT_EQ(TpfFileCap::GetRuntimeClassStatic(), TLRF::TLRuntimeClass::FindByName("TpfFileCap"));
}

}  // namespace filetest
