export {
  answerQuitRequests,
  closeGoesToBackground,
  hideToBackground,
  isBackgroundEnabled,
  quitApp,
  resendBackgroundShortcut,
  sendToBackground,
  setBackgroundMode,
} from "./lifecycle";
export { installWindowLifecycle } from "./window-handlers";
