export * from "./params";
export * from "./presets";
export * from "./rules";
