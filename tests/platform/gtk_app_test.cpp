// The GTK application object itself, run for real (its own loop, windows with web views
// on the test's X server): every call across threads gets an answer, an exception in a
// job never leaves the loop, a closed window is no longer reached, and the process does
// not exit under its running tasks. Run it under ASan as well (scripts/run-sanitizers.sh).

#include "shell/platform/gtk/gtk_app.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/permissions.hpp"
#include "support/page_assets_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using shell::AppHandle;
using shell::CommandRequest;
using shell::Result;
using shell::gtk::GtkApp;

// The web context keeps its data under the user's folders: give the tests their own.
const bool kPrivateFolders = [] {
  char pattern[] = "/tmp/lumacrest-gtk-app-test.XXXXXX";
  if (const char* folder = ::mkdtemp(pattern)) {
    ::setenv("XDG_DATA_HOME", folder, 1);
    ::setenv("XDG_CACHE_HOME", folder, 1);
  }
  return true;
}();

shell::RunContext base_context() {
  shell::RunContext context;
  context.product_name = "GtkAppTest";
  context.identifier = "com.lumacrest.gtk-app-test";
  return context;
}

shell::WindowAttributes shown_window(const char* label, int width, int height) {
  shell::WindowAttributes window;
  window.label = label;
  window.width = width;
  window.height = height;
  return window;
}

// Pages of `pages`, allowed to call any command.
shell::RunContext calling_pages_context(const fixture::PageAssetsFixture& pages) {
  shell::RunContext context = base_context();
  context.assets = &pages.assets();
  context.content_security_policy = "default-src 'self'";
  context.grant =
      std::make_shared<shell::PermissionGrant>(shell::PermissionGrant{"test", {"*"}, {}});
  return context;
}

int run_app(shell::RunContext context, shell::SetupStep setup,
            shell::InvokeHandler handler = nullptr) {
  GtkApp app(std::make_shared<shell::ManagedState>(), {}, std::move(setup), std::move(handler),
             std::move(context));
  auto code = app.run();
  return code ? code.value() : -1;
}

TEST(GtkApp, ACallWhoseJobNeverRunsIsAnsweredWhenTheLoopEnds) {
  std::promise<Result<int>> answer;
  auto answered = answer.get_future();
  std::thread caller;
  std::atomic<bool> calling{false};
  // The application outlives the caller: a call made on an application that is gone is
  // the caller's fault, not the one tested here.
  GtkApp app(
      std::make_shared<shell::ManagedState>(), {},
      [&](AppHandle& handle) -> shell::Status {
        auto& running = static_cast<GtkApp&>(handle);
        running.request_exit(0);  // on the UI thread: the loop ends when this step returns
        caller = std::thread([&running, &answer, &calling] {
          calling = true;
          answer.set_value(running.call<int>([]() -> Result<int> { return 1; }));
        });
        // Hold the loop until the job is queued behind this step, where it can no longer run.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while ((!calling || !g_main_context_pending(nullptr)) &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
        return shell::success();
      },
      nullptr, base_context());
  ASSERT_TRUE(app.run());
  ASSERT_EQ(answered.wait_for(10s), std::future_status::ready) << "the caller waits forever";
  caller.join();
  auto result = answered.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error_text(), "the event loop is not running");
}

TEST(GtkApp, AJobThatThrowsOnTheUiThreadIsAnsweredAndTheLoopGoesOn) {
  std::promise<void> done;
  Result<int> thrown = shell::make_error("<not called>");
  Result<int> after = shell::make_error("<not called>");
  std::thread caller;
  const int code = run_app(base_context(), [&](AppHandle& handle) -> shell::Status {
    auto& app = static_cast<GtkApp&>(handle);
    caller = std::thread([&] {
      app.post([] { throw std::runtime_error("posted job broke"); });
      thrown = app.call<int>([]() -> Result<int> { throw std::runtime_error("call broke"); });
      after = app.call<int>([]() -> Result<int> { return 7; });
      app.request_exit(4);
    });
    return shell::success();
  });
  caller.join();
  EXPECT_EQ(code, 4);
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error_text(), "the call on the UI thread failed");
  ASSERT_TRUE(after);
  EXPECT_EQ(after.value(), 7);
}

// Both windows show this page: it keeps four slow calls in flight and an event on its
// way to itself at all times, and says when it is under way.
constexpr char kBusyPage[] = R"JS(
(function () {
  var bridge = window.__LUMACREST__;
  function again(name, args) {
    bridge.invoke(name, args).then(function () { again(name, args); },
                                   function () { again(name, args); });
  }
  bridge.listen("tick", function () {}).then(function () {
    for (var i = 0; i < 4; i++) again("slow", {});
    again("event.emit", { event: "tick", payload: { n: [1, 2, 3] } });
    bridge.invoke("ready", {});
  });
})();
)JS";

TEST(GtkApp, AClosedWindowIsNotReachedByItsCallsAndEventsInFlight) {
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{
      {"index.html", "<!doctype html><html><body><script src=\"/busy.js\"></script></body></html>"},
      {"busy.js", kBusyPage},
  });
  shell::RunContext context = base_context();
  context.assets = &pages.assets();
  context.content_security_policy = "default-src 'self'";
  context.grant = std::make_shared<shell::PermissionGrant>(
      shell::PermissionGrant{"test", {"*"}, {"event.emit", "event.listen", "event.unlisten"}});
  for (const char* label : {"main", "doomed"}) {
    context.windows.push_back(shown_window(label, 320, 240));
  }

  std::atomic<bool> closed{false};
  std::atomic<int> calls_after_close{0};
  std::atomic<bool> timed_out{false};
  auto handler = [&](CommandRequest request) {
    auto& app = *static_cast<GtkApp*>(request.app);
    if (request.name == "slow") {
      // Answered from a task a little later: often after the window is gone.
      app.runtime().spawn([reply = request.reply]() mutable {
        std::this_thread::sleep_for(2ms);
        reply.ok(nullptr);
      });
      if (closed && request.window_label == "main" && ++calls_after_close == 200) {
        app.request_exit(0);
      }
      return true;
    }
    if (request.name == "ready") {
      request.reply.ok(nullptr);
      if (request.window_label == "doomed" && !closed.exchange(true)) {
        // As its close button would, while its calls and events are under way.
        gtk_window_close(GTK_WINDOW(app.find_window("doomed")->window));
      }
      return true;
    }
    return false;
  };
  // The watchdog lives on the default main context, which outlasts this test: it is
  // removed once the app has ended so that it never fires into a later test.
  struct Watchdog {
    GtkApp* app = nullptr;
    std::atomic<bool>* timed_out = nullptr;
    guint source = 0;
  } watchdog{nullptr, &timed_out, 0};
  const int code = run_app(
      context,
      [&](AppHandle& handle) -> shell::Status {
        watchdog.app = static_cast<GtkApp*>(&handle);
        watchdog.source = g_timeout_add_seconds(
            60,
            [](gpointer data) -> gboolean {
              auto* dog = static_cast<Watchdog*>(data);
              *dog->timed_out = true;
              dog->source = 0;
              dog->app->request_exit(9);
              return G_SOURCE_REMOVE;
            },
            &watchdog);
        return shell::success();
      },
      handler);
  if (watchdog.source != 0) g_source_remove(watchdog.source);
  EXPECT_FALSE(timed_out) << "the pages never got going (" << calls_after_close << " calls)";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closed);
  EXPECT_GE(calls_after_close.load(), 200);
}

TEST(GtkApp, AnEndedApplicationLeavesNoTimerOfItsOwnOnTheContext) {
  // Two windows shown at start, each loading its page while the first paint is awaited.
  fixture::PageAssetsFixture pages(
      std::vector<fixture::File>{{"index.html", "<!doctype html><html><body>page</body></html>"}});
  shell::RunContext context = base_context();
  context.assets = &pages.assets();
  for (const char* label : {"one", "two"}) {
    context.windows.push_back(shown_window(label, 200, 150));
  }
  auto app = std::make_unique<GtkApp>(
      std::make_shared<shell::ManagedState>(), std::vector<shell::Extension>{},
      [](AppHandle& handle) -> shell::Status {
        handle.request_exit(0);
        return shell::success();
      },
      nullptr, std::move(context));
  ASSERT_TRUE(app->run());
  void* const address = app.get();
  app.reset();
  // A timer left behind fires into whatever loop runs next on this context.
  EXPECT_EQ(g_main_context_find_source_by_user_data(nullptr, address), nullptr);
}

// Every last release of WebKit's reply to a page call, and the thread it came on: the one
// here stands in for WebKit's (and calls it), since a reply let go unanswered answers the
// page by itself, which is the UI thread's work.
std::atomic<int> reply_releases{0};
std::atomic<int> reply_releases_off_the_ui_thread{0};
std::thread::id ui_thread;

}  // namespace

extern "C" void webkit_script_message_reply_unref(WebKitScriptMessageReply* reply) {
  using Unref = void (*)(WebKitScriptMessageReply*);
  static const auto webkit_unref =
      reinterpret_cast<Unref>(dlsym(RTLD_NEXT, "webkit_script_message_reply_unref"));
  ++reply_releases;
  if (std::this_thread::get_id() != ui_thread) ++reply_releases_off_the_ui_thread;
  webkit_unref(reply);
}

namespace {

TEST(GtkApp, RepliesLetGoOnTaskThreadsAfterTheLoopAreReleasedOnTheUiThread) {
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{
      {"index.html",
       "<!doctype html><html><body><script src=\"/calls.js\"></script></body></html>"},
      {"calls.js",
       "for (var i = 0; i < 8; i++) window.__LUMACREST__.invoke('held', {}).catch(function () "
       "{});"},
  });
  shell::RunContext context = calling_pages_context(pages);
  context.windows.push_back(shown_window("main", 320, 240));

  ui_thread = std::this_thread::get_id();
  reply_releases = 0;
  reply_releases_off_the_ui_thread = 0;
  std::atomic<int> held{0};
  std::atomic<int> answered_late{0};
  auto handler = [&](CommandRequest request) {
    if (request.name != "held") return false;
    auto& app = *static_cast<GtkApp*>(request.app);
    // Answered, and let go, by a task once the loop has ended: nothing can carry the
    // answer to the page any more.
    app.runtime().spawn([&app, &answered_late, reply = request.reply]() mutable {
      while (app.loop_running()) std::this_thread::yield();
      reply.ok(nullptr);
      reply = shell::ReplyChannel();
      ++answered_late;
    });
    if (++held == 8) app.request_exit(0);
    return true;
  };
  EXPECT_EQ(run_app(
                context, [](AppHandle&) { return shell::success(); }, handler),
            0);
  EXPECT_EQ(answered_late.load(), 8);
  EXPECT_GE(reply_releases.load(), 8);
  EXPECT_EQ(reply_releases_off_the_ui_thread.load(), 0);
}

// The window shown at start paints its first content, then takes a long time over each of
// its next frames; the hidden window's page says when it runs.
constexpr char kSlowFramesPage[] = R"JS(
(function () {
  var bridge = window.__LUMACREST__;
  function frame(n) {
    requestAnimationFrame(function () {
      var until = Date.now() + 250;
      while (Date.now() < until) {}
      bridge.invoke("frame", { n: n });
      if (n < 3) frame(n + 1);
    });
  }
  new PerformanceObserver(function (list, observer) {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    bridge.invoke("painted", {});
    frame(1);
  }).observe({ type: "paint", buffered: true });
})();
)JS";

TEST(GtkApp, HiddenPagesLoadOnlyOnceTheFirstWindowsFirstFramesAreDrawn) {
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{
      {"index.html",
       "<!doctype html><html><body><h1>first</h1><script src=\"/slow.js\"></script></body>"
       "</html>"},
      {"slow.js", kSlowFramesPage},
      {"hidden.html",
       "<!doctype html><html><body><script src=\"/hidden.js\"></script></body></html>"},
      {"hidden.js", "window.__LUMACREST__.invoke('hidden', {});"},
  });
  shell::RunContext context = calling_pages_context(pages);
  context.windows.push_back(shown_window("main", 320, 240));
  shell::WindowAttributes hidden = shown_window("hidden", 200, 150);
  hidden.visible = false;
  hidden.route = "/hidden.html";
  context.windows.push_back(hidden);

  std::mutex seen_mutex;
  std::vector<std::string> seen;
  auto handler = [&](CommandRequest request) {
    if (request.name != "painted" && request.name != "frame" && request.name != "hidden") {
      return false;
    }
    std::string what = request.name;
    if (request.name == "frame") what += " " + request.args.at("n").dump();
    {
      std::lock_guard lock(seen_mutex);
      seen.push_back(what + " from " + request.window_label);
    }
    request.reply.ok(nullptr);
    if (request.name == "hidden") static_cast<GtkApp*>(request.app)->request_exit(0);
    return true;
  };
  EXPECT_EQ(run_app(
                context, [](AppHandle&) { return shell::success(); }, handler),
            0);
  // Loading beside the first frames slowed them down on their way to the screen.
  const auto at = [&seen](const std::string& what) {
    return std::find(seen.begin(), seen.end(), what) - seen.begin();
  };
  ASSERT_LT(at("frame 2 from main"), std::ssize(seen)) << ::testing::PrintToString(seen);
  ASSERT_LT(at("hidden from hidden"), std::ssize(seen)) << ::testing::PrintToString(seen);
  EXPECT_LT(at("frame 2 from main"), at("hidden from hidden")) << ::testing::PrintToString(seen);
}

TEST(GtkAppDeathTest, TheProcessExitsOnlyOnceItsTasksHaveFinished) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    shell::AppBuilder builder;
    builder.setup([](AppHandle& app) -> shell::Status {
      app.runtime().spawn([&app] {
        // Still working after the loop has ended.
        while (app.emit_event("busy", nullptr)) std::this_thread::yield();
        std::this_thread::sleep_for(300ms);
        std::fprintf(stderr, "the task finished\n");
      });
      app.request_exit(3);
      return shell::success();
    });
    builder.run(base_context());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "the task finished");
}

}  // namespace
