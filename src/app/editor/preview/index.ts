export { CanvasPreview, type CanvasPreviewProps } from "./canvas-preview";
export { DeviceFrame, type DeviceFrameProps } from "./device-frame";
export { mockupDevices, frameColors, type MockupDevice } from "../../lib/render/devices";
