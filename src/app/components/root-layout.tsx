import { StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nProvider } from "../lib/i18n";
import { releaseFreedMemorySoon } from "../lib/memory/release";

/**
 * The layout every window's page shares. The document around it (language attribute, font
 * variables on the root element, the column body, head entries) is the static HTML of each page;
 * this part gives the page its own texts provider around all of its content.
 */
export function RootLayout({ children }: { children?: ReactNode }) {
  return <I18nProvider>{children}</I18nProvider>;
}

/** Mounts a page's content inside the root layout into the page's #root element. */
export function renderPage(content: ReactNode): Root {
  const container = document.getElementById("root");
  if (!container) throw new Error("page has no #root element");
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <RootLayout>{content}</RootLayout>
    </StrictMode>,
  );
  // What loading the page left (its scripts' start-up code, parsed sources, garbage) is given
  // back once it has settled: a page that then only waits in the tray should not hold it.
  releaseFreedMemorySoon();
  return root;
}
