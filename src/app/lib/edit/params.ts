// The settings of one edit. The captured picture itself is never changed: the preview shows these
// settings with CSS and the renderer turns them into a picture on demand.

export type BgType = "none" | "g1" | "g2" | "g3" | "g4" | "g5" | "g6" | "g7" | "custom";
export type AspectRatioId = "original" | "16:9" | "4:3" | "1:1" | "3:4" | "9:16";
export type CanvasBg = "dots" | "none" | "lines";
export type MockupDeviceId = "iphone-15" | "ipad-pro" | "macbook-pro" | "imac";
export type MockupColorId = "black" | "white" | "silver" | "gold";

export interface EditParams {
  bgType: BgType;
  /** Colours of the custom background, in gradient order (#rrggbb). */
  customColors: string[];
  /** Space between the picture and the edge of the box, px; only with a background. */
  padding: number;
  aspectRatio: AspectRatioId;
  /** 3D tilt about the horizontal axis, degrees. */
  rotateX: number;
  /** 3D turn about the vertical axis, degrees. */
  rotateY: number;
  /** Rotation in the picture plane, degrees, clockwise for positive values. */
  rotateZ: number;
  borderWidth: number;
  borderColor: string;
  /** Shadow strength s: 0.1·s px down, blur 0.3·s px, black at opacity 0.003·s. */
  shadow: number;
  roundedCorner: number;
  /** Percent. */
  brightness: number;
  contrast: number;
  saturation: number;
  /** Backdrop of the preview area only; never rendered. */
  canvasBg: CanvasBg;
  mockupDevice: MockupDeviceId | null;
  mockupColor: MockupColorId;
}

/** The field names in their canonical order (the order of stored snapshots and templates). */
export const editParamKeys = [
  "bgType",
  "customColors",
  "padding",
  "aspectRatio",
  "rotateX",
  "rotateY",
  "rotateZ",
  "borderWidth",
  "borderColor",
  "shadow",
  "roundedCorner",
  "brightness",
  "contrast",
  "saturation",
  "canvasBg",
  "mockupDevice",
  "mockupColor",
] as const satisfies readonly (keyof EditParams)[];

export const defaultCustomColors: readonly string[] = ["#6366f1", "#8b5cf6", "#d946ef"];

/** A fresh copy of the default settings. */
export function defaultEditParams(): EditParams {
  return {
    bgType: "none",
    customColors: [...defaultCustomColors],
    padding: 16,
    aspectRatio: "original",
    rotateX: 0,
    rotateY: 0,
    rotateZ: 0,
    borderWidth: 0,
    borderColor: "#ffffff",
    shadow: 40,
    roundedCorner: 12,
    brightness: 100,
    contrast: 100,
    saturation: 100,
    canvasBg: "dots",
    mockupDevice: null,
    mockupColor: "black",
  };
}

/** The thirteen settings that decide whether an edit is active. */
export type HasEditsInput = Pick<
  EditParams,
  | "bgType"
  | "borderWidth"
  | "shadow"
  | "roundedCorner"
  | "rotateX"
  | "rotateY"
  | "rotateZ"
  | "brightness"
  | "contrast"
  | "saturation"
  | "mockupDevice"
  | "canvasBg"
  | "aspectRatio"
>;

/**
 * True when the settings differ from the defaults in a way the user would lose by starting fresh.
 * Custom colours, padding, border colour and frame colour alone do not count: without a background,
 * a border or a device they change nothing that is seen.
 */
export function hasEdits(p: HasEditsInput): boolean {
  return (
    p.bgType !== "none" ||
    p.borderWidth > 0 ||
    p.shadow !== 40 ||
    p.roundedCorner !== 12 ||
    p.rotateX !== 0 ||
    p.rotateY !== 0 ||
    p.rotateZ !== 0 ||
    p.brightness !== 100 ||
    p.contrast !== 100 ||
    p.saturation !== 100 ||
    p.mockupDevice !== null ||
    p.canvasBg !== "dots" ||
    p.aspectRatio !== "original"
  );
}

type SetterName<K extends string> = `set${Capitalize<K>}`;

/**
 * One setter per field, as the Editor holds them (React state setters fit). Calling them one after
 * the other within one event or task is one update of the Editor: React batches them.
 */
export type EditParamSetters = {
  [K in keyof EditParams as SetterName<K>]: (value: EditParams[K]) => void;
};

function setterName<K extends keyof EditParams>(key: K): SetterName<K> {
  return `set${key.charAt(0).toUpperCase()}${key.slice(1)}` as SetterName<K>;
}

function setField<K extends keyof EditParams>(
  setters: Partial<EditParamSetters>,
  key: K,
  value: EditParams[K],
): void {
  const set = setters[setterName(key)] as ((v: EditParams[K]) => void) | undefined;
  set?.(value);
}

/** Sets all seventeen fields from one value together (undo and redo apply their snapshots so). */
export function applyParams(setters: EditParamSetters, params: EditParams): void {
  for (const key of editParamKeys) setField(setters, key, params[key]);
}

/** Sets every field to its default except the frame colour, which is kept for the next device. */
export function resetEditParams(setters: Omit<EditParamSetters, "setMockupColor">): void {
  const defaults = defaultEditParams();
  for (const key of editParamKeys) {
    if (key !== "mockupColor") setField(setters, key, defaults[key]);
  }
}
