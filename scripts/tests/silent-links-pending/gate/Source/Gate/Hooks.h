// Not a link header by its name; its gate is installed through SetHookGateLinks.
#pragma once

class HookGate {
 public:
  virtual bool Hooked() { return true; }
  virtual int Waiting() { return 0; }
  // Default: the hook answers yes while nothing is installed (the rule).
  virtual bool HookedExplained() { return true; }
};

void SetHookGateLinks(HookGate* links);
