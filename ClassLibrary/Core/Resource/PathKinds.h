// The special encrypted file kinds that the transfer code and the cache names set
// apart. No path of this system is of either kind.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLRSD {

inline bool IsSdatPath(const tl_wchar*) { return false; }
inline bool IsEdatPath(const tl_wchar*) { return false; }
inline const tl_wchar* GetSdatExtension() { return u".sdat"; }

}  // namespace TLRSD
