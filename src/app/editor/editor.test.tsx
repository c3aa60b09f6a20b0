import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../../tests/pages/unit/fake-bridge";
import type { FakeCanvasWorld, FakeImages } from "../../../tests/pages/unit/fakes/canvas";
import { installEditorWorld } from "../../../tests/pages/unit/fakes/editor-world";
import { RootLayout } from "../components/root-layout";
import { Editor } from "./editor";

let bridge: FakeBridge;
let canvas: FakeCanvasWorld;
let images: FakeImages;

beforeEach(() => {
  ({ bridge, canvas, images } = installEditorWorld());
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  canvas.restore();
  images.restore();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function renderEditor() {
  return render(
    <RootLayout>
      <Editor />
    </RootLayout>,
  );
}

function pasteEvent(target: EventTarget, items: { type: string; file: File | null }[]) {
  const event = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
  Object.defineProperty(event, "clipboardData", {
    value: { items: items.map((i) => ({ kind: "file", type: i.type, getAsFile: () => i.file })) },
  });
  target.dispatchEvent(event);
  return event;
}

const png = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], "a.png", { type: "image/png" });

// The first render loads the whole page; on a busy machine that takes seconds.
describe("Editor", { timeout: 20_000 }, () => {
  it("starts empty, with undo and redo disabled and the tools listed", () => {
    renderEditor();
    expect(screen.getByTestId("empty-state")).toHaveTextContent("No captures");
    expect(screen.getByRole("button", { name: "Undo" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Redo" })).toBeDisabled();
    for (const label of ["Canvas", "Crop", "Mockup", "Code Snippet", "Templates", "Insert into Word"]) {
      expect(screen.getByRole("button", { name: label })).toBeInTheDocument();
    }
  });

  it("a capture result shows the picture; the theme button flips the root class and its setting", async () => {
    renderEditor();
    act(() => bridge.emit("capture-result", { url: "data:image/png;base64,AAAA", background: false }));
    expect(await screen.findByTestId("preview-wrapper")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Dark Mode" }));
    expect(document.documentElement).toHaveClass("dark");
    expect(localStorage.getItem("lumacrest_dark_mode")).toBe("1");
    fireEvent.click(screen.getByRole("button", { name: "Light Mode" }));
    expect(document.documentElement).not.toHaveClass("dark");
  });

  it("a background capture asks first; Later leaves the editor empty", async () => {
    renderEditor();
    act(() => bridge.emit("capture-result", { url: "data:image/png;base64,BBBB", background: true }));
    expect(screen.getByTestId("background-prompt")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByTestId("background-prompt")).toBeNull();
    expect(screen.getByTestId("empty-state")).toBeInTheDocument();
  });

  it("pastes an image outside text fields, with a toast; leaves a paste into a field alone", async () => {
    // jsdom decodes no pictures: this one stands for a picture that decodes.
    vi.stubGlobal("createImageBitmap", async () => ({ close() {} }));
    renderEditor();
    const field = document.createElement("input");
    document.body.appendChild(field);
    const ignored = pasteEvent(field, [{ type: "image/png", file: png() }]);
    expect(ignored.defaultPrevented).toBe(false);
    const taken = pasteEvent(window, [{ type: "text/plain", file: null }, { type: "image/png", file: png() }]);
    expect(taken.defaultPrevented).toBe(true);
    await waitFor(() => expect(screen.getByTestId("toast")).toHaveTextContent("Capture taken"));
    expect(screen.getByTestId("preview-wrapper")).toBeInTheDocument();
    field.remove();
  });

  it("opens the export dialog only with a picture, its title without the extension", async () => {
    renderEditor();
    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    expect(screen.queryByTestId("export-modal")).toBeNull();
    act(() => bridge.emit("capture-result", { url: "data:image/png;base64,CCCC", background: false }));
    await screen.findByTestId("preview-wrapper");
    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    const dialog = screen.getByTestId("export-modal");
    expect((screen.getByRole("textbox", { name: "File name" }) as HTMLInputElement).value).toMatch(
      /^captura_\d{8}_\d{6}$/,
    );
    expect(dialog).not.toHaveTextContent("Quality");
    fireEvent.click(screen.getByRole("button", { name: "JPEG" }));
    expect(dialog).toHaveTextContent("90%");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByTestId("export-modal")).toBeNull();
  });
});
