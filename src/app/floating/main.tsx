import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../globals.css";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <div className="flex h-screen w-screen items-center justify-center" />
  </StrictMode>,
);
