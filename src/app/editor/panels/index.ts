export { PropertiesPanel, type PropertiesPanelProps } from "./properties-panel";
export { MockupPanel, type MockupPanelProps } from "./mockup-panel";
export { rotationPresets, activeRotationPreset, type RotationPreset } from "../../lib/edit/rotation-presets";
