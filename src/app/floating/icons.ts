import { createLucideIcon } from "lucide-react";

/** Four rounded frame corners crossed by a diagonal: "capture a selection". */
export const SelectionFrame = createLucideIcon("SelectionFrame", [
  ["path", { d: "M3 7V5a2 2 0 0 1 2-2h2", key: "tl" }],
  ["path", { d: "M17 3h2a2 2 0 0 1 2 2v2", key: "tr" }],
  ["path", { d: "M21 17v2a2 2 0 0 1-2 2h-2", key: "br" }],
  ["path", { d: "M7 21H5a2 2 0 0 1-2-2v-2", key: "bl" }],
  ["path", { d: "M7.5 16.5 16.5 7.5", key: "diag" }],
]);
