// State of the Word panel as a reducer, free of React: listing the open documents, choosing
// one and a page, inserting the rendered edit.

/** One document open in Word, as the native side lists it. */
export interface WordDoc {
  name: string;
  path: string;
  pages: number;
}

export type WordStatus = "idle" | "loading" | "docs-loaded" | "error" | "inserting" | "success";

export interface WordPanelState {
  status: WordStatus;
  docs: readonly WordDoc[];
  selectedPath: string;
  page: number;
  errorText: string;
}

export const initialWordPanelState: WordPanelState = {
  status: "idle",
  docs: [],
  selectedPath: "",
  page: 1,
  errorText: "",
};

export type WordPanelEvent =
  | { type: "list-started" }
  | { type: "list-done"; docs: readonly WordDoc[] }
  | { type: "failed"; error: unknown }
  | { type: "document-chosen"; path: string }
  | { type: "page-typed"; value: string }
  | { type: "insert-started" }
  | { type: "insert-done" }
  | { type: "success-shown" };

/** How long the success view stays before the form comes back. */
export const SUCCESS_VIEW_MS = 2500;

/** The fixed text of a render that gives no picture. */
export const PREVIEW_FAILED_MESSAGE = "No se pudo generar la vista previa";

export function chosenDoc(state: Pick<WordPanelState, "docs" | "selectedPath">): WordDoc | undefined {
  return state.docs.find((doc) => doc.path === state.selectedPath);
}

/** The page count a document allows, a count of 0 (or no document) counting as 1. */
export function pageLimit(doc: WordDoc | undefined): number {
  return doc && doc.pages > 0 ? doc.pages : 1;
}

/** The page for a typed value: 0, a negative number, empty or not a number give 1. */
export function clampPage(value: string, limit: number): number {
  const typed = Number(value);
  const page = Number.isNaN(typed) || typed === 0 ? 1 : typed;
  return Math.max(1, Math.min(limit, page));
}

export function wordPanelReducer(state: WordPanelState, event: WordPanelEvent): WordPanelState {
  switch (event.type) {
    case "list-started":
      return { ...state, status: "loading", errorText: "" };
    case "list-done": {
      const next = { ...state, docs: event.docs, status: "docs-loaded" as const };
      // Every listing with documents chooses the first one again (a refresh drops a choice).
      return event.docs.length > 0 ? { ...next, selectedPath: event.docs[0].path, page: 1 } : next;
    }
    case "failed":
      return { ...state, status: "error", errorText: String(event.error) };
    case "document-chosen": {
      const doc = state.docs.find((d) => d.path === event.path);
      const limit = pageLimit(doc);
      return { ...state, selectedPath: event.path, page: state.page > limit ? limit : state.page };
    }
    case "page-typed":
      return { ...state, page: clampPage(event.value, pageLimit(chosenDoc(state))) };
    case "insert-started":
      return { ...state, status: "inserting", errorText: "" };
    case "insert-done":
      return { ...state, status: "success" };
    case "success-shown":
      return state.status === "success" ? { ...state, status: "docs-loaded" } : state;
  }
}

export interface WordCommands {
  listWordDocs(): Promise<WordDoc[]>;
  insertIntoWord(args: { filePath: string; pageNumber: number; dataUrl: string }): Promise<unknown>;
}

/** Lists the documents; resolves to the event that ends the listing. */
export async function listDocuments(commands: WordCommands): Promise<WordPanelEvent> {
  try {
    return { type: "list-done", docs: await commands.listWordDocs() };
  } catch (error) {
    return { type: "failed", error };
  }
}

/**
 * Renders the edit and inserts it into the chosen document; resolves to the event that ends
 * the insertion. A render that gives nothing, or fails outright, shows the same fixed text.
 */
export async function insertRender(
  state: Pick<WordPanelState, "selectedPath" | "page">,
  capturePreview: () => Promise<string | null | undefined> | string | null | undefined,
  commands: WordCommands,
): Promise<WordPanelEvent> {
  let dataUrl: string | null | undefined;
  try {
    dataUrl = await capturePreview();
  } catch {
    dataUrl = undefined;
  }
  if (!dataUrl) return { type: "failed", error: new Error(PREVIEW_FAILED_MESSAGE) };
  try {
    await commands.insertIntoWord({ filePath: state.selectedPath, pageNumber: state.page, dataUrl });
    return { type: "insert-done" };
  } catch (error) {
    return { type: "failed", error };
  }
}
