import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditParams } from "../../lib/edit/params";
import { I18nProvider } from "../../lib/i18n";
import { PropertiesPanel, type PropertiesPanelProps } from "./properties-panel";

const callbackNames = [
  "onFileNameChange",
  "onReset",
  "onBgTypeChange",
  "onCustomColorsChange",
  "onPaddingChange",
  "onAspectRatioChange",
  "onRotateXChange",
  "onRotateYChange",
  "onRotateZChange",
  "onBorderWidthChange",
  "onBorderColorChange",
  "onShadowChange",
  "onRoundedCornerChange",
  "onBrightnessChange",
  "onContrastChange",
  "onSaturationChange",
] as const;

type Callbacks = { [K in (typeof callbackNames)[number]]: ReturnType<typeof vi.fn> };

function panelProps(change: Partial<PropertiesPanelProps> = {}): PropertiesPanelProps & Callbacks {
  const p = defaultEditParams();
  const callbacks = Object.fromEntries(callbackNames.map((n) => [n, vi.fn()])) as Callbacks;
  return {
    fileName: "lumacrest-1",
    bgType: p.bgType,
    customColors: p.customColors,
    padding: p.padding,
    aspectRatio: p.aspectRatio,
    rotateX: 0,
    rotateY: 0,
    rotateZ: 0,
    borderWidth: p.borderWidth,
    borderColor: p.borderColor,
    shadow: p.shadow,
    roundedCorner: p.roundedCorner,
    brightness: p.brightness,
    contrast: p.contrast,
    saturation: p.saturation,
    ...callbacks,
    ...change,
  } as PropertiesPanelProps & Callbacks;
}

function mount(p: PropertiesPanelProps) {
  const view = render(
    <I18nProvider>
      <PropertiesPanel {...p} />
    </I18nProvider>,
  );
  return {
    update: (next: PropertiesPanelProps) =>
      view.rerender(
        <I18nProvider>
          <PropertiesPanel {...next} />
        </I18nProvider>,
      ),
    unmount: view.unmount,
  };
}

const openAdvanced = () => fireEvent.click(screen.getByRole("button", { name: /Mostrar avanzado/ }));
const slider = (name: string) => screen.getByRole("slider", { name });

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("PropertiesPanel: what it shows", () => {
  it("hides the padding row without a background and shows the kept padding with one", () => {
    const p = panelProps({ padding: 33 });
    const { update } = mount(p);
    expect(screen.queryByTestId("padding-row")).toBeNull();
    update({ ...p, bgType: "g4" });
    expect(screen.getByTestId("padding-row")).toHaveTextContent("33px");
    expect(slider("Padding")).toHaveValue("33");
  });

  it("shows the three custom swatches only for the custom background, #cccccc for missing entries", () => {
    const p = panelProps({ bgType: "custom", customColors: ["#123456"] });
    const { update } = mount(p);
    const swatches = within(screen.getByTestId("custom-colors")).getAllByLabelText(/Custom \d/) as HTMLInputElement[];
    expect(swatches.map((s) => s.value)).toEqual(["#123456", "#cccccc", "#cccccc"]);
    fireEvent.input(swatches[2]!, { target: { value: "#abcdef" } });
    expect(p.onCustomColorsChange).toHaveBeenCalledWith(["#123456", "", "#abcdef"]);
    update({ ...p, bgType: "g1" });
    expect(screen.queryByTestId("custom-colors")).toBeNull();
  });

  it("a custom colour change copies the list and replaces one entry", () => {
    const colors = ["#111111", "#222222", "#333333"];
    const p = panelProps({ bgType: "custom", customColors: colors });
    mount(p);
    fireEvent.input(screen.getByLabelText("Custom 2"), { target: { value: "#00ff00" } });
    expect(p.onCustomColorsChange).toHaveBeenCalledWith(["#111111", "#00ff00", "#333333"]);
    expect(colors).toEqual(["#111111", "#222222", "#333333"]);
  });

  it("opens the advanced section on demand, closed again on every mount", () => {
    const p = panelProps();
    const first = mount(p);
    expect(screen.queryByTestId("advanced")).toBeNull();
    openAdvanced();
    expect(screen.getByTestId("advanced")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Ocultar avanzado/ })).toHaveAttribute("aria-expanded", "true");
    first.unmount();
    mount(p);
    expect(screen.queryByTestId("advanced")).toBeNull();
  });

  it("shows the border colour only with a border, and the value formats", () => {
    const p = panelProps({ borderWidth: 0, shadow: 40, roundedCorner: 16, brightness: 120, rotateY: -18 });
    const { update } = mount(p);
    openAdvanced();
    expect(screen.queryByTestId("border-color")).toBeNull();
    const advanced = screen.getByTestId("advanced");
    for (const text of ["0px", "40", "16px", "120%", "100%", "0°", "-18°"]) {
      expect(within(advanced).getAllByText(text).length).toBeGreaterThan(0);
    }
    expect(within(advanced).queryByText("40px")).toBeNull();
    update({ ...p, borderWidth: 4, borderColor: "#ff0000" });
    expect(within(screen.getByTestId("border-color")).getByLabelText("Border color")).toHaveValue("#ff0000");
  });

  it.each([
    [8, -18, 0, "Diagonal"],
    [0, 0, 90, "Vertical"],
    [1, 0, 0, null],
  ])("rotation %d/%d/%d marks %s as active", (x, y, z, active) => {
    mount(panelProps({ rotateX: x, rotateY: y, rotateZ: z }));
    openAdvanced();
    const pressed = screen
      .getAllByRole("button", { pressed: true })
      .filter((b) => b.closest("[data-testid=advanced]"))
      .map((b) => b.textContent);
    expect(pressed).toEqual(active ? [active] : []);
  });

  it("uses the language's texts", () => {
    localStorage.setItem("lumacrest_lang", "es");
    mount(panelProps({ bgType: "g2" }));
    openAdvanced();
    for (const text of ["Propiedades", "Nombre", "Fondo", "Proporción", "3D", "Borde", "Sombra", "Esquinas", "Ajustes", "Brillo", "Diag. Inv."]) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
    expect(screen.getByPlaceholderText("Nombre del archivo")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Restablecer todo" })).toBeInTheDocument();
  });
});

describe("PropertiesPanel: what it reports", () => {
  it("each control calls its own callback with its value", () => {
    const p = panelProps({ bgType: "g1" });
    mount(p);
    fireEvent.change(screen.getByPlaceholderText("File name"), { target: { value: "shot" } });
    fireEvent.click(screen.getByRole("button", { name: "Reset all" }));
    fireEvent.click(screen.getByRole("button", { name: "g5" }));
    fireEvent.click(screen.getByRole("button", { name: "Custom" }));
    fireEvent.click(screen.getByRole("button", { name: "none" }));
    fireEvent.change(slider("Padding"), { target: { value: "48" } });
    fireEvent.click(screen.getByRole("button", { name: "9:16" }));
    fireEvent.click(screen.getByRole("button", { name: "Auto" }));
    openAdvanced();
    fireEvent.change(slider("X"), { target: { value: "-45" } });
    fireEvent.change(slider("Y"), { target: { value: "30" } });
    fireEvent.change(slider("Z"), { target: { value: "180" } });
    fireEvent.change(slider("Border"), { target: { value: "7" } });
    fireEvent.change(slider("Shadow"), { target: { value: "0" } });
    fireEvent.change(slider("Corners"), { target: { value: "50" } });
    fireEvent.change(slider("Brightness"), { target: { value: "200" } });
    fireEvent.change(slider("Contrast"), { target: { value: "50" } });
    fireEvent.change(slider("Saturation"), { target: { value: "75" } });

    expect(p.onFileNameChange.mock.calls).toEqual([["shot"]]);
    expect(p.onReset).toHaveBeenCalledTimes(1);
    expect(p.onBgTypeChange.mock.calls).toEqual([["g5"], ["custom"], ["none"]]);
    expect(p.onPaddingChange.mock.calls).toEqual([[48]]);
    expect(p.onAspectRatioChange.mock.calls).toEqual([["9:16"], ["original"]]);
    expect(p.onRotateXChange.mock.calls).toEqual([[-45]]);
    expect(p.onRotateYChange.mock.calls).toEqual([[30]]);
    expect(p.onRotateZChange.mock.calls).toEqual([[180]]);
    expect(p.onBorderWidthChange.mock.calls).toEqual([[7]]);
    expect(p.onShadowChange.mock.calls).toEqual([[0]]);
    expect(p.onRoundedCornerChange.mock.calls).toEqual([[50]]);
    expect(p.onBrightnessChange.mock.calls).toEqual([[200]]);
    expect(p.onContrastChange.mock.calls).toEqual([[50]]);
    expect(p.onSaturationChange.mock.calls).toEqual([[75]]);
    expect(p.onCustomColorsChange).not.toHaveBeenCalled();
  });

  it("a 3D preset sets the three angles in order", () => {
    const p = panelProps();
    const order: string[] = [];
    p.onRotateXChange.mockImplementation((v: number) => order.push(`x${v}`));
    p.onRotateYChange.mockImplementation((v: number) => order.push(`y${v}`));
    p.onRotateZChange.mockImplementation((v: number) => order.push(`z${v}`));
    mount(p);
    openAdvanced();
    fireEvent.click(screen.getByRole("button", { name: "Horizontal" }));
    fireEvent.click(screen.getByRole("button", { name: "Diagonal" }));
    expect(order).toEqual(["x12", "y0", "z0", "x8", "y-18", "z0"]);
  });
});
