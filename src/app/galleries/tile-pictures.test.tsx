import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../lib/i18n";
import { CaptureGallery, type GalleryItem } from "./capture-gallery";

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
});
