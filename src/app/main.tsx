import "./globals.css";
import { renderPage } from "./components/root-layout";
import { Editor } from "./editor/editor";
import { loadPictureStorage } from "./lib/storage";
import { PageRouter } from "./onboarding/page-router";

// The pictures are kept in a database that opens asynchronously; the editor reads them
// synchronously, so they are loaded before its first render.
void loadPictureStorage().then(() => renderPage(<PageRouter editor={() => <Editor />} />));
