// The kinds whose receivers other systems install, the copies of menu layouts and
// time-act files, the parameter kinds, the character, physics and effect binders, and
// the file manager's entry points of the kinds.
#include <string>
#include <vector>

#include "Source/Res/File/BhdFileCap.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/sampledata/LoadListWriter.h"

namespace NS_ZARN {
// A stand-in resource of the physics kind, as the physics system's manager would make.
class HkxResCap : public ResCap {
 public:
  std::u16string name;
  std::string bytes;
  // Starts at 1, as the first load already hands a reference to its caller.
  int refs = 1;
};
}  // namespace NS_ZARN

namespace filetest {

namespace {

// The receiver a physics system would install: one resource per name, counted.
struct HkxStandIn {
  // Keeps each resource until Reset, even at zero references. The tests rely on this when they
  // read a count after the capsules are gone.
  static inline std::vector<HkxResCap*> made;
  // The name alone decides: a later load under the same name adds a reference, and its bytes are
  // ignored.
  static HkxResCap* Load(const tl_wchar* name, const void* bytes, tl_uint32 size) {
    for (HkxResCap* r : made) {
      if (r->name == name) {
        ++r->refs;
        return r;
      }
    }
    HkxResCap* r = new HkxResCap();
    r->name = name;
    r->bytes.assign(static_cast<const char*>(bytes), size);
    made.push_back(r);
    return r;
  }
  // Only counts down and never deletes, so a pointer saved by a test stays readable, and a count
  // of 0 shows that each reference came back.
  static void Release(HkxResCap* r) { --r->refs; }
  static void Reset() {
    for (HkxResCap* r : made) delete r;
    made.clear();
  }
};

std::string BinderBytes(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

// With this option the entry data goes to the second output, which is dropped here. What remains
// is the header that a texture archive entry carries inside a character binder.
std::string HeaderOnly(const std::vector<gwtools::Bnd3Entry>& entries) {
  gwtools::Bnd3Options options;
  options.headerOnly = true;
  std::string header, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, options, header, data, &error)) << error;
  return header;
}

// Writes the mesh count as a little-endian 16-bit value at offset 6, so 3 becomes the bytes 03 00,
// and leaves the rest zero. The size must be at least 8, because both bytes are written without a
// check.
std::string MeshSettings(std::uint16_t count, std::size_t size) {
  std::string record(size, '\0');
  record[6] = static_cast<char>(count & 0xFF);
  record[7] = static_cast<char>(count >> 8);
  return record;
}

}  // namespace

class NewKindsTest : public FileManFixture {
 protected:
  // The order matters. The fixture goes first, while the receiver is still installed, so that
  // capsules released there can hand back their resources. Reset comes last because it deletes
  // those resources.
  void TearDown() override {
    FileManFixture::TearDown();
    FileKindReceiver<HkxResCap>::Remove();
    HkxStandIn::Reset();
  }
  // Leaves the check for completion to the caller, unlike the loading helpers of the other tests.
  template <class Kind>
  Kind* Load(const tl_wchar* path, const std::string& bytes) {
    Kind* capsule = static_cast<Kind*>(man_->RegisterFileCap(path, new (ResGetHeap()) Kind()));
    man_->Update();
    port_.Deliver(capsule, bytes);
    man_->Update();
    return capsule;
  }
  void Drop(FileCap* capsule) {
    man_->ReleaseFileCap(capsule);
    man_->Update();
  }
};

TEST_F(NewKindsTest, ReceivedKindsCompleteWithoutAReceiverAndHandOverOnceOneIsInstalled) {
  HkxFileCap* before = Load<HkxFileCap>(u"hkxbnd:/m10/h0001.hkx", "collision");
  EXPECT_TRUE(before->IsComplete());
  EXPECT_EQ(nullptr, before->GetResource());
  // Dropped before the receiver is installed, so that the same path is loaded afresh below and not
  // found with its empty result.
  Drop(before);

  FileKindReceiver<HkxResCap>::Install(&HkxStandIn::Load, &HkxStandIn::Release);
  HkxFileCap* a = Load<HkxFileCap>(u"hkxbnd:/m10/h0001.hkx", "collision");
  HkxFileCap* b = Load<HkxFileCap>(u"hkxbnd:/m11/h0001.hkx", "other bytes");
  ASSERT_NE(nullptr, a->GetResource());
  // The folders m10 and m11 play no part in the name, so both files are "h0001". The second gets
  // the resource of the first, which keeps the bytes "collision" and now counts two references.
  EXPECT_EQ(a->GetResource(), b->GetResource());
  EXPECT_EQ(u"h0001", a->GetResource()->name);
  EXPECT_EQ("collision", a->GetResource()->bytes);
  EXPECT_EQ(2, a->GetResource()->refs);
  // The capsules are gone after the drops, so the resource pointer has to be taken from one of
  // them now.
  HkxResCap* shared = a->GetResource();
  Drop(a);
  Drop(b);
  EXPECT_EQ(0, shared->refs);
}

TEST_F(NewKindsTest, CopiesOfLayoutsAndTimeActFiles) {
  // The length of 10 is given because the text has a zero after "DRB"; without it the string would
  // end after three characters.
  DrbFileCap* layout = Load<DrbFileCap>(u"menu:/menu.drb", std::string("DRB\0layout", 10));
  ASSERT_TRUE(layout->IsComplete());
  ASSERT_NE(nullptr, layout->GetCopy());
  // The copy must start at a multiple of 16 bytes.
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(layout->GetCopy()) % 16);
  EXPECT_EQ(std::string("DRB\0layout", 10), std::string(static_cast<const char*>(layout->GetCopy()), layout->GetSize()));
  DrbFileCap* empty = Load<DrbFileCap>(u"menu:/fade.drb", "");
  EXPECT_EQ(nullptr, empty->GetCopy());

  // A time-act file of version 1 is kept as copied but gets no time-act data (the data
  // would assert on it); an empty one keeps nothing.
  std::string old(64, '\0');
  old[32] = 1;
  old[34] = 1;
  MovtaeFileCap* movtae = Load<MovtaeFileCap>(u"other:/MovTaeZARN.movtae", old);
  ASSERT_TRUE(movtae->IsComplete());
  EXPECT_NE(nullptr, movtae->GetCopy());
  EXPECT_EQ(nullptr, movtae->GetTimeActDat());
  MovtaeFileCap* none = Load<MovtaeFileCap>(u"other:/x.movtae", "");
  EXPECT_EQ(nullptr, none->GetCopy());
  EXPECT_EQ(nullptr, none->GetTimeActDat());
  for (FileCap* c : std::initializer_list<FileCap*>{layout, empty, movtae, none}) Drop(c);
}

TEST_F(NewKindsTest, AParameterFileKeepsItsWholeNameAsSourcePath) {
  ASSERT_TRUE(CreateParamManagers());
  paramgen::ParamTable table;
  table.typeName = "EQUIP_PARAM_WEAPON_ST";
  table.rows.push_back({10, "row", std::vector<std::uint8_t>(4, 1)});
  // Kept in a variable because the begin and end taken below must belong to the same object.
  const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
  ParamFileCap* file = Load<ParamFileCap>(u"param:/GameParam/EquipParamWeapon.param",
                                          std::string(bytes.begin(), bytes.end()));
  ASSERT_NE(nullptr, file->GetResource());
  // The table is found by its base name, without folder or extension. The capsule holds its only
  // reference, so the name is gone again after the drop.
  EXPECT_EQ(file->GetResource(), ParamMan::GetInstance()->FindParam(u"EquipParamWeapon"));
  Drop(file);
  EXPECT_EQ(nullptr, ParamMan::GetInstance()->FindParam(u"EquipParamWeapon"));
  DestroyParamManagers();
}

TEST_F(NewKindsTest, ACharacterBinderTakesItsPartsAndTheCommonStateMachine) {
  ASSERT_TRUE(EsdMan::Create());
  ASSERT_TRUE(HkxPwvMan::Create());
  FileKindReceiver<HkxResCap>::Install(&HkxStandIn::Load, &HkxStandIn::Release);
  // Sets up the shared state machine by hand with no bytes. The test owns this first reference,
  // and the counts below are read against it.
  EsdResCap* common = EsdMan::GetInstance()->LoadEsd(u"enemycommon", nullptr, 0);
  ASSERT_NE(nullptr, common);
  ASSERT_EQ(1, common->GetRefCount());

  const std::string archive = HeaderOnly({{u"c1234\\c1234.tpf.dcx", "pack", 0}});
  // The entry ids decide the use: 300 is the physics, 500 the cloth, 600 the mesh settings, 700
  // the second physics and 800 the texture archive, while 1234 is ignored. No entry has id 400,
  // the state machine, so the binder has to fall back on the common one.
  ChrbndFileCap* chr = Load<ChrbndFileCap>(
      u"chr:/c1234.chrbnd",
      BinderBytes({{u"c1234.hkx", "physics", 300}, {u"c1234.hkxpwv", std::string(32, '\0'), 500},
              {u"c1234.mesh", MeshSettings(3, 16 + 12), 600}, {u"c1234_c.hkx", "second", 700},
              {u"c1234.chrtpfbhd", archive, 800}, {u"c1234.x", "ignored", 1234}}));
  ASSERT_TRUE(chr->IsComplete());
  EXPECT_EQ(common, chr->GetStateMachine());
  // One reference is the test's and one the binder's. A binder that only borrowed the pointer
  // would leave the count at 1.
  EXPECT_EQ(2, common->GetRefCount());
  ASSERT_NE(nullptr, chr->GetPhysics());
  EXPECT_EQ(u"c1234", chr->GetPhysics()->name);
  ASSERT_NE(nullptr, chr->GetSecondPhysics());
  EXPECT_EQ(u"c1234_c", chr->GetSecondPhysics()->name);
  EXPECT_NE(nullptr, chr->GetCloth());
  // The record has 16 bytes of header and 4 for each mesh: 16 + 12 = 28 bytes are just enough for
  // 3.
  EXPECT_EQ(3, chr->GetMeshSettingsCount());
  ChrtpfbhdFileCap* textures = chr->GetTextureArchive();
  ASSERT_NE(nullptr, textures);
  // The archive gets a capsule of its own, registered in the binder's folder under the name of the
  // entry.
  EXPECT_EQ(textures, man_->FindFileCap(u"chr:/c1234.chrtpfbhd"));
  EXPECT_EQ(FileCap::kHeld, textures->GetState());
  // Complete and loaded differ here. The binder has been parsed, but its texture archive is still
  // outstanding, and IsLoaded takes that into account.
  EXPECT_FALSE(ChrbndFileCap::IsLoaded(chr));

  // Dropping the binder gives back every reference; the held archive was its last holder.
  Drop(chr);
  EXPECT_EQ(1, common->GetRefCount());
  EXPECT_EQ(nullptr, man_->FindFileCap(u"chr:/c1234.chrtpfbhd"));
  EXPECT_EQ(0, HkxStandIn::made[0]->refs);
  EXPECT_EQ(nullptr, HkxPwvMan::GetInstance()->FindHkxPwv(u"c1234"));

  // The abandoned texture-pack request answers; then the queue moves on.
  for (FileCap* loading : LoadingCapsules()) port_.Post(loading, -256);
  man_->Update();

  // With its own state machine and no texture archive, the binder is loaded at once.
  EsdResCap* own = EsdMan::GetInstance()->LoadEsd(u"c2000", nullptr, 0);
  ChrbndFileCap* second = Load<ChrbndFileCap>(u"chr:/c2000.chrbnd", BinderBytes({{u"c2000.esd", "x", 400}}));
  // Entry 400 is named c2000.esd, and a state machine of that name already exists. The binder
  // shares it, which brings the count to 2, and leaves the common one alone.
  EXPECT_EQ(own, second->GetStateMachine());
  EXPECT_EQ(2, own->GetRefCount());
  EXPECT_TRUE(ChrbndFileCap::IsLoaded(second));
  Drop(second);
  // A file that is no binder takes nothing, not even the common state machine.
  ChrbndFileCap* junk = Load<ChrbndFileCap>(u"chr:/c3000.chrbnd", "not a binder");
  EXPECT_TRUE(junk->IsComplete());
  // The fallback to the common state machine applies only to a real binder that lacks entry 400.
  // Taking it here would add a reference for a character with no parts at all.
  EXPECT_EQ(nullptr, junk->GetStateMachine());
  Drop(junk);
  // The test gives back its own two references while the manager still exists.
  EsdMan::GetInstance()->ReleaseEsd(own);
  EsdMan::GetInstance()->ReleaseEsd(common);
  HkxPwvMan::Destroy();
  EsdMan::Destroy();
}

TEST(ChrbndMeshSettings, TheMeshCountMustFitItsEntry) {
  struct Case {
    std::string record;
    tl_int32 count;
  };
  // A record needs 16 + 4 * count bytes. With 24 bytes a count of 2 fits exactly and a count of 3
  // would need 28, so it gives -1. 15 bytes are too few even for the header, and a spare byte, as
  // with 25, does no harm.
  const Case cases[] = {
      {MeshSettings(0, 16), 0},     {MeshSettings(2, 24), 2},   {MeshSettings(3, 24), -1},
      {MeshSettings(1, 15), -1},    {MeshSettings(0xFFFF, 64), -1}, {MeshSettings(2, 25), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.count, ChrbndFileCap::MeshSettingsCount(c.record.data(), static_cast<tl_uint32>(c.record.size())))
        << c.record.size();
  }
  // A null record gives -1 whatever size comes with it.
  EXPECT_EQ(-1, ChrbndFileCap::MeshSettingsCount(nullptr, 100));
}

TEST_F(NewKindsTest, APhysicsBinderMakesOneHkxCapsulePerEntryBesideIt) {
  FileKindReceiver<HkxResCap>::Install(&HkxStandIn::Load, &HkxStandIn::Release);
  // Registered in queue 3 and not in the default one, so that the check on the inner capsules
  // below can tell an inherited queue from a preset one.
  HkxfilebndFileCap* binder = static_cast<HkxfilebndFileCap*>(
      man_->RegisterFileCapAt(u"map:/m10/h10.hkxfilebnd", new (ResGetHeap()) HkxfilebndFileCap(), 3));
  man_->Update();
  port_.Deliver(binder, BinderBytes({{u"a\\h0001.hkx", "one", 0}, {u"h0002.hkx", "two", 1}}));
  man_->Update();
  ASSERT_TRUE(binder->IsComplete());
  ASSERT_EQ(2, binder->GetCount());
  HkxFileCap* first = binder->GetInner(0);
  ASSERT_NE(nullptr, first);
  // The entry's own folder "a" is dropped, and the file name is put behind the binder's folder:
  // map:/m10/ and h0001.hkx.
  EXPECT_EQ(first, man_->FindFileCap(u"map:/m10/h0001.hkx"));
  // Nothing was delivered for this path. The inner capsule is completed from the bytes inside the
  // binder, in the same update that parses the binder.
  EXPECT_TRUE(first->IsComplete());
  // The inner capsule takes over the queue of its binder, but it is not marked as compressed.
  EXPECT_EQ(3, first->GetQueueIndex());
  EXPECT_FALSE(first->IsDcx());
  ASSERT_NE(nullptr, first->GetResource());
  EXPECT_EQ("one", first->GetResource()->bytes);
  EXPECT_EQ(u"h0002", binder->GetInner(1)->GetResource()->name);
  Drop(binder);
  // The inner capsules belong to the binder: dropping it removes them from the file manager, and
  // their resources get their references back.
  EXPECT_EQ(nullptr, man_->FindFileCap(u"map:/m10/h0001.hkx"));
  EXPECT_EQ(0, HkxStandIn::made[0]->refs);
}

TEST_F(NewKindsTest, AnEffectBinderSortsItsEntriesByExtensionIntoListsThatGrowBy50) {
  // Five entries with different extensions: the upper-case FLVER must be recognised, and the .txt
  // goes into no list.
  std::vector<gwtools::Bnd3Entry> entries = {{u"a.tpf", "", 0}, {u"b.FLVER", "", 1}, {u"c.lua", "", 2},
                                             {u"d.txt", "", 3}, {u"e.anibnd", "", 4}};
  // The letter repeats after 26 entries, so the 51 effects have only 26 different names. The
  // length of 51 expected below shows that repeated names are not merged.
  for (std::uint32_t i = 0; i < 51; ++i) entries.push_back({u"fx" + std::u16string(1, u'a' + i % 26) + u".qfx", "", 10 + i});
  QfxbndFileCap* binder = Load<QfxbndFileCap>(u"qfxbnd:/ZARN_SfxBnd_m10.qfxbnd", BinderBytes(entries));
  ASSERT_TRUE(binder->IsComplete());
  EXPECT_EQ(1u, binder->GetLength(QfxbndFileCap::kTextures));
  EXPECT_EQ(1u, binder->GetLength(QfxbndFileCap::kModels));
  EXPECT_EQ(1u, binder->GetLength(QfxbndFileCap::kScripts));
  EXPECT_EQ(1u, binder->GetLength(QfxbndFileCap::kAnimations));
  EXPECT_EQ(51u, binder->GetLength(QfxbndFileCap::kEffects));
  // A list has room for 50 entries at first, and the 51st makes it grow by another 50, to 100. A
  // list with a single entry already has the full 50.
  EXPECT_EQ(100u, binder->GetCapacity(QfxbndFileCap::kEffects));
  EXPECT_EQ(50u, binder->GetCapacity(QfxbndFileCap::kTextures));
  Drop(binder);
}

TEST_F(NewKindsTest, EntryPointsSetQueueContainerAndKind) {
  struct Case {
    FileCap* capsule;
    const char* kind;
    tl_int32 queue;
    bool dcx;
  };
  // Overloads of one kind may differ: LoadTpfFile without a queue gives queue 0 and a plain file,
  // while the one with a queue also sets the container flag. LoadEsdFile behaves the same way. No
  // update runs before the checks, so the values are those set by the entry points themselves.
  const Case cases[] = {
      {man_->LoadTpfFile(u"other:/a.tpf", nullptr), "TpfFileCap", 0, false},
      {man_->LoadTpfFileWithKindHeap(u"other:/b.tpf", nullptr), "TpfFileCap", 0, true},
      {man_->LoadTpfFile(u"other:/c.tpf", 3, nullptr), "TpfFileCap", 3, true},
      {man_->LoadObjbndFile(u"obj:/o1.objbnd", nullptr), "ObjbndFileCap", 2, true},
      {man_->LoadFlverFileInContainer(u"map:/m/x.flver", nullptr), "FlverFileCap", 2, true},
      {man_->LoadChrbndFile(u"chr:/c1.chrbnd", 1, nullptr), "ChrbndFileCap", 1, true},
      {man_->LoadMsgbndFile(u"msg:/ENGLISH/item.msgbnd", nullptr), "MsgbndFileCap", 0, true},
      {man_->LoadEsdFile(u"chresdpatch:/enemyCommon.esd", nullptr), "EsdFileCap", 0, false},
      {man_->LoadEsdFile(u"chresd:/c1.esd", 4, nullptr), "EsdFileCap", 4, true},
      {man_->LoadMovtaeFile(nullptr), "MovtaeFileCap", 0, false},
      {man_->LoadEmedfFile(nullptr), "EmedfFileCap", 0, true},
      {man_->LoadFevFile(u"sound:/a.fev", nullptr), "FevFileCap", 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(nullptr, c.capsule) << c.kind;
    // The table holds base pointers, so the kind is read from the runtime class. This catches an
    // entry point that creates the wrong capsule type.
    EXPECT_STREQ(c.kind, c.capsule->GetRuntimeClass()->GetName()) << c.kind;
    EXPECT_EQ(c.queue, c.capsule->GetQueueIndex()) << c.kind;
    EXPECT_EQ(c.dcx, c.capsule->IsDcx()) << c.kind;
  }
  // These two entry points take no path, so the names they registered are looked up here.
  EXPECT_NE(nullptr, man_->FindFileCap(u"other:/MovTaeZARN.movtae"));
  EXPECT_NE(nullptr, man_->FindFileCap(u"eventpatch:/common.emedf"));
  for (const Case& c : cases) man_->ReleaseFileCap(c.capsule);
}

TEST_F(NewKindsTest, TheFontManagerDropsTheFileCapsulesItKeeps) {
  ASSERT_TRUE(FontMan::Create(nullptr));
  FileCap* map = man_->LoadCcmFile(u"font:/DbgFont14h.ccm", nullptr);
  FileCap* pack = man_->LoadTpfFile(u"font:/DbgFont14h.tpf", nullptr);
  FileCap* other = man_->LoadTpfFile(u"font:/ENGLISH/GWFont24.tpf", nullptr);
  // The font manager takes over the reference of a capsule it is given. The test must not release
  // these three itself.
  FontMan::GetInstance()->SetFileCap(0, map);
  FontMan::GetInstance()->SetFileCap(1, pack);
  FontMan::GetInstance()->SetFileCap(1, other);  // the replaced one is dropped
  // Gone without an update in between: replacing the capsule in slot 1 released the old one at
  // once.
  EXPECT_EQ(nullptr, man_->FindFileCap(u"font:/DbgFont14h.tpf"));
  EXPECT_EQ(map, FontMan::GetInstance()->GetFileCap(0));
  // Destroying the font manager releases what its slots still hold, so this has to happen while
  // the file manager is there.
  FontMan::Destroy();
  EXPECT_EQ(nullptr, man_->FindFileCap(u"font:/DbgFont14h.ccm"));
  EXPECT_EQ(nullptr, man_->FindFileCap(u"font:/ENGLISH/GWFont24.tpf"));
}

TEST(LoadlistReadLine, LinesAreDecodedAndTheirKindChosenAsTheListReadsThem) {
  struct Case {
    std::string line;
    tl_int32 kind;
    std::u16string path;
  };
  // A result of -1 means that the line names no file: a comment, an empty line, a drive path or a
  // leading zero byte. kNone is a usable path of unknown kind. In the second case the bytes 0x83
  // and "L" form one character of code page 932, U+30AD, so the "L" must not be treated as a
  // letter of its own. Upper case and a leading space stay in the path.
  const Case cases[] = {
      {"map:/MapStudio/m10_00_00_00.msb\r", LoadlistFileCap::kMsb, u"map:/MapStudio/m10_00_00_00.msb"},
      {"chr:/\x83L.CHRBND", LoadlistFileCap::kChrbnd, u"chr:/\u30ad.CHRBND"},
      {"obj:/a.b/o1.objbnd", LoadlistFileCap::kObjbnd, u"obj:/a.b/o1.objbnd"},
      {"map:/x.tpf.dcx", LoadlistFileCap::kNone, u"map:/x.tpf.dcx"},
      {" other:/x.lua", LoadlistFileCap::kLua, u" other:/x.lua"},
      {"# comment.msb", -1, u""},
      {"\r", -1, u""},
      {"C:\\game\\x.msb", -1, u""},
      {std::string(1, '\0'), -1, u""},
  };
  for (const Case& c : cases) {
    // A character of the list takes one or two bytes and becomes one unit, so a full line needs at
    // most kLineBytes units and the terminator.
    tl_wchar path[LoadlistFileCap::kLineBytes + 1];
    EXPECT_EQ(c.kind, LoadlistFileCap::ReadLine(c.line.data(), static_cast<tl_uint32>(c.line.size()), path)) << c.line;
    // The path is compared only for lines that name a file. For the others nothing is expected of
    // the buffer.
    if (c.kind >= 0) {
      EXPECT_EQ(c.path, std::u16string(path)) << c.line;
    }
  }
}

TEST(LoadlistReadLine, ExtensionsAreFoundWhereverTheLastSeparatorAndTheDotsFall) {
  // A line's extension is read from its bytes several at a time: every placement of the
  // last separator and of an earlier dot, across those blocks' edges, chooses the kind the
  // path itself has.
  int layouts = 0;
  // -1 stands for a line without a separator. The loops place both characters at each of the 40
  // positions before the extension.
  for (int separator = -1; separator < 40; ++separator) {
    for (int dot = 0; dot < 40; ++dot) {
      std::string line(40, 'x');
      // Even positions get a backslash and odd ones a slash, so both separators are tried across
      // the block edges.
      if (separator >= 0) line[separator] = separator % 2 ? '/' : '\\';
      // Written after the separator, so at equal positions the dot replaces it. The line then has
      // a dot but no separator, and "dot < separator" rightly expects no kind.
      line[dot] = '.';
      line += ".MSB";
      const std::u16string wide(line.begin(), line.end());
      tl_wchar path[LoadlistFileCap::kLineBytes + 1];
      const tl_int32 kind = LoadlistFileCap::ReadLine(line.data(), static_cast<tl_uint32>(line.size()), path);
      // Only a dot before the last separator leaves ".MSB" the component's extension.
      EXPECT_EQ(dot < separator ? LoadlistFileCap::kMsb : LoadlistFileCap::kNone, kind) << line;
      // The extension is found in two ways, from the bytes of the line and from the finished path,
      // and both must agree for every placement.
      EXPECT_EQ(LoadlistFileCap::KindOfPath(wide.c_str()), kind) << line;
      layouts += kind == LoadlistFileCap::kMsb;
    }
  }
  // Separator s has s earlier places for the dot, and 0 + 1 + ... + 39 = 780 = 40 * 39 / 2. The
  // count makes sure that the kind was really found that often.
  EXPECT_EQ(40 * 39 / 2, layouts);
}

TEST_F(NewKindsTest, AListOfFourLinesRequestsItsLayoutAndCharacterBinder) {
  std::string text, error;
  ASSERT_TRUE(gwtools::WriteLoadList({u"# files of the area", u"", u"map:/MapStudio/m10_00_00_00.msb",
                                      u"chr:/c1234.chrbnd"},
                                     text, gwtools::LineEnd::CrLf, &error))
      << error;
  LoadlistFileCap* list = Load<LoadlistFileCap>(u"map:/m10/m10.arealoadlist", text);
  ASSERT_TRUE(list->IsComplete());
  // Four lines are written, each closed by a line end, and the empty rest behind the last one
  // counts as the fifth.
  ASSERT_EQ(5, list->GetLineCount());
  const tl_int32 kinds[] = {0, 0, LoadlistFileCap::kMsb, LoadlistFileCap::kChrbnd, 0};
  for (tl_int32 i = 0; i < 5; ++i) {
    EXPECT_EQ(kinds[i], list->GetEntry(i)->kind) << i;
    EXPECT_EQ(kinds[i] != 0, list->GetEntry(i)->capsule != nullptr) << i;
  }
  EXPECT_STREQ("ChrbndFileCap", list->GetEntry(3)->capsule->GetRuntimeClass()->GetName());
  // The files named by the list are registered when it is parsed, and after this update their
  // requests must have reached the port.
  man_->Update();
  std::vector<std::u16string> paths;
  for (const Request& r : port_.requests) paths.push_back(r.path);
  // The character binder is requested with ".dcx" added, the layout only in lower case. The two
  // lines without a path leave no request.
  const std::vector<std::u16string> expected = {u"map:/m10/m10.arealoadlist", u"map:/mapstudio/m10_00_00_00.msb",
                                                u"chr:/c1234.chrbnd.dcx"};
  EXPECT_EQ(expected, paths);
  Drop(list);
}

}  // namespace filetest
