#pragma once

namespace host {

// Events of the capture road, sent to the pages of every window.
inline constexpr char kCaptureOverlayOpenEvent[] = "capture-overlay-open";
inline constexpr char kCaptureResultEvent[] = "capture-result";
inline constexpr char kCaptureCancelledEvent[] = "capture-cancelled";

// Sent to the main page just ahead of `capture-result`, for the editor's preview: a display
// copy of the picture, made from the same pixels, so that the preview shows the picture
// without decoding its PNG. Its members, beside the copy's RGBA pixels: the copy's and the
// picture's sizes, and what tells the data URL it belongs to from another capture's (its
// length and its last characters).
inline constexpr char kCaptureDisplayCopyEvent[] = "capture-display-copy";
inline constexpr char kDisplayCopyPixelsKey[] = "pixels";

// The only image data URL form a capture produces: "data:image/png;base64,...".
inline constexpr char kPngMimeType[] = "image/png";
// The member of `capture-result` that holds it.
inline constexpr char kCaptureUrlKey[] = "url";

}  // namespace host
