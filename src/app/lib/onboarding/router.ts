// The steps of the main page: onboarding 0 to 2, then 3, the editor.

export type RouterStep = 0 | 1 | 2 | 3;

export type StepAction = "next" | "back" | "skip";

/** The first step: the editor when the onboarding was finished once, else the welcome. */
export function initialStep(onboardingDone: string | null): RouterStep {
  return onboardingDone ? 3 : 0;
}

const moves: Record<RouterStep, Partial<Record<StepAction, RouterStep>>> = {
  0: { next: 1, skip: 2 },
  1: { next: 2, back: 0 },
  2: { next: 3, back: 1 },
  3: {},
};

/** The step an action leads to; the same step when that action does not exist there. */
export function nextStep(step: RouterStep, action: StepAction): RouterStep {
  return moves[step][action] ?? step;
}
