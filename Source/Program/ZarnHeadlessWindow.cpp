/*
 * Ends a run without a display in two ways: the pump count reaching the limit sets the system's
 * quit flag, and a posted quit makes the next pump return false.
 */
#include "Source/Program/ZarnHeadlessWindow.h"

#include "Source/Program/ZarnSystem.h"

namespace NS_ZARN {

ZarnHeadlessWindow::ZarnHeadlessWindow(tl_int32 frameLimit) : frameLimit_(frameLimit) {}

void ZarnHeadlessWindow::Create(TLHG::HGSystemConfig*) {
  if (frameLimit_ != 0) handle_ = this;
}

bool ZarnHeadlessWindow::PumpMessages() {
  if (quitPosted_) {
    quitPosted_ = false;
    handle_ = nullptr;
    return false;
  }
  if (!handle_) return true;
  ++pumps_;
  // The equality holds for one pump only.
  if (frameLimit_ > 0 && pumps_ == frameLimit_) Destroy();
  return true;
}

void ZarnHeadlessWindow::Destroy() { ZarnSystem::SetQuitFlag(); }

void ZarnHeadlessWindow::PostQuitMessage() { quitPosted_ = true; }

}  // namespace NS_ZARN
