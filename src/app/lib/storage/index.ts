export { storageKeys, captureListLimit, type StorageKey } from "./keys";
export { readStorage, writeStorage, removeStorage, clearStorageCache } from "./cache";
export { readList, writeList } from "./lists";
export { downscaleToJpeg, thumbnailSize, defaultThumbnailLimit } from "./thumbnail";
export {
  addCapture,
  addEdit,
  addMock,
  addTemplate,
  setCurrentCapture,
  saveEditState,
  type CaptureItem,
  type EditItem,
  type MockItem,
  type TemplateItem,
  type EditState,
  type SavedEditParams,
} from "./records";
export { defaultFileName } from "./file-name";
