#include "Platform/Live/XLiveInitialize.h"

#include <atomic>

namespace {

std::atomic<bool> g_initialized{false};
std::atomic<WORD> g_language{0};

}  // namespace

HRESULT XLiveInitializeEx(const XLIVE_INITIALIZE_INFO* info, DWORD version) {
  if (!info || info->cbSize != XLIVE_INITIALIZE_INFO_SIZE || version != XLIVE_INTERFACE_VERSION) return E_INVALIDARG;
  g_language.store(info->langID);
  g_initialized.store(true);
  return S_OK;
}

bool XLiveLocalIsInitialized() { return g_initialized.load(); }

WORD XLiveLocalGetInitializeLanguage() { return g_language.load(); }

void XLiveLocalResetInitialize() {
  g_initialized.store(false);
  g_language.store(0);
}
