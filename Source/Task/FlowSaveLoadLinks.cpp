/*
 * Passes the save manager's questions on to whoever can answer them. An icon travels through the
 * manager as an untyped pointer that is really a FileCap pointer, so each method here casts back
 * to FileCap before anything else. The calls for one icon follow a fixed order: request, poll
 * until loaded, read the bytes, release.
 */
#include "Source/Task/FlowSaveLoadLinks.h"

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {
constexpr tl_int32 kSaveTitleMessage = 100000;
}  // namespace

bool FlowSaveLoadLinks::GetTitleText(tl_wchar* out, tl_int32 capacity) {
  const MsgMan* messages = MsgMan::GetInstance();
  if (!messages || !out || capacity <= 0) return false;
  // A missing message gives false and leaves the buffer as it was.
  const MsgText text = messages->GetMenuOther(kSaveTitleMessage);
  if (!text) return false;
  text.CopyTo(out, static_cast<tl_size>(capacity));
  return true;
}

void* FlowSaveLoadLinks::RequestIconFile(const tl_wchar* path) {
  return FlowLinks().RequestFile(FlowFileKind::kSolo, path);
}

bool FlowSaveLoadLinks::IsIconLoaded(void* icon) {
  // IsFileLoading answers false for null, so null is ruled out first; otherwise a failed request
  // would pass for a loaded icon.
  return icon && !FlowLinks().IsFileLoading(static_cast<FileCap*>(icon));
}

const void* FlowSaveLoadLinks::GetIconBytes(void* icon, tl_uint32* size) {
  // The dynamic cast yields null for a null icon or another kind of capsule, and the caller then
  // gets size 0 and no bytes.
  const SoloFileCap* file = dynamic_cast<const SoloFileCap*>(static_cast<FileCap*>(icon));
  if (size) *size = file ? file->GetCopySize() : 0;
  return file ? file->GetCopy() : nullptr;
}

void FlowSaveLoadLinks::ReleaseIconFile(void* icon) { FlowLinks().ReleaseFile(static_cast<FileCap*>(icon)); }

void FlowSaveLoadLinks::GetSaveFolder(tl_wchar* out, tl_int32 capacity) { FlowLinks().GetSaveFolder(out, capacity); }

bool FlowSaveLoadLinks::IsBoundMode() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  const TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // Without a runtime or properties the answer matches the default of 1, which is bound.
  return properties ? properties->GetInt(u"Game.SaveData.BindSaveDataEnable", 1) != 0 : true;
}

FlowSaveLoadLinks& GetFlowSaveLoadLinks() {
  // Made on first use and not deleted, so it outlasts the destruction of statics at exit.
  static FlowSaveLoadLinks* const links = new FlowSaveLoadLinks();
  return *links;
}

}  // namespace NS_ZARN
