export * from "./params";
export * from "./presets";
