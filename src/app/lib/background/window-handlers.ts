// The main window's close button and minimising: neither ends the app. A close request goes to
// the background once the app has been there, else asks the close question; minimising always
// goes to the background.

import { currentWindow, type Unlisten } from "../desktop";
import { closeGoesToBackground, sendToBackground } from "./lifecycle";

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
      .onResized(() => {
        currentWindow.isMinimized().then(
          (minimized) => {
            if (minimized) void sendToBackground();
          },
          () => {},
        );
      })
      .catch(() => undefined),
  ];
  return () => {
    for (const pending of unlisteners) void pending.then((unlisten) => unlisten?.());
  };
}
