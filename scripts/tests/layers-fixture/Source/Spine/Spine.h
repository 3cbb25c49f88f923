/* Declares SpineCall; including it twice only repeats a legal declaration. */
int SpineCall();
