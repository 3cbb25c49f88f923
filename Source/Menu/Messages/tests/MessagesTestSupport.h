// The layout of the message dialogs' tests (the talk window "talk", the choice list
// "list" of four rows, the caption "caption", the text effect "te" with two kinds and the
// map name "mapname", the recall panel "recall" with its two panels, the info dialogs
// with their title, body and line layouts), message banks written in memory and a menu
// sound counter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::msgtest {

// Writes a shape that embeds another dialog by its index. An object using such a shape brings a
// nested dialog with it, which the tests then look up under names such as "Ins_set_text_line_02".
inline std::string Nest(const std::string& id, int dialog) {
  return "shape " + id + " Dialog i16:0 i16:0 i16:100 i16:20 u16:" + std::to_string(dialog) +
         " u8:0 u8:0 i32:0 col:FFFFFFFF\n";
}

// Dialog indices, in the order below.
enum : int { kTalk, kList, kCaption, kTe, kTeKind, kMapName, kRecall, kSos, kIntrusion, kInfo, kTitle, kBody,
             // Nest writes these values into the layout as plain numbers, so each must equal the
             // position of its dialog in MessagesLayout. kLineSet is 12 because twelve dialogs
             // come before F10_LineSet; a dialog inserted in one place only would make the later
             // nests point at the wrong dialog.
             kLineSet, kLine0, kLine1, kLine2, kSimple };

// Builds the layout as text, which SetUp turns into bytes with WriteMenuLayout. Shapes and the
// control come first, then the dialogs whose objects name them, then the scenes. Object names are
// the ones the tests look up, so renaming one here makes those lookups return null.
inline std::string MessagesLayout() {
  const std::string dlg = " n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  std::string t =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
      "shape ico Null i16:0 i16:0 i16:32 i16:32\n" +
      Nest("tekind", kTeKind) + Nest("mapnest", kMapName) + Nest("sosnest", kSos) + Nest("intnest", kIntrusion) +
      Nest("titlenest", kTitle) + Nest("bodynest", kBody) + Nest("lsnest", kLineSet) + Nest("l0nest", kLine0) +
      Nest("l1nest", kLine1) + Nest("l2nest", kLine2) +
      "control st Static\n"
      "dialog talk" + dlg + "object text_message txt st\nobject icon_nextpage ico st\n"
      "dialog list" + dlg + "object cursor ico st\nobject scrollbar ico st\n";
  for (int r = 0; r < 4; ++r) {
    // Row and column make up the names: row 2 gives button2_0, grayout_drop2 and cursor2_0.
    const std::string n = std::to_string(r);
    t += "object button" + n + "_0 txt st\nobject grayout_drop" + n + " ico st\nobject cursor" + n + "_0 ico st\n";
  }
  t += "dialog caption" + dlg + "object text_message txt st\n"
       "dialog te" + dlg + "object F23_YouDied ico st\nobject F23_MapName tekind st\n"
       "dialog F23_MapName_in" + dlg + "object Ins mapnest st\n"
       "dialog mapname" + dlg +
       "object mapname_15_01_0 ico st\nobject mapname_15_01_1 ico st\nobject mapname_15_00_0 ico st\n"
       "object mapname_10_01_0 ico st\nobject subtext txt st\n"
       "dialog recall" + dlg + "object F22_SOSrecall sosnest st\nobject F22_intrusion intnest st\n"
       "dialog sos" + dlg + "object text_SOSrecall txt st\n"
       "dialog intrusion" + dlg + "object text_intrusion txt st\n"
       "dialog info" + dlg + "object title titlenest st\nobject body bodynest st\nobject scrollbar ico st\n"
       "dialog F10_title" + dlg + "object F10_text_line_00 l0nest st\n"
       "dialog F10_MultiLine" + dlg + "object line00 lsnest st\nobject line01 lsnest st\nobject line02 lsnest st\n"
       "dialog F10_LineSet" + dlg +
       "object F10_text_line_00 l0nest st\nobject F10_text_line_01 l1nest st\nobject F10_text_line_02 l2nest st\n"
       "dialog F10_text_line_00" + dlg + "object text txt st\n"
       "dialog F10_text_line_01" + dlg + "object text txt st\nobject icon ico st\n"
       "dialog F10_text_line_02" + dlg +
       "object icon ico st\nobject text_name txt st\nobject text_num txt st\nobject text_weight txt st\n"
       "object text_kg ico st\n"
       "dialog simple" + dlg + "object system_text txt st\n";
  for (const char* s : {"F04_open_BG", "F04_close_BG", "F22", "F23_open_YouDied", "F23_close_YouDied"}) {
    t += std::string("scene ") + s + " 10\n";
  }
  return t;
}

// A missing object gives an empty string, just like an object with empty text. A test expecting ""
// therefore can't tell the two apart unless it checks the object as well.
inline std::u16string Text(const EzMenu::EzMenuDlgObj* o) {
  tl_wchar buffer[256] = {};
  if (o) o->GetText(buffer, 256);
  return buffer;
}

// Widens byte by byte, so it suits ASCII only; a multi-byte UTF-8 character would become several
// wrong units.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Counts the menu sounds played (each makes a cue of its type and number).
class SoundLinks : public MenuManLinks {
 public:
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) override {
    sounds.push_back({type, number});
    return VCSoundHandle();
  }
  // Only index 4 has an entry. For others the outputs stay untouched, so a caller's earlier count
  // and weight survive. The item line test relies on the fixed answer: its count goes from 3 to 9
  // and its weight becomes 0.5.
  bool GetEventItemEntry(tl_int32 index, tl_int32& count, tl_float32& weight) override {
    if (index != 4) return false;
    count = 9;
    weight = 0.5f;
    return true;
  }
  std::vector<std::pair<tl_int32, tl_int32>> sounds;
};

// A game menu system whose layouts come from memory.
class MessagesSystem : public ZarnMenuSys {
 public:
  MessagesSystem() : ZarnMenuSys(TLKR::TLDefaultMemoryAllocTraits::GetAllocator(), u"Messages") {}
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    // The layout gets its own copy from the system's heap, so the bytes in the map stay intact for
    // another load.
    tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(it->second.size(), 1, GetHeap()));
    std::memcpy(block, it->second.data(), it->second.size());
    if (!CreateLayoutFactory(entry, block, static_cast<tl_uint32>(it->second.size()), nullptr, nullptr)) {
      // When the factory fails, the block is still ours and is freed here; on success it is left
      // with the layout.
      TLDeallocate(block);
      return false;
    }
    return true;
  }
  // Keyed by the full path passed to LoadLayout; an entry must be added before the load, or the
  // load fails.
  std::map<std::u16string, std::vector<std::uint8_t>> files;
};

class MessagesTest : public ::testing::Test {
 protected:
  // The links are set before MenuMan is created, and the message manager exists before a derived
  // fixture adds banks. The layout is loaded last, once its bytes are in the system's map.
  void SetUp() override {
    SetMenuManLinks(&links);
    MenuMan::Create();
    menu = MenuMan::GetInstance();
    ASSERT_NE(menu, nullptr);
    system = new MessagesSystem();
    system->Initialize(nullptr);
    pad.buttons = words;
    pad.buttonWordCount = 8;
    // The qualified name calls the base class version directly, whatever the derived system
    // declares under that name.
    system->EzMenu::EzMenuSystem::SetInputPad(&pad);
    ASSERT_TRUE(MsgMan::Create());
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(MessagesLayout());
    ASSERT_TRUE(layout.ok) << layout.error;
    system->files[u"menu:/t.drb"] = layout.bytes;
    ASSERT_TRUE(system->LoadLayout(u"t", u"menu:/t.drb", u""));
  }
  // Takes things down so that users go before what they use: the system first, then the managers,
  // and the links last, since the global pointer must not outlive the fixture member it refers to.
  void TearDown() override {
    system->Terminate();
    delete system;
    DestroyMenuManagers();
    MsgMan::Shutdown();
    SetMenuManLinks(nullptr);
  }
  // Packs the entries into bank bytes in memory and installs them under the number. A failed
  // assertion leaves only this helper, so the calling test carries on with the failure recorded.
  static void Bank(tl_int32 number, const std::vector<paramgen::MsgEntry>& entries) {
    paramgen::MsgBankFile f;
    f.entries = entries;
    const paramgen::Bytes b = paramgen::WriteMsgBank(f);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test"));
  }
  // The kind must be one that has banks, because the result is dereferenced without a check.
  static tl_int32 BaseBank(tl_int32 kind) { return MsgGetKindBanks(kind)->baseBank; }
  // Returns null both when the dialog did not open and when it has another type than T, so tests
  // check the result before using it.
  template <class T>
  T* Open(const tl_wchar* name, const tl_wchar* data, const tl_wchar* className) {
    system->OpenDialog(name, data, -1, className);
    T* d = dynamic_cast<T*>(system->FindDialog(name));
    if (d) d->SetActive(true);  // as the menu scripts activate them
    return d;
  }
  // Unlike Open, this leaves the active state alone; it reaches nested dialogs that came with
  // their parent.
  template <class T>
  T* Find(const tl_wchar* name) {
    return dynamic_cast<T*>(system->FindDialog(name));
  }
  EzMenu::EzMenuDlgObj* Obj(const tl_wchar* dialog, const tl_wchar* object) {
    EzMenu::EzMenuDialog* d = system->FindDialog(dialog);
    return d ? d->FindDlgObj(object) : nullptr;
  }
  // Replaces the whole input state, so earlier bits don't stay held and Press({}) releases
  // everything. Bit 150 lands in word 4 as bit 22; valid numbers are 0 to 255.
  void Press(std::initializer_list<tl_int32> bits) {
    std::memset(words, 0, sizeof words);
    for (tl_int32 bit : bits) words[bit / 32] |= 1u << (bit % 32);
  }
  // Advances just this dialog, not the system, by a thirtieth of a second per frame.
  static void Step(EzMenu::EzMenuDialog* d, int frames = 1) {
    for (int i = 0; i < frames; ++i) d->Update(1.0f / 30.0f);
  }

  SoundLinks links;
  MenuMan* menu = nullptr;
  MessagesSystem* system = nullptr;
  // The pad points at this array, so a change made by Press is seen at the next Step without
  // setting the pad again.
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
};

}  // namespace NS_ZARN::msgtest
