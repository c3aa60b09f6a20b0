import { describe, expect, it } from "vitest";
import { initialStep, nextStep, type RouterStep, type StepAction } from "./router";

describe("router steps", () => {
  it.each<[string | null, RouterStep]>([
    [null, 0],
    ["", 0],
    ["1", 3],
    ["yes", 3],
  ])("stored %j starts at step %s", (stored, step) => {
    expect(initialStep(stored)).toBe(step);
  });

  it.each<[RouterStep, StepAction, RouterStep]>([
    [0, "next", 1],
    [0, "skip", 2],
    [1, "next", 2],
    [1, "back", 0],
    [2, "next", 3],
    [2, "back", 1],
    [0, "back", 0],
  ])("step %s, %s, leads to %s", (from, action, to) => {
    expect(nextStep(from, action)).toBe(to);
  });
});
