#pragma once

namespace host {

// Events of the capture road, sent to the pages of every window.
inline constexpr char kCaptureOverlayOpenEvent[] = "capture-overlay-open";
inline constexpr char kCaptureResultEvent[] = "capture-result";
inline constexpr char kCaptureCancelledEvent[] = "capture-cancelled";

// The only image data URL form a capture produces: "data:image/png;base64,...".
inline constexpr char kPngMimeType[] = "image/png";
// The member of `capture-result` that holds it.
inline constexpr char kCaptureUrlKey[] = "url";

}  // namespace host
