#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/System/TLPanic.h"

TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXManager, "FXManager");

namespace QFX {

FXManager::FXManager() {
  if (!FXIsSystemStarted()) {
    TLPanic("ApplicationLibrary\\QFX\\FXLibrary\\source\\manager\\FXManager", 174,
            "FXManagerを作る前にFXSystemStartup()を呼んでください。QFX::FXSystemStartup(), "
            "QFX::FXSystemShutdown()によってQFXの環境のライフサイクルを管理します。FXSystemStartup()の"
            "タイミングで小規模オブジェクトアロケータを初期化します");
  }
}

FXManager::~FXManager() {}

}  // namespace QFX
