import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../../lib/i18n";
import { MockupPanel, type MockupPanelProps } from "./mockup-panel";

function mount(p: MockupPanelProps) {
  const ui = (q: MockupPanelProps) => (
    <I18nProvider>
      <MockupPanel {...q} />
    </I18nProvider>
  );
  const view = render(ui(p));
  return (next: MockupPanelProps) => view.rerender(ui(next));
}

const callbacks = () => ({ onMockupDeviceChange: vi.fn(), onMockupColorChange: vi.fn() });

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("MockupPanel", () => {
  it("lists none and the four devices, and reports the choice", () => {
    const p = { mockupDevice: null, mockupColor: "black", ...callbacks() } as const;
    mount(p);
    const names = screen.getAllByRole("button").map((b) => b.textContent);
    expect(names).toEqual(["None", "▯iPhone 15 Pro", "▭iPad Pro 11", "▱MacBook Pro 14", "⎔iMac 24"]);
    expect(screen.getByRole("button", { name: "None" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: /iMac 24/ }));
    fireEvent.click(screen.getByRole("button", { name: "None" }));
    expect(p.onMockupDeviceChange.mock.calls).toEqual([["imac"], [null]]);
  });

  it("shows the frame colours and the hint only while a device is set", () => {
    localStorage.setItem("lumacrest_lang", "es");
    const p = { mockupDevice: null, mockupColor: "silver", ...callbacks() } as const;
    const update = mount(p);
    expect(screen.queryByText("Color del marco")).toBeNull();
    expect(screen.queryByText(/sliders de rotación/)).toBeNull();
    update({ ...p, mockupDevice: "ipad-pro" });
    expect(screen.getByText("Color del marco")).toBeInTheDocument();
    expect(screen.getByText("Usa los sliders de rotación en Propiedades para ajustar la perspectiva.")).toBeInTheDocument();
    const swatches = ["black", "white", "silver", "gold"].map((id) => screen.getByRole("button", { name: id }));
    expect(swatches.map((s) => s.getAttribute("aria-pressed"))).toEqual(["false", "false", "true", "false"]);
    expect(swatches.map((s) => s.style.backgroundColor)).toEqual([
      "rgb(26, 26, 26)",
      "rgb(245, 245, 240)",
      "rgb(192, 192, 192)",
      "rgb(232, 213, 183)",
    ]);
    fireEvent.click(swatches[3]!);
    expect(p.onMockupColorChange.mock.calls).toEqual([["gold"]]);
    expect(screen.getByRole("button", { name: /iPad Pro 11/ })).toHaveAttribute("aria-pressed", "true");
  });
});
