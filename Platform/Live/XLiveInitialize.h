// The online platform's initialisation. A title initialises the platform once, at
// start-up, with a record that names the record's size (28, its size on the 32-bit
// platform), the language to show the platform's own texts in and the interface
// version it was built against. Locally nothing further is set up; the language is
// kept for the service's own texts.
#pragma once

#include "Platform/Live/XLive.h"

typedef std::uint16_t WORD;

// The record's size field: the record as the 32-bit platform lays it out.
constexpr DWORD XLIVE_INITIALIZE_INFO_SIZE = 28;
// The interface version this system speaks.
constexpr DWORD XLIVE_INTERFACE_VERSION = 0x35005800;

struct XLIVE_INITIALIZE_INFO {
  DWORD cbSize = 0;
  DWORD dwFlags = 0;
  void* pD3D = nullptr;
  void* pD3DPP = nullptr;
  WORD langID = 0;  // a Windows locale id (1033 English, 1041 Japanese ...)
  WORD wReserved1 = 0;
  const char* pszAdapterName = nullptr;
  WORD wLivePortOverride = 0;
  WORD wReserved2 = 0;
};

// S_OK; E_INVALIDARG for a null record, a size other than XLIVE_INITIALIZE_INFO_SIZE
// or another interface version. A second initialisation replaces the language.
HRESULT XLiveInitializeEx(const XLIVE_INITIALIZE_INFO* info, DWORD version);

// The local service's own controls: whether it was initialised, and with which language.
bool XLiveLocalIsInitialized();
WORD XLiveLocalGetInitializeLanguage();
// Back to not initialised.
void XLiveLocalResetInitialize();
