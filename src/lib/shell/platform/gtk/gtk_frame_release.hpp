#pragma once

// A hidden web view keeps the buffers of its last frames: WebKit gives up the spare ones a
// while after the view hides, never the one last drawn, nor the layers' tiles. For a
// full-screen view that is the size of the screen several times over (at 3840 x 2160 about
// 120 MB in the web process and 32 MB shared with this one). WebKit drops them all when the
// view's size changes, drawing one frame at the new size while the view is mapped. So a
// window that asks for it (`frees_frames_after_hidden_ms`) has, once hidden that long, its
// view laid out at one pixel and mapped inside the unmapped window (nothing reaches the
// screen) until that frame has come and been taken; its next show lays it out at its size
// again and draws it anew. Then this process's upload pools made for those frames go too, and
// for a window that shows the screen copy, what the capture keeps for the next picture. UI
// thread only. Internal to the shell's platform back end.

#include <gtk/gtk.h>

namespace shell::gtk {

struct NativeWindow;

struct FrameRelease {
  guint source = 0;     // the next step's timeout
  int draws_left = 0;   // of the small frame, while the view is mapped in the hidden window
  bool shrunk = false;  // the view is laid out at one pixel
};

// Just before the window is hidden (it is on screen).
void release_frames_later(NativeWindow& window);
// Before the window shows: nothing more is released, and a shrunk view gets the window's size
// back.
void keep_frames(NativeWindow& window);
// Before the window's record goes: nothing more is done.
void stop_frame_release(NativeWindow& window);

}  // namespace shell::gtk
