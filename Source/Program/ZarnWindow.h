// The game window. Construction gathers the display modes (the full-screen modes of the
// default adapter, the 16:9 windowed sizes that fit the desktop) and starts at 1280 x 720.
// The graphics system creates the window (class and title "GLOAMWARD"), which records
// the documents and local data folders and makes the settings file first: the window
// opens at the settings' windowed size ("DisplaySettingWindow" Width and Height, 1280 x
// 720 by default), centred on the desktop; a size that would not fit there with the
// window's frame gives way to the largest 16:9 windowed size that does, so the window
// always lies on the screen it opens on. Its messages are pumped every frame.
//
// No key switches to full screen: Alt+Enter is swallowed like the other system keys.
//
// The window procedure swallows system keys except F4 (Alt+F4 still closes the
// window), keeps the screen saver and monitor power-off away, and sets the system's
// quit flag when the window is destroyed; a quit message clears the handle. Every
// message is offered to the pad manager, and the wheel reaches the menus' mouse.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

class ZarnWindow : public TLHG::HGSystemWindow, public PadWindowLink, public ZarnDisplayModeTarget {
 public:
  static constexpr tl_int32 kMaxFullScreenModes = 256;
  static constexpr tl_int32 kWindowedSizeCount = 12;

  ZarnWindow(void* instance, tl_int32 showCommand);
  ~ZarnWindow() override;

  // Records the folders, makes the settings file, registers the class, creates and shows
  // the window (above), writes its handle (as device and focus window), the windowed flag
  // and the client size as the back buffer's into the configuration record (which may be
  // null).
  void Create(TLHG::HGSystemConfig* config) override;
  // Nothing without a device or when the flag and the four numbers are the current
  // ones. Otherwise the windowed client size is remembered, the device is reset into
  // the mode and, on success, the flag and the mode are stored. The window keeps its
  // place and size on the desktop: the window layer offers no move from the graphics
  // thread.
  void SetDisplayMode(const ZarnDisplayMode& mode, TLGR::TLDrawDevice* device, bool windowed) override;
  const ZarnDisplayMode* GetCurrentDisplayMode() const override { return &currentMode_; }
  tl_int32 GetDisplayModeCount(bool windowed) const override {
    return windowed ? GetWindowedModeCount() : GetFullScreenModeCount();
  }
  const ZarnDisplayMode* GetDisplayModes(bool windowed) const override {
    return windowed ? GetWindowedModes() : GetFullScreenModes();
  }
  bool PumpMessages() override;
  // Keeps the last parameter (0 or 1) of the platform's notifications with id 9.
  void PollNotifications() override;
  // Posts the close message.
  void RequestClose();

  void* GetWindowHandle() const override { return window_; }
  bool IsWindowed() const { return windowed_ != 0; }
  const ZarnDisplayMode& GetCurrentMode() const { return currentMode_; }
  const ZarnDisplayMode& GetInitialMode() const { return initialMode_; }
  tl_int32 GetOverlayFlag() const override { return overlay_; }
  // Written by the pad manager every frame.
  void SetInForeground(bool inForeground) override { inForeground_ = inForeground; }
  bool IsInForeground() const { return inForeground_; }

  static ZarnWindow* GetInstance();
  static tl_int32 GetFullScreenModeCount();
  static const ZarnDisplayMode* GetFullScreenModes();
  static tl_int32 GetWindowedModeCount();
  static const ZarnDisplayMode* GetWindowedModes();

 private:
  void* instance_;
  tl_int32 showCommand_;
  void* window_ = nullptr;
  tl_int32 x_ = 100;
  tl_int32 y_ = 100;
  tl_uint8 windowed_ = 1;
  ZarnDisplayMode currentMode_ = {};
  ZarnDisplayMode initialMode_ = {};
  void* listener_ = nullptr;
  tl_int32 overlay_ = 0;
  bool inForeground_ = false;
};

}  // namespace NS_ZARN
