// Dialogs, objects and shapes built from writer-made layouts, drawn into a recording
// target: lookup, masks, focus, the factory's objects and textures, the shape kinds,
// nine-slice placement and text shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/CMenuTextShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "tools/menulayout/MenuLayoutWriter.h"

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuRect;
using EzMenu::DynamicUI::CMenuResourceFactory;
using EzMenu::DynamicUI::CMenuShape;
using EzMenu::DynamicUI::MenuLayoutChunk;
using EzMenu::DynamicUI::MenuLayoutView;

namespace dlgtest {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Always eight lower-case digits, which is why expected colours in the tests are written like
// ab000003.
std::string Hex(tl_uint32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string R(const EzMenuRect& r) { return Num(r.left) + " " + Num(r.top) + " " + Num(r.right) + " " + Num(r.bottom); }

// Logs into the vector of the Recorder that owns it, so text calls and drawing calls appear in one
// list in the order they happened. Setters that no test looks at do nothing.
class Printer : public EzMenu::EzMenuFontPrinter {
 public:
  explicit Printer(std::vector<std::string>* log) : log_(log) {}
  void SetClip(const EzMenuRect& r) override { log_->push_back("pclip " + R(r)); }
  void ResetClip() override { log_->push_back("pclip reset"); }
  void SetColour(tl_uint32 c) override { log_->push_back("pcolour " + Hex(c)); }
  void SetAlignment(tl_uint8) override {}
  void SetLineSetting(tl_uint16) override {}
  void SetEffectValue(tl_uint16) override {}
  void SetEffectValue2(tl_uint16) override {}
  bool IsScalable() override { return false; }
  void SetScale(float, float) override {}
  void SetSizeIndex(tl_uint8) override {}
  void SetEffectEnabled(bool) override {}
  void SetEffectColour(tl_uint32) override {}
  void SetEffectParams(tl_uint16, tl_uint16, tl_uint16) override {}
  void Print(const EzMenuRect& r, const tl_wchar* text, float) override {
    std::string s;
    // Each unit is narrowed to a char, which is enough for the ASCII texts used in the tests.
    for (; *text; ++text) s += static_cast<char>(*text);
    log_->push_back("print " + R(r) + " " + s);
  }

 private:
  std::vector<std::string>* log_;
};

// Records what is drawn; colour and transform are kept as state.
class Recorder : public EzMenu::EzMenuDrawContext {
 public:
  void SetDrawMode(tl_uint8) override {}
  void FillRect(const EzMenuRect& r, tl_uint32 c) override {
    log.push_back("fill " + R(r) + " " + Hex(c));
    // Row 3 of the matrix holds the translation. A fill drawn in a nested dialog at 10, 10 is
    // logged with @10,10 although its own rectangle starts at 0.
    if (withPlace) log.back() += " @" + Num(transform.m[3][0]) + "," + Num(transform.m[3][1]);
  }
  void FrameRect(const EzMenuRect& r, tl_uint32 c, float w) override {
    log.push_back("frame " + R(r) + " " + Hex(c) + " " + Num(w));
  }
  void FillRect4(const EzMenuRect& r, const tl_uint32*) override { log.push_back("fill4 " + R(r)); }
  void FrameRect4(const EzMenuRect& r, const tl_uint32*, float) override { log.push_back("frame4 " + R(r)); }
  void SetTexture(tl_uint32 h) override { log.push_back("tex " + std::to_string(h)); }
  void SetTextureEx(tl_uint32 h, tl_uint32 e) override {
    log.push_back("texex " + std::to_string(h) + " " + std::to_string(e));
  }
  void DrawSprite(const EzMenuRect& r, const float t[4], tl_uint32 c) override {
    // The texture coordinates borrow the rectangle format, so they read left, top, right, bottom
    // after uv.
    log.push_back("sprite " + R(r) + " uv " + R(EzMenuRect{t[0], t[1], t[2], t[3]}) + " " + Hex(c));
  }
  void DrawSprite4(const EzMenuRect& r, const float*, const tl_uint32*) override { log.push_back("sprite4 " + R(r)); }
  void DrawSpriteCorners(const EzMenuRect& r, const tl_uint32*, tl_uint32) override {
    log.push_back("spritec " + R(r));
  }
  void DrawSpriteCorners4(const EzMenuRect& r, const tl_uint32*, const tl_uint32*) override {
    log.push_back("spritec4 " + R(r));
  }
  // Colour and transform changes are not logged, so expected logs list only the drawing itself;
  // tests read these two from the members.
  tl_uint32 GetColour() override { return colour; }
  void SetColour(tl_uint32 c) override { colour = c; }
  EzMenu::EzMenuMatrix GetTransform() override { return transform; }
  void SetTransform(const EzMenu::EzMenuMatrix& m, bool r) override {
    transform = m;
    rotated = r;
  }
  bool IsRotated() override { return rotated; }
  void PushClip(const EzMenuRect& r) override { log.push_back("clip " + R(r)); }
  void PopClip() override { log.push_back("unclip"); }
  EzMenu::EzMenuFontPrinter* GetFontPrinter(tl_uint16) override {
    // The count lets a test prove that drawing an empty text never asks for a printer.
    ++printersAsked;
    return &printer;
  }
  void ReleaseFontPrinter(EzMenu::EzMenuFontPrinter*) override {}

  std::vector<std::string> log;
  tl_uint32 colour = EzMenu::kEzMenuNeutralColour;
  EzMenu::EzMenuMatrix transform;
  bool rotated = false;
  int printersAsked = 0;
  bool withPlace = false;  // fills also record where the transform puts the origin
  // Declared after log and holding its address, so a copied Recorder would go on writing its text
  // calls to the first one's log.
  Printer printer{&log};
};

// An object whose control parameters give its focus id and group.
class FocusObj : public EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();
  FocusObj() {}
  // The control parameters are read after the base Setup has run. They are two 32 bit values, the
  // id at offset 0 and the group at offset 4, so "MenuTestFocusObj i32:20 i32:2" gives id 20 in
  // group 2.
  bool Setup(const MenuLayoutView& record, CMenuResourceFactory* factory, EzMenuDialog* dialog) override {
    EzMenuDlgObj::Setup(record, factory, dialog);
    const MenuLayoutView p = GetControlParameters();
    SetId(p.I32(0));
    SetGroup(p.I32(4));
    return true;
  }
};

// Registered under a name like a menu object but not derived from EzMenuDlgObj, so a control can
// name a class that exists and still cannot serve as an object.
class NotAnObject {
  TL_DECLARE_RUNTIME_CLASS();
  NotAnObject() {}
  virtual ~NotAnObject() {}
};

}  // namespace dlgtest

// The string is the class name that the layout texts write in their control lines; a spelling that
// differs makes the class unknown to the factory.
TL_IMPLEMENT_RUNTIME_CLASS(dlgtest::FocusObj, "MenuTestFocusObj");
TL_RUNTIME_BASE_CLASS(dlgtest::FocusObj, EzMenu::EzMenuDlgObj);
TL_RUNTIME_CONSTRUCTOR(dlgtest::FocusObj, "MenuTestFocusObj");
TL_IMPLEMENT_RUNTIME_CLASS(dlgtest::NotAnObject, "MenuTestNotAnObject");
TL_RUNTIME_CONSTRUCTOR(dlgtest::NotAnObject, "MenuTestNotAnObject");

namespace dlgtest {

// A system whose colour table answers 0xAB000000 + index.
class ColourSystem : public EzMenu::EzMenuSystem {
 public:
  explicit ColourSystem(TLKR::TLAllocator* heap) : EzMenuSystem(heap) {}
  // Index 3 gives AB000003, which cannot be mistaken for the FF102030 and similar colours stored
  // in the test shapes.
  tl_uint32 GetColour(tl_int32 id) override { return 0xAB000000u + static_cast<tl_uint32>(id); }
};

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

// Menus on a heap of their own, registered so that releases by address find it; every
// test ends with the heap as it began.
class DialogTest : public ::testing::Test {
 protected:
  static constexpr tl_uint32 kHeapBytes = 4u << 20;
  // The buffer's address range is registered as well, because releases that are given only an
  // address use it to find the heap.
  static EngineHeap* MakeHeap() {
    EngineHeap* h = new EngineHeap(kHeapBytes, TLKR::TLHeapManager::AllocateHeapId());
    TLKR::TLHeapManager::RegisterHeapArea(&h->allocator, h->Buffer(), kHeapBytes);
    return h;
  }
  // Taken when the fixture's members already exist, so the system's own blocks belong to the
  // baseline.
  void SetUp() override { baseline = Live(); }
  void TearDown() override {
    // The factory goes first, because it works on the layout bytes in block. The fixture frees
    // those bytes itself, and the final count then shows any block a test left behind.
    delete factory;
    factory = nullptr;
    if (block) TLDeallocateToHeap(block, heap);
    block = nullptr;
    EXPECT_EQ(baseline, Live());
  }
  // Goes after the system that lives on it.
  struct HeapOwner {
    EngineHeap* heap = MakeHeap();
    ~HeapOwner() {
      TLKR::TLHeapManager::UnregisterHeapArea(&heap->allocator);
      delete heap;
    }
  };
  // An ASSERT in a helper leaves only the helper, so after a failed Load the test body still runs
  // on.
  void Load(const std::string& text) {
    const gwtools::MenuLayoutResult result = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(result.ok) << result.error;
    block = static_cast<tl_uint8*>(TLAllocate(result.bytes.size(), 8, heap));
    std::memcpy(block, result.bytes.data(), result.bytes.size());
    factory = new CMenuResourceFactory(heap, &system);
    ASSERT_TRUE(factory->Load(block, static_cast<tl_uint32>(result.bytes.size())));
  }
  EzMenuDialog* Open(const tl_wchar* name) {
    return factory->CreateDialog(VaRerez::VaRerezValue(), name, &system, nullptr);
  }
  MenuLayoutView ShapeRecord(tl_uint32 index) {
    // Shape records are 8 bytes and follow the order of the shape lines in the text: index 4 is
    // the record at offset 32, the fifth shape line.
    return factory->GetLayoutData().Resolve(MenuLayoutChunk::kShap, index * 8);
  }

  int Live() { return static_cast<int>(heap->CountBlocksInUse()); }

  // The order of these members matters. They are destroyed from last to first, so the system goes
  // while its heap is still there.
  HeapOwner owner;
  TLKR::TLAllocator* heap = &owner.heap->allocator;
  ColourSystem system{heap};
  int baseline = 0;
  tl_uint8* block = nullptr;
  CMenuResourceFactory* factory = nullptr;
};

std::string Objects(int count, const char* shape = "n", const char* control = "st") {
  std::string s;
  // Names in an order that is not sorted.
  for (int i = 0; i < count; ++i) {
    // 11 shares no factor with 20 or 21, so each number comes up exactly once. For 21 objects the
    // order begins 0, 11, 1, 12, 2.
    s += "object o" + std::to_string((i * 11) % count) + " " + shape + " " + control + "\n";
  }
  return s;
}

const char kBase[] =
    "shape n Null i16:0 i16:0 i16:10 i16:10\n"
    "control st Static\n";

// Twenty objects are the last count searched without a sorted copy, and 21 the first with one.
// Both dialogs must give the same answers for each name, for an unknown name and for the empty
// one.
TEST_F(DialogTest, LookupGoesThroughASortedCopyAboveTwentyObjectsAndAnswersAlike) {
  Load(std::string(kBase) + "dialog d20 n st 0 0 100 100 0 0 0 0 0\n" + Objects(20) +
       "dialog d21 n st 0 0 100 100 0 0 0 0 0\n" + Objects(21));
  EzMenuDialog* d20 = Open(u"d20");
  EzMenuDialog* d21 = Open(u"d21");
  ASSERT_TRUE(d20 && d21);
  EXPECT_FALSE(d20->HasSortedObjects());
  EXPECT_TRUE(d21->HasSortedObjects());
  for (EzMenuDialog* d : {d20, d21}) {
    for (tl_uint32 i = 0; i < d->GetDlgObjCount(); ++i) {
      // Builds two digits and then replaces the name for numbers below 10, because the layout
      // writes o7 and not o07.
      std::u16string name = u"o" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) +
                            std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      if (i < 10) name = u"o" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      EzMenuDlgObj* found = d->FindDlgObj(name.c_str());
      ASSERT_NE(nullptr, found) << i << " of " << d->GetDlgObjCount();
      // The index lookup and the pointer lookup must agree on the object's place in the dialog's
      // own list, whichever way the name was found.
      EXPECT_EQ(d->GetDlgObjAt(static_cast<tl_uint32>(d->IndexOfDlgObj(name.c_str()))), found);
    }
    EXPECT_EQ(nullptr, d->FindDlgObj(u"o99"));
    EXPECT_EQ(nullptr, d->FindDlgObj(u""));
  }
  factory->DestroyDialog(d20);
  factory->DestroyDialog(d21);
}

// The string in a Mask shape names the object it clips: ma and ma2 both name a, and mb names b.
// Masks and plain objects are mixed on purpose, so that the dialog has to sort them apart.
const char kMasks[] =
    "shape r MonoRect i16:0 i16:0 i16:10 i16:10 u8:1 pad:2 u8:2 i32:0 col:FF102030\n"
    "shape s MonoRect i16:20 i16:0 i16:30 i16:10 u8:1 pad:2 u8:2 i32:0 col:FF102030\n"
    "shape ma Mask i16:1 i16:2 i16:3 i16:4 str:a i8:1 pad:10\n"
    "shape ma2 Mask i16:5 i16:6 i16:7 i16:8 str:a i8:1 pad:10\n"
    "shape mb Mask i16:9 i16:9 i16:19 i16:19 str:b i8:1 pad:10\n"
    "control st Static\n"
    "dialog d r st 0 0 100 100 0 0 0 0 0\n"
    "object a r st\n"
    "object m1 mb st\n"
    "object b s st\n"
    "object m2 ma2 st\n"
    "object m3 ma st\n"
    "object c r st\n";

// Masks are kept in front of the plain objects, the later ones first: m1, m2, m3 in the layout
// become m3, m2, m1 at 0 to 2. Moving an object changes its place only within its own part of the
// list.
TEST_F(DialogTest, MasksComeFirstStayFirstAndClipOnlyTheFirstOfTheirObjects) {
  Load(kMasks);
  EzMenuDialog* d = Open(u"d");
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(6u, d->GetDlgObjCount());
  EXPECT_EQ(3u, d->GetMaskCount());
  EXPECT_EQ(d->FindDlgObj(u"m3"), d->GetDlgObjAt(0));
  EXPECT_EQ(d->FindDlgObj(u"m2"), d->GetDlgObjAt(1));
  EXPECT_EQ(d->FindDlgObj(u"m1"), d->GetDlgObjAt(2));

  // m1 is already the last mask and m3 the first, so neither moves; m1 must not pass into the
  // plain objects.
  d->BringObjToFront(d->FindDlgObj(u"m1"));
  d->SendObjToBack(d->FindDlgObj(u"m3"));
  EXPECT_EQ(d->FindDlgObj(u"m1"), d->GetDlgObjAt(2));
  EXPECT_EQ(d->FindDlgObj(u"m3"), d->GetDlgObjAt(0));
  // The furthest back a plain object can go is index 3, right after the three masks; the front is
  // index 5.
  d->SendObjToBack(d->FindDlgObj(u"c"));
  EXPECT_EQ(d->FindDlgObj(u"c"), d->GetDlgObjAt(3));
  d->BringObjToFront(d->FindDlgObj(u"c"));
  EXPECT_EQ(d->FindDlgObj(u"c"), d->GetDlgObjAt(5));

  Recorder target;
  // Until a mask has been drawn, its screen rectangle must read this placeholder in all four
  // sides.
  d->Update(0.0f);
  for (tl_uint32 i = 0; i < 3; ++i) {
    const auto* mask = static_cast<const EzMenu::DynamicUI::CMenuMasking*>(d->GetDlgObjAt(i)->GetShape());
    EXPECT_EQ(R(EzMenuRect{2139095040.0f, 2139095040.0f, 2139095040.0f, 2139095040.0f}), R(mask->GetScreenRect()));
  }
  // Object a is clipped to 1 2 3 4, the rectangle of m3, because m3 stands before m2 in the list.
  // Each clip is closed before the next object is drawn, and c has no mask and gets none.
  d->Draw(&target);
  // The dialog's own shape, then a under the first of its two masks, b under its mask, c.
  EXPECT_EQ(std::vector<std::string>({"fill 0 0 10 10 ff102030", "clip 1 2 3 4", "fill 0 0 10 10 ff102030", "unclip",
                                      "clip 9 9 19 19", "fill 20 0 30 10 ff102030", "unclip",
                                      "fill 0 0 10 10 ff102030"}),
            target.log);
  factory->DestroyDialog(d);
}

// Writes two objects per group: a with id 10 * g and b with id 10 * g + 1. Two groups give the ids
// 10, 11, 20 and 21. The second dialog holds x, an object that is foreign to the first.
std::string FocusLayout(int groups) {
  std::string s = std::string(kBase) + "control hidden MenuTestFocusObj i32:9 i32:1\n";
  for (int g = 1; g <= groups; ++g) {
    s += "control f" + std::to_string(g) + " MenuTestFocusObj i32:" + std::to_string(g * 10) +
         " i32:" + std::to_string(g) + "\n";
    s += "control g" + std::to_string(g) + " MenuTestFocusObj i32:" + std::to_string(g * 10 + 1) +
         " i32:" + std::to_string(g) + "\n";
  }
  s += "dialog d n st 0 0 100 100 0 0 0 0 0\n";
  for (int g = 1; g <= groups; ++g) {
    s += "object a" + std::to_string(g) + " n f" + std::to_string(g) + "\n";
    s += "object b" + std::to_string(g) + " n g" + std::to_string(g) + "\n";
  }
  s += "dialog other n st 0 0 100 100 0 0 0 0 0\nobject x n f1\n";
  return s;
}

// Opening a dialog leaves the focus in the highest group, on its first object. A refused SetFocus
// must leave the focus where it was.
TEST_F(DialogTest, FocusEndsOnTheFirstObjectOfTheHighestGroupAndRefusesForeignOrHiddenObjects) {
  Load(FocusLayout(2));
  EzMenuDialog* d = Open(u"d");
  EzMenuDialog* other = Open(u"other");
  ASSERT_TRUE(d && other);
  EXPECT_EQ(2u, d->GetFocusGroupCount());
  EXPECT_EQ(d->FindDlgObj(u"a2"), d->GetFocusedObject());
  EXPECT_EQ(2, d->GetFocusGroup(1));
  EXPECT_FALSE(d->SetFocus(other->FindDlgObj(u"x")));
  EzMenuDlgObj* b1 = d->FindDlgObj(u"b1");
  b1->SetVisible(false);
  EXPECT_FALSE(d->SetFocus(b1));
  EXPECT_EQ(d->FindDlgObj(u"a2"), d->GetFocusedObject());
  // Focusing the object that already has the focus counts as success.
  EXPECT_TRUE(d->SetFocus(d->FindDlgObj(u"a2")));
  // Group 1 remembers its last focused object.
  EXPECT_TRUE(d->SetFocus(d->FindDlgObj(u"a1")));
  // No object has the id 2 or 1, so these numbers are taken as groups, and each group returns to
  // the object it last had focused.
  EXPECT_TRUE(d->FocusIdOrGroup(2));
  EXPECT_EQ(d->FindDlgObj(u"a2"), d->GetFocusedObject());
  EXPECT_TRUE(d->FocusIdOrGroup(1));
  EXPECT_EQ(d->FindDlgObj(u"a1"), d->GetFocusedObject());
  // 5 is neither an id nor a group here.
  EXPECT_FALSE(d->FocusIdOrGroup(5));
  // Null is a valid argument: it clears the focus and reports success.
  EXPECT_TRUE(d->SetFocus(nullptr));
  EXPECT_EQ(nullptr, d->GetFocusedObject());
  factory->DestroyDialog(d);
  factory->DestroyDialog(other);
}

// All 34 objects of the 17 groups are created, but only 16 groups are recorded, so the focus ends
// on a16 and not on a17.
TEST_F(DialogTest, ASeventeenthFocusGroupIsIgnored) {
  Load(FocusLayout(17));
  EzMenuDialog* d = Open(u"d");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(34u, d->GetDlgObjCount());
  EXPECT_EQ(16u, d->GetFocusGroupCount());
  EXPECT_EQ(16, d->GetFocusGroup(15));
  EXPECT_EQ(d->FindDlgObj(u"a16"), d->GetFocusedObject());
  factory->DestroyDialog(d);
}

// Controls decide which objects come into being. u names a class that does not exist and v one
// that is no menu object; both are left out without making the dialog fail, so two of the four
// remain.
TEST_F(DialogTest, FactoryMakesObjectsByControlClass) {
  Load(std::string(kBase) +
       "control none NoSuchMenuClass\n"
       "control bad MenuTestNotAnObject\n"
       "control f MenuTestFocusObj i32:1 i32:0\n"
       "dialog same n st 0 0 10 10 0 0 0 0 0\n"
       "object s n st\n"
       "object u n none\n"
       "object v n bad\n"
       "object f n f\n"
       "dialog same n st 0 0 20 20 0 0 0 0 0\n");
  EzMenuDialog* d = Open(u"same");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(10.0f, d->GetRect().right);  // the lower of the two records of that name
  // Two records share the name, and the search must settle on record 0.
  EXPECT_EQ(factory->GetLayoutData().GetDialog(0).GetOffset(), factory->FindDialogRecord(u"same").GetOffset());
  ASSERT_EQ(2u, d->GetDlgObjCount());
  EzMenuDlgObj* s = d->FindDlgObj(u"s");
  ASSERT_NE(nullptr, s);
  EXPECT_TRUE(s->IsVisible());
  // A Static object is visible and yet not counted as shown, while the focusable one is both.
  EXPECT_FALSE(s->IsShown());
  EXPECT_TRUE(d->FindDlgObj(u"f")->IsShown());
  EXPECT_EQ(nullptr, d->FindDlgObj(u"u"));
  EXPECT_EQ(nullptr, d->FindDlgObj(u"v"));
  const int live = Live();
  factory->DestroyDialog(d);
  // Only a drop is asked for here; the exact count is compared when the fixture is torn down.
  EXPECT_LT(Live(), live);
}

int gReleases = 0;
// Counts calls only; the test below checks how often it is called, not what it is given.
void CountRelease(void*, const tl_uint32*, tl_uint32, void*) { ++gReleases; }

TEST_F(DialogTest, FactoryTextureTable) {
  Load(kBase);
  // A table of two has the indices 0 and 1, so asking for index 2 gives handle 0.
  factory->SetTextureCount(2);
  factory->SetTextureHandle(1, 77);
  EXPECT_EQ(77u, factory->GetTextureHandle(1));
  EXPECT_EQ(0u, factory->GetTextureHandle(2));
  // The arguments are the key, the handle and an extra value. The middle entry is the one taken
  // out below, so that both its neighbours have to survive the removal.
  factory->SetExtraTexture(5, 50, 1);
  factory->SetExtraTexture(6, 60, 2);
  factory->SetExtraTexture(7, 70, 3);
  tl_uint32 h = 0, e = 0;
  EXPECT_TRUE(factory->TakeExtraTexture(6, h, e));
  EXPECT_EQ(60u, h);
  EXPECT_EQ(2u, e);
  // Taking an entry removes it: the second try fails and sets the handle to 0 instead of leaving
  // the 60 from before.
  EXPECT_FALSE(factory->TakeExtraTexture(6, h, e));
  EXPECT_EQ(0u, h);
  // GetTextureHandle also finds entries that were added as extra textures, beyond the table of
  // two.
  EXPECT_EQ(70u, factory->GetTextureHandle(7));
  EXPECT_EQ(50u, factory->GetTextureHandle(5));
  gReleases = 0;
  factory->SetTextureReleaseCallback(CountRelease, nullptr);
  factory->ReleaseTextures();
  // The second release finds nothing left to release and must not call back again, so the count
  // stays at 1.
  factory->ReleaseTextures();
  EXPECT_EQ(1, gReleases);
}

// The tests address these shapes by position, from 0 for frame to 8 for nothing. The first two
// have left and right exchanged, and bad lists a dialog 9 where the layout has only 0 and 1.
const char kShapes[] =
    "shape frame MonoFrame i16:10 i16:0 i16:0 i16:10 u8:1 pad:2 u8:2 i32:0 col:FF102030\n"
    "shape rect MonoRect i16:10 i16:0 i16:0 i16:10 u8:1 pad:2 u8:2 i32:0 col:FF102030\n"
    "shape idx MonoRect i16:0 i16:0 i16:1 i16:1 u8:1 pad:2 u8:2 i32:3 col:FF102030\n"
    "shape neg MonoRect i16:0 i16:0 i16:1 i16:1 u8:1 pad:2 u8:2 i32:-1 col:FF102030\n"
    "shape mir Sprite i16:0 i16:0 i16:64 i16:32 i16:1 i16:2 i16:3 i16:4 u16:0 u8:0xC0 u8:0 i32:0 col:80808080\n"
    "shape mask Mask i16:0 i16:0 i16:5 i16:5 str:x i8:1 pad:10\n"
    "shape bad DialogCollect u16:3 u16:0 u16:1 u16:9\n"
    "shape good DialogCollect u16:2 u16:0 u16:1\n"
    "shape nothing Unknown u32:0\n"
    "control st Static\n"
    "dialog d0 frame st 0 0 10 10 0 0 0 0 0\n"
    "dialog d1 rect st 0 0 10 10 0 0 0 0 0\n";

// Exchanged sides are put in order when the shape is made, so 10 0 0 10 is drawn as 0 0 10 10. A
// positive colour index is looked up in the system's table, 3 giving ab000003; 0 and -1 leave the
// colour of the record.
TEST_F(DialogTest, ShapeKinds) {
  Load(kShapes);
  dlgtest::Recorder target;
  EzMenuDlgObj host;
  struct Case {
    tl_uint32 shape;
    const char* drawn;
    tl_uint32 colour;
  } cases[] = {
      {0, "frame 0 0 10 10 ff102030 2", 0xFF102030u},
      {1, "fill 0 0 10 10 ff102030", 0xFF102030u},
      {2, "fill 0 0 1 1 ab000003", 0xAB000003u},
      {3, "fill 0 0 1 1 ff102030", 0xFF102030u},
      {4, "sprite 64 32 0 0 uv 1 2 3 4 80808080", 0x80808080u},
  };
  for (const Case& c : cases) {
    CMenuShape* shape = factory->CreateShape(ShapeRecord(c.shape), &host, &system);
    ASSERT_NE(nullptr, shape) << c.shape;
    target.log.clear();
    shape->Draw(&host, &target);
    ASSERT_FALSE(target.log.empty());
    // Only the last entry is compared, since a sprite logs its texture first.
    EXPECT_EQ(c.drawn, target.log.back()) << c.shape;
    EXPECT_EQ(c.colour, shape->GetColour()) << c.shape;
    // The caller of CreateShape owns the shape and has to delete it.
    TLDelete(shape);
  }
  CMenuShape* sprite = factory->CreateShape(ShapeRecord(4), &host, &system);
  // Mirroring affects only the drawing: the sprite is drawn as 64 32 0 0, but its rectangle stays
  // in order.
  EXPECT_EQ("0 0 64 32", R(sprite->GetRect()));
  // SetRect puts exchanged sides in order as well: 5 6 1 2 is kept as 1 2 5 6.
  sprite->SetRect(EzMenuRect{5, 6, 1, 2});
  EXPECT_EQ("1 2 5 6", R(sprite->GetRect()));
  TLDelete(sprite);

  CMenuShape* mask = factory->CreateShape(ShapeRecord(5), &host, &system);
  ASSERT_TRUE(mask && mask->IsMask());
  mask->Update(0.0f);
  EXPECT_EQ(R(EzMenuRect{2139095040.0f, 2139095040.0f, 2139095040.0f, 2139095040.0f}),
            R(static_cast<EzMenu::DynamicUI::CMenuMasking*>(mask)->GetScreenRect()));
  target.transform = EzMenu::EzMenuMatrix::Translation(100, 200);
  // Drawing is what gives a mask its screen rectangle: 0 0 5 5 moved by 100, 200 becomes 100 200
  // 105 205.
  mask->Draw(&host, &target);
  EXPECT_EQ("100 200 105 205", R(static_cast<EzMenu::DynamicUI::CMenuMasking*>(mask)->GetScreenRect()));
  TLDelete(mask);

  // A collection with one dialog that cannot be made gives no shape at all, and the dialogs
  // already made for it must be given back, hence the equal counts.
  const int live = Live();
  EXPECT_EQ(nullptr, factory->CreateShape(ShapeRecord(6), &host, &system));
  EXPECT_EQ(live, Live());
  EXPECT_EQ(nullptr, factory->CreateShape(ShapeRecord(8), &host, &system));

  CMenuShape* good = factory->CreateShape(ShapeRecord(7), &host, &system);
  ASSERT_NE(nullptr, good);
  EXPECT_EQ(2, good->GetNestedDialogCount());
  EXPECT_NE(nullptr, good->GetNestedDialog(1));
  // Dialogs nested by a shape belong to the object the shape was created for.
  EXPECT_EQ(&host, good->GetNestedDialog(1)->GetOwnerDlgObj());
  EXPECT_EQ(nullptr, good->GetNestedDialog(2));
  TLDelete(good);
  EXPECT_EQ(live, Live());
}

// A gauge-like host: its hooks halve the rectangle, fix the colour, replace the texture
// and widen the texture rectangle.
class HookHost : public EzMenuDlgObj {
 public:
  // Works from the left side with signed widths, so it also suits mirrored rectangles: 0 to 10
  // becomes 0 to 5, and 64 to 0 becomes 64 to 32.
  void AdjustRect(EzMenuRect& r) override { r.right = r.left + (r.right - r.left) / 2; }
  void AdjustColour(tl_uint32& c) override { c = 0x11223344u; }
  void AdjustTexture(tl_uint32& h) override { h = 7; }
  // The variant for a texture that comes with an extra value; both variants give 7, so the test
  // can accept either kind of binding.
  void AdjustTextureEx(tl_uint32& h, tl_uint32& e) override {
    h = 7;
    e = 9;
  }
  void AdjustTexRect(float t[4]) override { t[2] = 99; }
};
// The hooks come from further up.
class DerivedHookHost : public HookHost {};
// Only the colour hook.
class ColourHookHost : public EzMenuDlgObj {
 public:
  void AdjustColour(tl_uint32& c) override { c = 0x55667788u; }
};

// A hook counts wherever in the class chain it is overridden, so the derived host must draw
// exactly like its base. The host with only the colour hook shows that each hook is judged by
// itself, and the plain one that nothing changes without any.
TEST_F(DialogTest, ShapesCallTheDrawHooksTheirHostOverrides) {
  Load(kShapes);
  HookHost hooks;
  DerivedHookHost derived;
  ColourHookHost colourOnly;
  EzMenuDlgObj plain;
  struct Case {
    EzMenuDlgObj* host;
    tl_uint32 shape;
    const char* drawn;
  } cases[] = {
      {&hooks, 1, "fill 0 0 5 10 11223344"},
      {&derived, 1, "fill 0 0 5 10 11223344"},
      {&colourOnly, 1, "fill 0 0 10 10 55667788"},
      {&plain, 1, "fill 0 0 10 10 ff102030"},
      {&hooks, 4, "sprite 64 32 32 0 uv 1 2 99 4 11223344"},
      {&derived, 4, "sprite 64 32 32 0 uv 1 2 99 4 11223344"},
      {&colourOnly, 4, "sprite 64 32 0 0 uv 1 2 3 4 55667788"},
      {&plain, 4, "sprite 64 32 0 0 uv 1 2 3 4 80808080"},
  };
  for (const Case& c : cases) {
    Recorder target;
    CMenuShape* shape = factory->CreateShape(ShapeRecord(c.shape), c.host, &system);
    ASSERT_NE(nullptr, shape) << c.shape;
    shape->Draw(c.host, &target);
    ASSERT_FALSE(target.log.empty());
    EXPECT_EQ(c.drawn, target.log.back()) << c.shape;
    if (c.shape == 4) {
      // The texture hook (table or extra texture) replaces the handle.
      const bool hooked = c.host == &hooks || c.host == &derived;
      // The texture is bound just before the sprite is drawn, which makes it the entry before the
      // last.
      const std::string& bound = target.log[target.log.size() - 2];
      // Compared as two truth values, so the test also fails when a host without the hook binds
      // texture 7.
      EXPECT_EQ(hooked, bound == "tex 7" || bound == "texex 7 9") << bound;
    }
    TLDelete(shape);
  }
}

// A parent laid out 100 wide is shown 200 wide at the same height, so only horizontal placement
// changes. Borders of 10 and 20 at the sides are kept: a child between them that ran from 10 to 80
// now runs from 10 to 200 - 20 = 180.
TEST(NineSlice, PlacesChildrenByTheEdgesTheyTouch) {
  const EzMenuRect L{0, 0, 100, 50};
  const EzMenuRect R2{0, 0, 200, 50};
  const EzMenuRect B{10, 5, 20, 5};
  using EzMenu::DynamicUI::NineSlicePlace;
  // Neither side: the margins stay 10 and 20.
  EXPECT_EQ("10 5 180 45", dlgtest::R(NineSlicePlace(EzMenuRect{10, 5, 80, 45}, L, R2, B)));
  // Left only: R.left to R.left + B.left.
  EXPECT_EQ("0 5 10 45", dlgtest::R(NineSlicePlace(EzMenuRect{0, 5, 10, 45}, L, R2, B)));
  // Right only, and both with top and bottom.
  EXPECT_EQ("180 0 200 50", dlgtest::R(NineSlicePlace(EzMenuRect{80, 0, 100, 50}, L, R2, B)));
  // A child that touches both sides stretches over the full width, but at the top it keeps the
  // border height of 5.
  EXPECT_EQ("0 0 200 5", dlgtest::R(NineSlicePlace(EzMenuRect{0, 0, 100, 5}, L, R2, B)));
}

// The last number of a Text line is the room for its text, terminator included. tk3 has a 3 where
// the other Text shapes have a 2, and that value yields no shape.
const char kTexts[] =
    "shape t16 Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:5 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:16\n"
    "shape t17 Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:17\n"
    "shape tbig Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:1025\n"
    "shape tk3 Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:3 i32:0 u32:16\n"
    "shape st ScrollText i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:0 i32:0 "
    "str:Hello i16:1 i16:2 i16:3 i16:4 u16:7 u16:8\n"
    "control st Static\n"
    "dialog d t16 st 0 0 10 10 0 0 0 0 0\n"
    "object o t16 st\n";

TEST_F(DialogTest, TextShapes) {
  Load(kTexts);
  EzMenuDlgObj host;
  using namespace EzMenu::DynamicUI;
  CMenuShape* t16 = factory->CreateShape(ShapeRecord(0), &host, &system);
  CMenuShape* t17 = factory->CreateShape(ShapeRecord(1), &host, &system);
  CMenuShape* big = factory->CreateShape(ShapeRecord(2), &host, &system);
  // Room is rounded up to a fixed buffer size: 16 fits the buffer of 16, 17 needs the one of 32,
  // and 1025 is served by a buffer allocated at run time.
  EXPECT_NE(nullptr, dynamic_cast<TMenuDynamicText<16>*>(t16));
  EXPECT_NE(nullptr, dynamic_cast<TMenuDynamicText<32>*>(t17));
  EXPECT_NE(nullptr, dynamic_cast<MenuDynamicTextDynamicAllocation*>(big));
  EXPECT_EQ(nullptr, factory->CreateShape(ShapeRecord(3), &host, &system));

  dlgtest::Recorder target;
  t16->Draw(&host, &target);
  EXPECT_EQ(0, target.printersAsked);  // an empty text asks for no printer
  EXPECT_TRUE(t16->SetText(u"abcdefghijklmnopqrst"));
  // Of the 20 letters 15 are kept, because the sixteenth place is the terminator. The text is cut
  // and the call still succeeds.
  EXPECT_EQ(std::u16string(u"abcdefghijklmno"), std::u16string(t16->GetText()));
  EXPECT_TRUE(big->SetText(u"abcdefghijklmnopqrst"));
  EXPECT_EQ(std::u16string(u"abcdefghijklmnopqrst"), std::u16string(big->GetText()));
  EXPECT_EQ(0xAB000005u, t16->GetColour());
  // Setting a colour also resets the colour index to 0; otherwise the table's AB000005 would go on
  // hiding the new colour.
  t16->SetColour(0x11223344u);
  EXPECT_EQ(0x11223344u, t16->GetColour());
  EXPECT_EQ(0, static_cast<CMenuTextShape*>(t16)->GetColourIndex());
  EXPECT_EQ(0, t16->GetScrollSetting0());

  CMenuShape* scroll = factory->CreateShape(ShapeRecord(4), &host, &system);
  ASSERT_NE(nullptr, scroll);
  EXPECT_EQ(7, scroll->GetScrollSetting0());
  EXPECT_EQ(8, scroll->GetScrollSetting1());
  target.log.clear();
  scroll->Draw(&host, &target);
  // The clip is the whole rectangle, while the text is printed inside its margins: 0 + 1, 0 + 2,
  // 100 - 3 = 97 and 20 - 4 = 16.
  EXPECT_EQ(std::vector<std::string>(
                {"pclip 0 0 100 20", "pcolour ffffffff", "print 1 2 97 16 Hello", "pclip reset"}),
            target.log);
  for (CMenuShape* s : {t16, t17, big, scroll}) TLDelete(s);

  EzMenuDialog* d = Open(u"d");
  ASSERT_NE(nullptr, d);
  EzMenuDlgObj* o = d->FindDlgObj(u"o");
  EXPECT_TRUE(o->SetText(u"xyz"));
  // Filled with letters so that a write beyond the given size can be seen.
  tl_wchar buffer[4] = {u'a', u'a', u'a', u'a'};
  // A size of 1 has room for the terminator alone: the call succeeds and leaves the second place
  // untouched.
  EXPECT_TRUE(o->GetText(buffer, 1));
  EXPECT_EQ(0, buffer[0]);
  EXPECT_EQ(u'a', buffer[1]);
  // A size of 3 gives two letters and the terminator; a size of 0 has no room even for that and is
  // refused.
  EXPECT_TRUE(o->GetText(buffer, 3));
  EXPECT_EQ(std::u16string(u"xy"), std::u16string(buffer));
  EXPECT_FALSE(o->GetText(buffer, 0));

  // Formatted texts go to the named object; the formatted copy is given back.
  EXPECT_TRUE(d->SetDlgObjTextFormat(u"o", u"HP %d/%d", 12, -3));
  EXPECT_EQ(std::u16string(u"HP 12/-3"), std::u16string(o->GetShape()->GetText()));
  // The six numbers make 18 digits, more than the shape's buffer of 16 can take.
  EXPECT_TRUE(d->SetDlgObjTextFormat(u"o", u"%d%d%d%d%d%d", 111, 222, 333, 444, 555, 666));
  EXPECT_EQ(std::u16string(u"111222333444555"), std::u16string(o->GetShape()->GetText()));  // 15 of 16 kept
  // An unknown object name is reported as false, and the text set before stays as it was.
  EXPECT_FALSE(d->SetDlgObjTextFormat(u"missing", u"%d", 1));
  EXPECT_EQ(std::u16string(u"111222333444555"), std::u16string(o->GetShape()->GetText()));
  factory->DestroyDialog(d);
}

}  // namespace dlgtest

namespace dlgtest {

// A system whose layouts come from memory by path.
class LayoutSystem : public EzMenu::EzMenuSystem {
 public:
  explicit LayoutSystem(TLKR::TLAllocator* heap) : EzMenuSystem(heap) {}
  // Ignores the path and hands out the same bytes for every layout. The block is freed here only
  // when no factory could be made from it; after success it is left to the entry.
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar*) override {
    tl_uint8* data = static_cast<tl_uint8*>(TLAllocate(bytes.size(), 8, GetHeap()));
    std::memcpy(data, bytes.data(), bytes.size());
    if (!CreateLayoutFactory(entry, data, static_cast<tl_uint32>(bytes.size()), nullptr, nullptr)) {
      TLDeallocateToHeap(data, GetHeap());
      return false;
    }
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

// A Dialog shape names its dialog by position: sub uses 1, which is inner, and self uses 2, which
// is loop, the very dialog that self is the shape of.
const char kNested[] =
    "shape bg MonoRect i16:0 i16:0 i16:200 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF102030\n"
    "shape r MonoRect i16:0 i16:0 i16:10 i16:10 u8:1 pad:2 u8:1 i32:0 col:FF405060\n"
    "shape sub Dialog i16:10 i16:10 i16:60 i16:60 u16:1 u8:0 u8:0 i32:0 col:80808080\n"
    "shape self Dialog i16:0 i16:0 i16:10 i16:10 u16:2 u8:0 u8:0 i32:0 col:80808080\n"
    "control s Static\n"
    "dialog top bg s 0 0 200 100 65535 65535 65535 65535 65535\n"
    "object inner sub s\n"
    "dialog inner r s 0 0 50 50 65535 65535 65535 65535 65535\n"
    "dialog loop self s 0 0 10 10 65535 65535 65535 65535 65535\n"
    "object again self s\n";

// Opens and closes the same two dialogs twice. The first round lets the registry grow to its
// lasting size, so the second has to return to exactly the same number of blocks.
TEST_F(DialogTest, OpenedLayoutDialogsDrawInRegistryOrderAndGiveBackTheirMemory) {
  // The value manager is shared by the whole process, so it is reset before and after; otherwise
  // one test's state would reach the next.
  VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  {
    LayoutSystem menus(heap);
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kNested);
    ASSERT_TRUE(layout.ok) << layout.error;
    menus.bytes = layout.bytes;
    menus.Initialize(nullptr);
    ASSERT_TRUE(menus.LoadLayout(u"l", u"menu:/l.drb", u""));
    // The registry keeps its own room once it has grown.
    menus.OpenDialog(u"A", u"top", -1, u"");
    menus.OpenDialog(u"L", u"loop", -1, u"");
    menus.Update(1.0f / 60);
    menus.CloseDialog(u"A", VaRerez::VaRerezValue(), true);
    menus.CloseDialog(u"L", VaRerez::VaRerezValue(), true);
    menus.Update(1.0f / 60);
    menus.Update(1.0f / 60);
    // Counted after the updates that follow closing, just as the comparison at the end is, so both
    // see the same stage of the clean-up.
    const int before = Live();
    menus.OpenDialog(u"A", u"top", -1, u"");
    menus.OpenDialog(u"L", u"loop", -1, u"");
    menus.Update(1.0f / 60);
    EzMenuDialog* a = menus.FindDialog(u"A");
    ASSERT_NE(nullptr, a);
    EzMenuDialog* inner = a->FindDlgObj(u"inner")->GetNestedDialog();
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(a->FindDlgObj(u"inner"), inner->GetOwnerDlgObj());
    // The nested dialog takes the rectangle of the shape that holds it, 10 10 60 60, and not the 0
    // 0 50 50 of its own record.
    EXPECT_EQ("10 10 60 60", R(inner->GetRect()));
    // The dialog that holds itself opens without the copy of itself.
    ASSERT_NE(nullptr, menus.FindDialog(u"L"));

    Recorder target;
    target.withPlace = true;
    // Only the two fills of A are logged, so the dialog that holds itself adds nothing to the
    // drawing.
    menus.DrawDialogs(&target);
    // top's background, then the nested dialog's object placed at the nested dialog's 10, 10.
    EXPECT_EQ(std::vector<std::string>({"fill 0 0 200 100 ff102030 @0,0", "fill 0 0 10 10 ff405060 @10,10"}),
              target.log);
    EXPECT_EQ(0.0f, target.transform.m[3][0]);  // restored after drawing
    menus.CloseDialog(u"A", VaRerez::VaRerezValue(), true);
    menus.CloseDialog(u"L", VaRerez::VaRerezValue(), true);
    menus.Update(1.0f / 60);
    menus.Update(1.0f / 60);
    EXPECT_EQ(nullptr, menus.FindDialog(u"A"));
    EXPECT_EQ(before, Live());
    // The system ends inside the inner scope, before the value manager is reset again.
    menus.Terminate();
  }
  VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
}

}  // namespace dlgtest

namespace dlgtest {

// pic and pic2 differ only in their texture rectangles, and label is the only object with a
// focusable control; the test relies on both.
const char kObjects[] =
    "texture t0 s0\ntexture t1 s1\n"
    "shape r MonoRect i16:0 i16:0 i16:10 i16:10 u8:1 pad:2 u8:1 i32:0 col:FF405060\n"
    "shape r2 MonoRect i16:5 i16:6 i16:25 i16:26 u8:1 pad:2 u8:1 i32:0 col:FF405060\n"
    "shape spr Sprite i16:0 i16:0 i16:9 i16:9 i16:1 i16:2 i16:3 i16:4 u16:0 u8:0 u8:0 i32:0 col:80808080\n"
    "shape spr2 Sprite i16:0 i16:0 i16:9 i16:9 i16:0 i16:0 i16:0 i16:0 u16:0 u8:0 u8:0 i32:0 col:80808080\n"
    "shape t Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:32\n"
    "control s Static\n"
    "control f MenuTestFocusObj i32:4 i32:0\n"
    "dialog D r s 0 0 100 100 65535 65535 65535 65535 65535\n"
    "object box r s\n"
    "object wide r2 s\n"
    "object label t f\n"
    "object pic spr s\n"
    "object pic2 spr2 s\n";

// Drives one open dialog through the system's calls, which find dialog and objects by name, and
// checks the result on the objects themselves. The steps build on each other, so their order
// matters.
TEST_F(DialogTest, SystemOperationsOnObjects) {
  VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  {
    LayoutSystem menus(heap);
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kObjects);
    ASSERT_TRUE(layout.ok) << layout.error;
    menus.bytes = layout.bytes;
    menus.Initialize(nullptr);
    ASSERT_TRUE(menus.LoadLayout(u"l", u"menu:/l.drb", u""));
    menus.OpenDialog(u"A", u"D", -1, u"");
    menus.Update(1.0f / 60);
    EzMenuDialog* d = menus.FindDialog(u"A");
    ASSERT_NE(nullptr, d);

    EXPECT_EQ(1, menus.QueryDlgObjExists(u"A", u"box").AsInt());
    EXPECT_EQ(0, menus.QueryDlgObjExists(u"A", u"nope").AsInt());
    EXPECT_EQ(0, menus.QueryDlgObjShown(u"A", u"box").AsInt());  // a Static object
    EXPECT_EQ(1, menus.QueryDlgObjShown(u"A", u"label").AsInt());
    EXPECT_EQ(1, menus.QueryDlgObjFlag0(u"A", u"box").AsInt());
    menus.ShowDlgObj(u"A", u"box", false);
    EXPECT_EQ(0, menus.QueryDlgObjVisible(u"A", u"box").AsInt());

    menus.SetDlgObjText(u"A", u"label", u"hello");
    tl_wchar text[16];
    ASSERT_TRUE(d->FindDlgObj(u"label")->GetText(text, 16));
    EXPECT_EQ(std::u16string(u"hello"), std::u16string(text));

    // Nothing has set the focus yet: label has it from opening, as the only focusable object.
    EXPECT_EQ(1, menus.QueryFocusedDlgObjIs(u"A", u"label").AsInt());
    EXPECT_EQ(std::u16string(u"label"), std::u16string(menus.GetFocusedDlgObjName(u"A").GetString()->GetText()));
    EXPECT_EQ(0, menus.QueryFocusedDlgObjIs(u"A", u"box").AsInt());

    // The texture is given by its name in the layout, and t1 is the second texture, so the shape
    // holds index 1.
    menus.SetDlgObjTexture(u"A", u"pic", u"t1");
    EXPECT_EQ(1, d->FindDlgObj(u"pic")->GetShape()->GetTextureIndex());
    // Copies the texture index and the texture rectangle from pic to pic2. Each result packs two
    // coordinates, the first in the low half: left 1 and top 2 give 0x00020001, right 3 and bottom
    // 4 give 0x00040003.
    menus.CopyDlgObjImage(u"A", u"pic2", u"A", u"pic");
    tl_uint32 lt = 0, rb = 0;
    d->FindDlgObj(u"pic2")->GetShape()->GetTextureRect(lt, rb);
    EXPECT_EQ(1, d->FindDlgObj(u"pic2")->GetShape()->GetTextureIndex());
    EXPECT_EQ(0x00020001u, lt);
    EXPECT_EQ(0x00040003u, rb);

    // The last argument is the source: box takes over the rectangle of wide, and so does the
    // dialog in the next call.
    menus.CopyDlgObjRect(u"A", u"box", u"wide");
    EXPECT_EQ("5 6 25 26", R(d->FindDlgObj(u"box")->GetRect()));
    menus.SetDialogRectFromDlgObj(u"A", u"A", u"wide");
    EXPECT_EQ("5 6 25 26", R(d->GetRect()));

    // The plain object becomes a focusable one built from the same record.
    menus.SetDlgObjClass(u"A", u"box", u"MenuTestFocusObj");
    // Changing the class puts a new object in the old one's place, so the pointer has to be looked
    // up again by name.
    EzMenuDlgObj* box = d->FindDlgObj(u"box");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(FocusObj::GetRuntimeClassStatic(), box->GetRuntimeClass());
    EXPECT_EQ(4, box->GetId());
    // An unknown class name must leave the object alone, which the unchanged pointer shows.
    menus.SetDlgObjClass(u"A", u"box", u"NoSuchMenuClass");
    EXPECT_EQ(box, d->FindDlgObj(u"box"));
    // Possible only because box was turned into a focusable object above.
    menus.FocusDlgObj(u"A", u"box");
    EXPECT_EQ(1, menus.QueryFocusedDlgObjIs(u"A", u"box").AsInt());

    menus.CloseDialog(u"A", VaRerez::VaRerezValue(), true);
    menus.Update(1.0f / 60);
    menus.Terminate();
  }
  VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
}

}  // namespace dlgtest
