import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./globals.css";

function App() {
  return (
    <main className="flex h-screen items-center justify-center font-sans">
      <h1 className="text-2xl font-semibold">LumaCrest</h1>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
