/*
 * Shows seven pairs of tendency values as layered pictures in three dialogs, fed by one
 * controller. ZarnMenuDlgQWC copies the pairs from QwcData and sends them on: events 8090 and 8091
 * with an index to the lines and key stones, properties of the same numbers to the pillar. The
 * receivers store what arrives, and their own Update picks the visible layers by sign and hands
 * the value to the picture elements, which turn it into opacity. The controller's menu state runs
 * 5, 3, 1 on opening and 6, 4, 0 on closing, waiting at 3 and 4 for the placement dialog's
 * animation.
 */
#include "Source/MenuInGame/World/ZarnMenuDlgQWC.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/QwcData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgObjQWCItemAlpha, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgQWC, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgQWCKeyStone, EzMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgQWCLine, EzMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgQWCStonepillar, ZarnMenuDialog);

#define ZARN_QWC_RUNTIME_CLASS(Class)                                                                        \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_QWC_RUNTIME_CLASS(ZarnMenuDlgObjQWCItemAlpha)
ZARN_QWC_RUNTIME_CLASS(ZarnMenuDlgQWC)
ZARN_QWC_RUNTIME_CLASS(ZarnMenuDlgQWCKeyStone)
ZARN_QWC_RUNTIME_CLASS(ZarnMenuDlgQWCLine)
ZARN_QWC_RUNTIME_CLASS(ZarnMenuDlgQWCStonepillar)
#undef ZARN_QWC_RUNTIME_CLASS

namespace {

using namespace ingame;

constexpr tl_int32 kItemAlphaProperty = 7140;

// The area entry of each screen pair (0..6 of the block's areas; -1 the character's).
constexpr tl_int32 kPairAreas[7] = {3, 6, 5, 2, 1, 4, -1};

// Gives a named object the class that takes a value and works out its own opacity. Names the
// layout lacks are passed over, so OnOpen can try every combination.
void SetItemClass(EzMenuDialog* dialog, const tl_wchar* name) {
  EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem();
  if (system && dialog->FindDlgObj(name)) system->SetDlgObjClass(dialog->GetName(), name, u"ZarnMenuDlgObjQWCItemAlpha");
}

// An event's pair index: integers as they are, floats truncated, anything else 0.
tl_int32 EventIndex(const VaRerez::VaRerezValue& v) { return v.IsInt() || v.IsFloat() ? v.AsInt() : 0; }

enum class Picture { kLine, kKeyStone, kPillar };

// The layers of one picture element: layer 0 shown, 1 for v > 0 and 2 for v < 0 with the
// value as its magnitude, the others hidden.
void ShowLayers(EzMenuDialog* dialog, Picture picture, tl_int32 a, tl_int32 b, tl_float32 v) {
  for (tl_int32 layer = 0; layer < 3; ++layer) {
    tl_wchar name[48];
    switch (picture) {
      case Picture::kLine:
        TLFormatW(name, 48, u"Line%d_%d_%d", layer, a, b);
        break;
      case Picture::kKeyStone:
        TLFormatW(name, 48, u"keystone%d_%d", layer, a);
        break;
      case Picture::kPillar:
        TLFormatW(name, 48, u"stonepillar%d_0_0", layer);
        break;
    }
    EzMenuDlgObj* o = dialog->FindDlgObj(name);
    if (!o) continue;
    // For v = -50 layers 0 and 2 show and layer 1 is hidden; for 0 only layer 0 remains.
    const bool shown = layer == 0 || (layer == 1 && v > 0.0f) || (layer == 2 && v < 0.0f);
    o->SetVisible(shown);
    // The sign can go along because the element takes the absolute value. Layer 0 is sent nothing
    // and keeps its initial magnitude.
    if (layer != 0 && shown) o->SetProperty(kItemAlphaProperty, VaRerez::VaRerezValue(v));
  }
}

}  // namespace

// 100 gives 127 (127.5 cut off) and 200 gives 255. Without the limit, 201 would give 256, which
// the mask turns into 0, fully transparent. NaN needs its own test because fmin would return 200
// for it and make the element opaque.
tl_uint32 TendencyOpacity(tl_float32 magnitude) {
  // Magnitudes past 200 (the element's initial 1000) would wrap round the byte: they
  // stay opaque.
  const tl_float32 m = std::isnan(magnitude) ? 0.0f : std::fmin(std::fabs(magnitude), 200.0f);
  return static_cast<tl_uint32>(static_cast<tl_int32>(m / 200.0f * 255.0f)) & 0xFFu;
}

// Either kind of number is accepted; anything else counts as 0, which hides layers 1 and 2.
tl_float32 TendencyValue(const VaRerez::VaRerezValue& value) {
  if (value.IsFloat()) return static_cast<tl_float32>(value.AsNumber());
  if (value.IsInt()) return static_cast<tl_float32>(value.AsInt());
  return 0.0f;
}

void ReadTendencyPairs(const QwcData& data, TendencyPair (&pairs)[7]) {
  for (tl_int32 i = 0; i < 7; ++i) {
    // Pair 0 reads area 3, pair 1 area 6 and so on, while the -1 of pair 6 selects the character's
    // value. Area entry 0 belongs to no pair.
    const QwcTendency& t = kPairAreas[i] < 0 ? data.character : data.areaTendency[kPairAreas[i]];
    pairs[i].whiteBlack = t.x;
    pairs[i].leftRight = t.y;
  }
}

// ---------------------------------------------------------------------------------------
// The picture element

void ZarnMenuDlgObjQWCItemAlpha::AdjustColour(tl_uint32& colour) {
  // Only the top byte, the alpha, is replaced: 0x80FFFFFF at magnitude 100 becomes 0x7FFFFFFF, so
  // the alpha passed in has no effect.
  colour = (colour & 0x00FFFFFFu) | (TendencyOpacity(magnitude) << 24);
}

void ZarnMenuDlgObjQWCItemAlpha::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  if (id == kItemAlphaProperty) magnitude = std::fabs(TendencyValue(value));
}

// ---------------------------------------------------------------------------------------
// Lines, key stones, the pillar

void ZarnMenuDlgQWCLine::OnOpen() {
  for (tl_int32 layer = 0; layer < 3; ++layer) {
    for (tl_int32 line = 0; line < kLines; ++line) {
      // Lines differ in their number of segments, so the bound is asked for each line.
      for (tl_int32 s = 0; s < SegmentCount(line); ++s) {
        tl_wchar name[48];
        TLFormatW(name, 48, u"Line%d_%d_%d", layer, line, s);
        SetItemClass(this, name);
      }
    }
  }
}

void ZarnMenuDlgQWCLine::SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) {
  EzMenuDialog::SendEvent(id, value1, value2);
  const tl_int32 index = EventIndex(value1);
  // Guards the array access below; other events and indexes outside the lines leave the pairs
  // unchanged.
  if ((id != 8090 && id != 8091) || index < 0 || index >= kLines) return;
  (id == 8090 ? pairs[index].whiteBlack : pairs[index].leftRight) = TendencyValue(value2);
}

void ZarnMenuDlgQWCLine::Update(float dt) {
  EzMenuDialog::Update(dt);
  for (tl_int32 line = 0; line < kLines; ++line) {
    // All segments of a line share its pair's whiteBlack value, so the line changes as a whole.
    for (tl_int32 s = 0; s < SegmentCount(line); ++s) ShowLayers(this, Picture::kLine, line, s, pairs[line].whiteBlack);
  }
}

void ZarnMenuDlgQWCKeyStone::OnOpen() {
  for (tl_int32 layer = 0; layer < 3; ++layer) {
    for (tl_int32 stone = 0; stone < kStones; ++stone) {
      tl_wchar name[48];
      TLFormatW(name, 48, u"keystone%d_%d", layer, stone);
      SetItemClass(this, name);
    }
  }
}

void ZarnMenuDlgQWCKeyStone::SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) {
  EzMenuDialog::SendEvent(id, value1, value2);
  const tl_int32 index = EventIndex(value1);
  if ((id != 8090 && id != 8091) || index < 0 || index >= kStones) return;
  (id == 8090 ? pairs[index].whiteBlack : pairs[index].leftRight) = TendencyValue(value2);
}

void ZarnMenuDlgQWCKeyStone::Update(float dt) {
  EzMenuDialog::Update(dt);
  // A key stone's name holds one index besides the layer, so the 0 passed as the second is
  // ignored.
  for (tl_int32 stone = 0; stone < kStones; ++stone) ShowLayers(this, Picture::kKeyStone, stone, 0, pairs[stone].whiteBlack);
}

void ZarnMenuDlgQWCStonepillar::OnOpen() {
  for (tl_int32 layer = 0; layer < 3; ++layer) {
    tl_wchar name[48];
    TLFormatW(name, 48, u"stonepillar%d_0_0", layer);
    SetItemClass(this, name);
  }
}

// The pillar has a single pair, so no index is needed and plain properties take the place of the
// events.
void ZarnMenuDlgQWCStonepillar::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 8090) pair.whiteBlack = TendencyValue(value);
  if (id == 8091) pair.leftRight = TendencyValue(value);
}

void ZarnMenuDlgQWCStonepillar::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  ShowLayers(this, Picture::kPillar, 0, 0, pair.whiteBlack);
}

// ---------------------------------------------------------------------------------------
// The controller

ZarnMenuDlgQWC::ZarnMenuDlgQWC() {
  if (const MenuMan* menu = MenuMan::GetInstance()) BuildDebugPage(menu->GetDebugNode());
}

// The tweakers hold pointers into pairs, so the page must not outlive this object.
ZarnMenuDlgQWC::~ZarnMenuDlgQWC() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgQWC::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"QWC Menu");
  if (!debugNode) return;
  struct Page {
    const tl_wchar* title;
    tl_int32 pair;
  };
  // Each page names its pair because the two orders differ. Looked up in kPairAreas, the pages
  // follow areas 1 to 6 (pair 4 is area 1, pair 3 is area 2), and the character's pair comes last.
  static constexpr Page kPages[7] = {{u"QWC - 【王城】", 4}, {u"QWC - 【古砦】", 3}, {u"QWC - 【牢城】", 0},
                                     {u"QWC - 【不浄】", 5}, {u"QWC - 【坑道】", 2}, {u"QWC - 【北限】", 1},
                                     {u"QWC - StonePillar【石柱】", 6}};
  for (const Page& page : kPages) {
    DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(debugNode, page.title);
    if (!node) continue;
    TendencyPair& pair = pairs[page.pair];
    // The limits match the magnitude of 200 at which TendencyOpacity reaches 255.
    AddDbgMenuTweaker<tl_float32>(node, &pair.whiteBlack, u"White - Black : %.2f ", -200.0f, 200.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(node, &pair.leftRight, u"Left - Right : %.2f ", -200.0f, 200.0f, 0.1f, 0, 1.0f);
  }
}

void ZarnMenuDlgQWC::ReadTendencies() {
  GameDataMan* data = GameDataMan::GetInstance();
  const QwcData* qwc = data ? data->GetQwcData() : nullptr;
  // Without game data the pairs keep what they hold, such as values set on the debug page.
  if (qwc) ReadTendencyPairs(*qwc, pairs);
}

void ZarnMenuDlgQWC::SendTendencies() {
  ReadTendencies();
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  // The dialogs are looked up anew in each call, so one that doesn't exist yet is skipped and gets
  // its values later.
  if (EzMenuDialog* lines = system->FindDialog(kLineDialog)) {
    for (tl_int32 i = 0; i < 7; ++i) {
      lines->SendEvent(8090, VaRerez::VaRerezValue(i), VaRerez::VaRerezValue(pairs[i].whiteBlack));
      lines->SendEvent(8091, VaRerez::VaRerezValue(i), VaRerez::VaRerezValue(pairs[i].leftRight));
    }
  }
  if (EzMenuDialog* stones = system->FindDialog(kKeyStoneDialog)) {
    // Stops at pair 5: the character's pair 6 has no key stone and goes to the pillar below.
    for (tl_int32 i = 0; i < 6; ++i) {
      stones->SendEvent(8090, VaRerez::VaRerezValue(i), VaRerez::VaRerezValue(pairs[i].whiteBlack));
      stones->SendEvent(8091, VaRerez::VaRerezValue(i), VaRerez::VaRerezValue(pairs[i].leftRight));
    }
  }
  if (EzMenuDialog* pillar = system->FindDialog(kPillarDialog)) {
    pillar->SetProperty(8090, VaRerez::VaRerezValue(pairs[6].whiteBlack));
    pillar->SetProperty(8091, VaRerez::VaRerezValue(pairs[6].leftRight));
  }
}

void ZarnMenuDlgQWC::HandleInput() {
  if (TestInputBit(137)) {
    page = 1;
    SetState(kState, 1);
  } else if (TestInputBit(136)) {
    page = 2;
    SetState(kState, 2);
  } else if (TestInputBit(151)) {
    SetState(kState, 6);
    Sound(200);
    // Stops input and sending while the menu closes; Update sets it again when the next opening
    // has finished.
    active = 0;
  } else if (TestInputBit(154) || State(kMenuStateForceClose) == 1) {
    // The request is cleared as it is met, or it would close the menu again after the next
    // opening. This way out skips states 6 and 4 and so plays no closing animation.
    if (State(kMenuStateForceClose) == 1) SetState(kMenuStateForceClose, 0);
    SetState(kState, 0);
    SetState(kMenuStateStartPhase, 0);
    SetState(kMenuStateKeyGuide, -1);
    SetState(kMenuStateLineHelp, -1);
  }
}

void ZarnMenuDlgQWC::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  if (active) {
    SendTendencies();
    if (State(kMenuStateInputHeld) == 0) HandleInput();
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 state = State(kState);
  if (state == 5) {
    page = 1;
    // Sent before the animation starts so that the dialogs don't open with old values; the regular
    // sending above depends on active, which is set only once the opening is over.
    SendTendencies();
    if (system) system->PlayDialogAnimation(kPlacementDialog, u"I04_open_menu", 1.0f, 0);
    SetState(kState, 3);
  } else if (state == 6) {
    if (system) system->PlayDialogAnimation(kPlacementDialog, u"I04_close_menu", 1.0f, 0);
    SetState(kMenuStateStartPhase, 1);
    SetState(kMenuStateKeyGuide, -1);
    SetState(kMenuStateLineHelp, -1);
    SetState(kState, 4);
  }
  // Holds states 3 and 4 until the animation ends. Without a menu system there is nothing to wait
  // for and they move on at once.
  if (system && system->QueryDialogAnimationPlaying(kPlacementDialog, 0).AsInt() != 0) return;
  // Read again because the branches above may have turned 5 into 3 or 6 into 4 since the local
  // copy was taken.
  if (State(kState) == 3) {
    SetState(kState, 1);
    active = 1;
  } else if (State(kState) == 4) {
    SetState(kState, 0);
  }
}

}  // namespace NS_ZARN
