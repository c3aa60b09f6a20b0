import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider, useI18n } from "./index";

function Probe() {
  const { lang, t, setLang } = useI18n();
  return (
    <div>
      <span data-testid="lang">{lang}</span>
      <span data-testid="text">{t("cancel")}</span>
      <button onClick={() => setLang(lang === "en" ? "es" : "en")}>switch</button>
    </div>
  );
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.lang = "es";
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("I18nProvider", () => {
  it.each([
    [null, "en", "Cancel"],
    ["fr", "en", "Cancel"],
    ["en", "en", "Cancel"],
    ["es", "es", "Cancelar"],
  ])("with %j stored shows %s, stores it and sets the document language", (stored, lang, text) => {
    if (stored !== null) localStorage.setItem("lumacrest_lang", stored);
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByTestId("lang")).toHaveTextContent(lang);
    expect(screen.getByTestId("text")).toHaveTextContent(text);
    expect(localStorage.getItem("lumacrest_lang")).toBe(lang);
    expect(document.documentElement.lang).toBe(lang);
  });

  it("switches every text, the stored value and the document language on setLang", () => {
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    act(() => screen.getByText("switch").click());
    expect(screen.getByTestId("text")).toHaveTextContent("Cancelar");
    expect(localStorage.getItem("lumacrest_lang")).toBe("es");
    expect(document.documentElement.lang).toBe("es");
  });

  it("keeps t while the language stays and setLang for good", () => {
    const { result, rerender } = renderHook(() => useI18n(), { wrapper: I18nProvider });
    const first = result.current;
    rerender();
    expect(result.current.t).toBe(first.t);
    act(() => result.current.setLang("es"));
    expect(result.current.t).not.toBe(first.t);
    expect(result.current.setLang).toBe(first.setLang);
    expect(result.current.t("open")).toBe("Abrir");
  });

  it("survives a storage that refuses writes", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByTestId("text")).toHaveTextContent("Cancel");
    expect(document.documentElement.lang).toBe("en");
    expect(warn).toHaveBeenCalled();
  });
});

describe("useI18n", () => {
  it("throws outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useI18n())).toThrow("useI18n must be used within I18nProvider");
  });
});
