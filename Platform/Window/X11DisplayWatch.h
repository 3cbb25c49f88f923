// The X displays the layer's windows live on, watched for a lost connection (the X server
// ended or closed it under the program). Xlib's own answer to a lost connection is to end
// the process from inside whatever call noticed it, on whatever thread, while the game's
// threads still run. The watch answers instead: the loss is noted and told once on
// stderr, the connection stays dead (Xlib's calls on it return at once), and the window
// layer closes its windows at the next pump, so that the program stops as after a closed
// window.
#pragma once

#include <string>

struct SDL_Window;

// Watches the display of an SDL window made by SDL's X11 driver (nothing for another
// driver); a display is watched once however many windows it carries.
void WindowX11WatchDisplay(SDL_Window* window);
// The seconds the program has to stop once a watched display is lost before the process
// ends at once (0, the default: no limit).
void WindowX11SetLossDeadline(int seconds);
// True once the connection to a watched display was lost.
bool WindowX11DisplayLost();
// The name of the display whose connection was lost (":1"), empty before.
std::string WindowX11LostDisplayName();
