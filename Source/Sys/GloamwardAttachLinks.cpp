// The program's attach links: the characters' attach slots over the program's services.
// The resonance level the resonance slot works out goes to the menu manager for the HUD;
// a corpse holding a shining item glows through its character's shine slot.
#include "Source/Game/Chr/ChrAttachLinks.h"
#include "Source/Game/Chr/ChrAttachSlots.h"
#include "Source/Game/Field/MapItemLinks.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

class ProgramAttachLinks : public ChrAttachLinks {
 public:
  void SetMenuResonanceLevel(tl_int32 level) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetResonanceLevel(level);
  }
};

class ProgramMapItemLinks : public MapItemLinks {
 public:
  bool SetCorpseShine(tl_int32 owner, tl_int32 effectId, bool on) override {
    return SwitchChrShineTreasure(owner, effectId, on);
  }
};

ProgramAttachLinks g_programAttachLinks;
ProgramMapItemLinks g_programMapItemLinks;

struct AttachLinksInstaller {
  AttachLinksInstaller() {
    SetChrAttachLinks(&g_programAttachLinks);
    SetMapItemLinks(&g_programMapItemLinks);
  }
} g_attachLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
