import { cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../lib/i18n";
import { tileThumbnails } from "../lib/storage";
import { CaptureGallery, type GalleryItem } from "./capture-gallery";
import { tilePicturePool } from "./tile-picture-pool";
import { useGalleriesAhead } from "./use-tile-thumbnails";

// The tiles are made by the thumbnail worker; here a stand-in names what it was given.
const made = vi.hoisted(() => [] as [string, number][]);
vi.mock("../lib/storage/thumbnail", async (original) => ({
  ...(await original<typeof import("../lib/storage/thumbnail")>()),
  thumbnailWithoutMemo: async (url: string, limit: number) => {
    made.push([url, limit]);
    return url.endsWith("broken") ? null : `data:image/jpeg;base64,tile-of-${url.slice(-1)}`;
  },
}));

afterEach(cleanup);

describe("gallery tiles", () => {
  it("show a tile-sized picture once it is made, and the record's own until then or when none can be", async () => {
    localStorage.setItem("lumacrest_lang", "en");
    const items: GalleryItem[] = [
      { id: "t1", dataUrl: "data:image/jpeg;base64,a", timestamp: Date.now() },
      { id: "t2", dataUrl: "data:image/jpeg;base64,b", previewUrl: "data:image/jpeg;base64,p", timestamp: Date.now() },
      { id: "t3", dataUrl: "data:image/jpeg;base64,broken", timestamp: Date.now() },
    ];
    render(
      <I18nProvider>
        <CaptureGallery items={items} onDelete={() => {}} />
      </I18nProvider>,
    );
    const sources = () => screen.getAllByAltText("capture").map((img) => img.getAttribute("src"));
    expect(sources()).toEqual(["data:image/jpeg;base64,a", "data:image/jpeg;base64,p", "data:image/jpeg;base64,broken"]);
    await waitFor(() =>
      expect(sources()).toEqual(["data:image/jpeg;base64,tile-of-a", "data:image/jpeg;base64,tile-of-p", "data:image/jpeg;base64,broken"]),
    );
    // Made from what the tile shows (the preview when there is one), at twice a tile's size.
    await waitFor(() =>
      expect(made).toEqual([
        ["data:image/jpeg;base64,a", 512],
        ["data:image/jpeg;base64,p", 512],
        ["data:image/jpeg;base64,broken", 512],
      ]),
    );
    expect(sources()[2]).toBe("data:image/jpeg;base64,broken");
  });

  it("start loading with their tile and are decoded in the paint that first draws them", () => {
    localStorage.setItem("lumacrest_lang", "en");
    const items: GalleryItem[] = [{ id: "d1", dataUrl: "data:image/jpeg;base64,d", timestamp: Date.now() }];
    render(
      <I18nProvider>
        <CaptureGallery items={items} onDelete={() => {}} />
      </I18nProvider>,
    );
    // A lazy picture waits for the first layout, so its data came after the first frame; one decoded
    // apart is drawn frames after its tile.
    const [picture] = screen.getAllByAltText("capture");
    expect([picture.getAttribute("loading"), picture.getAttribute("decoding")]).toEqual([null, "sync"]);
  });

  it("are elements made before the gallery opened, placed first in their tile and kept for the next gallery", async () => {
    localStorage.setItem("lumacrest_lang", "en");
    const shown = "data:image/jpeg;base64,kept";
    const items: GalleryItem[] = [
      { id: "k1", dataUrl: shown, timestamp: Date.now() },
      { id: "k2", dataUrl: shown, timestamp: Date.now() - 1000 },
    ];
    tilePicturePool().prepare([shown]);
    await waitFor(() => expect(tilePicturePool().size).toBe(1));
    const ready = tilePicturePool().take(shown);
    const gallery = () =>
      render(
        <I18nProvider>
          <CaptureGallery items={items} onDelete={() => {}} />
        </I18nProvider>,
      );
    const tiles = () => screen.getAllByRole("button", { name: /^Capture / });

    const first = gallery();
    // The first tile holds the ready element; the second, showing the same picture, one of its own.
    expect(tiles()[0].firstChild).toBe(ready);
    expect(tiles()[1].firstChild).not.toBe(ready);
    expect(screen.getAllByAltText("capture").map((img) => img.getAttribute("src"))).toEqual([shown, shown]);
    first.unmount();
    expect(ready.isConnected).toBe(false);
    gallery();
    expect(tiles()[0].firstChild).toBe(ready);
    expect(tiles()[0].querySelectorAll("img")).toHaveLength(1);
  });

  it("are made ahead for the records whose tile is made, and let go when their record goes", async () => {
    const record = { id: "r1", dataUrl: "data:image/jpeg;base64,r", timestamp: Date.now() };
    await tileThumbnails().ensure([record]);
    await tileThumbnails().idle();
    const tile = tileThumbnails().tileFor("r1");
    expect(tile).toBe("data:image/jpeg;base64,tile-of-r");
    tilePicturePool().prepare([]);
    const { rerender } = renderHook(({ captures }) => useGalleriesAhead(captures, [], []), {
      initialProps: { captures: [record] },
      wrapper: I18nProvider,
    });
    await waitFor(() => expect(tilePicturePool().size).toBe(1));
    expect(tilePicturePool().take(tile!).getAttribute("src")).toBe(tile);
    rerender({ captures: [] });
    expect(tilePicturePool().size).toBe(0);
  });
});
