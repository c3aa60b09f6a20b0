import { describe, expect, it } from "vitest";
import { deviceFrameLayout, mockupDevices } from "./devices";

const n = (text: string | undefined) => Number.parseFloat(text ?? "NaN");

describe("device frames", () => {
  it.each([
    ["iphone-15", 291.49, 617.44],
    ["ipad-pro", 289.56, 412.49],
    ["macbook-pro", 281.85, 183.7],
    ["imac", 282.92, 160.42],
  ])("%s: frame %d × %d with a 280 px screen", (id, w, h) => {
    const l = deviceFrameLayout(id, "black")!;
    expect(n(l.frame.width)).toBeCloseTo(w, 2);
    expect(n(l.frame.height)).toBeCloseTo(h, 2);
    expect(n(l.screen.width)).toBeCloseTo(280, 10);
    expect(l.frame.boxShadow).toBe("none");
  });

  it("iphone-15 in gold: radius, screen, notch, side buttons", () => {
    const l = deviceFrameLayout("iphone-15", "gold")!;
    expect(n(l.frame.borderRadius)).toBeCloseTo(34.46, 2);
    expect(l.frame.backgroundColor).toBe("#e8d5b7");
    expect(l.frame.boxShadow).toBe("inset 0 0 0 1px rgba(0,0,0,0.08)");
    expect(n(l.screen.height)).toBeCloseTo(605.95, 2);
    expect(n(l.screen.top)).toBeCloseTo(5.74, 2);
    expect(n(l.screen.left)).toBeCloseTo(5.74, 2);
    expect(n(l.notch!.width)).toBeCloseTo(57.44, 2);
    expect(n(l.notch!.height)).toBeCloseTo(12.92, 2);
    expect(n(l.notch!.top)).toBeCloseTo(8.62, 2);
    expect(n(l.notch!.left) * 2 + n(l.notch!.width)).toBeCloseTo(n(l.frame.width), 6);
    const buttons = l.sideButtons.map((b) => ({
      side: b.left !== undefined ? "left" : "right",
      offset: n(b.left ?? b.right),
      width: n(b.width),
      top: n(b.top),
      height: n(b.height),
      color: b.backgroundColor,
    }));
    const expected = [
      ["left", 43.08, 21.54],
      ["left", 68.92, 12.92],
      ["right", 86.15, 25.85],
    ] as const;
    expected.forEach(([side, top, height], i) => {
      expect(buttons[i]).toMatchObject({ side, color: "#e8d5b7" });
      expect(buttons[i]!.width).toBeCloseTo(2.15, 2);
      expect(buttons[i]!.offset).toBeCloseTo(-2.15, 2);
      expect(buttons[i]!.top).toBeCloseTo(top, 2);
      expect(buttons[i]!.height).toBeCloseTo(height, 2);
    });
  });

  it("imac: square screen corners and its stand", () => {
    const l = deviceFrameLayout("imac", "silver")!;
    expect(l.screen.borderRadius).toBe("0px");
    expect(l.notch).toBeNull();
    expect(l.sideButtons).toEqual([]);
    const sizes = l.stand.map((s) => [n(s.width), n(s.height)]);
    [
      [70.73, 0.44],
      [0.58, 5.83],
      [56.58, 1.17],
    ].forEach(([w, h], i) => {
      expect(sizes[i]![0]).toBeCloseTo(w!, 2);
      expect(sizes[i]![1]).toBeCloseTo(h!, 2);
    });
    expect(l.stand[2]!.borderRadius).toBe("9999px");
  });

  it("only the two notched devices have a notch, only the phone has side buttons", () => {
    const has = mockupDevices.map((d) => {
      const l = deviceFrameLayout(d.id, "white")!;
      return [d.id, l.notch !== null, l.sideButtons.length, l.stand.length];
    });
    expect(has).toEqual([
      ["iphone-15", true, 3, 0],
      ["ipad-pro", false, 0, 0],
      ["macbook-pro", true, 0, 0],
      ["imac", false, 0, 3],
    ]);
  });

  it("an unknown frame colour gives no background; an unknown device no frame", () => {
    const l = deviceFrameLayout("ipad-pro", "purple")!;
    expect(l.frame).not.toHaveProperty("backgroundColor");
    expect(deviceFrameLayout("pixel-9", "black")).toBeNull();
  });
});
