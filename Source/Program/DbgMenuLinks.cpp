#include "Source/Program/DbgMenuLinks.h"

#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Sys/GamePropertyTable.h"

namespace NS_ZARN {

namespace {

// The views draw on the graphics manager's screen drawer (its second EzDraw drawer, on
// the 1280 x 720 layer): state changes, filled rectangles and text.
class EzDrawMenuDrawer : public DbgMenuDrawer {
 public:
  void ResetState() override {
    if (EzDrawState* s = State()) s->Reset();
    layer_ = -1;
  }
  void SetTextSize(tl_float32 size) override {
    EzDrawState* s = State();
    if (!s || s->textSize == size) return;
    s->textSize = size;
    s->dirty |= EzDrawState::kDirtyTextSize;
  }
  void SetTextScale(tl_float32 x, tl_float32 y) override {
    EzDrawState* s = State();
    if (!s || (s->textScale[0] == x && s->textScale[1] == y)) return;
    s->textScale[0] = x;
    s->textScale[1] = y;
    s->dirty |= EzDrawState::kDirtyTextScale;
  }
  void ClearTextMode() override {
    EzDrawState* s = State();
    if (!s || s->textMode == 0) return;
    s->textMode = 0;
    s->dirty |= EzDrawState::kDirtyTextMode;
  }
  void SetLayerValue(tl_int32 value) override { layer_ = value; }
  void SetBlendMode(tl_uint32 mode) override {
    if (EzDrawState* s = State()) s->SetBlendMode(mode);
  }
  void SetFrameSetting(tl_uint32 setting) override {
    if (EzDrawState* s = State()) s->SetFrameSetting(setting);
  }
  void SetColor(const tl_float32 (&rgba)[4]) override {
    if (EzDrawState* s = State()) s->SetColors(rgba, rgba);
  }
  void FillRect(tl_float32 x, tl_float32 y, tl_float32 width, tl_float32 height) override {
    EzDrawRect(Vec4{x, y, 0.0f, 1.0f}, Drawer(), width, height);
  }
  void Text(tl_float32 x, tl_float32 y, const tl_wchar* text) override { EzDraw::DrawText(x, y, text, Drawer()); }

 private:
  static EzDraw* Drawer() {
    HgManImp* hg = HgManImp::GetInstance();
    return hg ? hg->GetEzDraw(1) : nullptr;
  }
  static EzDrawState* State() {
    EzDraw* draw = Drawer();
    return draw ? draw->GetState() : nullptr;
  }
  tl_int32 layer_ = -1;
};

class SystemDbgMenuLinks : public DbgMenuViewLinks {
 public:
  void ReadWindowSettings(DbgMenuWindowSettings& s) override {
    s.posX = GamePropDbgMenuDefWindowPosX();
    s.posY = GamePropDbgMenuDefWindowPosY();
    s.sizeX = GamePropDbgMenuDefWindowSizeX();
    s.sizeY = GamePropDbgMenuDefWindowSizeY();
    s.scaleX = GamePropDbgMenuDefWindowScaleX();
    s.scaleY = GamePropDbgMenuDefWindowScaleY();
    s.windowColor[0] = GamePropDbgMenuDefWindowColR();
    s.windowColor[1] = GamePropDbgMenuDefWindowColG();
    s.windowColor[2] = GamePropDbgMenuDefWindowColB();
    s.windowColor[3] = GamePropDbgMenuDefWindowColA();
    s.activeWindowColor[0] = GamePropDbgMenuDefActiveWindowColR();
    s.activeWindowColor[1] = GamePropDbgMenuDefActiveWindowColG();
    s.activeWindowColor[2] = GamePropDbgMenuDefActiveWindowColB();
    s.activeWindowColor[3] = GamePropDbgMenuDefActiveWindowColA();
  }
  // The active user's pad (pad 0 while nobody is signed in): its published button bits
  // and the analog x and y of both sticks.
  bool ReadPad(DbgMenuPadState& state) override {
    PadDevice* device = PadMan::GetUserDevice(0);
    if (!device) return false;
    BasePad pad(device);
    state.held = 0;
    for (tl_int32 bit : {13, 15}) {
      if (pad.IsOn(bit)) state.held |= 1u << bit;
    }
    state.stick[0][0] = pad.GetAnalog(0);
    state.stick[0][1] = pad.GetAnalog(1);
    state.stick[1][0] = pad.GetAnalog(2);
    state.stick[1][1] = pad.GetAnalog(3);
    state.nav = ReadNavigation();
    return true;
  }
  DbgMenuDrawer* GetDrawer() override { return &drawer_; }

 private:
  // The debug menu pad's keys: the pad's directions (repeating while held), A to decide,
  // B to cancel, Select hands the focus to the next view; Start pressed while the left
  // stick is held in opens and closes the menu. X held is the modifier key: the entries
  // labelled "□+○" act on A pressed while X is held (the menu pad maps X and A together
  // with the direct-input pad's buttons 0 and 2, □ and ○ on a pad of that layout).
  static tl_uint32 ReadNavigation() {
    const DbgMenuPad* menu = PadMan::GetMenuPad();
    if (!menu) return 0;
    struct Key {
      tl_int32 bit;
      tl_uint32 nav;
    };
    static constexpr Key kKeys[] = {{184, DbgMenuPadState::kNavUp},     {185, DbgMenuPadState::kNavDown},
                                    {186, DbgMenuPadState::kNavLeft},   {187, DbgMenuPadState::kNavRight},
                                    {224, DbgMenuPadState::kNavDecide}, {225, DbgMenuPadState::kNavCancel},
                                    {214, DbgMenuPadState::kNavNextView}, {202, DbgMenuPadState::kNavModifier}};
    tl_uint32 nav = 0;
    for (const Key& key : kKeys) {
      if (menu->IsOn(key.bit)) nav |= key.nav;
    }
    if (menu->IsOn(215) && menu->IsOn(208)) nav = DbgMenuPadState::kNavToggle;
    return nav;
  }

  EzDrawMenuDrawer drawer_;
};

}  // namespace

DbgMenuViewLinks* GetSystemDbgMenuLinks() {
  static SystemDbgMenuLinks links;
  return &links;
}

}  // namespace NS_ZARN
