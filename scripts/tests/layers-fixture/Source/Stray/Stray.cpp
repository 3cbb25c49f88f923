// Returns a constant; it includes nothing and calls nothing.
int Stray() { return 3; }
