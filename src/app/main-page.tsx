import { lazy, Suspense, type ComponentType } from "react";
import type { Root } from "react-dom/client";
import { renderPage } from "./components/root-layout";
import { answerQuitRequests } from "./lib/background/lifecycle";
import { initialStep } from "./lib/onboarding/router";
import { readSetting } from "./lib/settings";
import { loadPictureStorage, startTileThumbnails, storageKeys } from "./lib/storage";
import { PageRouter } from "./onboarding/page-router";

const loadEditor = (): Promise<ComponentType> => import("./editor/editor").then((module) => module.Editor);

/**
 * Mounts the main page. The editor is a chunk of its own: a first start draws the onboarding
 * without it and fetches it once the onboarding is on screen; for a returning user it loads
 * while the pictures are read, and the first render already draws it.
 */
export async function startMainPage(): Promise<Root> {
  answerQuitRequests();
  const returning = initialStep(readSetting(storageKeys.onboardingDone)) === 3;
  // The pictures are kept in a database that opens asynchronously; the editor reads them
  // synchronously, so it is drawn only once they are loaded. The onboarding does not read them.
  const picturesLoaded = loadPictureStorage();
  const editorReady = (): Promise<ComponentType> =>
    Promise.all([loadEditor(), picturesLoaded]).then(([component]) => component);
  const Editor = returning ? await editorReady() : lazy(() => editorReady().then((component) => ({ default: component })));
  // The boundary is outside the router: while the editor's code loads, the onboarding's last
  // step stays on screen instead of an empty page.
  const root = renderPage(
    <Suspense fallback={null}>
      <PageRouter editor={() => <Editor />} />
    </Suspense>,
  );
  // Once the first frame is drawn (two frames on; read beside it, the editor's code held that
  // frame back): the onboarding's last step then opens an editor that is already here.
  const afterFirstFrame = (work: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(work)));
  if (!returning) afterFirstFrame(() => void loadEditor().catch(() => undefined));
  // Gallery tiles for the records kept before tiles were, made while the page is idle.
  afterFirstFrame(() => void picturesLoaded.then(startTileThumbnails));
  return root;
}
