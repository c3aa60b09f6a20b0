import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../../lib/i18n";
import type { CreateRecognitionWorker } from "../../lib/ocr";
import { CodeSnippetPanel } from "./code-snippet-panel";

const engine =
  (texts: Record<string, string>): CreateRecognitionWorker =>
  () =>
    Promise.resolve({
      recognize: (image: string) =>
        image in texts ? Promise.resolve({ data: { text: texts[image] } }) : Promise.reject(new Error("unreadable")),
      terminate: () => Promise.resolve(),
    });

const texts = {
  "data:code": "\nfunction add(a, b) {\nreturn a + b;\n}\n",
  "data:prose": "Dear Ann,\nthanks for the lovely evening.",
  "data:empty": "  \n ",
};

function renderPanel(image: string, writeClipboard = vi.fn().mockResolvedValue(undefined)) {
  localStorage.setItem("lumacrest_lang", "en");
  const createWorker = engine(texts);
  const format = vi.fn().mockRejectedValue(new Error("no formatter"));
  const view = render(
    <I18nProvider>
      <CodeSnippetPanel image={image} createWorker={createWorker} format={format} writeClipboard={writeClipboard} />
    </I18nProvider>,
  );
  const rerender = (next: string) =>
    view.rerender(
      <I18nProvider>
        <CodeSnippetPanel image={next} createWorker={createWorker} format={format} writeClipboard={writeClipboard} />
      </I18nProvider>,
    );
  return { ...view, rerender, writeClipboard };
}

// Recognition, formatting and the clipboard are stand-ins that settle at once: flushing the
// pending promises is enough, and timers move only when a test says so.
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// The first render warms React and jsdom up, which is slow on a loaded machine.
describe("CodeSnippetPanel", { timeout: 20_000 }, () => {
  it("shows recognised code with its language; Prettify falls back to the bracket re-indenter", async () => {
    renderPanel("data:code");
    expect(screen.getByText("Analyzing image...")).toBeInTheDocument();
    await settle();
    expect(screen.getByTestId("code-label")).toHaveTextContent("JAVASCRIPT");
    expect(screen.getByTestId("code-text").textContent).toBe("function add(a, b) {\nreturn a + b;\n}");
    fireEvent.click(screen.getByText("Prettify"));
    await settle();
    expect(screen.getByTestId("code-text").textContent).toBe("function add(a, b) {\n  return a + b;\n}");
    fireEvent.click(screen.getByRole("tab", { name: "Text" }));
    expect(screen.getByTestId("code-label")).toHaveTextContent("38 characters");
    expect(screen.queryByText("Prettify")).toBeNull();
  });

  it("prose: no code in the code tab, the text in the text tab; empty text: nothing in either", async () => {
    const { rerender } = renderPanel("data:prose");
    await settle();
    expect(screen.getByText("No code detected in the image")).toBeInTheDocument();
    expect(screen.getByText("Try Text mode to see all detected content")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("tab", { name: "Text" }));
    expect(screen.getByTestId("code-text")).toHaveTextContent("thanks for the lovely evening.");

    rerender("data:empty"); // the tab survives a new picture
    await settle();
    expect(screen.getByText("No text detected in the image")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("tab", { name: "Code" }));
    expect(screen.getByText("No text detected in the image")).toBeInTheDocument();
    expect(screen.queryByText("Copy")).toBeNull();
  });

  it("a picture that cannot be read shows the analysis error", async () => {
    renderPanel("data:unknown");
    await settle();
    expect(screen.getByText("Error analyzing the image")).toBeInTheDocument();
  });

  it("copy writes the text and reads Copied for 1,500 ms", async () => {
    const { writeClipboard } = renderPanel("data:code");
    await settle();
    fireEvent.click(screen.getByText("Copy"));
    await settle();
    expect(screen.getByText("Copied")).toBeInTheDocument();
    expect(writeClipboard).toHaveBeenCalledWith("function add(a, b) {\nreturn a + b;\n}");
    await act(() => vi.advanceTimersByTimeAsync(1499));
    expect(screen.getByText("Copied")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText("Copy")).toBeInTheDocument();
  });
});
