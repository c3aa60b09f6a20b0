import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../lib/i18n";
import { clearStorageCache, type EditItem } from "../lib/storage";
import { CaptureGallery, type GalleryItem } from "./capture-gallery";
import { GalleryView } from "./gallery-view";

const hour = 3_600_000;
const item = (id: string, hoursOld: number): GalleryItem => ({ id, dataUrl: `data:image/jpeg;base64,${id}`, timestamp: Date.now() - hoursOld * hour });

// The first render loads the icon set and the texts; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  clearStorageCache();
  localStorage.setItem("lumacrest_lang", "en");
});
afterEach(cleanup);

const inEnglish = (ui: React.ReactNode) => render(<I18nProvider>{ui}</I18nProvider>);

describe("CaptureGallery", () => {
  const items = [item("a", 1), item("b", 30), item("c", 24 * 10)];

  it("filters by date with the counter and shows the no-results state", () => {
    inEnglish(<CaptureGallery items={items} onDelete={() => {}} />);
    expect(screen.getByTestId("gallery-counter")).toHaveTextContent("3 / 3");
    fireEvent.click(screen.getByRole("button", { name: "Today" }));
    expect(screen.getByRole("button", { name: "Today" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("gallery-counter")).toHaveTextContent("1 / 3");
    expect(screen.getAllByAltText("capture")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Week" }));
    expect(screen.getByTestId("gallery-counter")).toHaveTextContent("2 / 3");
    inEnglish(<CaptureGallery items={[item("z", 100)]} onDelete={() => {}} />);
    fireEvent.click(screen.getAllByRole("button", { name: "Today" })[1]);
    expect(screen.getByText("No results for this filter")).toBeInTheDocument();
  });

  it("shows the empty state without filters or footer", () => {
    inEnglish(<CaptureGallery items={[]} onDelete={() => {}} emptyMessage="No captures" emptySubtext="Press the key combination" />);
    expect(screen.getByText("No captures")).toBeInTheDocument();
    expect(screen.getByText("Press the key combination")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "All" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Export PDF" })).toBeNull();
  });

  it("edits with Enter, deletes with Delete and from the context menu", () => {
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    inEnglish(<CaptureGallery items={items} onDelete={onDelete} onEdit={onEdit} showSaveAll onSaveAll={() => {}} />);
    const tiles = screen.getAllByRole("button", { name: /^Capture / });
    fireEvent.keyDown(tiles[0], { key: "Enter" });
    expect(onEdit).toHaveBeenCalledWith(items[0]);
    fireEvent.keyDown(tiles[1], { key: "Delete" });
    expect(onDelete).toHaveBeenCalledWith("b");
    fireEvent.click(tiles[2]);
    expect(onEdit).toHaveBeenCalledTimes(1);
    fireEvent.contextMenu(tiles[2], { clientX: 40, clientY: 50 });
    const menu = screen.getByRole("menu");
    expect(within(menu).getAllByRole("menuitem").map((e) => e.textContent)).toEqual(["Edit", "Delete"]);
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Delete" }));
    expect(onDelete).toHaveBeenLastCalledWith("c");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("button", { name: "Save" })).toBeInTheDocument();
  });

  it("shows no edit entry without an edit handler and closes the menu on Escape", () => {
    inEnglish(<CaptureGallery items={items} onDelete={() => {}} />);
    fireEvent.contextMenu(screen.getAllByRole("button", { name: /^Capture / })[0]);
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((e) => e.textContent)).toEqual(["Delete"]);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("GalleryView", () => {
  const edit = (id: string, timestamp: number): EditItem => ({ id, dataUrl: `data:image/jpeg;base64,${id}`, originalDataUrl: "o", editParams: {} as never, timestamp });

  const actions = () => ({ onDelete: vi.fn(), onSaveAll: vi.fn(), onExportPdf: vi.fn() });

  it("asks for save all with a filter set; the PDF gets the filtered items under the view's title", () => {
    const list = [edit("a", Date.now()), edit("b", 1000)];
    const a = actions();
    inEnglish(<GalleryView view="editadas" items={list} onEdit={() => {}} {...a} />);
    fireEvent.click(screen.getByRole("button", { name: "Today" }));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(a.onSaveAll).toHaveBeenCalledOnce();
    fireEvent.click(screen.getByRole("button", { name: "Export PDF" }));
    expect(a.onExportPdf).toHaveBeenCalledWith([list[0]], "Edited");
  });

  it("asks for the delete of a tile's id; the captures view has no save all", () => {
    const stored = [item("a", 1), item("b", 2)];
    const a = actions();
    inEnglish(<GalleryView view="capturas" items={stored} onEdit={() => {}} {...a} />);
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();
    fireEvent.keyDown(screen.getAllByRole("button", { name: /^Capture / })[0], { key: "Delete" });
    expect(a.onDelete).toHaveBeenCalledExactlyOnceWith("a");
  });
});
