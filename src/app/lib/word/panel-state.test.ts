import { describe, expect, it, vi } from "vitest";
import {
  clampPage,
  initialWordPanelState,
  insertRender,
  listDocuments,
  wordPanelReducer,
  type WordCommands,
  type WordDoc,
  type WordPanelEvent,
  type WordPanelState,
} from "./panel-state";

const report: WordDoc = { name: "Report.docx", path: "C:\\Docs\\Report.docx", pages: 12 };
const letter: WordDoc = { name: "Letter.docx", path: "C:\\Docs\\Letter.docx", pages: 3 };
const blank: WordDoc = { name: "Blank.docx", path: "C:\\Docs\\Blank.docx", pages: 0 };

const run = (events: WordPanelEvent[], from: WordPanelState = initialWordPanelState) =>
  events.reduce(wordPanelReducer, from);

describe("wordPanelReducer", () => {
  it("listing chooses the first document with page 1, every time", () => {
    const first = run([{ type: "list-started" }, { type: "list-done", docs: [report, letter] }]);
    expect(first).toMatchObject({ status: "docs-loaded", selectedPath: report.path, page: 1 });
    const changed = run(
      [
        { type: "document-chosen", path: letter.path },
        { type: "page-typed", value: "2" },
      ],
      first,
    );
    expect(changed).toMatchObject({ selectedPath: letter.path, page: 2 });
    const refreshed = run([{ type: "list-started" }, { type: "list-done", docs: [report, letter] }], changed);
    expect(refreshed).toMatchObject({ selectedPath: report.path, page: 1 });
  });

  it("an empty listing keeps the earlier choice and shows no documents", () => {
    const listed = run([
      { type: "list-done", docs: [report] },
      { type: "page-typed", value: "4" },
    ]);
    const empty = run([{ type: "list-started" }, { type: "list-done", docs: [] }], listed);
    expect(empty).toMatchObject({ status: "docs-loaded", docs: [], selectedPath: report.path, page: 4 });
  });

  it("a failure shows the native text unchanged; listing again clears it", () => {
    const failed = run([
      { type: "list-started" },
      { type: "failed", error: "Failed to run PowerShell: No such file or directory (os error 2)" },
    ]);
    expect(failed).toMatchObject({
      status: "error",
      errorText: "Failed to run PowerShell: No such file or directory (os error 2)",
    });
    expect(run([{ type: "list-started" }], failed)).toMatchObject({ status: "loading", errorText: "" });
  });

  it.each([
    ["a document of 3 pages lowers page 5 to 3", letter, 5, 3],
    ["a document of 0 pages counts as 1", blank, 5, 1],
    ["a page within the count stays", report, 5, 5],
  ])("choosing: %s", (_name, doc, page, expected) => {
    const state = { ...initialWordPanelState, status: "docs-loaded" as const, docs: [report, letter, blank], page };
    expect(wordPanelReducer(state, { type: "document-chosen", path: doc.path })).toMatchObject({
      selectedPath: doc.path,
      page: expected,
    });
  });

  it("insertion goes inserting → success → the same form again", () => {
    const listed = run([
      { type: "list-done", docs: [report, letter] },
      { type: "document-chosen", path: letter.path },
    ]);
    const inserting = run([{ type: "insert-started" }], listed);
    expect(inserting.status).toBe("inserting");
    const success = run([{ type: "insert-done" }], inserting);
    expect(success.status).toBe("success");
    expect(run([{ type: "success-shown" }], success)).toEqual({ ...listed, status: "docs-loaded" });
  });
});

describe("clampPage", () => {
  it.each([
    ["0", 12, 1],
    ["-4", 12, 1],
    ["", 12, 1],
    ["abc", 12, 1],
    ["99", 12, 12],
    ["7", 12, 7],
    ["2.5", 12, 2.5], // not rounded: the native command refuses it
    ["3", 1, 1],
  ])("%j of %i pages → %d", (value, limit, expected) => {
    expect(clampPage(value, limit)).toBe(expected);
  });

  it("the page field uses the chosen document's count, 1 without one", () => {
    const none = wordPanelReducer(initialWordPanelState, { type: "page-typed", value: "5" });
    expect(none.page).toBe(1);
    const listed = run([
      { type: "list-done", docs: [blank, report] },
      { type: "page-typed", value: "5" },
    ]);
    expect(listed.page).toBe(1);
  });
});

describe("commands", () => {
  const commands = (overrides: Partial<WordCommands> = {}): WordCommands => ({
    listWordDocs: vi.fn().mockResolvedValue([report]),
    insertIntoWord: vi.fn().mockResolvedValue(null),
    ...overrides,
  });

  it("listing resolves to the documents or the rejection", async () => {
    expect(await listDocuments(commands())).toEqual({ type: "list-done", docs: [report] });
    expect(
      await listDocuments(commands({ listWordDocs: () => Promise.reject("Failed to parse Word docs: x") })),
    ).toEqual({
      type: "failed",
      error: "Failed to parse Word docs: x",
    });
  });

  it("insertion sends the render with the chosen path and page", async () => {
    const c = commands();
    const event = await insertRender({ selectedPath: report.path, page: 4 }, () => "data:image/png;base64,AAAA", c);
    expect(event).toEqual({ type: "insert-done" });
    expect(c.insertIntoWord).toHaveBeenCalledWith({
      filePath: report.path,
      pageNumber: 4,
      dataUrl: "data:image/png;base64,AAAA",
    });
  });

  it.each([
    ["gives nothing", () => null],
    ["fails outright", () => Promise.reject(new Error("decode failed"))],
  ])("a render that %s shows the fixed text and inserts nothing", async (_name, capture) => {
    const c = commands();
    const event = await insertRender({ selectedPath: report.path, page: 1 }, capture, c);
    expect(event.type).toBe("failed");
    const state = wordPanelReducer(initialWordPanelState, event);
    expect(state.errorText).toBe("Error: No se pudo generar la vista previa");
    expect(c.insertIntoWord).not.toHaveBeenCalled();
  });

  it("a native refusal is shown as it came", async () => {
    const c = commands({ insertIntoWord: () => Promise.reject("Documento no encontrado") });
    const event = await insertRender({ selectedPath: report.path, page: 1 }, () => "data:image/png;base64,AAAA", c);
    expect(wordPanelReducer(initialWordPanelState, event).errorText).toBe("Documento no encontrado");
  });
});
