#include "host/shortcut.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "host/background_state.hpp"
#include "host/capture.hpp"

namespace host {
namespace {

constexpr char kRefusedModifierMessage[] = "Usa Ctrl, Alt o Shift como modificador";
constexpr char kIncompleteMessage[] =
    "El atajo debe combinar Ctrl/Alt/Shift con una tecla (ej. Ctrl+Shift+F12)";
constexpr char kRegisterFailedPrefix[] = "No se pudo registrar el atajo: ";

constexpr std::array<std::string_view, 4> kModifierParts = {"ALT", "CTRL", "SHIFT", "CONTROL"};
constexpr std::array<std::string_view, 4> kRefusedParts = {"META", "CMD", "WIN", "SUPER"};

bool is_separator(char c) {
  return c == '+' || c == ' ';
}

// The next non-empty part of `text` at or after `position`, or an empty view when none
// is left; `position` moves past the part. Only "+" and the space character separate:
// a tab is part of a piece.
std::string_view step_shortcut_parts(std::string_view text, std::size_t& position) {
  while (position < text.size() && is_separator(text[position])) ++position;
  const std::size_t start = position;
  while (position < text.size() && !is_separator(text[position])) ++position;
  return text.substr(start, position - start);
}

std::string ascii_upper(std::string_view part) {
  std::string upper(part);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::vector<std::string> split_shortcut_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t position = 0;
  for (auto part = step_shortcut_parts(text, position); !part.empty();
       part = step_shortcut_parts(text, position)) {
    parts.push_back(ascii_upper(part));
  }
  return parts;
}

template <std::size_t N>
bool is_one_of(const std::string& part, const std::array<std::string_view, N>& names) {
  for (auto name : names) {
    if (part == name) return true;
  }
  return false;
}

// A stored text that no longer normalises is handed to the hotkey service as it is;
// the refusal itself is of no further use.
std::string keep_shortcut_text(const std::string& old_text, shell::Error rejection) {
  (void)rejection;
  return old_text;
}

// The form of a stored text that the hotkey service gets when unregistering or
// registering it again.
std::string hotkey_text_of(const std::string& stored) {
  auto normalized = normalize_shortcut(stored);
  if (normalized) return std::move(normalized).value();
  return keep_shortcut_text(stored, normalized.error());
}

}  // namespace

shell::Result<std::string> normalize_shortcut(std::string_view text) {
  const std::vector<std::string> parts = split_shortcut_parts(text);

  // The refused modifiers are looked for among all parts first, so this message wins
  // over the incomplete-combination one.
  for (const auto& part : parts) {
    if (is_one_of(part, kRefusedParts)) return shell::make_error(kRefusedModifierMessage);
  }

  std::size_t modifiers = 0;
  for (const auto& part : parts) {
    if (is_one_of(part, kModifierParts)) ++modifiers;
  }
  const std::size_t keys = parts.size() - modifiers;
  if (modifiers == 0 || keys == 0) return shell::make_error(kIncompleteMessage);

  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += '+';
    joined += part;
  }
  return joined;
}

shell::Status apply_background_shortcut(shell::AppHandle& app,
                                        std::optional<std::string> shortcut) {
  auto& state = app.state<BackgroundState>();
  // Held to the end: two changes never interleave, and the stored text always matches
  // the combination that the last completed change left registered.
  ShortcutSlot& slot = state.current_shortcut;
  std::lock_guard lock(slot.mutex);

  std::optional<std::string> previous = std::exchange(slot.text, std::nullopt);
  auto& hotkeys = app.hotkeys();
  if (previous) {
    // A combination that is already gone is of no concern here.
    (void)hotkeys.unregister_shortcut(hotkey_text_of(*previous));
  }

  if (!shortcut) return shell::success();

  auto normalized = normalize_shortcut(*shortcut);
  if (!normalized) return normalized.error();

  auto registered = hotkeys.register_shortcut(normalized.value());
  if (registered) {
    slot.text = std::move(shortcut);
    return shell::success();
  }

  if (previous) {
    // Best effort: bring the old combination back, as far as the system lets it.
    (void)hotkeys.register_shortcut(hotkey_text_of(*previous));
    slot.text = std::move(previous);
  }
  return shell::make_error(kRegisterFailedPrefix + registered.error_text());
}

void on_global_shortcut(shell::AppHandle& app, const std::string& combination,
                        shell::ShortcutState state) {
  // At most one combination is registered, so which one fired does not matter.
  (void)combination;
  if (state != shell::ShortcutState::Pressed) return;
  (void)open_capture_overlay(app);
}

}  // namespace host
