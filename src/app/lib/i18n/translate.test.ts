import { describe, expect, it } from "vitest";
import { en } from "./en";
import { es } from "./es";
import { fillPlaceholders, readStoredLang, translate } from "./translate";

describe("dictionaries", () => {
  it("hold the same 284 keys in the same order", () => {
    expect(Object.keys(es)).toHaveLength(284);
    expect(Object.keys(en)).toEqual(Object.keys(es));
  });

  it("have a non-empty plain text for every key, with three full stops instead of an ellipsis", () => {
    for (const dict of [es, en]) {
      for (const [key, value] of Object.entries(dict)) {
        expect(typeof value, key).toBe("string");
        expect(value.trim(), key).not.toBe("");
        expect(value, key).not.toContain("…");
      }
    }
  });

  it("use placeholders only in wordInsertDesc and the product name only in openApp", () => {
    for (const dict of [es, en]) {
      const withPlaceholder = Object.entries(dict).filter(([, v]) => /\{\w+\}/.test(v)).map(([k]) => k);
      const withProduct = Object.entries(dict).filter(([, v]) => v.includes("LumaCrest")).map(([k]) => k);
      expect(withPlaceholder).toEqual(["wordInsertDesc"]);
      expect(withProduct).toEqual(["openApp"]);
    }
  });

  it.each([
    ["spanish", "Español", "Español"],
    ["english", "English", "English"],
    ["settingsTab", "Configuración", "Settings"],
    ["settings", "Configuración", "Settings"],
    ["openApp", "Abrir LumaCrest", "Open LumaCrest"],
    ["captureListFull", "Solo se guardan las 30 capturas más recientes", "Only the most recent 30 captures are kept"],
    ["minKeys", "Mínimo 2 teclas", "Minimum 2 keys"],
    [
      "shortcutOrDropImage",
      "Pulsa tu atajo, pega con Ctrl+V (ImpPt) o arrastra una imagen",
      "Press your shortcut, paste with Ctrl+V (PrtSc) or drag an image",
    ],
    ["backgroundShortcutCurrent", "Actual:", "Current:"],
    ["escToCancel", "para cancelar", "to cancel"],
    ["laterMinimize", "Más tarde y minimizar", "Later & minimize"],
    ["exportStarted", "Exportando...", "Exporting..."],
    ["threeD", "3D", "3D"],
    ["noShortcutSet", "No hay atajo guardado", "No shortcut set"],
    ["dragToSelect", "Arrastra para seleccionar", "Drag to select"],
  ] as const)("%s is %j / %j", (key, spanish, english) => {
    expect(es[key]).toBe(spanish);
    expect(en[key]).toBe(english);
  });
});

describe("translate", () => {
  it("fills wordInsertDesc with the page and the quoted document name", () => {
    expect(translate("es", "wordInsertDesc", { page: 3, doc: "Informe.docx" })).toBe(
      'La imagen se insertará en la posición actual de la página 3 del documento "Informe.docx".',
    );
    expect(translate("en", "wordInsertDesc", { page: 3, doc: "Informe.docx" })).toBe(
      'The image will be inserted at the current position on page 3 of "Informe.docx".',
    );
  });

  it("falls back to the key itself, ignoring vars that do not occur in it", () => {
    expect(translate("en", "noSuchKey")).toBe("noSuchKey");
    expect(translate("es", "noSuchKey", { page: 1 })).toBe("noSuchKey");
    // Inherited object properties are not dictionary entries.
    expect(translate("en", "toString")).toBe("toString");
    expect(translate("en", "constructor")).toBe("constructor");
  });

  it("leaves a placeholder without a matching var as written", () => {
    expect(translate("en", "wordInsertDesc", { doc: "A" })).toBe(
      'The image will be inserted at the current position on page {page} of "A".',
    );
  });

  it.each([
    ["every occurrence", "{n} of {n}", { n: 2 }, "2 of 2"],
    ["plain text, not a pattern", "x{v}y", { v: "$&$1$$" }, "x$&$1$$y"],
    ["names with pattern characters", "a{.*}b", { ".*": "!" }, "a!b"],
    ["values of any kind", "{a}|{b}|{c}", { a: null, b: undefined, c: false }, "null|undefined|false"],
    ["entries in the object's order", "{a}{b}", { a: "{b}", b: "B" }, "BB"],
    ["no vars", "{page}", undefined, "{page}"],
  ])("replaces %s", (_what, text, vars, expected) => {
    expect(fillPlaceholders(text, vars)).toBe(expected);
  });
});

describe("readStoredLang", () => {
  const storageWith = (value: string | null) => ({ getItem: () => value });

  it.each([
    [null, "en"],
    ["en", "en"],
    ["es", "es"],
    ["fr", "en"],
    ["ES", "en"],
    [" es", "en"],
    ["", "en"],
  ])("reads %j as %s", (stored, expected) => {
    expect(readStoredLang(storageWith(stored))).toBe(expected);
  });

  it("gives English when storage cannot be read", () => {
    expect(readStoredLang(undefined)).toBe("en");
    expect(
      readStoredLang({
        getItem: () => {
          throw new Error("SecurityError");
        },
      }),
    ).toBe("en");
  });
});
