import "./globals.css";
import { renderPage } from "./components/root-layout";

function App() {
  return (
    <main className="flex h-screen items-center justify-center font-sans">
      <h1 className="text-2xl font-semibold">LumaCrest</h1>
    </main>
  );
}

renderPage(<App />);
