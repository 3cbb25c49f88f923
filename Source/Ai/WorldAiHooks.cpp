/*
 * Turns four world hook calls, the activation and release of a block's or an area's AI, into
 * requests to the AI manager by world index, and puts one shared handler into those four slots.
 */
#include "Source/Ai/WorldAiHooks.h"

#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"

namespace NS_ZARN {

namespace {

bool AiHook(void*, const WorldHookCall& call) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man) return true;
  switch (call.hook) {
    case kHookBlockAiActivate:
      if (call.block && call.block->GetInfo()) {
        man->RequestBlockLoad(call.block->GetInfo()->GetWorldBlockIndex(), call.block->GetLuaCap());
      }
      break;
    case kHookBlockAiRelease:
      if (call.block && call.block->GetInfo()) man->RequestBlockRelease(call.block->GetInfo()->GetWorldBlockIndex());
      break;
    case kHookAreaAiActivate:
      if (call.area && call.area->GetInfo()) man->RequestAreaLoad(call.area->GetInfo()->GetWorldAreaIndex());
      break;
    case kHookAreaAiRelease:
      if (call.area && call.area->GetInfo()) man->RequestAreaRelease(call.area->GetInfo()->GetWorldAreaIndex());
      break;
    default:
      break;
  }
  // True is returned on each path, with no manager too, so it does not tell whether a request was
  // made.
  return true;
}

}  // namespace

void InstallWorldAiHooks(WorldHooks& hooks) {
  // The slots share one function that tells them apart by call.hook: a hook added to this list
  // also needs its case in AiHook.
  for (WorldHook h : {kHookBlockAiActivate, kHookBlockAiRelease, kHookAreaAiActivate, kHookAreaAiRelease}) {
    hooks.fn[h] = &AiHook;
  }
}

}  // namespace NS_ZARN
