// Fuzz harness: a load list from outside, delivered as the loaded bytes of a load list
// and of a pair list. The list's own requests are answered with the same bytes, so a
// line naming a list reads the input again; the capsules are released again, so that a
// leak or a reference left behind shows too.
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
#include "Source/ResFileKind/LoadlistFileCaps.h"

using namespace NS_ZARN;

namespace {

// Answers every request with the bytes of the current input.
class InputPort : public FileLoadPort {
 public:
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) override {
    TLResourceFileRequest copy(request);
    TLResourceInfo* info = TLResourceManagerImpl::GetInstance()->AcquireResourceInfo(copy);
    if (!info) return;
    out = TLResourceFileHandle(info);
    void* bytes = TLAllocate(size, 16, TLGetDefaultHeap());
    if (!bytes) std::abort();
    std::memcpy(bytes, data, size);
    info->SetData(bytes);
    info->SetSize(static_cast<tl_uint32>(size));
    TLResourceManagerImpl::GetInstance()->OnTransferFinished(info);
    info->MarkComplete(true);
    owners.push_back(request.userData);
  }
  void Update() override {}
  bool PeekEvent(void** out, tl_int32* code) override {
    if (owners.empty()) return false;
    *out = owners.front();
    *code = 1;
    return true;
  }
  void PopEvent() override { owners.pop_front(); }

  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::deque<void*> owners;
};

InputPort g_port;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  TLDestroyFileDeviceManager();
  if (!TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10)) std::abort();
  if (!FileMan::CreateWithPort(&g_port)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x100000u) return 0;
  g_port.data = data;
  g_port.size = size;
  FileMan* manager = FileMan::GetInstance();
  FileCapWaitLink link;
  FileCap* list = manager->RegisterFileCap(u"other:/InGameStay.loadlist", new (ResGetHeap()) LoadlistFileCap(&link));
  FileCap* pairs = manager->RegisterFileCap(u"map:/MapViewList.loadlistlist", new (ResGetHeap()) LoadlistlistFileCap());
  if (!list || !pairs) std::abort();
  // A few updates let nested lists read the input again; then everything goes.
  for (int i = 0; i < 4; ++i) manager->Update();
  if (!pairs->IsComplete()) std::abort();
  manager->ReleaseFileCap(pairs);
  manager->ReleaseFileCap(list);
  FileMan::DetachLink(&link);
  manager->DrainQueues();
  g_port.owners.clear();
  return 0;
}
