#include <memory>
#include <vector>

#include "shell/platform/gtk/gtk_tray_backends.hpp"
#include "shell/platform/platform_tray.hpp"

namespace shell {

Status build_platform_tray(AppHandle& app, const TraySpec& spec, TrayMenuHandler on_menu,
                           TrayIconHandler on_icon) {
  auto target =
      std::make_shared<gtk::TrayTarget>(app, spec, std::move(on_menu), std::move(on_icon));
  std::unique_ptr<gtk::PlatformTray> tray = gtk::make_status_notifier_tray(target);
  if (!tray) tray = gtk::make_status_icon_tray(target);
  // Icons stay up until the process ends; the bus and the X server drop them with it.
  // Never torn down at exit, when GTK may already be gone.
  static auto* live_trays = new std::vector<std::unique_ptr<gtk::PlatformTray>>();
  live_trays->push_back(std::move(tray));
  return success();
}

}  // namespace shell
