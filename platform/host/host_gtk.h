// Private to platform/host: what the host's GTK users share (the message
// boxes of host_gtkbox.cpp and the dialog back end of host_dialog_gtk.cpp).
// GTK is started once, lazily, on the thread that first needs it, with
// GDK's x11 back end only (window positions mean nothing on Wayland), and
// used from that thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

struct SDL_Window;

namespace host_detail {

// Starts GTK the first time (a debug line when it cannot open a display);
// true when it is ready on this thread.
bool EnsureGtk();
// Makes widget's window a child of the SDL window owner on X11, so that the
// window manager keeps it above the game (centred on it when centre is
// set). Returns the foreign window to release with g_object_unref when the
// widget goes, or null.
GdkWindow* GtkSetForeignOwner(GtkWidget* widget, SDL_Window* owner, bool centre);
// Around every nested GTK run (modals, choosers, boxes;
// host_dialog_gtk.cpp): while one runs, a 100 ms GLib timeout answers the
// game window's events (DlgPumpGameWindow).
void GtkModalBegin();
void GtkModalEnd();
// A message box (host_gtkbox.cpp) above parent, or above the game's
// window game when parent is null: IDOK, IDYES or IDNO, or -1 when GTK
// cannot open a display.
int GtkMessageBoxOver(GtkWindow* parent, SDL_Window* game, const std::string& utf8Text,
                      const std::string& utf8Title, uint32_t style);

}  // namespace host_detail
