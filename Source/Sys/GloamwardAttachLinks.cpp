// The program's attach links: the characters' attach slots over the program's services.
// The resonance level the resonance slot works out goes to the menu manager for the HUD.
#include "Source/Game/Chr/ChrAttachLinks.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

class ProgramAttachLinks : public ChrAttachLinks {
 public:
  void SetMenuResonanceLevel(tl_int32 level) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetResonanceLevel(level);
  }
};

ProgramAttachLinks g_programAttachLinks;

struct AttachLinksInstaller {
  AttachLinksInstaller() { SetChrAttachLinks(&g_programAttachLinks); }
} g_attachLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
