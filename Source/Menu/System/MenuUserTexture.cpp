/*
 * Keeps one table of texture entries and moves each through load, hand-over, release request and
 * unload. Load starts the file request, and HandOver later passes the finished pack's textures to
 * the owner's layout, so it has to be called again until the file is complete. RequestRelease only
 * marks an entry; ReleaseRequested then withdraws the texture and unloads the pack. Static
 * initialisers register the loader and the debug page with the menu code.
 */
#include "Source/Menu/System/MenuUserTexture.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

struct Table {
  MenuUserTextureEntry entries[MenuUserTexture::kEntries];
  MenuUserTextureStates states;
  Table() {
    for (tl_int32 i = 0; i < MenuUserTexture::kEntries; ++i) {
      // Two decimal digits name the pack, so entry 7 becomes "07" and entry 16 becomes "16"; the
      // third character stays zero as the terminator.
      entries[i].resName[0] = static_cast<tl_wchar>(u'0' + i / 10);
      entries[i].resName[1] = static_cast<tl_wchar>(u'0' + i % 10);
    }
  }
};

// Built on first use, so the table is ready even when another static initialiser asks for it.
Table& TheTable() {
  static Table table;
  return table;
}

[[maybe_unused]] const bool g_loaderInstalled = (SetNowLoadingTextureLoader(&MenuUserTexture::Load), true);

}  // namespace

MenuUserTextureEntry* MenuUserTexture::GetEntry(tl_int32 index) {
  return IsValidIndex(index) ? &TheTable().entries[index] : nullptr;
}

MenuUserTextureStates& MenuUserTexture::GetStates() { return TheTable().states; }

void MenuUserTexture::SetOwner(tl_int32 index, ZarnMenuSys* system) {
  if (MenuUserTextureEntry* e = GetEntry(index)) e->owner = system;
}

bool MenuUserTexture::FormatPath(tl_int32 index, tl_wchar* out, tl_uint32 capacity) {
  const MenuUserTextureEntry* e = GetEntry(index);
  // Checks for at least two characters because one is held back from the formatter's capacity.
  if (!e || !out || capacity < 2) return false;
  TLFormatW(out, capacity - 1, u"menutexture:/%s.tpf", e->resName);
  return true;
}

bool MenuUserTexture::Load(tl_int32 index) {
  MenuUserTextureEntry* e = GetEntry(index);
  if (!e) return false;
  if (e->fileCap) return true;
  tl_wchar path[64];
  FormatPath(index, path, 64);
  FileMan* files = FileMan::GetInstance();
  e->fileCap = files ? files->LoadTpfFile(path, 0, nullptr) : nullptr;  // in its container, first queue
  return e->fileCap != nullptr;
}

void MenuUserTexture::HandOver(MenuUserTextureStates& states, ZarnMenuSys* system) {
  for (tl_int32 i = 0; i < kEntries; ++i) {
    MenuUserTextureEntry& e = TheTable().entries[i];
    // An entry without an owner is passed over, so SetOwner must have been called with this system
    // before its pack can be handed over.
    if (states.state[i] != 0 || !system || e.owner != system || !e.fileCap) continue;
    if (e.fileCap->GetState() != FileCap::kComplete) continue;
    // A finished capsule that yields no textures still goes to state 1, so it is not examined
    // again on later calls.
    auto* pack = dynamic_cast<TpfFileCap*>(e.fileCap);
    TpfResCap* textures = pack ? pack->GetResource() : nullptr;
    const tl_uint32 count = textures ? textures->GetTextureCount() : 0;
    for (tl_uint32 t = 0; t < count; ++t) {
      if (TexHdlResCap* h = textures->GetTexture(t)) system->SetLayoutKeyedValue(e.dlgResName, e.textureKey, h->GetEntity(), 0);
    }
    states.state[i] = 1;
  }
}

void MenuUserTexture::RequestRelease(tl_int32 index, MenuUserTextureStates& states) {
  // Only a texture that was handed over can be asked back; in state 0 or 2 the request changes
  // nothing.
  if (IsValidIndex(index) && states.state[index] == 1) states.state[index] = 2;
}

void MenuUserTexture::ReleaseRequested(MenuUserTextureStates& states, ZarnMenuSys* system) {
  for (tl_int32 i = 0; i < kEntries; ++i) {
    MenuUserTextureEntry& e = TheTable().entries[i];
    if (!system || e.owner != system || !e.fileCap || states.state[i] != 2) continue;
    tl_uint32 a = 0, b = 0;
    // The layout gives up the texture before the pack is released, so it does not keep an entity
    // whose pack is gone. The two values taken out are not needed.
    system->TakeLayoutKeyedValue(e.dlgResName, e.textureKey, a, b);
    Unload(i, states);
  }
}

bool MenuUserTexture::Unload(tl_int32 index, MenuUserTextureStates& states) {
  MenuUserTextureEntry* e = GetEntry(index);
  if (!e) return false;
  if (e->fileCap) {
    if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(e->fileCap);
  }
  e->fileCap = nullptr;
  // Back at state 0 with no capsule, the entry can be loaded and handed over again.
  states.state[index] = 0;
  return true;
}

void MenuUserTexture::BuildDebugPage(DbgMenuNode* parent) {
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(parent, u"Menu User Texture Data");
  for (tl_int32 i = 0; i < kEntries && page; ++i) {
    DbgMenuStaticNoLabelNode* node = AddDbgMenuStaticNoLabelNode(page, i, u"User Texture");
    // The five lines match the cases 0 to 4 in DrawDebugLine.
    for (tl_int32 line = 0; line < 5 && node; ++line) {
      AddDbgMenuCallbackItem<MenuUserTextureEntry>(node, GetEntry(i), nullptr, &DrawDebugLine, line);
    }
  }
}

void MenuUserTexture::DrawDebugLine(MenuUserTextureEntry* e, DbgMenuDraw& draw, tl_int32 line) {
  if (!e) return;
  // The entry's distance from the start of the table is its index, which works only for entries
  // that lie in that table.
  const tl_int32 index = static_cast<tl_int32>(e - GetEntry(0));
  switch (line) {
    case 0: draw.PrintLineF(u"FileCap : %p", static_cast<const void*>(e->fileCap)); break;
    case 1: draw.PrintLineF(u"Owner : %s", e->owner && e->owner->GetName() ? e->owner->GetName() : u"(none)"); break;
    case 2: draw.PrintLineF(u"Res Name : %s", e->resName); break;
    case 3: draw.PrintLineF(u"Dlg Res Name : %s", e->dlgResName ? e->dlgResName : u""); break;
    default: draw.PrintLineF(u"Load State : %d", IsValidIndex(index) ? GetStates().state[index] : 0); break;
  }
}

namespace {
[[maybe_unused]] const bool g_userTexturePageInstalled =
    (MenuMan::SetUserTexturePageBuilder(&MenuUserTexture::BuildDebugPage), true);
}  // namespace

}  // namespace NS_ZARN
