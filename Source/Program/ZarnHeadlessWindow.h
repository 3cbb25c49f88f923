// The game window when there is no display: it stands in for the operating-system
// window. The graphics system creates it (its handle is then set) and pumps it once a
// frame. With a frame limit N it destroys itself in the pump of frame N, which sets the
// system's quit flag: the main loop ends after that frame. A posted quit message is
// received by the next pump, which clears the handle: the main loop ends before the
// next frame. A limit of 0 keeps the window from ever opening, so no frame runs.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnHeadlessWindow : public TLHG::HGSystemWindow {
 public:
  // A negative limit: the window stays open until destroyed or told to quit.
  explicit ZarnHeadlessWindow(tl_int32 frameLimit = -1);

  void Create(TLHG::HGSystemConfig* config) override;
  bool PumpMessages() override;

  // Null until created and again once the pump has received the quit message.
  void* GetWindowHandle() const { return handle_; }
  // What the window procedure does with the destroy message: the quit flag is set.
  void Destroy();
  void PostQuitMessage();
  tl_int32 GetPumpCount() const { return pumps_; }

 private:
  void* handle_ = nullptr;
  tl_int32 frameLimit_;
  tl_int32 pumps_ = 0;
  bool quitPosted_ = false;
};

}  // namespace NS_ZARN
