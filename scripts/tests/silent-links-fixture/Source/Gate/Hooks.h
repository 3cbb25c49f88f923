// Not a link header by its name, but its gate is installed through SetHookGateLinks.
#pragma once

class HookGate {
 public:
  virtual bool Hooked() { return true; }
  /* Default: the hook answers yes while nothing is installed (the rule). */
  virtual bool HookedExplained() { return true; }
};

// A plain class with a virtual default: no link interface, never listed.
class PlainShape {
 public:
  virtual int Sides() { return 0; }
};

void SetHookGateLinks(HookGate* links);
