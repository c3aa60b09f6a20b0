import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../../lib/i18n";
import type { WordCommands, WordDoc } from "../../lib/word";
import { WordPanel } from "./word-panel";

const docs: WordDoc[] = [
  { name: "Report.docx", path: "/docs/Report.docx", pages: 12 },
  { name: "Letter.docx", path: "/docs/Letter.docx", pages: 3 },
];

function renderPanel(commands: WordCommands, capture: () => string | null = () => "data:image/png;base64,AAAA") {
  localStorage.setItem("lumacrest_lang", "en");
  return render(
    <I18nProvider>
      <WordPanel image="data:image/png;base64,BBBB" onCapturePreview={capture} commands={commands} />
    </I18nProvider>,
  );
}

/**
 * Types into an emptied number field as the web view does: the field shows the text typed so far
 * unless the page writes a value over it, and reports a text it cannot read ("-") as no value
 * with bad input. A paste arrives as one change.
 */
function typeInto(field: HTMLInputElement, text: string, { paste = false } = {}) {
  let shown = "";
  for (const typed of paste ? [text] : [...text]) {
    shown += typed;
    const readable = shown !== "" && !Number.isNaN(Number(shown));
    Object.defineProperty(field, "validity", { configurable: true, value: { badInput: !readable } });
    fireEvent.change(field, { target: { value: readable ? shown : "" } });
    if (readable || field.value !== "") shown = field.value;
  }
}

// The commands are stand-ins that settle at once: flushing the pending promises is enough,
// and timers move only when a test says so.
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// The first render warms React and jsdom up, which is slow on a loaded machine.
describe("WordPanel", { timeout: 20_000 }, () => {
  it("lists on opening, inserts the render at the chosen page, shows success for 2,500 ms", async () => {
    const commands: WordCommands = {
      listWordDocs: vi.fn().mockResolvedValue(docs),
      insertIntoWord: vi.fn().mockResolvedValue(null),
    };
    renderPanel(commands);
    expect(screen.getByText("Searching Word...")).toBeInTheDocument();
    await settle();
    expect(screen.getByTestId("word-form")).toBeInTheDocument();
    expect(screen.getByText(/page 1 of "Report.docx"\./)).toBeInTheDocument();

    fireEvent.click(screen.getByText("Letter.docx"));
    fireEvent.change(screen.getByTestId("word-page"), { target: { value: "99" } });
    expect(screen.getByTestId("word-page")).toHaveValue(3);
    expect(screen.getByTestId("word-page-limit")).toHaveTextContent("of 3");

    fireEvent.click(screen.getByText("Insert image into Word"));
    await settle();
    expect(screen.getByTestId("word-success")).toBeInTheDocument();
    expect(commands.insertIntoWord).toHaveBeenCalledWith({
      filePath: "/docs/Letter.docx",
      pageNumber: 3,
      dataUrl: "data:image/png;base64,AAAA",
    });

    await act(() => vi.advanceTimersByTimeAsync(2499));
    expect(screen.getByTestId("word-success")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByTestId("word-form")).toBeInTheDocument();
    expect(screen.getByText(/page 3 of "Letter.docx"\./)).toBeInTheDocument();
  });

  it("a negative page typed key by key gives page 1, as a pasted one does", async () => {
    renderPanel({ listWordDocs: vi.fn().mockResolvedValue(docs), insertIntoWord: vi.fn() });
    await settle();
    const field = screen.getByTestId("word-page") as HTMLInputElement;
    // Report.docx (12 pages) is chosen: "12" would be a page of its own.
    typeInto(field, "-2");
    expect(field).toHaveValue(1);
    expect(screen.getByText(/page 1 of "Report.docx"\./)).toBeInTheDocument();
    typeInto(field, "-4", { paste: true });
    expect(field).toHaveValue(1);
    typeInto(field, "7");
    expect(field).toHaveValue(7);
  });

  it("shows no documents with a refresh, and the native text of a failure with a retry that lists again", async () => {
    const listWordDocs = vi
      .fn()
      .mockResolvedValueOnce([])
      .mockRejectedValueOnce("Failed to run PowerShell: No such file or directory (os error 2)")
      .mockResolvedValue(docs);
    renderPanel({ listWordDocs, insertIntoWord: vi.fn() });
    await settle();
    expect(screen.getByText("No open Word documents")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Refresh"));
    await settle();
    expect(screen.getByTestId("word-error-text")).toHaveTextContent(
      "Failed to run PowerShell: No such file or directory (os error 2)",
    );
    fireEvent.click(screen.getByText("Retry"));
    await settle();
    expect(screen.getByTestId("word-form")).toBeInTheDocument();
    expect(listWordDocs).toHaveBeenCalledTimes(3);
  });

  it("a render that gives nothing shows the fixed error and does not insert", async () => {
    const commands: WordCommands = { listWordDocs: vi.fn().mockResolvedValue(docs), insertIntoWord: vi.fn() };
    renderPanel(commands, () => null);
    await settle();
    expect(screen.getByTestId("word-form")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Insert image into Word"));
    await settle();
    expect(screen.getByTestId("word-error-text")).toHaveTextContent("Error: No se pudo generar la vista previa");
    expect(commands.insertIntoWord).not.toHaveBeenCalled();
  });
});
