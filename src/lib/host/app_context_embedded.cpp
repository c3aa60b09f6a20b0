// Kept apart from app_context.cpp: only these two functions need the generated
// configuration, so code (and tests) that use the other one link without it.
#include "app_context.hpp"

namespace host {

AppContext build_app_context(const shell::PageAssets& assets) {
  return build_app_context(assets, shell::embedded_config());
}

AppContext context_thread_body(const shell::PageAssets& assets) {
  return build_app_context(assets);
}

}  // namespace host
