#pragma once

#include <cstdint>

#include "shell/app_handle.hpp"

namespace host {

// The longest side of a capture's display copy: the main window's longest side in physical
// pixels. The preview lies inside that window, so the copy has every pixel the preview shows
// of the picture fitted in it; a zoom past that gets a sharper copy from the PNG. 0, no copy,
// without a main window.
uint32_t display_copy_limit(shell::AppHandle& app);

// Hands the copy to the main page ahead of the `capture-result` that will carry `url`
// (kCaptureDisplayCopyEvent; only a page that listens gets it, and the main page is the one
// that does). Nothing is sent for an empty copy; a copy that cannot be sent is logged, and the
// page decodes the picture as before.
void offer_display_copy(shell::AppHandle& app, shell::DisplayCopy copy, const shell::DataUrl& url);

}  // namespace host
