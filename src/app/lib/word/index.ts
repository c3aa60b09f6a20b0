export * from "./panel-state";
