/*
 * Turns the held PC option block into one display-mode command per call. The no-argument
 * ApplyPcDisplayOption fetches the block and the manager's window, and the two-argument one builds
 * the wanted mode, checks it against the window's list and records the result, or a windowed
 * fallback, through the manager's writer. The block is held by bare pointer, so it must outlive
 * its use here or be reset to null first.
 */
#include "Source/Gfx/ZarnDisplayOption.h"

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {

namespace {

PcOptionData* g_options = nullptr;

constexpr tl_int32 kWindowedRefreshRate = 60;
constexpr tl_int32 kWindowedFormat = 7;

bool Listed(const ZarnDisplayModeTarget* window, const ZarnDisplayMode& mode, bool windowed) {
  const ZarnDisplayMode* modes = window->GetDisplayModes(windowed);
  const tl_int32 count = window->GetDisplayModeCount(windowed);
  // A null or empty list matches nothing, which sends the caller to its fallback.
  for (tl_int32 i = 0; modes && i < count; ++i) {
    const ZarnDisplayMode& m = modes[i];
    if (m.width != mode.width || m.height != mode.height) continue;
    // Windowed, the size alone decides. Full screen, a wanted 1920 x 1080 at 75 Hz does not match
    // a listed 60 Hz entry of the same size and format.
    if (windowed || (m.refreshRate == mode.refreshRate && m.format == mode.format)) return true;
  }
  return false;
}

}  // namespace

PcOptionData* GetPcOptionData() { return g_options; }
void SetPcOptionData(PcOptionData* options) { g_options = options; }

void ApplyPcDisplayOption() {
  HgManImp* manager = HgManImp::GetInstance();
  const ZarnDisplayModeTarget* window = manager ? manager->GetDisplayWindow() : nullptr;
  ApplyPcDisplayOption(GetPcOptionData(), window);
}

void ApplyPcDisplayOption(const PcOptionData* options, const ZarnDisplayModeTarget* window) {
  if (!options || !window) return;
  tl_uint8 windowed = options->windowed ? 1 : 0;
  ZarnDisplayMode mode;
  if (windowed) {
    mode = {options->windowedWidth, options->windowedHeight, kWindowedRefreshRate, kWindowedFormat, 0};
  } else {
    mode = {options->fullScreenWidth, options->fullScreenHeight, options->fullScreenRefreshRate,
            options->fullScreenFormat, 0};
  }
  if (!Listed(window, mode, windowed != 0)) {
    mode = {1280, 720, kWindowedRefreshRate, kWindowedFormat, 0};
    // The current mode is taken whole and is not looked up again.
    if (const ZarnDisplayMode* current = window->GetCurrentDisplayMode()) mode = *current;
    windowed = 1;
  }
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  HgManImp* manager = HgManImp::GetInstance();
  // Slot value 0 means no entity, and the request is then dropped. Nothing is remembered here, so
  // the next call starts afresh.
  const tl_uint32 util = env ? env->GetSlot(5) : 0;
  if (util && manager && manager->GetCommandWriter()) {
    HGCommandWriter::SetDisplayMode(manager->GetCommandWriter(), util, mode, windowed);
  }
}

}  // namespace NS_ZARN
