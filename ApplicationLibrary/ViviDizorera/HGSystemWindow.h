// The window the HG system runs in, as the graphics system drives it: when the
// graphics thread starts it asks the window to create itself with the system's
// configuration record (the window writes its handle and its windowed flag into the
// record), and every frame it lets the window pump its messages. A pump that
// receives the quit message answers false.
#pragma once

namespace TLHG {

struct HGSystemConfig;

class HGSystemWindow {
 public:
  virtual ~HGSystemWindow() {}
  virtual void Create(HGSystemConfig* config) = 0;
  virtual bool PumpMessages() = 0;
};

}  // namespace TLHG
