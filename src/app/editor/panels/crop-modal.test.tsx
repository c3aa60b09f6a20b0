import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../../lib/i18n";
import { CropModal } from "./crop-modal";

// jsdom lays nothing out: give the work area and the picture the sizes a browser would.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(700);
  vi.spyOn(HTMLImageElement.prototype, "naturalWidth", "get").mockReturnValue(3600);
  vi.spyOn(HTMLImageElement.prototype, "naturalHeight", "get").mockReturnValue(2400);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function renderModal() {
  localStorage.setItem("lumacrest_lang", "en");
  const onCrop = vi.fn();
  const onClose = vi.fn();
  render(
    <I18nProvider>
      <CropModal image="data:image/png;base64,AAAA" onCrop={onCrop} onClose={onClose} />
    </I18nProvider>,
  );
  return { onCrop, onClose, selection: screen.getByTestId("crop-selection") };
}

// The first render warms React and jsdom up, which is slow on a loaded machine.
describe("CropModal", { timeout: 20_000 }, () => {
  it("lays the picture out with a 5 % inset and shows the size in picture pixels", () => {
    const { selection } = renderModal();
    expect(selection.style).toMatchObject({ left: "109px", top: "89px", width: "783px", height: "522px" });
    expect(screen.getByTestId("crop-size")).toHaveTextContent("3240 × 2160 px");
  });

  it("a handle resizes without moving; releasing anywhere ends the drag", () => {
    const { selection } = renderModal();
    const handle = selection.querySelector('[data-handle="w"]')!;
    fireEvent.mouseDown(handle, { button: 0, clientX: 100, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 3000, clientY: 100 });
    expect(selection.style).toMatchObject({ left: "882px", width: "10px" });
    expect(screen.getByTestId("crop-size")).toHaveTextContent("41 × 2160 px");
    fireEvent.mouseUp(window);
    fireEvent.mouseMove(window, { clientX: 0, clientY: 0 });
    expect(selection.style.width).toBe("10px");
  });

  it("a press inside moves within the picture; a resize resets on window resize", () => {
    const { selection } = renderModal();
    fireEvent.mouseDown(selection, { button: 0, clientX: 500, clientY: 300 });
    fireEvent.mouseMove(window, { clientX: -500, clientY: 1300 });
    fireEvent.mouseUp(window);
    expect(selection.style).toMatchObject({ left: "65px", top: "118px" });
    fireEvent(window, new Event("resize"));
    expect(selection.style).toMatchObject({ left: "109px", top: "89px" });
  });

  it("cancel closes without cropping; neither the backdrop nor Escape closes", () => {
    const { onClose, onCrop } = renderModal();
    fireEvent.click(screen.getByTestId("crop-modal"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Cancel"));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onCrop).not.toHaveBeenCalled();
  });
});
