// A link header whose installer nothing calls.
#pragma once

class NeverLinks {
 public:
  // Overridden, but the override is never installed.
  virtual bool NeverInstalled() { return false; }
};

void SetNeverLinks(NeverLinks* links);
