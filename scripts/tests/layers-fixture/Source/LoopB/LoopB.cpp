// Returns a constant and needs no declaration from another header.
int LoopB() { return 2; }
