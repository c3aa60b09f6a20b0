import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { takeDroppedPicture } from "../lib/desktop";
import { I18nProvider } from "../lib/i18n";
import { MainArea } from "./main-area";

vi.mock("../lib/desktop", () => ({ takeDroppedPicture: vi.fn() }));

/** The web view's decoder, as far as these tests need it: PNG bytes decode, nothing else does. */
async function fakeCreateImageBitmap(blob: Blob) {
  const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
  if (head.join() !== "137,80,78,71") throw new DOMException("The source image cannot be decoded.", "InvalidStateError");
  return { close() {} };
}

beforeEach(() => {
  vi.stubGlobal("createImageBitmap", fakeCreateImageBitmap);
});

afterEach(() => {
  cleanup();
  vi.mocked(takeDroppedPicture).mockReset();
  vi.unstubAllGlobals();
});

function renderArea() {
  localStorage.setItem("lumacrest_lang", "en");
  const onImage = vi.fn();
  const onDragOver = vi.fn();
  render(
    <I18nProvider>
      <MainArea
        content="empty"
        dragOver={false}
        hasImage={false}
        onDragOver={onDragOver}
        onImage={onImage}
        onContextMenu={() => {}}
        preview={null}
      />
    </I18nProvider>,
  );
  return { onImage, onDragOver, area: screen.getByTestId("main-area") };
}

const transfer = (files: File[], types: string[]) => ({ files, types });

describe("dropping on the main area", () => {
  it("a dropped image file becomes the picture without asking the host", async () => {
    const { onImage, onDragOver, area } = renderArea();
    const file = new File([new Uint8Array([137, 80, 78, 71])], "a.png", { type: "image/png" });
    fireEvent.drop(area, { dataTransfer: transfer([file], ["Files", "text/uri-list"]) });
    await waitFor(() => expect(onImage).toHaveBeenCalledWith("data:image/png;base64,iVBORw=="));
    expect(onDragOver).toHaveBeenCalledWith(false);
    expect(takeDroppedPicture).not.toHaveBeenCalled();
  });

  it("a drop that names files by URI only takes the host's picture of that drop", async () => {
    vi.mocked(takeDroppedPicture).mockResolvedValue(new Blob([new Uint8Array([137, 80, 78, 71])], { type: "image/png" }));
    const { onImage, area } = renderArea();
    fireEvent.drop(area, { dataTransfer: transfer([], ["text/uri-list"]) });
    await waitFor(() => expect(onImage).toHaveBeenCalledWith("data:image/png;base64,iVBORw=="));
    expect(takeDroppedPicture).toHaveBeenCalledTimes(1);
  });

  it("no picture when the host has none, for a non-image file or for a drop of text", async () => {
    vi.mocked(takeDroppedPicture).mockResolvedValue(null);
    const { onImage, area } = renderArea();
    fireEvent.drop(area, { dataTransfer: transfer([], ["text/uri-list"]) });
    await waitFor(() => expect(takeDroppedPicture).toHaveBeenCalledTimes(1));
    fireEvent.drop(area, { dataTransfer: transfer([new File(["x"], "a.txt", { type: "text/plain" })], ["Files"]) });
    fireEvent.drop(area, { dataTransfer: transfer([], ["text/plain"]) });
    await Promise.resolve();
    expect(takeDroppedPicture).toHaveBeenCalledTimes(1);
    expect(onImage).not.toHaveBeenCalled();
  });

  it("a file that says it is an image but does not decode is not taken", async () => {
    const { onImage, area } = renderArea();
    const text = new File(["a text file named t.png"], "t.png", { type: "image/png" });
    fireEvent.drop(area, { dataTransfer: transfer([text], ["Files"]) });
    vi.mocked(takeDroppedPicture).mockResolvedValue(new Blob(["not a picture"], { type: "image/png" }));
    fireEvent.drop(area, { dataTransfer: transfer([], ["text/uri-list"]) });
    await waitFor(() => expect(takeDroppedPicture).toHaveBeenCalledTimes(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(onImage).not.toHaveBeenCalled();
  });

  it("the drag is accepted from its dragenter on, not only from its first dragover", () => {
    const { onDragOver, area } = renderArea();
    // fireEvent answers false when the handler cancelled the event.
    expect(fireEvent.dragEnter(area, { dataTransfer: transfer([], ["text/uri-list"]) })).toBe(false);
    expect(onDragOver).toHaveBeenCalledWith(true);
    expect(fireEvent.dragOver(area, { dataTransfer: transfer([], ["text/uri-list"]) })).toBe(false);
  });
});
