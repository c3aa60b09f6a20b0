#include "shell/platform/gtk/gtk_ui_thread.hpp"

namespace shell::gtk {

std::optional<uint64_t> PendingCalls::add(std::function<void()> fail) {
  std::lock_guard lock(mutex_);
  if (closed_) return std::nullopt;
  const uint64_t id = ++next_id_;
  waiting_.emplace(id, std::move(fail));
  return id;
}

void PendingCalls::remove(uint64_t id) {
  std::lock_guard lock(mutex_);
  waiting_.erase(id);
}

void PendingCalls::close() {
  std::map<uint64_t, std::function<void()>> left;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    left.swap(waiting_);
  }
  for (auto& [id, fail] : left) fail();
}

namespace {

struct PostedJob {
  UiThread* owner;
  GSource* source;
  std::function<void()> job;
};

}  // namespace

bool UiThread::post(std::function<void()> job) {
  if (!running_) return false;
  if (on_ui_thread()) {
    job();
    return true;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        run_guarded("a job on the UI thread", static_cast<PostedJob*>(data)->job);
        return G_SOURCE_REMOVE;
      },
      new PostedJob{this, source, std::move(job)},
      [](gpointer data) {
        auto* posted = static_cast<PostedJob*>(data);
        posted->owner->forget_posted(posted->source);
        delete posted;
      });
  bool open = false;
  {
    std::lock_guard lock(posted_mutex_);
    open = !posted_closed_;
    if (open) posted_.insert(source);
  }
  if (!open) {
    g_source_unref(source);  // frees the job unrun
    return false;
  }
  g_source_attach(source, nullptr);
  g_source_unref(source);  // the context holds it until it has run or is destroyed
  return true;
}

void UiThread::forget_posted(GSource* source) {
  std::lock_guard lock(posted_mutex_);
  posted_.erase(source);
}

void UiThread::stop() {
  running_ = false;
  std::set<GSource*> left;
  {
    std::lock_guard lock(posted_mutex_);
    posted_closed_ = true;
    left.swap(posted_);
    for (GSource* source : left) g_source_ref(source);
  }
  // Destroying a source frees its job without running it; no later loop on this context
  // may run a job of an owner that is gone.
  for (GSource* source : left) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  // Jobs posted but not run will never run now: their callers get an answer.
  pending_calls_.close();
}

void UiThread::refuse_calls() {
  pending_calls_.close();
}

void UiThread::release_left_over() {
  run_late_releases();
}

void UiThread::release(GDestroyNotify releaser, gpointer object) {
  if (on_ui_thread()) {
    releaser(object);
    return;
  }
  {
    std::lock_guard lock(posted_mutex_);
    late_releases_.emplace_back(releaser, object);
  }
  // Refused once the loop has ended: release_left_over() releases what is left.
  post([this] { run_late_releases(); });
}

void UiThread::run_late_releases() {
  std::vector<std::pair<GDestroyNotify, gpointer>> due;
  {
    std::lock_guard lock(posted_mutex_);
    due.swap(late_releases_);
  }
  for (auto& [release, object] : due) release(object);
}

}  // namespace shell::gtk
