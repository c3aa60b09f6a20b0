import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../globals.css";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <div className="fixed inset-0 cursor-crosshair" />
  </StrictMode>,
);
