#pragma once

// What the shell and its web-process extension say to each other about page events.
// Plain C strings only: the header is shared by the application and the extension.

namespace shell::page_events {

// Shell -> extension, when it is loaded: the initialization data is a string, the start
// of every address of the application's pages ("lumacrest://localhost/").

// Extension -> shell, once per page: events for this page can go the fast way.
inline constexpr char kReadyMessage[] = "lumacrest:page-events-ready";

// Shell -> extension: an event with its JSON text (event name, text).
inline constexpr char kTextEventMessage[] = "lumacrest:event";
inline constexpr char kTextEventType[] = "(ss)";
inline constexpr char kTextEventFormat[] = "(&s&s)";
// Shell -> extension: an event whose JSON object gets one data URL member, sent as its
// bytes in a sealed memory file (the message's one descriptor): event name, JSON text
// (that member null), the member's key, the MIME type, the byte count. The page's
// function gets the event name, the text, the key, the MIME type and a Uint8Array.
inline constexpr char kDataUrlEventMessage[] = "lumacrest:event-data-url";
inline constexpr char kDataUrlEventType[] = "(sssst)";
inline constexpr char kDataUrlEventFormat[] = "(&s&s&s&st)";

// Shell -> extension: an event whose JSON object gets one member of raw bytes, sent in a
// sealed memory file as above: event name, JSON text (that member absent), the member's key,
// the byte count. The page's function gets the event name, the text, the key and a
// Uint8Array of its own.
inline constexpr char kBytesEventMessage[] = "lumacrest:event-bytes";
inline constexpr char kBytesEventType[] = "(ssst)";
inline constexpr char kBytesEventFormat[] = "(&s&s&st)";

// Shell -> extension: data URL events of about this many bytes are coming (byte count).
// The extension readies the page's memory for them ahead of the first one.
inline constexpr char kWarmUpMessage[] = "lumacrest:event-warm-up";
inline constexpr char kWarmUpType[] = "(t)";

// The bridge script's delivery functions on the page's window.
inline constexpr char kDeliverTextFunction[] = "__LUMACREST_DELIVER__";
inline constexpr char kDeliverDataUrlFunction[] = "__LUMACREST_DELIVER_DATA_URL__";
inline constexpr char kDeliverBytesFunction[] = "__LUMACREST_DELIVER_BYTES__";

// Extension -> page: a function on the window of the application's pages that hands the
// memory the web process has freed back to the system (no arguments, no result).
inline constexpr char kReleaseMemoryFunction[] = "__LUMACREST_RELEASE_MEMORY__";

}  // namespace shell::page_events
