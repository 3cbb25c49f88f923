/*
 * Keeps the installed hook table and the display switch as program-wide state; the table is held
 * by pointer only, so it must outlive its installation.
 */
#include "Source/Event/EventConditionDraw.h"

namespace NS_ZARN {

namespace {
const EventConditionDrawHooks* g_drawHooks = nullptr;
EventDebugDisplay g_display;
}  // namespace

void SetEventConditionDrawHooks(const EventConditionDrawHooks* hooks) { g_drawHooks = hooks; }
const EventConditionDrawHooks* GetEventConditionDrawHooks() { return g_drawHooks; }
EventDebugDisplay& GetEventDebugDisplay() { return g_display; }

void DrawEventConditionShape(const Vec4& point, const Vec4& front, tl_float32 distance, tl_float32 angle) {
  // A table may be installed with its shape entry null, so both are checked.
  if (g_drawHooks && g_drawHooks->shape)
    g_drawHooks->shape(point, front, distance, angle, kEventConditionFanSegments, kEventConditionDrawColour);
}

}  // namespace NS_ZARN
