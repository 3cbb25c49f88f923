// Fuzz harness: a binder from outside, delivered as the loaded bytes of every binder
// capsule kind in turn (message, parameter, script, shader, state-machine, navigation,
// material, character, physics and effect binders) with their managers running; each capsule is released again,
// so that a leak or a reference left behind shows too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Res/VaRerez/EsdResCap.h"

using namespace NS_ZARN;

namespace {

// Answers every request with the bytes of the current input.
class InputPort : public FileLoadPort {
 public:
  // Completes the transfer before returning, so loading needs no thread or device. The path plays
  // no part in the answer: nested requests made by a capsule receive the same input bytes.
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) override {
    TLResourceFileRequest copy(request);
    TLResourceInfo* info = TLResourceManagerImpl::GetInstance()->AcquireResourceInfo(copy);
    if (!info) return;
    out = TLResourceFileHandle(info);
    // Exactly the input's size, with no terminator added, so a parser can't lean on a trailing
    // zero.
    void* bytes = TLAllocate(size, 16, TLGetDefaultHeap());
    if (!bytes) std::abort();
    std::memcpy(bytes, data, size);
    info->SetData(bytes);
    // The cast loses nothing, because the entry point turns away inputs above 0x1000000 bytes.
    info->SetSize(static_cast<tl_uint32>(size));
    TLResourceManagerImpl::GetInstance()->OnTransferFinished(info);
    info->MarkComplete(true);
    // Queued last, so the event appears only once the data is in place and marked complete.
    owners.push_back(request.userData);
  }
  void Update() override {}
  bool PeekEvent(void** out, tl_int32* code) override {
    if (owners.empty()) return false;
    *out = owners.front();
    *code = 1;
    return true;
  }
  // Valid only after PeekEvent returned true; pop_front on an empty deque is undefined.
  void PopEvent() override { owners.pop_front(); }

  // Borrowed from the fuzzer for one input; Request copies from it.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // A character binder's texture archive requests its packs: every request is answered.
  std::deque<void*> owners;
};

bool QueuesEmpty(FileMan* manager) {
  for (tl_int32 q = 0; q < FileMan::kQueueCount; ++q) {
    if (manager->GetQueue(q)->GetCount() != 0) return false;
  }
  return true;
}

InputPort g_port;

// Takes one capsule through its whole life: register, update until complete, release, drain. Every
// unexpected state aborts, which the fuzzer records as a crash.
template <class Kind>
void Run(const tl_wchar* path) {
  FileMan* manager = FileMan::GetInstance();
  FileCap* capsule = manager->RegisterFileCap(path, new (ResGetHeap()) Kind());
  if (!capsule) std::abort();
  // Malformed bytes must still lead to completion within three updates; a parser that rejects its
  // input may not leave the capsule waiting.
  for (int i = 0; i < 3 && !capsule->IsComplete(); ++i) manager->Update();
  if (!capsule->IsComplete()) std::abort();
  manager->ReleaseFileCap(capsule);
  manager->Update();
  // Releasing a capsule can leave the requests it made itself in the queues, so they get up to 64
  // further updates to empty.
  for (int i = 0; i < 64 && !QueuesEmpty(manager); ++i) manager->Update();
  // A hold count above zero means some reference outlived the release.
  if (!QueuesEmpty(manager) || manager->GetHoldCount() != 0) std::abort();
}

}  // namespace

// Runs once per process, so the managers created here serve all inputs and whatever a run leaves
// in them would carry over to the next. The resource manager and the file manager are set up
// before the managers of the single kinds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  TLDestroyFileDeviceManager();
  if (!TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10)) std::abort();
  if (!FileMan::CreateWithPort(&g_port)) std::abort();
  if (!MsgMan::Create() || !CreateParamManagers() || !LuaMan::Create() || !EsdMan::Create() || !NvmMan::Create() ||
      !MtdMan::Create() || !HkxPwvMan::Create() || !QfxMan::Create()) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The upper bound is 16 MiB; each of the twelve runs below makes at least one copy of the input.
  if (size == 0 || size > 0x1000000u) return 0;
  g_port.data = data;
  g_port.size = size;
  Run<MsgbndFileCap>(u"msg:/ENGLISH/item.msgbnd");
  Run<ParambndFileCap>(u"param:/GameParam/GameParam.parambnd");
  Run<LuabndFileCap>(u"luascript:/aiCommon.luabnd");
  Run<ShaderbndFileCap>(u"shader:/ZARN_Menu.shaderbnd");
  Run<TalkesdbndFileCap>(u"talkscript:/m10.talkesdbnd");
  Run<ChresdbndFileCap>(u"chresd:/c0000.chresdbnd");
  Run<MenuesdbndFileCap>(u"menuesd_dlc:/menu.menuesdbnd");
  Run<NvmbndFileCap>(u"map:/m10_00_00_00/m10_00_00_00.nvmbnd");
  Run<MtdbndFileCap>(u"mtd:/Mtd.mtdbnd");
  Run<ChrbndFileCap>(u"chr:/c1234.chrbnd");
  Run<HkxfilebndFileCap>(u"map:/m10_00_00_00/h10_00_00_00.hkxfilebnd");
  Run<QfxbndFileCap>(u"qfxbnd:/ZARN_SfxBnd_m10.qfxbnd");
  return 0;
}
