import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../../lib/i18n";
import type { TemplateItem } from "../../lib/storage";
import { TemplatesPanel } from "./templates-panel";

const template = (id: string, name: string): TemplateItem => ({ id, name, previewUrl: "data:image/jpeg;base64,x", params: {} as never, timestamp: 1 });

// The first render loads the icon set and the texts; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => localStorage.setItem("lumacrest_lang", "en"));
afterEach(cleanup);

describe("TemplatesPanel", () => {
  it("rings every card with the applied name and applies on click", () => {
    const onApply = vi.fn();
    const items = [template("a", "Shared"), template("b", "Shared"), template("c", "Other")];
    render(<I18nProvider><TemplatesPanel items={items} activeName="Shared" onApply={onApply} onSave={() => {}} onDelete={() => {}} onRename={() => {}} /></I18nProvider>);
    const cards = screen.getAllByRole("button").filter((b) => b.querySelector("img"));
    expect(cards.map((c) => c.hasAttribute("data-active"))).toEqual([true, true, false]);
    fireEvent.click(cards[2]);
    expect(onApply).toHaveBeenCalledWith(items[2]);
  });

  it("offers apply, rename and delete in its context menu", () => {
    const handlers = { onApply: vi.fn(), onRename: vi.fn(), onDelete: vi.fn(), onSave: vi.fn() };
    const items = [template("a", "One")];
    render(<I18nProvider><TemplatesPanel items={items} activeName={null} {...handlers} /></I18nProvider>);
    const card = screen.getByAltText("One").closest("button")!;
    for (const [entry, check] of [
      ["Rename", () => expect(handlers.onRename).toHaveBeenCalledWith(items[0])],
      ["Delete", () => expect(handlers.onDelete).toHaveBeenCalledWith("a")],
      ["Apply template", () => expect(handlers.onApply).toHaveBeenCalledWith(items[0])],
    ] as const) {
      fireEvent.contextMenu(card);
      fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: entry }));
      check();
      expect(screen.queryByRole("menu")).toBeNull();
    }
    fireEvent.click(screen.getByRole("button", { name: /Save edit/ }));
    expect(handlers.onSave).toHaveBeenCalledOnce();
  });

  it("shows the empty state", () => {
    render(<I18nProvider><TemplatesPanel items={[]} activeName={null} onApply={() => {}} onSave={() => {}} onDelete={() => {}} onRename={() => {}} /></I18nProvider>);
    expect(screen.getByText("No templates")).toBeInTheDocument();
    expect(screen.getByText("Save an edit from the editor to reuse it")).toBeInTheDocument();
  });
});
