// A main page as the editor meets it in a test: English, nothing stored, and the host bridge,
// canvases and images replaced by the fakes.

import { clearStorageCache } from "../../../../src/app/lib/storage";
import { installFakeBridge, type FakeBridge } from "../fake-bridge";
import { installFakeCanvas, installFakeImages, type FakeCanvasWorld, type FakeImages } from "./canvas";

export interface EditorWorld {
  bridge: FakeBridge;
  canvas: FakeCanvasWorld;
  images: FakeImages;
}

export function installEditorWorld(): EditorWorld {
  localStorage.clear();
  localStorage.setItem("lumacrest_lang", "en");
  clearStorageCache();
  return { bridge: installFakeBridge("main"), canvas: installFakeCanvas(), images: installFakeImages() };
}
