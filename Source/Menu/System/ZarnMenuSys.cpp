/*
 * Drives one menu system: it brings in layouts and texture packs, turns pad and mouse state into
 * dialog input, serves the commands and queries of menu scripts, and draws the dialogs. Update is
 * the frame's driver, and the order of its steps matters. Packs still loading wait in pending_
 * until Update delivers them, and hit areas in entries_ are turned into OnInput calls by
 * ProcessPointer. Layout capsules are counted per use and given back later through
 * layoutCapsToRelease_. A system is made by Create and ended by Destroy, which terminates the
 * framework part before the destructor runs.
 */
#include "Source/Menu/System/ZarnMenuSys.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/VaRerez/EsdResCap.h"

namespace NS_ZARN {

// The screen-space debug drawer the layout debugger outlines into (drawn over the menus).
constexpr tl_int32 kLayoutDebugDrawer = 1;

namespace {

using VaRerez::VaRerezValue;

// Anything but a string reads as empty text, not null, so the result can go straight into name
// lookups. The number readers below treat other kinds as 0 in the same way.
const tl_wchar* TextOf(const VaRerezValue& v) { return v.IsString() ? v.GetString()->GetText() : u""; }
tl_int32 IntOf(const VaRerezValue& v) { return v.IsInt() || v.IsFloat() ? v.AsInt() : 0; }
float FloatOf(const VaRerezValue& v) { return v.IsInt() || v.IsFloat() ? static_cast<float>(v.AsNumber()) : 0.0f; }

// The arguments of a query, from 1 (the integer 0 past the count or for another kind).
VaRerezValue QueryArgument(const VaRerez::VaRerezEnvironmentQuery& q, tl_int32 i) {
  const auto* impl = dynamic_cast<const VaRerez::VaRerezEnvironmentQueryImpl*>(&q);
  return impl ? impl->GetArgument(i) : VaRerezValue();
}

bool ValidState(tl_int32 index) { return index >= 0 && index < MenuMan::kStates; }

// A process-wide byte: the last "is playing" answer of value 1011.
tl_uint8 g_lastSlotPlaying = 0;

}  // namespace

LayoutCheckSettings InitLayoutCheckSettings(char preset) {
  struct Row {
    tl_uint8 kind, options;
    float mx, my, v[4], interval, delay;
    bool repeatAtPress;
  };
  static const Row kRows[10] = {
      {3, 7, 0, 0, {0, 1, 0, 1}, 0.0f, 0.0f, false},       {2, 0, 10, 10, {0, 1, 0, 1}, 0.1f, 0.3f, true},
      {1, 0, 0, 0, {0, 1, 0.15f, 0.85f}, 0.1f, 0.3f, true}, {1, 0, 10, 0, {0, 1, 0.15f, 0.85f}, 0.5f, 1.0f, true},
      {1, 0, 10, 0, {0, 1, 0.15f, 0.85f}, 0.01f, 0.3f, true}, {1, 0, 10, 0, {0, 1, 0.3f, 0.7f}, 0.05f, 0.5f, true},
      {1, 0, 10, 0, {0, 1, 0.05f, 0.935f}, 0.05f, 0.5f, true}, {1, 0, 10, 0, {0, 1, 0.1f, 0.9f}, 0.05f, 0.5f, true},
      {1, 1, 10, 20, {0.1f, 0.9f, 0, 1}, 0.025f, 0.3f, true}, {1, 0, 10, 20, {0.1f, 0.9f, 0, 1}, 0.1f, 0.3f, true},
  };
  LayoutCheckSettings s;
  // Presets are the capital letters A to J; any other character keeps the default settings. B
  // picks row 1: margins of 10, a repeat every 0.1 after a delay of 0.3, and a repeat at the press
  // itself.
  if (preset < 'A' || preset > 'J') return s;
  const Row& r = kRows[preset - 'A'];
  s.kind = r.kind;
  s.options = r.options;
  s.marginX = r.mx;
  s.marginY = r.my;
  std::memcpy(s.values, r.v, sizeof s.values);
  s.repeatInterval = r.interval;
  s.repeatDelay = r.delay;
  // Sets bit 0 alone, the repeat at the press. Bit 1 belongs to ProcessEntry, which sets it once
  // the delay has passed.
  s.repeatState = r.repeatAtPress ? 1 : 0;
  return s;
}

namespace {
// A layout's texture table goes: the pack capsule it came from is given back. It needs no
// system (a layout reader outlives the system that made it when others share it).
void ReleaseTexturePackOf(void*, const tl_uint32* handles, tl_uint32 count, void* owner) {
  auto* capsule = static_cast<FileCap*>(owner);
  if (capsule) {
    if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(capsule);
  }
  // With the pack given back, the table must not go on naming its textures.
  if (handles) std::memset(const_cast<tl_uint32*>(handles), 0, sizeof(tl_uint32) * count);
}
}  // namespace

ZarnMenuSys* ZarnMenuSys::Create(const tl_wchar* name) {
  TLKR::TLAllocator* heap = GetMenuManLinks().GetMenuHeap();
  ZarnMenuSys* system = new (alignof(ZarnMenuSys), heap) ZarnMenuSys(heap, name);
  if (!system) return nullptr;
  // Given before Initialize and with a null context, since the callback uses nothing of the
  // system.
  system->SetTextureCallback(nullptr, &ReleaseTexturePackOf);
  system->Initialize(EzMenu::detail::EzMenuSystemImpl::GetSharedObjectAllocator());
  if (MenuMan* menu = MenuMan::GetInstance()) system->BuildDebugPage(menu->GetMenuSysListNode());
  return system;
}

void ZarnMenuSys::Destroy(ZarnMenuSys* system) {
  if (!system) return;
  // Terminate runs while the object is still whole, so that layouts released by it reach this
  // class's ReleaseLayoutData. The destructor then gives back the capsules queued there.
  system->Terminate();
  TLDelete(system);
}

ZarnMenuSys::ZarnMenuSys(TLKR::TLAllocator* heap, const tl_wchar* name) : EzMenuSystem(heap), name_(name) {
  pending_.reserve(32);
  // The record points into arrays of this very object, so the object must stay where it is while
  // the record is in use. Eight words of 32 bits hold the 256 buttons.
  padRecord_.buttons = padBits_;
  padRecord_.buttonWordCount = 8;
  padRecord_.analogs = padAnalogs_;
  padRecord_.analogCount = 128;
}

bool ZarnMenuSys::StartMenuScript(const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot) {
  EsdMan* scripts = EsdMan::GetInstance();
  EsdResCap* capsule = scripts && script ? scripts->FindEsd(script) : nullptr;
  // A script that was not found or has no project changes nothing. The pad is bound only after the
  // state machine has started, so each false return leaves the earlier binding alone.
  if (!capsule || !capsule->HasProject()) return false;
  AddStateMachine(capsule->GetProject(), nullptr, 0, false, nullptr);
  if (!StartStateMachine(mapId, 0)) return false;
  BindInputPad(padSlot);
  return true;
}

void ZarnMenuSys::BindInputPad(tl_int32 slot) {
  // A negative slot unbinds the pad; others wrap into 0..3, so 5 means slot 1.
  padSlot_ = slot < 0 ? -1 : slot % 4;
  // The record is filled before the framework is given it, so it does not start with the input of
  // the pad bound before.
  RefreshInputPad();
  SetInputPad(&padRecord_);
}

void ZarnMenuSys::RefreshInputPad() {
  // Cleared before the device is looked up, so a missing or unplugged pad reads as no input
  // instead of repeating the last frame's buttons.
  std::memset(padBits_, 0, sizeof padBits_);
  std::memset(padAnalogs_, 0, sizeof padAnalogs_);
  PadDevice* device = padSlot_ >= 0 ? PadMan::GetDevice(padSlot_) : nullptr;
  const TLUID::InputDevice* input = device ? device->GetInputDevice() : nullptr;
  if (!input) return;
  const TLUID::VirtualInputData& published = input->GetPublished();
  for (tl_int32 bit = 0; bit < 256; ++bit) {
    // Bit 37, for example, lands in word 1 at bit 5.
    if (published.GetBit(bit)) padBits_[bit / 32] |= 1u << (bit % 32);
  }
  for (tl_int32 i = 0; i < 128; ++i) padAnalogs_[i] = published.GetAnalog(i);
}

MenuPointerRecord ZarnMenuSys::ReadMousePointer(const ZarnMouseManImp& mouse) {
  // Down, up and held are independent flags, so one frame can carry several of them, which
  // ProcessEntry relies on for the repeat at the press.
  auto bits = [](const ZarnMouseManImp::Button& b) {
    return static_cast<tl_uint8>((b.down ? MenuPointerRecord::kPressed : 0) | (b.up ? MenuPointerRecord::kReleased : 0) |
                                 (b.held ? MenuPointerRecord::kHeld : 0));
  };
  // The frame time is not filled in here; Update sets it on its copy before processing.
  MenuPointerRecord p;
  p.x = static_cast<float>(mouse.cursorX);
  p.y = static_cast<float>(mouse.cursorY);
  p.moved = mouse.moved ? 1 : 0;
  p.left = bits(mouse.buttons[0]);
  p.leftHold = mouse.buttons[0].holdTime;
  p.right = bits(mouse.buttons[1]);
  p.rightHold = mouse.buttons[1].holdTime;
  p.wheel = mouse.wheel;
  return p;
}

void ZarnMenuSys::ResetDlgObjAnimation(const tl_wchar* dialogName, const tl_wchar* objName) {
  EzMenu::EzMenuDialog* dialog = FindDialog(dialogName);
  EzMenu::EzMenuDlgObj* object = dialog ? dialog->FindDlgObj(objName) : nullptr;
  // Null when either the dialog or the object in it is missing.
  if (!object) return;
  object->ClearAnimation(0);
  dialog->SeekScene(0, 0, false);
}

void ZarnMenuSys::ResetDialogAnimations(const tl_wchar* dialogName) {
  EzMenu::EzMenuDialog* dialog = FindDialog(dialogName);
  if (!dialog) return;
  for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
    if (EzMenu::EzMenuDlgObj* object = dialog->GetDlgObjAt(i)) {
      object->ClearAnimation(0);
      dialog->SeekScene(0, 0, false);
    }
  }
  dialog->ClearAnimation(0);
}

ZarnMenuSys::~ZarnMenuSys() {
  // The capsules still waiting are given back: nothing else holds them for this system.
  FileMan* files = FileMan::GetInstance();
  for (const Pending& p : pending_) {
    if (files && p.capsule) files->ReleaseFileCap(p.capsule);
  }
  pending_.clear();
  // The layouts went with Terminate: their capsules' references can go now.
  ReleaseLayoutCaps();
  // The debug lines of the entries hang in the debug page, so they go before the page itself is
  // removed below.
  ClearLayoutCheckEntries();
  DbgMenuRemoveOwned(debugNode_);
  // The now-loading entries it owned name no system any more.
  for (tl_int32 i = 0; i < MenuUserTexture::kEntries; ++i) {
    MenuUserTextureEntry* e = MenuUserTexture::GetEntry(i);
    if (e->owner == this) e->owner = nullptr;
  }
}

void ZarnMenuSys::Update(float dt) {
  // 0: the capsule references of the layouts unloaded since the last update.
  ReleaseLayoutCaps();
  // 1: deliver the packs that arrived, keeping the order of the others.
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].capsule && pending_[i].capsule->GetState() == FileCap::kComplete) {
      // Copied before the erase, which ends the element's life. It also leaves the list before
      // Deliver runs, so a pack cannot be delivered twice. The index stays put, because the next
      // element has moved into this place.
      const Pending p = pending_[i];
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      Deliver(p.owner, p.capsule);
    } else {
      ++i;
    }
  }
  // 2: the now-loading pictures this system owns.
  MenuUserTexture::HandOver(MenuUserTexture::GetStates(), this);
  // 3: the pad of the user, when the menu manager says the pads changed; the bound pad's
  // input of this frame.
  MenuMan* menu = MenuMan::GetInstance();
  if (menu && menu->IsPadDeviceUpdateRequested()) {
    const tl_int32 user = GetMenuManLinks().GetUserPadIndex();
    // An unset user falls back to slot 0, and 6 becomes 2. If that slot has no device, the pad
    // bound so far stays.
    const tl_int32 slot = user < 0 ? 0 : user % 4;
    if (PadMan::GetDevice(slot)) BindInputPad(slot);
  }
  RefreshInputPad();
  // 4: the hit areas (the menus' mouse when it runs), 5: the framework's update.
  if (const ZarnMouseManImp* mouse = ZarnMouseManImp::GetInstance()) pointer_ = ReadMousePointer(*mouse);
  // The frame time goes into a copy, so pointer_ keeps just the pointer state.
  MenuPointerRecord pointer = pointer_;
  pointer.dt = dt;
  ProcessPointer(pointer);
  // Movement, press, release and wheel count for one update. Dropping them here, while the held
  // bits and the position stay, prevents a press from being delivered again in a frame in which no
  // mouse refreshes the record.
  pointer_.moved = 0;
  pointer_.left &= MenuPointerRecord::kHeld;
  pointer_.right &= MenuPointerRecord::kHeld;
  pointer_.wheel = 0;
  // Runs after the pointer events, so that what the OnInput handlers changed is already in place
  // for this frame's dialog update and drawing.
  EzMenuSystem::Update(dt);
  // 6: the now-loading pictures whose release was asked for.
  MenuUserTexture::ReleaseRequested(MenuUserTexture::GetStates(), this);
  // 7: the layout debugger, into the debug drawer of the screen.
  if (drawLayoutOnCursor_ || (menu && menu->GetLayoutDebugFlag(0))) {
    HgManImp* graphics = HgManImp::GetInstance();
    RunLayoutDebugger(graphics ? graphics->GetEzDraw(kLayoutDebugDrawer) : nullptr);
  }
  // 8: the dialogs into the drawing context.
  if (MenuRend* renderer = GetMenuRend()) {
    if (ZarnMenuDc* dc = renderer->GetDc()) {
      DrawDialogs(dc);
      renderer->SetDrawn();
    }
  }
}

const tl_wchar* ZarnMenuSys::GetText(tl_int32 bank, tl_int32 id) {
  MsgMan* messages = MsgMan::GetInstance();
  if (!messages || bank < 0 || bank > 511) return nullptr;
  MsgText text;
  // Texts of these two banks are looked up in bank 103 first, then in 124, and only then in their
  // own bank, so an entry in an earlier bank hides the later ones.
  if (bank == 92 || bank == 76) {
    text = messages->GetText(103, id);
    if (!text) text = messages->GetText(124, id);
  }
  if (!text) text = messages->GetText(bank, id);
  if (!text) return nullptr;
  // A shape keeps the text it was given while other shapes ask for theirs: every text
  // handed out stays where it is.
  std::u16string copy(text.Length(), u'\0');
  // The capacity counts the terminator, which a std::u16string keeps after its last unit.
  text.CopyTo(copy.data(), copy.size() + 1);
  const std::u16string*& kept = textOf_[{bank, id}];
  // An unchanged text returns the pointer handed out before. A changed one, say after other
  // messages were loaded, is added as a new copy, and the old copy stays for shapes that still
  // show it.
  if (!kept || *kept != copy) {
    texts_.push_back(std::move(copy));
    kept = &texts_.back();
  }
  return kept->c_str();
}

void ZarnMenuSys::ReleaseTextures(const tl_uint32* handles, tl_uint32 count, void* context) {
  ReleaseTexturePackOf(nullptr, handles, count, context);
}

bool ZarnMenuSys::FormatTexturePath(const tl_wchar* name, tl_wchar* out, tl_uint32 capacity) {
  if (!name || !name[0] || !out || capacity == 0) return false;
  for (const tl_wchar* c = name; *c; ++c) {
    // The name must be a bare file name: separators, a colon or two dots in a row are refused, so
    // that the result stays directly under the menutexture root.
    if (*c == u'/' || *c == u'\\' || *c == u':') return false;
    if (c[0] == u'.' && c[1] == u'.') return false;
  }
  const tl_int32 n = TLFormatW(out, capacity - 1, u"menutexture:/%s.tpf", name);
  // A result that reaches the limit may have been cut and is refused. With a capacity of 128, up
  // to 126 units pass.
  return n > 0 && static_cast<tl_uint32>(n) < capacity - 1;
}

bool ZarnMenuSys::RequestTexture(EzMenu::DynamicUI::CMenuResourceFactory* owner, const tl_wchar* name) {
  tl_wchar path[128];
  if (!FormatTexturePath(name, path, 128)) return false;
  return RequestTexturePath(owner, path);
}

bool ZarnMenuSys::RequestTexturePath(EzMenu::DynamicUI::CMenuResourceFactory* owner, const tl_wchar* path) {
  FileMan* files = FileMan::GetInstance();
  // Menu packs load in their containers from the first queue.
  FileCap* capsule = files ? files->LoadTpfFile(path, 0, nullptr) : nullptr;
  if (!capsule) return false;
  // A pack that is already loaded is delivered inside this call, so the owner must be ready for
  // its textures before asking. Otherwise pending_ holds the capsule until Update delivers it or
  // the destructor gives it back. True means accepted, not yet loaded.
  if (capsule->GetState() == FileCap::kComplete) {
    Deliver(owner, capsule);
  } else {
    pending_.push_back(Pending{owner, capsule});
  }
  return true;
}

void ZarnMenuSys::Deliver(EzMenu::DynamicUI::CMenuResourceFactory* owner, FileCap* capsule) {
  auto* pack = dynamic_cast<TpfFileCap*>(capsule);
  TpfResCap* textures = pack ? pack->GetResource() : nullptr;
  // A capsule of another kind or without a resource gives a count of 0, but it is still delivered,
  // so the layout gets its answer.
  const tl_uint32 count = textures ? textures->GetTextureCount() : 0;
  // The table must have its size before the loop below fills it. The capsule goes along as the
  // table's owner, which ReleaseTexturePackOf later gives back.
  SetLayoutTextureCount(owner, count, capsule);
  for (tl_uint32 i = 0; i < count; ++i) {
    // A texture that is missing from the pack leaves its slot unset, and the indices of the others
    // do not shift.
    if (TexHdlResCap* t = textures->GetTexture(i)) SetLayoutTextureAt(owner, i, t->GetEntity());
  }
  ReleaseLayoutTextures(owner);
}

bool ZarnMenuSys::LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) {
  FileMan* files = FileMan::GetInstance();
  auto* capsule = files && path ? dynamic_cast<DrbFileCap*>(files->FindFileCap(path)) : nullptr;
  // The framework's own loader takes over unless the file is already loaded as a layout capsule
  // and holds data.
  if (!capsule || !capsule->IsComplete() || !capsule->GetCopy() || capsule->GetSize() == 0) {
    return EzMenuSystem::LoadLayoutData(entry, path);
  }
  // Null for the first layout made from this capsule; later ones pass in the factory of the
  // earlier ones, so that the data is shared.
  auto* shared = static_cast<EzMenu::DynamicUI::CMenuResourceFactory*>(capsule->GetLayoutFactory());
  EzMenu::DynamicUI::CMenuResourceFactory* factory =
      CreateLayoutFactory(entry, static_cast<tl_uint8*>(capsule->GetCopy()), capsule->GetSize(), shared, capsule);
  if (!factory) return false;
  // Counted only after success, so a failure leaves the capsule as it was. The layout use is
  // balanced by ReleaseLayoutUse and the reference by the queue in ReleaseLayoutData, one of each
  // per layout.
  capsule->SetLayoutFactory(factory);
  capsule->AddLayoutUse();
  capsule->AddRef();
  return true;
}

void ZarnMenuSys::ReleaseLayoutCaps() {
  FileMan* files = FileMan::GetInstance();
  for (FileCap* capsule : layoutCapsToRelease_) {
    // Without a file manager there is nobody to give them back to; the queue is emptied all the
    // same.
    if (files) files->ReleaseFileCap(capsule);
  }
  layoutCapsToRelease_.clear();
}

bool ZarnMenuSys::ReleaseLayoutData(void* data, tl_uint32 size, void* userData) {
  // No user data means the layout came from the framework's loader, so the framework frees it.
  if (!userData) return EzMenuSystem::ReleaseLayoutData(data, size, userData);
  auto* capsule = static_cast<DrbFileCap*>(userData);
  // Queued instead of released at once, because the layout's data lives in the capsule and the
  // framework may still be taking the layout down. The next Update or the destructor gives it
  // back.
  layoutCapsToRelease_.push_back(capsule);
  // With two layouts on one capsule, the first release returns false and keeps the shared factory;
  // the second returns true and makes the capsule forget it, so that a later load starts afresh.
  if (capsule->ReleaseLayoutUse() > 0) return false;
  capsule->SetLayoutFactory(nullptr);
  return true;
}

tl_uint32 ZarnMenuSys::GetColour(tl_int32 index) {
  const SoloRowEntry entry = SoloGetRowEntry(kSoloMenuColorTableParam, index);
  // Opaque magenta stands out on screen when a colour row is missing.
  if (!entry.row) return 0xFFFF00FFu;
  const tl_uint32 r = entry.row.U8(0, 0), g = entry.row.U8(1, 0), b = entry.row.U8(2, 0), a = entry.row.U8(3, 0);
  // The row stores red, green, blue, alpha, while the result has alpha on top: 16, 32, 48, 255
  // becomes 0xFF102030.
  return a << 24 | r << 16 | g << 8 | b;
}

void ZarnMenuSys::ExecuteCommand(const VaRerez::detail::VaRerezExternalEventTemp& e, VaRerez::VaRerezMachine*) {
  MenuMan* menu = MenuMan::GetInstance();
  // Arguments are read from 1. Commands for the menu manager do nothing without one, and unknown
  // ids are ignored.
  switch (e.GetEventId()) {
    case 1004: {
      const tl_int32 index = IntOf(e.GetArgument(1));
      // The index comes from script data and is checked before it reaches the state table.
      if (menu && ValidState(index)) menu->SetState(index, IntOf(e.GetArgument(2)));
      break;
    }
    case 1006:
      ResetDlgObjAnimation(TextOf(e.GetArgument(1)), TextOf(e.GetArgument(2)));
      break;
    case 1007:
      ResetDialogAnimations(TextOf(e.GetArgument(1)));
      break;
    case 1009:
      if (menu) menu->SetNowLoadingState(IntOf(e.GetArgument(1)));
      break;
    case 1010:
      if (menu) menu->SetNowLoadingScreenId(IntOf(e.GetArgument(1)));
      break;
    case 1011:
      GenDlgCtrl::Get().ResetResult();
      break;
    case 1012:
      // The message goes in before the request, so that the dialog finds it when it is asked for.
      // The dialog id is argument 1, the message takes 2 to 4.
      GenDlgCtrl::Get().SetMessage(IntOf(e.GetArgument(2)), IntOf(e.GetArgument(3)), IntOf(e.GetArgument(4)));
      GenDlgCtrl::Get().RequestDialog(IntOf(e.GetArgument(1)));
      break;
    case 1013:
      if (menu) menu->SetMessagePair(0, 0);
      break;
    case 1014:
      if (menu) menu->RequestSaveFromMenu(IntOf(e.GetArgument(1)) != 0, false, 0);
      break;
    case 1015:
      if (menu) menu->CloseMenusForMode(5);
      break;
    case 1016:
      PlayDialogAnimation(TextOf(e.GetArgument(1)), TextOf(e.GetArgument(2)), FloatOf(e.GetArgument(3)),
                          IntOf(e.GetArgument(4)));
      break;
    case 1017:
      if (EzMenu::EzMenuDialog* dialog = FindDialog(TextOf(e.GetArgument(1)))) {
        dialog->SetAnimationSpeed(FloatOf(e.GetArgument(2)), IntOf(e.GetArgument(3)));
      }
      break;
    default:
      break;
  }
}

VaRerezValue ZarnMenuSys::GetValue(const VaRerez::VaRerezEnvironmentQuery& q, VaRerez::VaRerezMachine*) {
  MenuMan* menu = MenuMan::GetInstance();
  switch (q.GetFunctionId()) {
    case 1003:
      return VaRerezValue(GetMenuManLinks().GetLocalPlayerHpRatio());
    case 1004: {
      if (q.GetArgumentCount() < 2) return VaRerezValue(0);
      const tl_int32 index = IntOf(QueryArgument(q, 1));
      return VaRerezValue(menu && ValidState(index) ? menu->GetState(index) : 0);
    }
    case 1005:
      return VaRerezValue(menu && (menu->GetState(70) == -1 || menu->GetState(71) == -1) ? -1 : 0);
    case 1006: {
      const tl_int32 index = IntOf(QueryArgument(q, 2));
      // The state is tested first: while it is 0 the answer is 0 even if the dialog is animating.
      if (!menu || !ValidState(index) || menu->GetState(index) == 0) return VaRerezValue(0);
      EzMenu::EzMenuDialog* dialog = FindDialog(TextOf(QueryArgument(q, 1)));
      return VaRerezValue(dialog && dialog->IsAnimationPlaying(-1) ? 1 : 0);
    }
    case 1007:
      return VaRerezValue(menu ? menu->GetNowLoadingState() : 0);
    case 1008:
      return VaRerezValue(menu ? menu->GetNowLoadingScreenId() : 0);
    case 1009: {
      const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
      return VaRerezValue(prompts ? prompts->CountShownCandidates() : 0);
    }
    case 1011: {
      EzMenu::EzMenuDialog* dialog = FindDialog(TextOf(QueryArgument(q, 1)));
      const bool playing = dialog && dialog->IsAnimationPlaying(IntOf(QueryArgument(q, 2)));
      g_lastSlotPlaying = playing ? 1 : 0;
      // The sense is the reverse of query 1006: 1 means nothing is playing. A dialog that is not
      // found also gives 1, so a script waiting for the end of an animation does not wait for a
      // missing dialog.
      return VaRerezValue(playing ? 0 : 1);
    }
    case 1012:
      FindDialog(TextOf(QueryArgument(q, 1)));
      return VaRerezValue(0);
    default:
      return VaRerezValue(0);
  }
}

// ---- hit areas

LayoutCheckEntry* ZarnMenuSys::AddLayoutCheckEntry(EzMenu::EzMenuDlgObj* object, ZarnMenuDialog* dialog,
                                                   tl_int32 key, float marginX, float marginY) {
  // Everything but the margins keeps its default value.
  LayoutCheckSettings s;
  s.marginX = marginX;
  s.marginY = marginY;
  return AddLayoutCheckEntryFrom(dialog, key, &s, object);
}

LayoutCheckEntry* ZarnMenuSys::AddLayoutCheckEntryFrom(ZarnMenuDialog* dialog, tl_int32 key,
                                                       const LayoutCheckSettings* settings,
                                                       EzMenu::EzMenuDlgObj* object) {
  for (LayoutCheckEntry& e : entries_) {
    // A key names one entry. Registering it again returns the existing entry untouched, and the
    // dialog, object and settings of the new call are ignored; remove the old entry first to
    // change them.
    if (e.key == key) return &e;
  }
  // The eligibility test and the event calls use the dialog without checking it, so an entry
  // without one is never stored.
  if (!dialog) return nullptr;
  LayoutCheckEntry entry;
  entry.dialog = dialog;
  entry.object = object;
  entry.key = key;
  if (settings) entry.settings = *settings;
  entries_.push_back(entry);
  LayoutCheckEntry& added = entries_.back();
  if (debugNode_) {
    // The line is given the key, not the entry, and searches for the entry whenever it draws.
    added.debugItem = AddDbgMenuCallbackItem<ZarnMenuSys>(debugNode_, this, nullptr, &DrawLayoutCheckLine, key);
  }
  return &added;
}

void ZarnMenuSys::ClearLayoutCheckEntries() {
  // The entries hold the pointers to their debug lines, so the lines are removed while those can
  // still be reached.
  for (LayoutCheckEntry& e : entries_) DbgMenuRemoveOwned(e.debugItem);
  entries_.clear();
}

void ZarnMenuSys::RemoveLayoutCheckEntriesOf(const ZarnMenuDialog* dialog) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->dialog == dialog) {
      DbgMenuRemoveOwned(it->debugItem);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void ZarnMenuSys::BuildDebugPage(DbgMenuNode* parent) {
  // Built once at most; without a parent there is no page, and entries then get no debug lines.
  if (!parent || debugNode_) return;
  // The page is the system's own, hung in without handing it over: the menu manager's
  // list may go first (at shutdown) and only lets it loose then.
  debugNode_ = NewDbgMenuStaticLabelNode(name_ && name_[0] ? name_ : u"ZarnMenuSys");
  if (!debugNode_) return;
  if (!parent->AddChild(debugNode_, false)) {
    // The parent did not take the page, so it is deleted here, and the null pointer tells the
    // other methods that there is none.
    delete debugNode_;
    debugNode_ = nullptr;
    return;
  }
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Is Draw Layout on Cursor:%s", &drawLayoutOnCursor_, 1));
}

void ZarnMenuSys::DrawLayoutCheckLine(ZarnMenuSys* system, DbgMenuDraw& draw, tl_int32 key) {
  if (!system) return;
  for (const LayoutCheckEntry& e : system->entries_) {
    if (e.key != key) continue;
    tl_wchar object[64] = {};
    if (e.object) {
      // At most 63 units are copied; the array starts zeroed, so the name is terminated at any
      // length.
      const tl_uint32 n = e.object->GetNameLength() < 63 ? e.object->GetNameLength() : 63;
      for (tl_uint32 i = 0; i < n; ++i) object[i] = e.object->GetNameUnit(i);
    }
    const tl_uint8 f = e.flags;
    draw.PrintLineF(u"%d:%s(%s) Over:%d Out:%d In:%d Scale:%d LDowned:%d RDowned:%d", e.key,
                    e.dialog ? e.dialog->GetName() : u"", object, (f & LayoutCheckEntry::kOver) ? 1 : 0,
                    (f & LayoutCheckEntry::kOut) ? 1 : 0, (f & LayoutCheckEntry::kIn) ? 1 : 0,
                    static_cast<tl_int32>(e.settings.marginMode & 1), (f & LayoutCheckEntry::kLDowned) ? 1 : 0,
                    (f & LayoutCheckEntry::kRDowned) ? 1 : 0);
    return;
  }
}

namespace {

void CopyObjectName(const EzMenu::EzMenuDlgObj* object, tl_wchar (&out)[64]) {
  out[0] = 0;
  if (!object) return;
  const tl_uint32 n = object->GetNameLength() < 63 ? object->GetNameLength() : 63;
  for (tl_uint32 i = 0; i < n; ++i) out[i] = object->GetNameUnit(i);
  out[n] = 0;
}

}  // namespace

void ZarnMenuSys::CollectLayoutDebugLabels(float x, float y, std::vector<LayoutDebugLabel>& out) const {
  out.clear();
  const MenuMan* menu = MenuMan::GetInstance();
  // Flag 3 lists the registered hit areas, without any text, in place of the objects of the open
  // dialogs. Flag 1 keeps only the last object found and flag 2 adds its rectangle. Without a menu
  // manager all three are off.
  const bool onlyRegistered = menu && menu->GetLayoutDebugFlag(3);
  const bool onlyLast = menu && menu->GetLayoutDebugFlag(1);
  const bool showPos = menu && menu->GetLayoutDebugFlag(2);
  if (onlyRegistered) {
    for (const LayoutCheckEntry& e : entries_) {
      if (!IsEligible(e)) continue;
      const EzMenu::EzMenuRect area = GetLayoutCheckArea(e);
      const bool inside = x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
      // Option bit 2 makes an entry count as hit wherever the pointer is, just as in ProcessEntry.
      if (!inside && !(e.settings.options & 2)) continue;
      LayoutDebugLabel label;
      label.rect = area;
      out.push_back(label);
    }
    return;
  }
  const tl_int32 dialogs = CountOpenDialogs();
  for (tl_int32 d = 0; d < dialogs; ++d) {
    EzMenu::EzMenuDialog* dialog = GetDialogAt(d);
    if (!dialog) continue;
    for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
      EzMenu::EzMenuDlgObj* object = dialog->GetDlgObjAt(i);
      if (!object || !object->IsShown()) continue;
      EzMenu::EzMenuRect r = object->GetRect();
      object->LocalToScreen(r);
      // The conversion to screen space can swap edges, and the test below needs left <= right and
      // top <= bottom.
      r = EzMenu::EzMenuSortedRect(r);
      if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
      LayoutDebugLabel label;
      label.rect = r;
      tl_wchar name[64];
      CopyObjectName(object, name);
      tl_int32 n = TLFormatW(label.text, 191, u"%s.%s", dialog->GetName(), name);
      // Appends after the name, in the space that is left: a name of 20 units leaves 171. A
      // negative count means the first write failed, so there is no end to append at.
      if (showPos && n >= 0) {
        TLFormatW(label.text + n, static_cast<tl_uint32>(191 - n), u"(%.1f,%.1f,%.1f,%.1f)",
                  static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                  static_cast<double>(r.bottom));
      }
      out.push_back(label);
    }
  }
  // Labels were gathered in dialog order and then object order, so the last is the one from the
  // latest dialog that has an object under the cursor.
  if (onlyLast && out.size() > 1) out.erase(out.begin(), out.end() - 1);
}

void ZarnMenuSys::RunLayoutDebugger(EzDraw* drawer) {
  if (!drawer) return;
  const MenuMan* menu = MenuMan::GetInstance();
  if (!drawLayoutOnCursor_ && !(menu && menu->GetLayoutDebugFlag(0))) return;
  std::vector<LayoutDebugLabel> labels;
  CollectLayoutDebugLabels(pointer_.x, pointer_.y, labels);
  if (labels.empty()) return;
  EzDrawState* state = drawer->GetState();
  const tl_float32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  state->SetColors(white, white);
  // The dirty bits are raised only on a real change, so the drawer is not told to renew the text
  // state for nothing.
  if (state->textSize != 14.0f || state->textColor != 0xFFFFFFFFu) {
    state->textSize = 14.0f;
    state->textColor = 0xFFFFFFFFu;
    state->dirty |= EzDrawState::kDirtyTextSize | EzDrawState::kDirtyTextColor;
  }
  for (const LayoutDebugLabel& l : labels) {
    const EzMenu::EzMenuRect& r = l.rect;
    const Vec4 tl{r.left, r.top, 0.0f, 1.0f}, tr{r.right, r.top, 0.0f, 1.0f};
    const Vec4 br{r.right, r.bottom, 0.0f, 1.0f}, bl{r.left, r.bottom, 0.0f, 1.0f};
    drawer->DrawLine(tl, tr);
    drawer->DrawLine(tr, br);
    drawer->DrawLine(br, bl);
    drawer->DrawLine(bl, tl);
    // The label sits one text height above the box: a top of 100 puts it at 86. Nearer than 14 to
    // the screen's top it is drawn inside the box instead.
    if (l.text[0]) EzDraw::DrawText(r.left, r.top >= 14.0f ? r.top - 14.0f : r.top, l.text, drawer);
  }
}

EzMenu::EzMenuRect ZarnMenuSys::GetLayoutCheckArea(const LayoutCheckEntry& e) const {
  EzMenu::EzMenuRect r;
  // An entry with an object uses the object's rectangle in screen space; one without covers its
  // dialog's rectangle.
  if (e.object) {
    r = e.object->GetRect();
    e.object->LocalToScreen(r);
  } else if (e.dialog) {
    r = e.dialog->GetRect();
  }
  r = EzMenu::EzMenuSortedRect(r);
  const LayoutCheckSettings& s = e.settings;
  // In this mode the margins are factors of the size: a width of 100 with marginX 1.2 grows by 20
  // on each side, to 140, and 1.0 changes nothing. In the other mode they are distances added to
  // each side.
  if (s.marginMode & 1) {
    const float w = r.right - r.left, h = r.bottom - r.top;
    r.left -= (s.marginX - 1.0f) * w;
    r.right += (s.marginX - 1.0f) * w;
    r.top -= (s.marginY - 1.0f) * h;
    r.bottom += (s.marginY - 1.0f) * h;
  } else {
    r.left -= s.marginX;
    r.right += s.marginX;
    r.top -= s.marginY;
    r.bottom += s.marginY;
  }
  return r;
}

bool ZarnMenuSys::IsEligible(const LayoutCheckEntry& e) const {
  const tl_uint8 o = e.settings.options;
  // An object answers for itself; without one, the dialog and its owners must be visible. Option
  // bit 1 lets hidden entries through and bit 4 inactive dialogs. Preset A sets 7, which also
  // includes bit 2, so it is hit everywhere in any state.
  const bool shown = e.object ? e.object->IsShown() : e.dialog->IsVisibleWithOwners();
  if (!shown && !(o & 1)) return false;
  return e.dialog->IsActive() || (o & 4);
}

void ZarnMenuSys::ProcessPointer(const MenuPointerRecord& pointer) {
  // Entries do not block one another: overlapping areas all get the event, in list order. A
  // handler must not destroy its dialog from OnInput, because that erases the entry this loop
  // stands on.
  for (LayoutCheckEntry& e : entries_) ProcessEntry(e, pointer);
}

void ZarnMenuSys::ProcessEntry(LayoutCheckEntry& e, const MenuPointerRecord& p) {
  const EzMenu::EzMenuRect area = GetLayoutCheckArea(e);
  bool hit = false;
  if (IsEligible(e)) {
    hit = (e.settings.options & 2) ||
          (p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom);
  }
  MenuPointerInfo info;
  const float w = area.right - area.left, h = area.bottom - area.top;
  // For an area from 100 to 300, x = 150 gives 0.25. A flat area gives 0 instead of dividing by
  // zero. Outside the area, as on leaving, the value falls outside 0..1.
  info.relative[0] = w != 0.0f ? (p.x - area.left) / w : 0.0f;
  info.relative[1] = h != 0.0f ? (p.y - area.top) / h : 0.0f;
  info.absolute[0] = p.x;
  info.absolute[1] = p.y;
  info.wheel = static_cast<float>(p.wheel);
  std::memcpy(info.values, e.settings.values, sizeof info.values);
  ZarnMenuDialog* d = e.dialog;
  LayoutCheckSettings& s = e.settings;
  using R = MenuPointerRecord;
  if (!hit) {
    if (e.flags & LayoutCheckEntry::kOver) {
      e.flags &= ~LayoutCheckEntry::kOver;
      // On leaving, kOver gives way to kOut and the event is sent. The next update that still
      // misses clears kOut, so it marks just the moment of leaving.
      if (!(e.flags & LayoutCheckEntry::kOut)) {
        e.flags |= LayoutCheckEntry::kOut;
        d->OnInput(ZarnMenuDialog::kLeft, e.key, info);
      }
    } else if (e.flags & LayoutCheckEntry::kOut) {
      e.flags &= ~LayoutCheckEntry::kOut;
    }
    e.flags &= ~LayoutCheckEntry::kIn;
    // While the button stays down the press is remembered, so dragging out and back in before
    // letting go still makes a click. Letting go outside forgets it, and no release or click is
    // sent.
    if (!(p.left & R::kHeld)) {
      s.repeatState &= ~2;
      e.flags &= ~LayoutCheckEntry::kLDowned;
    }
    if (!(p.right & R::kHeld)) e.flags &= ~LayoutCheckEntry::kRDowned;
    return;
  }
  // Enter.
  const tl_uint8 overIn = LayoutCheckEntry::kOver | LayoutCheckEntry::kIn;
  // Entering needs movement: an area that opens under a resting cursor sends nothing until the
  // mouse moves. In the next update kIn is dropped and kOver stays, so kIn marks the first update
  // inside.
  if (!(e.flags & overIn) && p.moved) {
    e.flags |= overIn;
    d->OnInput(ZarnMenuDialog::kEntered, e.key, info);
  } else if ((e.flags & overIn) == overIn) {
    e.flags &= ~LayoutCheckEntry::kIn;
  }
  // Wheel.
  if (p.wheel != 0) {
    // The direction is sent first and the general wheel event second, both with the same amount in
    // info.
    d->OnInput(p.wheel > 0 ? ZarnMenuDialog::kWheelUp : ZarnMenuDialog::kWheelDown, e.key, info);
    d->OnInput(ZarnMenuDialog::kWheel, e.key, info);
  }
  // Presses.
  if (p.left & R::kPressed) {
    d->OnInput(ZarnMenuDialog::kLeftPress, e.key, info);
    // Set only for a press inside the area. A button pressed elsewhere and dragged in therefore
    // causes neither repeats nor a click here.
    e.flags |= LayoutCheckEntry::kLDowned;
  }
  if (p.right & R::kPressed) {
    d->OnInput(ZarnMenuDialog::kRightPress, e.key, info);
    e.flags |= LayoutCheckEntry::kRDowned;
  }
  // Repeats.
  const bool leftRepeat = (p.left & R::kHeld) && (e.flags & LayoutCheckEntry::kLDowned);
  // Both buttons share one timer, so the left one wins while both are held.
  const bool rightRepeat = !leftRepeat && (p.right & R::kHeld) && (e.flags & LayoutCheckEntry::kRDowned);
  if (leftRepeat || rightRepeat) {
    const tl_int32 event = leftRepeat ? ZarnMenuDialog::kLeftRepeat : ZarnMenuDialog::kRightRepeat;
    const tl_uint8 bits = leftRepeat ? p.left : p.right;
    // With bit 0 set, the press itself counts as the first repeat and is marked as such.
    if ((s.repeatState & 1) && (bits & R::kPressed)) {
      s.repeatTimer += p.dt;
      MenuPointerInfo at = info;
      at.repeatAtPress = 1;
      d->OnInput(event, e.key, at);
    } else {
      s.repeatTimer += p.dt;
      if (s.repeatState & 2) {
        if (s.repeatTimer >= s.repeatInterval) {
          // Restarted from zero, not reduced by the interval, so a long frame gives one repeat and
          // not a burst.
          s.repeatTimer = 0.0f;
          d->OnInput(event, e.key, info);
        }
      } else if (s.repeatTimer >= s.repeatDelay) {
        // The end of the delay sends no event; it only switches to interval timing. With a delay
        // of 0.3 and an interval of 0.1, the first timed repeat comes about 0.4 after the press.
        s.repeatState |= 2;
        s.repeatTimer = 0.0f;
      }
    }
  } else {
    // Once neither button repeats, the next press has to wait for the full delay again.
    s.repeatState &= ~2;
    s.repeatTimer = 0.0f;
  }
  // Releases.
  if (p.left & R::kReleased) {
    // The release is sent even when the press began elsewhere; the click follows only if it began
    // here. This comes after the repeats, so kLDowned is still set when they are judged.
    d->OnInput(ZarnMenuDialog::kLeftRelease, e.key, info);
    if (e.flags & LayoutCheckEntry::kLDowned) {
      d->OnInput(ZarnMenuDialog::kLeftClick, e.key, info);
      e.flags &= ~LayoutCheckEntry::kLDowned;
    }
  }
  if (p.right & R::kReleased) {
    d->OnInput(ZarnMenuDialog::kRightRelease, e.key, info);
    if (e.flags & LayoutCheckEntry::kRDowned) {
      d->OnInput(ZarnMenuDialog::kRightClick, e.key, info);
      e.flags &= ~LayoutCheckEntry::kRDowned;
    }
  }
}

}  // namespace NS_ZARN
