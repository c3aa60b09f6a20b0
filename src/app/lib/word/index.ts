export * from "./panel-state";
export { nativeWordCommands } from "./commands";
