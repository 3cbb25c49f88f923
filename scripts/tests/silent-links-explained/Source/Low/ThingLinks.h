// The explained fixture: its one silent default says why it is right.
#pragma once

class ThingLinks {
 public:
  virtual ~ThingLinks() {}
  // Its count of things.
  // Default: nothing keeps things on this platform, so there are none.
  virtual int Things() { return 0; }
};

void SetThingLinks(ThingLinks* links);
