export { roundedRectPath, renderEditCanvas, drawEdit, type RenderOptions } from "./canvas";
export {
  renderEditedImage,
  exportEditedImage,
  exportExtension,
  needsSnapshot,
  renderOptionsOf,
  type EditedImageSource,
  type ExportFormat,
  type ExportOptions,
  type DeliverExport,
} from "./edited-image";
export { backgroundPresets, aspectRatios } from "../edit/presets";
export { backgroundCss } from "../edit/rules";
export * from "./preview-css";
export * from "./preview-view";
export * from "./devices";
