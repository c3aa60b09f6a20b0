// The main window's close button and minimising: neither ends the app. A close request goes to
// the background once the app has been there, else asks the close question; minimising always
// goes to the background.

import { currentWindow, type Unlisten } from "../desktop";
import { closeGoesToBackground, sendToBackground } from "./lifecycle";

function goesToBackgroundIfMinimized(): void {
  currentWindow.isMinimized().then(
    (minimized) => {
      if (minimized) void sendToBackground();
    },
    () => {},
  );
}

/** Installs both handlers; the returned function removes them. Failures to install are ignored. */
export function installWindowLifecycle(askCloseQuestion: () => void): () => void {
  const unlisteners: Promise<Unlisten | undefined>[] = [
    currentWindow
      .onCloseRequested(() => {
        if (closeGoesToBackground()) void sendToBackground();
        else askCloseQuestion();
      })
      .catch(() => undefined),
    currentWindow
      .onResized(goesToBackgroundIfMinimized)
      .then((unlisten) => {
        // A window minimised before the handler was there is told of no change any more.
        goesToBackgroundIfMinimized();
        return unlisten;
      })
      .catch(() => undefined),
  ];
  return () => {
    for (const pending of unlisteners) void pending.then((unlisten) => unlisten?.());
  };
}
