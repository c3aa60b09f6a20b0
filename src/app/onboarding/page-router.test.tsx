import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../lib/i18n";
import { storageKeys } from "../lib/storage";
import { PageRouter } from "./page-router";

// The first render loads the icon set and the texts; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("lumacrest_lang", "en");
});
afterEach(cleanup);

const mount = () => render(<I18nProvider><PageRouter editor={() => <p>the editor</p>} /></I18nProvider>);

describe("PageRouter", () => {
  it("skip leads to the last step, and only reaching the editor marks the onboarding done", () => {
    mount();
    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    expect(screen.getByText("The app is completely free. If you want to receive updates and new features, leave your email.")).toBeInTheDocument();
    expect(localStorage.getItem(storageKeys.onboardingDone)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByText("What can you do?")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Start" })[0]);
    expect(screen.getByText("the editor")).toBeInTheDocument();
    expect(localStorage.getItem(storageKeys.onboardingDone)).toBe("1");
  });

  it("opens the editor directly once done", () => {
    localStorage.setItem(storageKeys.onboardingDone, "1");
    mount();
    expect(screen.getByText("the editor")).toBeInTheDocument();
  });

  it("the theme toggle flips the root class and stores nothing", () => {
    mount();
    const before = { ...localStorage };
    fireEvent.click(screen.getByRole("button", { name: "Dark Mode" }));
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Light Mode" }));
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect({ ...localStorage }).toEqual(before);
  });
});
