#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGDrawEntity, "FXHGDrawEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGDrawEntity, TLHG::HGDrawEntity);
