// A link header: its defaults are never pending.
#pragma once

class ThingLinks {
 public:
  virtual bool Bare() { return false; }
};

void SetThingLinks(ThingLinks* links);
