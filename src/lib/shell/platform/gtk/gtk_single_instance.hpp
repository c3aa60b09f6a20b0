#pragma once

// One running application per session: the application's identifier is a unique name on
// the session bus, as desktop applications have. Internal to the shell's back end.

#include <functional>
#include <string>

namespace shell::gtk {

enum class InstanceRole {
  first,           // this process owns the name; `on_activate` runs for each later start
  handed_over,     // another process owns it and was asked to come forward
  no_session_bus,  // nothing to tell instances apart with: run as the only one
  refused,         // another process owns it but cannot be handed over to (it does not
                   // answer, or belongs to another user): said on standard error; do not run
};

// Main thread, before the event loop runs; `on_activate` is later called on that loop.
// The name goes with the connection: a process that is killed holds nothing afterwards.
InstanceRole claim_single_instance(const std::string& app_id, std::function<void()> on_activate);

}  // namespace shell::gtk
