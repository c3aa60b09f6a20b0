export { PropertiesPanel, type PropertiesPanelProps } from "./properties-panel";
export { MockupPanel, type MockupPanelProps } from "./mockup-panel";
export { rotationPresets, activeRotationPreset, type RotationPreset } from "../../lib/edit/rotation-presets";
export { CropModal, type CropModalProps } from "./crop-modal";
export { WordPanel, type WordPanelProps } from "./word-panel";
export { CodeSnippetPanel, type CodeSnippetPanelProps } from "./code-snippet-panel";
