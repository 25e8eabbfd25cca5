// Message boxes of the SDL back end, shown with GTK 3.
//
// SDL's own box on X11 draws with the server's core fonts, which on most
// desktops have no Japanese glyphs, so the program's Japanese questions came
// out as rows of codes. GTK draws with the desktop's fonts through Pango.
// GTK is started on the first box or the first tool window only (a run that
// shows neither never opens it), with GDK's x11 back end only, never touches
// the process's locale, and is used from the thread that started it only (a
// box from another thread is SDL's). The dialog back end
// (host_dialog_gtk.cpp) shares the start and the owner below.
#include "platform/host/host.h"
#include "platform/host/host_gtk.h"
#include "platform/host/host_internal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstring>
#include <thread>

namespace {

enum class GtkState { Untried, Ready, Unavailable };
GtkState g_gtk = GtkState::Untried;
std::thread::id g_gtkThread;  // GTK is used from the thread that started it only

}  // namespace

bool host_detail::EnsureGtk() {
    if (g_gtk == GtkState::Ready)
        return std::this_thread::get_id() == g_gtkThread;
    if (g_gtk == GtkState::Untried) {
        g_gtkThread = std::this_thread::get_id();
        gtk_disable_setlocale();
        // X11 only: on the X server the game's window is on, so that boxes
        // and tool windows can stay above it, and because only there do
        // windows have positions of their own to keep.
        gdk_set_allowed_backends("x11");
        g_gtk = gtk_init_check(nullptr, nullptr) ? GtkState::Ready : GtkState::Unavailable;
        if (g_gtk != GtkState::Ready)
            Host_DebugOutput("GTK: no X display could be opened", false);
    }
    return g_gtk == GtkState::Ready;
}

bool host_detail::GtkStarted() {
    return g_gtk == GtkState::Ready && std::this_thread::get_id() == g_gtkThread;
}

namespace {

GtkMessageType TypeOf(uint32_t style) {
    switch (style & 0xF0) {
        case MB_ICONEXCLAMATION:
            return GTK_MESSAGE_WARNING;
        case 0x10:
            return GTK_MESSAGE_ERROR;
        default:
            return GTK_MESSAGE_INFO;
    }
}

}  // namespace

GdkWindow* host_detail::GtkSetForeignOwner(GtkWidget* box, SDL_Window* owner, bool centre) {
#ifdef GDK_WINDOWING_X11
    if (!owner)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(owner, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    GdkDisplay* display = gtk_widget_get_display(box);
    if (!GDK_IS_X11_DISPLAY(display))
        return nullptr;
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
    if (foreign) {
        gtk_widget_realize(box);
        gdk_window_set_transient_for(gtk_widget_get_window(box), foreign);
        if (centre)
            gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    return foreign;
#else
    (void)box;
    (void)owner;
    (void)centre;
    return nullptr;
#endif
}

int host_detail::GtkMessageBox(SDL_Window* owner, const std::string& utf8Text,
                               const std::string& utf8Title, uint32_t style) {
    return GtkMessageBoxOver(nullptr, owner, utf8Text, utf8Title, style);
}

int host_detail::GtkMessageBoxOver(GtkWindow* parent, SDL_Window* owner,
                                   const std::string& utf8Text, const std::string& utf8Title,
                                   uint32_t style) {
    if (!EnsureGtk())
        return -1;
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, TypeOf(style),
                               yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", utf8Text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), utf8Title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    GdkWindow* foreign = nullptr;
    if (parent) {
        gtk_window_set_transient_for(GTK_WINDOW(box), parent);
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        foreign = GtkSetForeignOwner(box, owner, true);
    }
    // Return answers yes (or OK); Escape closes the box, which answers no.
    const int defaultResponse = yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
    gtk_dialog_set_default_response(GTK_DIALOG(box), defaultResponse);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), defaultResponse))
        gtk_widget_grab_focus(button);
    GtkModalBegin();
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    GtkModalEnd();
    gtk_widget_destroy(box);
    if (foreign)
        g_object_unref(foreign);
    // Let the box go from the screen before the game goes on.
    while (gtk_events_pending())
        gtk_main_iteration();
    if (response == GTK_RESPONSE_YES)
        return IDYES;
    if (response == GTK_RESPONSE_OK)
        return IDOK;
    return yesNo ? IDNO : IDOK;  // No, Escape or closed by the window manager
}
