export { storageKeys, captureListLimit, type StorageKey } from "./keys";
export {
  readStorage,
  writeStorage,
  removeStorage,
  clearStorageCache,
  attachDurableStore,
  detachDurableStore,
  withStoredPictures,
  type DurableStore,
} from "./cache";
export { loadPictureStorage, pictureKeys } from "./picture-db";
export { flushPendingWrites, onFlush, trackWrite } from "./pending-writes";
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
  StorageWriteError,
} from "./records";
export { defaultFileName } from "./file-name";
export {
  queueTileThumbnail,
  runWhenIdle,
  startTileThumbnails,
  tileLimit,
  tileThumbnails,
  TileThumbnails,
  type StoredTile,
  type TileSource,
  type TileStore,
} from "./tile-thumbnails";
